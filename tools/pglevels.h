#pragma once
// pglevels, the SysOp's level-file tool:
//   pglevels build OUT.LVL MAP...        compile level maps into a level file
//   pglevels import [--replace] USERLVL.PLG OUT.LVL
//                                        convert the editor's user level file:
//                                        a new OUT.LVL, or appended to an
//                                        existing level file (replaced with
//                                        --replace); never into another file
//   pglevels check FILE.LVL              read every level as the game does
//   pglevels show FILE.LVL N             print level N with its colours
// Exit status: 0 done, 1 a level of the checked file cannot be played, 2 bad
// input or usage (one line naming the file and the place; nothing written).
#include <string>
#include <vector>

// Program entry: runs the whole program and returns its exit code.
int PgLevelsMain(int argc, char** argv);

// The program without its standard streams: `args` without the program name;
// what it prints goes to `out`, its error lines to `err`. `colour` selects the
// coloured picture of "show".
int PgLevelsRun(const std::vector<std::string>& args, std::string& out, std::string& err,
                bool colour = true);

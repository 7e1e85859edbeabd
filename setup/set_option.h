#pragma once
#include <string>

// "pgsetup --set name=value ...": the settings file "PLGR.INI" changed from
// the command line, without the setup screen.

// An argument of the command: "--set" or its "name=value" (for the program's
// list of the arguments it takes).
bool Setup_Takes_Set_Argument(const std::string& arg);
// True when the command line asks for it (its first argument is "--set").
bool Setup_Is_Set_Command(int argc, char** argv);
// Applies every "--set name=value" in order and writes the file once, in one
// step; ends the program: 0 when written, 1 (and nothing written) when an
// argument, a name or a value is refused or the file cannot be read or written.
[[noreturn]] void Setup_Set_Settings(int argc, char** argv);

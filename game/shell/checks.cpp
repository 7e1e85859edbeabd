// Start-up checks sent to the caller: the node in use, the ANSI question and
// the baud-rate floor. The colour settings are not known yet (or not
// trusted), so these messages use fixed colours.
#include <string>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/shell/shell.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/program.h"

namespace {

std::string Line(int n) { return std::string(static_cast<size_t>(n), '\xC4'); }

// "Pelgrim Error 002" framed in red, with `tail` rule characters after it.
std::string ErrorTwoHeading(int tail) {
  return Fg(4) + Line(5) + Fg(12) + "[" + Fg(15) + "Pelgrim Error 002" + Fg(12) + "]" + Fg(4) +
         Line(tail);
}

[[noreturn]] void RefuseNodeInUse() {
  DoorClrScr();
  DoorSendLn(ErrorTwoHeading(53));
  DoorSendLn(Fg(12) + " " CP_SMALL_SQUARE + Fg(15) +
             " Sorry, but Pelgrim is currently being used on another node");
  DoorSendLn(Fg(12) + " " CP_SMALL_SQUARE + Fg(15) + " Please try again later!");
  DoorSendLn(Fg(4) + Line(78));
  DoorSendLn(Fg(7));
  DoorDelay(1500);
  prog_halt(0);
}

}  // namespace

std::string SharedNodeFileName(int node) { return "PLGR" + Zero_Pad(node, 4) + ".FLG"; }

void CheckNodeInUse() {
  // One game directory for many nodes: each holds the place of its own node
  // number there, so that only a second door for the same node is kept out
  // (whichever directory the program itself is in).
  const bool shared = ShellState.Settings.shared;
  const std::string name = shared ? SharedNodeFileName(DoorSettings.NodeNumber) : NODE_FILE_NAME;
  // A flag that a running door holds refuses, in the current directory (that
  // of a door installed here) as in the program's, whatever its age; one that
  // nobody holds was left by a door killed outright or a power cut, and goes.
  if (!held_remove_stale(name)) RefuseNodeInUse();
  if (NodeFileCheck(name, shared) != 0) RefuseNodeInUse();
}

void AskForceAnsi() {
  con_clrscr();
  DoorSend("ANSI was not found, do you wish to force it (y/N) ? ");
  uint8_t key;
  do {
    key = ReadKeyUpper();
  } while (key != 'Y' && key != 'N');
  if (key == 'N') {
    DoorSendLn("");
    DoorSendLn("");
    prog_halt(0);
  }
  DoorSettings.AnsiEnabled = true;
}

void CheckBaudRate(const std::string& bbs_name) {
  DoorSendLn("");
  DoorSendLn("");
  DoorSendLn(ErrorTwoHeading(54));
  DoorSendLn(Fg(12) + " " CP_SMALL_SQUARE " " + Fg(15) +
             "Pelgrim will not work with baudrates lower than 9600");
  DoorSendLn(Fg(12) + " " CP_SMALL_SQUARE " " + Fg(15) + "Returning to " + bbs_name + "...");
  DoorSendLn(Fg(4) + Line(79) + "\x1b[0m");
  DoorSendLn("");
  DoorDelay(1000);
  prog_halt(0);
}

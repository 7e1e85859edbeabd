// The door game's entry point: the door kit brought up, the start-up checks,
// the title screen and the main menu until the caller quits.
#include "game/shell/entry.h"

#include "common/common.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/shell/shell.h"
#include "platform/clock.h"
#include "platform/program.h"

namespace {

// The door's usage for "--help": the text a start without parameters shows.
std::string DoorHelp() {
  std::string text = "Usage: pelgrim [-option]...   (a BBS door; see pelgrim(6))\n\n";
  for (const std::string& line : DoorUsageLines()) text += line + "\n";
  return text + "\n  --help    This text          --version  The release\n";
}

// Every single-letter option is the door's: unknown letters are ignored, as a
// BBS's command line may carry some. Only long options are refused.
bool DoorTakes(const std::string& arg) { return arg.rfind("--", 0) != 0; }

}  // namespace

int PelgrimMain(int argc, char** argv) {
  prog_start(argc, argv);
  Answer_Standard_Options(argc, argv, "pelgrim", DoorHelp(), DoorTakes);
  DoorErrors.LogErrors = true;
  DoorHost.ParamsRequired = true;
  InitDoorkite(argc, argv);
  DoorSettings.ProgramName = std::string("Pelgrim v") + PELGRIM_VERSION;
  // The command-line switch for flushing after every write has no effect in
  // this program; the SysOp's cursor keys reach the menu and the game as ANSI
  // cursor sequences.
  DoorSettings.FlushAfterWrite = false;
  DoorSettings.LocalArrowsAsAnsi = true;
  ReadSettings();
  CheckNodeInUse();
  ReadConfig();
  const DosDate date = clock_date();
  ShellState.Today.Year = static_cast<uint16_t>(date.year);
  ShellState.Today.Month = static_cast<uint16_t>(date.month);
  ShellState.Today.Day = static_cast<uint16_t>(date.day);
  ShellState.Today.DayOfWeek = static_cast<uint16_t>(date.dow);
  if (!DoorSettings.AnsiEnabled) {
    DoorSettings.AnsiEnabled = DoorDetectAnsi();
    if (!DoorSettings.AnsiEnabled) AskForceAnsi();
  }
  if (DoorSettings.BaudRate != 0 && DoorSettings.BaudRate < 9600)
    CheckBaudRate(DoorSettings.BbsName);
  // The caller is in: with sharing on the other nodes see him from now.
  PresenceEnter();
  GameStateStart();
  ShellState.MenuSelection = 1;
  ShellState.QuitRequested = false;
  ShowTitleScreen();
  DrawMainMenu(Long_To_Str(GameState.Difficulty), GameState.DifficultyName);
  MenuLoop();
  // The kit's exit procedure releases the line and removes the node file.
  prog_halt(0);
}

// The door game's entry point: the door kit brought up, the start-up checks,
// the title screen and the main menu until the caller quits.
#include "game/shell/entry.h"

#include "common/common.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/shell/shell.h"
#include "platform/clock.h"
#include "platform/program.h"

int PelgrimMain(int argc, char** argv) {
  prog_start(argc, argv);
  LogErrors = true;
  ParamsRequired = true;
  InitDoorkite(argc, argv);
  ProgramName = "Pelgrim v1.20b";
  // The command-line switch for flushing after every write has no effect in
  // this program; the SysOp's cursor keys reach the menu and the game as ANSI
  // cursor sequences.
  FlushAfterWrite = false;
  LocalArrowsAsAnsi = true;
  CheckNodeInUse();
  ReadConfig();
  const DosDate date = clock_date();
  ShellState.Today.Year = static_cast<uint16_t>(date.year);
  ShellState.Today.Month = static_cast<uint16_t>(date.month);
  ShellState.Today.Day = static_cast<uint16_t>(date.day);
  ShellState.Today.DayOfWeek = static_cast<uint16_t>(date.dow);
  if (!AnsiEnabled) {
    AnsiEnabled = DoorDetectAnsi();
    if (!AnsiEnabled) AskForceAnsi();
  }
  if (BaudRate != 0 && BaudRate < 9600) CheckBaudRate(BbsName);
  GameStateStart();
  ShellState.MenuSelection = 1;
  ShellState.QuitRequested = false;
  ShowTitleScreen();
  DrawMainMenu(Long_To_Str(GameState.Difficulty), GameState.DifficultyName);
  MenuLoop();
  // The kit's exit procedure releases the line and removes the node file.
  prog_halt(0);
}

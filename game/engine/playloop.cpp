// One level of the game: the level start with its refusals, the loop that
// alternates between waiting (the step timers, the collision check) and
// handling one key, the loss of a life, the pause, the abort prompt and the
// time warnings.
//
// Timing: the step timers and the frightened period run on the game clock
// (GameClock, monotonic), so midnight neither stops nor hurries the ghosts.
// The wait between keys blocks in DoorWaitForInput until a key arrives or the
// earliest timer is due; between steps the loop uses no processor time.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/engine/levelfile.h"
#include "platform/console.h"
#include "records/tiles.h"

namespace {

constexpr uint8_t ESC = 27;
// A timer fires when the clock is strictly past its due time; the wait ends
// this much after it so that the comparison holds when the wait ends exactly
// on its deadline (the virtual clock does).
constexpr double kPastDue = 1e-6;

uint8_t UpperKey(uint8_t k) { return (k >= 'a' && k <= 'z') ? static_cast<uint8_t>(k - 32) : k; }

bool KeyWaiting() { return DoorKeyPressed() || DoorCharWaiting(); }

void Goto(const GamePos& p) { DoorGotoXY(p.col, p.row); }

// Row 20 warning of a refused level start.
void RefusalLine(const std::string& text) {
  DoorGotoXY(1, 20);
  DoorSend(Fg(4) + " [" + Fg(12) + "WARNING" + Fg(4) + "]" + Fg(15) + text);
  DoorDelay(1500);
}

void ClearRefusalLine() {
  DoorGotoXY(1, 20);
  DoorClrEol();
}

void Refused() {
  GameState.GameEnded = true;
  GameState.GameRefused = true;
}

// A refused level start: the warning, then the menu's rows put back. When
// the main menu is not on the screen (a level played before this one, or the
// saved-game menu over it), the warning's 1500 ms are followed by the whole
// menu instead (drawn by the menu loop). `rows` is false where the menu's
// difficulty line is still as it was (no level file was read).
void RefusedStart(const std::string& text, bool menu_covered, bool rows = true) {
  RefusalLine(text);
  if (menu_covered) {
    GameState.MenuCovered = true;
  } else {
    if (rows) DrawDifficultyLine();
    ClearRefusalLine();
  }
  Refused();
}

void RefusedAfterRead(const std::string& text, bool menu_covered) {
  RefusedStart(text, menu_covered);
  CloseLevelFile();
}

// Exactly one warning flag for the band the time left lies in, so that a
// warning is given only when the time crosses into a band during play.
void PresetWarningBand(double t) {
  if (t > 180 && t <= 360)
    GameState.WarnedFive = true;
  else if (t > 120 && t <= 180)
    GameState.WarnedTwo = true;
  else if (t > 60 && t <= 120)
    GameState.WarnedOne = true;
  else if (t > 0 && t <= 60)
    GameState.WarnedOut = true;
}

uint8_t CurseExchange(uint8_t k) {
  switch (k) {
    case '1': return '9';
    case '9': return '1';
    case '2': return '8';
    case '8': return '2';
    case '3': return '7';
    case '7': return '3';
    case '4': return '6';
    case '6': return '4';
    default: return k;
  }
}

void Redraw() {
  const GamePos keep = GameState.PlayerPos;
  DrawFrame();
  DrawMazeAndValues();
  GameState.PlayerPos = keep;
  if (GameState.KeyTwoHeld) {
    DoorGotoXY(65, 23);
    DoorSend(Fg(12) + "\xF5");
  }
  if (GameState.KeyOneHeld) {
    DoorGotoXY(64, 23);
    DoorSend(Fg(9) + "\xF4");
  }
}

void DispatchKey(uint8_t k) {
  switch (k) {
    case 'S':
      SaveGamePrompt();
      RepairDialogRows();
      break;
    case 'R':
      Redraw();
      break;
    case 'P':
      PauseGame();
      break;
    case '5':
    case ' ':
      ToggleLoaded();
      break;
    case '1': case '2': case '3': case '4':
    case '6': case '7': case '8': case '9':
      if (GameState.ShotLoaded)
        FireShot(static_cast<DirKey>(k));
      else
        TryMove(static_cast<DirKey>(k));
      break;
    default:
      break;
  }
}

// A level start: the time-warning band, the level file with the saved game
// or codeword at level 1, the refusals (file missing or invalid, too little
// time, an invalid grid), then the maze drawn and the figures on their starts.
// False when PlayLevel must return.
bool StartLevel() {
  double t = DoorTimeLeft();
  GameState.ShownMinutes = std::floor(t / 60);
  PresetWarningBand(t);
  GameState.GameEnded = false;

  // Only the first level starts on the main menu: every later one starts
  // on the screen of the level before it.
  bool menu_covered = GameState.Level > 1;
  if (!OpenLevelFile()) {
    file_note_failure();
    RefusedStart(" Level file missing!! Please inform SysOp", menu_covered, false);
    return false;
  }
  if (GameState.Level == 1) {
    if (!SaveClaimHeld()) {
      // His saved game belongs to his visit on another node: a new game.
      RefusalLine(CLAIMED_ELSEWHERE_START);
      ClearRefusalLine();
      menu_covered = false;
      EnterCodeword();
    } else {
      menu_covered = FindSavedGame() >= 0;
      if (menu_covered)
        SavedGameMenu();
      else
        EnterCodeword();
    }
  }
  if (GameState.Level > LevelCount()) {
    CloseLevelFile();
    ShowGameCompleted();
    EndGame();
    return false;
  }
  if (!ReadLevel(GameState.Level)) {
    file_note_problem(LEVEL_FILE_NAME, "level " + Long_To_Str(GameState.Level) + " fails its check value");
    RefusedAfterRead(" Level file invalid!! Please inform SysOp", menu_covered);
    return false;
  }
  if (DoorTimeLeft() <= 60) {
    RefusedAfterRead(" You need a minimum of 1 minute left to start a new game",
                     menu_covered);
    return false;
  }
  const uint32_t level_set = GameState.LevelReached > 0 ? GameState.PlayedLevelSet : LevelSetCrc();
  CloseLevelFile();
  LevelGridOf(LevelBuffer, GameState.PlayGrid);
  int pellets = 0;
  bool valid = ValidateGrid(GameState.PlayGrid, pellets);
  GameState.PelletsLeft = static_cast<int16_t>(pellets);
  if (!valid) {
    DoorClrScr();
    DoorSendLn(Fg(12) + "System error, aborting game");
    // For the SysOp only: on the local screen, and on stderr for a door run
    // without a local display.
    DoorShowLocal("SysOp: Error in PLGR.LVL\r\n");
    con_local_note("SysOp: Error in PLGR.LVL");
    file_note_problem(LEVEL_FILE_NAME, "level " + Long_To_Str(GameState.Level) + " is not a playable maze");
    // The text is left to be read; then the menu loop draws the whole menu.
    DoorDelay(1500);
    GameState.MenuCovered = true;
    Refused();
    return false;
  }
  GameState.LevelReached = GameState.Level;
  GameState.PlayedLevelSet = level_set;
  GameState.RandomBonusPos = {0, 0};
  DrawFrame();
  DrawMazeAndValues();
  GameState.PlayerPos = GameState.PrevPos = GameState.PlayerStart;
  for (GamePos& g : GameState.GhostPos) g = GameState.GhostStart;
  GameState.GhostTrail1 = GameState.GhostTrail2 = GameState.GhostStart;
  WaitForSpace();
  GameState.LeavePlayLoop = false;
  return true;
}

// The inactivity texts in play go on row 22, where the play messages go;
// the disconnection first puts the rule back under the warning.
void PlaceIdleText(bool warning) {
  if (!warning) DrawStatusRule();
  DoorGotoXY(22, 22);
}

}  // namespace

void PlayLevel() {
  if (!StartLevel()) return;
  if (GameState.LevelStarted) GameState.LevelStarted();
  // A caller who walks away in the middle of a level would hold this
  // single-node game until his time runs out: the menus' inactivity watch
  // runs while the loop waits for a key too.
  DoorIdleWatch idle;
  DoorIdleStart(idle);
  for (;;) {
    if (!GameState.OnTransporter) DrawCell(GameState.PrevPos.col, GameState.PrevPos.row);
    if (ApplyTileEffect()) return;
    if (!GameState.OnTransporter) DrawPlayer();
    TimerPass();
    for (;;) {
      if (CollisionCheck()) return;
      double next = TimerPass();
      if (KeyWaiting()) break;
      const double idle_due = DoorIdleCheck(idle, PlaceIdleText);
      DoorWaitForInput(std::min(GameClockToMono(next), idle_due));
    }
    TimerPass();
    GameState.PrevPos = GameState.PlayerPos;
    uint8_t k = UpperKey(DoorReadKey());
    if (idle.Warned) DrawStatusRule();
    if (k == ESC) k = EscapeHandling();
    if (GameState.Cursed) k = CurseExchange(k);
    DispatchKey(k);
    // Measured from the key's end: the pause and the prompts wait with their
    // own time-outs.
    DoorIdleStart(idle);
    if (GameState.LeavePlayLoop) {
      GameState.LeavePlayLoop = false;
      return;
    }
  }
}

namespace {

// When a periodic step that has just run counts as having run: at its due
// time when it ran on time, so that the lateness of one wake-up (a fraction of
// a millisecond on a busy machine) is not added to every later interval and
// the ghosts keep their pace; at `now` when it ran a whole interval or more
// late (the program was held up), so that missed steps are not run in a burst.
double StepRan(double last, double interval, double now) {
  const double due = last + interval;
  return now - due < interval ? due : now;
}

}  // namespace

double TimerPass() {
  GameStateRecord& s = GameState;
  if (std::floor(DoorTimeLeft() / 60) != s.ShownMinutes) TimeWarnings();
  if (GameClock() > s.LastTransporterStep + TransporterInterval && s.OnTransporter) {
    TransporterStep();
    s.LastTransporterStep = GameClock();
  }
  if (GameClock() > s.LastRandomBonusTick + 0.1 * RandomBonusTenths) {
    RandomBonusTick();
    s.LastRandomBonusTick = GameClock();
  }
  if (GameClock() > s.LastShotStep + 0.1 * ShotStepTenths && s.ShotFlying) {
    ShotStep();
    s.LastShotStep = StepRan(s.LastShotStep, 0.1 * ShotStepTenths, GameClock());
  }
  if (GameClock() > s.LastGhostStep + 0.1 * s.GhostStepTenths) {
    GhostStep();
    s.LastGhostStep = StepRan(s.LastGhostStep, 0.1 * s.GhostStepTenths, GameClock());
  }

  // When the next pass has something to do.
  double next = std::min(s.LastRandomBonusTick + 0.1 * RandomBonusTenths,
                         s.LastGhostStep + 0.1 * s.GhostStepTenths);
  if (s.OnTransporter) next = std::min(next, s.LastTransporterStep + TransporterInterval);
  if (s.ShotFlying) next = std::min(next, s.LastShotStep + 0.1 * ShotStepTenths);
  // The whole minutes left change when the time left drops below the shown
  // minutes. The time left moves in door clock ticks, so the wait lasts one
  // tick longer than the difference, never waking before the change.
  double left = DoorTimeLeft() - s.ShownMinutes * 60;
  if (left >= 0) next = std::min(next, GameClock() + left + 1 / DOOR_TICKS_PER_SECOND);
  return next + kPastDue;
}

bool CollisionCheck() {
  GameStateRecord& s = GameState;
  bool met = false, shielded = false;
  for (int g = 0; g < GHOST_COUNT; g++) {
    if (s.GhostPos[g] == s.PlayerPos) {
      met = true;
      if (s.GhostReturning[g]) shielded = true;
    }
  }
  if (!met) return false;
  if (GhostsFrightened(GameClock())) {
    for (int g = 0; g < GHOST_COUNT; g++) {
      if (s.GhostPos[g] == s.PlayerPos && !s.GhostReturning[g]) {
        s.GhostsKilled++;
        s.GhostReturning[g] = true;
        break;
      }
    }
    return false;
  }
  if (shielded) return false;
  return LoseLife();
}

bool LoseLife() {
  GameStateRecord& s = GameState;
  DoorDelay(500);
  Goto(s.PlayerPos);
  DoorSend(Fg(4) + CP_SMALL_SQUARE);
  DoorDelay(300);
  Goto(s.PlayerPos);
  DoorSend(Fg(12) + CP_BULLET);
  DoorDelay(300);
  Goto(s.PlayerPos);
  DoorSend(CP_MIDDLE_DOT);
  DoorDelay(300);
  DrawCell(s.PlayerPos.col, s.PlayerPos.row);
  s.OnTransporter = false;
  DoorDelay(1750);

  s.Lives--;
  DoorGotoXY(53, 23);
  DoorSend(Fg(GameColors.PromptColor) + Long_To_Str(s.Lives) + (s.Lives < 10 ? " " : ""));

  s.PlayerPos = s.PlayerStart;
  for (const GamePos& g : s.GhostPos) DrawCell(g.col, g.row);
  for (GamePos& g : s.GhostPos) g = s.GhostStart;

  if (s.Lives <= 0) {
    ShowGameOver();
    EndGame();
    return true;
  }
  s.Cursed = false;
  if (s.ShotFlying) {
    DrawCell(s.ShotPos.col, s.ShotPos.row);
    s.ShotFlying = false;
  }
  WaitForSpace();
  Goto(s.PlayerPos);
  DoorSend(Fg(15) + CP_SMILEY);
  return false;
}

bool CheckLevelDone() {
  if (GameState.PelletsLeft > 0) return false;
  Goto(GameState.PlayerPos);
  DoorSend(" ");
  ShowLevelCompleted();
  WaitForSpace();
  return true;
}

void TimeWarnings() {
  GameStateRecord& s = GameState;
  double t = DoorTimeLeft();
  s.ShownMinutes = std::floor(t / 60);
  // Padded over the whole field (columns 75..77) so that a shorter number
  // leaves no stale digit behind (10 -> 9 minutes).
  DoorGotoXY(75, 23);
  DoorSend(Fg(GameColors.PromptColor) + Pad_Right(Long_To_Str(Real_To_Long(s.ShownMinutes)), 3));

  const char* message = nullptr;
  bool* flag = nullptr;
  bool out = false;
  if (t > 180 && t <= 360 && !s.WarnedFive) {
    message = " Only 5 minutes remaining!!";
    flag = &s.WarnedFive;
  } else if (t > 120 && t <= 180 && !s.WarnedTwo) {
    message = " Only 2 minutes remaining!!";
    flag = &s.WarnedTwo;
  } else if (t > 60 && t <= 120 && !s.WarnedOne) {
    message = " Only 1 minute remaining!!";
    flag = &s.WarnedOne;
  } else if (t > 0 && t <= 60 && !s.WarnedOut) {
    message = " You have run out of time!, but your scores are being saved!";
    flag = &s.WarnedOut;
    out = true;
  }
  if (!message) return;
  DoorGotoXY(out ? 5 : 22, 22);
  DoorSend(WarningText(message));
  DoorDelay(out ? 3000 : 1250);
  DrawStatusRule();
  *flag = true;
  // The loop ends after the next key has been handled; the menu then records
  // the score.
  if (out) EndGame();
}

uint8_t EscapeHandling() {
  const uint8_t k = DoorKeyFollowsEsc() ? DoorReadKey() : ESC;
  if (k == '[') {
    switch (UpperKey(DoorReadKey())) {
      case 'A': return '8';
      case 'B': return '2';
      case 'C': return '6';
      case 'D': return '4';
      default: return 0;
    }
  }
  if (k != ESC) return 0;
  if (KeyWaiting()) {
    DoorReadKey();
    return 0;
  }
  DoorGotoXY(21, 22);
  DoorSend(Fg(GameColors.HighliteColor) + "Do you wish to abort this game " +
           Fg(GameColors.BarColor) + "(" + Fg(GameColors.PromptColor) + "Y" +
           Fg(GameColors.BarColor) + "/" + Fg(GameColors.PromptColor) + "N" +
           Fg(GameColors.BarColor) + ")" + Fg(GameColors.HighliteColor) + "?");
  for (;;) {
    uint8_t a = UpperKey(DoorReadKey());
    if (a == 'Y') {
      EndGame();
      break;
    }
    if (a == 'N') {
      GameState.LeavePlayLoop = false;
      DrawStatusRule();
      break;
    }
  }
  return 0;
}

void PauseGame() {
  DoorGotoXY(17, 22);
  DoorSend(BracketText(" Game paused, press any key to continue "));
  DoorSettings.IdleTimeout = 1000000;
  DoorReadKey();
  DoorSettings.IdleTimeout = 120;
  DrawStatusRule();
}

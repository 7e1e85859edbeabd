#include "game/engine/gamestate.h"

#include "platform/clock.h"

GameStateRecord GameState;
GameColorSettings GameColors;

const DifficultyRow DifficultyTable[4] = {
    {"Normal", 2.5, 12, 20, true},
    {"Granny", 3.0, 15, 10, true},
    {"Normal", 2.5, 12, 20, true},
    {"Expert", 2.25, 9, 30, false},
};

int CheckedDifficulty(int d) { return (d >= 1 && d <= 3) ? d : 2; }

void SetDifficulty(int d) {
  d = CheckedDifficulty(d);
  GameState.Difficulty = static_cast<uint8_t>(d);
  GameState.GhostStepTenths = DifficultyTable[d].ghostStepTenths;
  GameState.PowerPelletSeconds = DifficultyTable[d].powerPelletSeconds;
}

void UpdateDifficultyName() {
  GameState.DifficultyName = DifficultyTable[CheckedDifficulty(GameState.Difficulty)].name;
}

void GameStateStart() { GameState = GameStateRecord(); }

// Reset at the end of a game (game over, abort, time out, completion). Score is
// kept for the high score file; the menu zeroes it. Positions, timers, the
// difficulty and the time-warning flags are kept.
void EndGame() {
  GameState.LeavePlayLoop = true;
  GameState.GameEnded = true;
  GameState.Level = 1;
  GameState.KeyOneHeld = GameState.KeyTwoHeld = false;
  GameState.Lives = 5;
  GameState.OnTransporter = false;
  GameState.PowerStart = 0;
  GameState.Cursed = false;
  GameState.ShotFlying = false;
  GameState.ShotLoaded = false;
  GameState.Shots = 0;
  GameState.GhostsKilled = 0;
}

// A fixed shift: the monotonic clock starts near 0 (at boot, or at a test's
// reset), and the game's "never" is 0.
constexpr double kGameClockShift = 1e6;

double GameClock() { return clock_mono() + kGameClockShift; }

double GameClockToMono(double t) { return t - kGameClockShift; }

bool GhostsFrightened(double now) {
  return GameState.PowerStart + GameState.PowerPelletSeconds >= now;
}

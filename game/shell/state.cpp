// The shell's state, set at start-up (entry.cpp), and GameReset.
#include "game/engine/engine.h"
#include "game/engine/gamestate.h"
#include "game/engine/levelfile.h"
#include "game/engine/random.h"
#include "game/shell/shell.h"

ShellStateRecord ShellState;

void GameReset() {
  GameStateStart();
  GameColors = {};
  ShellState = {};
  CloseLevelFile();
  SaveClaimReset();
  SetRandSeed(0);
}

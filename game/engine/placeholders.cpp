// Placeholders for the ghosts, shots, end screens, codeword and saved game
// until their own files (ghosts.cpp, shots.cpp, endscreens.cpp, codeword.cpp,
// savedgame.cpp) land; delete this file then. They keep the play loop linkable
// and do the least that keeps a level playable.
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"

void GhostStep() {}
void ToggleLoaded() {}
void FireShot(DirKey) {}
void ShotStep() { GameState.ShotFlying = false; }

void WaitForSpace() {
  while (DoorReadKey() != ' ') {
  }
  DrawStatusRule();
}
void ShowGameOver() { WaitForSpace(); }
void ShowLevelCompleted() {
  GameState.Level++;
  GameState.GhostsKilled = 0;
  GameState.KeyOneHeld = GameState.KeyTwoHeld = false;
  GameState.PowerStart = 0;
  GameState.Cursed = false;
}
void ShowGameCompleted() { WaitForSpace(); }
std::string MakeCodeword(int, int) { return "00000000"; }

int FindSavedGame() { return -1; }
void SavedGameMenu() {}
void EnterCodeword() {}
void SaveGamePrompt() {}
void UpdateDifficultyName() {
  DifficultyName = DifficultyTable[CheckedDifficulty(GameState.Difficulty)].name;
}

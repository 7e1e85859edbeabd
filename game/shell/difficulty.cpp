// "Change Difficulty": one step around Normal, Expert, Granny, rewriting only
// the number and name of the menu's difficulty line.
#include "common/common.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/shell/shell.h"

void ChangeDifficulty() {
  DoorSend(Fg(GameColors.PromptColor));
  DoorGotoXY(65, 12);
  const int d = GameState.Difficulty;
  if (d < 1 || d > 3) return;
  const int next = d == 3 ? 1 : d + 1;
  SetDifficulty(next);
  DoorSend(Long_To_Str(next));
  ShowDifficultyName(next);
  UpdateDifficultyName();
}

void ShowDifficultyName(int difficulty) {
  DoorGotoXY(69, 12);
  // All three names are six characters: the new one covers the old.
  DoorSend(Fg(GameColors.PromptColor) + DifficultyTable[CheckedDifficulty(difficulty)].name);
}

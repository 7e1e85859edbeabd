// What the tile under the player does, the bonus outcomes and the random
// bonus that the game places on its own every twelve ticks.
#include <string>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/engine/random.h"
#include "records/tiles.h"

namespace {

// The arrow field holds two digits.
constexpr int kMaxShots = 99;

void ShowLives() {
  DoorGotoXY(53, 23);
  DoorSend(Fg(GameColors.PromptColor) + Long_To_Str(GameState.Lives) +
           (GameState.Lives < 10 ? " " : ""));
}

void ShowScore() {
  DoorGotoXY(26, 23);
  DoorSend(Fg(GameColors.PromptColor) + Long_To_Str(GameState.Score));
}

// A pellet or power pellet: true when it was the last one.
bool EatPellet(const GamePos& p) {
  GameState.PelletsLeft--;
  GameState.Score += 5;
  DoorGotoXY(12, 23);
  DoorSend(Fg(GameColors.PromptColor) + Long_To_Str(GameState.PelletsLeft) + " ");
  DoorGotoXY(26, 23);
  DoorSend(Long_To_Str(GameState.Score));
  MazeSet(GameState.PlayGrid, p.col, p.row, TILE_FLOOR);
  return CheckLevelDone();
}

}  // namespace

void ShowBonusMessage(const std::string& text) {
  DoorGotoXY(28, 22);
  DoorSend(BracketText(text));
}

void RandomBonusEffect() {
  int v = (Random(6) + 1) * 50;
  if (v == 300) {
    GameState.Lives++;
    ShowLives();
    ShowBonusMessage(" 1 Life bonus! ");
  } else if (v == 250) {
    GameState.Cursed = true;
    ShowBonusMessage(" You have been cursed! ");
    DoorDelay(1000);
  } else {
    GameState.Score += v;
    ShowScore();
    ShowBonusMessage(" +" + Long_To_Str(v) + " point bonus! ");
  }
  DoorDelay(750);
  DrawStatusRule();
}

bool ApplyTileEffect() {
  const GamePos p = GameState.PlayerPos;
  switch (MazeAt(GameState.PlayGrid, p.col, p.row)) {
    case TILE_BONUS:
      RandomBonusEffect();
      MazeSet(GameState.PlayGrid, p.col, p.row, TILE_FLOOR);
      return false;
    case TILE_RANDOM_BONUS:
      RandomBonusEffect();
      MazeSet(GameState.PlayGrid, p.col, p.row, TILE_FLOOR);
      GameState.RandomBonusPos = {0, 0};
      GameState.RandomBonusTicks = 0;
      return false;
    case TILE_TRANSPORT1:
    case TILE_TRANSPORT2:
      GameState.OnTransporter = true;
      return false;
    case TILE_POWER_PELLET:
      // The last pellet ends the level here: the level-completed box has
      // cleared PowerStart, and the next level must not start frightened.
      if (EatPellet(p)) return true;
      GameState.PowerStart = GameClock();
      return false;
    case TILE_ARROWS:
      GameState.Shots = static_cast<uint8_t>(
          GameState.Shots + 3 > kMaxShots ? kMaxShots : GameState.Shots + 3);
      DrawShotCount();
      MazeSet(GameState.PlayGrid, p.col, p.row, TILE_FLOOR);
      return false;
    case TILE_KEY_ONE:
      DoorGotoXY(64, 23);
      DoorSend(Fg(9) + "\xF4");
      MazeSet(GameState.PlayGrid, p.col, p.row, TILE_FLOOR);
      GameState.KeyOneHeld = true;
      return false;
    case TILE_KEY_TWO:
      DoorGotoXY(65, 23);
      DoorSend(Fg(12) + "\xF5");
      MazeSet(GameState.PlayGrid, p.col, p.row, TILE_FLOOR);
      GameState.KeyTwoHeld = true;
      return false;
    case TILE_PELLET:
      return EatPellet(p);
    default:
      GameState.OnTransporter = false;
      return false;
  }
}

void RandomBonusTick() {
  Randomize();
  GameState.RandomBonusTicks++;
  GamePos& bonus = GameState.RandomBonusPos;
  if (bonus.col != 0 && bonus.row != 0) {
    MazeSet(GameState.PlayGrid, bonus.col, bonus.row, TILE_FLOOR);
    DrawCell(bonus.col, bonus.row);
    bonus = {0, 0};
    GameState.RandomBonusTicks = 0;
  }
  if (GameState.RandomBonusTicks < 12) return;
  // The draws below only ever hit columns 2..76, rows 1..20; without a Floor
  // cell there they would never end.
  bool any_floor = false;
  for (int c = 2; c <= 76 && !any_floor; c++)
    for (int r = 1; r <= 20 && !any_floor; r++)
      any_floor = MazeAt(GameState.PlayGrid, c, r) == TILE_FLOOR;
  if (!any_floor) return;
  int col, row;
  do {
    col = Random(75) + 2;
    row = Random(20) + 1;
  } while (MazeAt(GameState.PlayGrid, col, row) != TILE_FLOOR);
  MazeSet(GameState.PlayGrid, col, row, TILE_RANDOM_BONUS);
  DoorGotoXY(col, row);
  DoorSend(Fg(GameColors.HighliteColor) + CP_INV_QUESTION);
  bonus = {col, row};
  GameState.RandomBonusTicks = 0;
}

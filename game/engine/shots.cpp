// Arrows: loading one, firing it, and its flight one cell per arrow step until
// it meets a wall or hits a ghost. At most one arrow flies at a time.
#include <string>

#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "records/tiles.h"

namespace {

// The tiles that stop an arrow entering them in direction d: those the player
// cannot enter that way, except that key walls always stop it. Anything but a
// direction key stops at once.
bool StopsShot(DirKey d, uint8_t t) {
  if (TileIsWall(t) || TileIsKeyWall(t)) return true;
  switch (d) {
    case '8': return t == TILE_ONEWAY_DOWN;
    case '2': return t == TILE_ONEWAY_UP;
    case '4': return t == TILE_ONEWAY_RIGHT;
    case '6': return t == TILE_ONEWAY_LEFT;
    case '7': return t == TILE_ONEWAY_RIGHT || t == TILE_ONEWAY_DOWN;
    case '9': return t == TILE_ONEWAY_LEFT || t == TILE_ONEWAY_DOWN;
    case '1': return t == TILE_ONEWAY_RIGHT || t == TILE_ONEWAY_UP;
    case '3': return t == TILE_ONEWAY_LEFT || t == TILE_ONEWAY_UP;
  }
  return true;
}

const char* ShotGlyph(DirKey d) {
  switch (d) {
    case '8':
    case '2': return CP_VLINE_S;
    case '4':
    case '6': return "-";
    case '7':
    case '3': return "\\";
  }
  return "/";  // "9" and "1"
}

// Repaints the cell the arrow left, unless the player stands on it.
void RepaintBehind(const GamePos& old) {
  if (!(old == GameState.PlayerPos)) DrawCell(old.col, old.row);
}

}  // namespace

void ToggleLoaded() {
  if (GameState.ShotFlying || GameState.Shots == 0 || GameState.OnTransporter) return;
  if (!GameState.ShotLoaded) {
    GameState.ShotLoaded = true;
    DoorGotoXY(68, 22);
    DoorSend(Fg(GameColors.BarColor) + CP_HLINE_S + Fg(GameColors.HighliteColor) + "Loaded!" +
             Fg(GameColors.BarColor) + CP_HLINE_S);
  } else {
    GameState.ShotLoaded = false;
    DrawShotCount();
  }
}

void FireShot(DirKey d) {
  GameState.ShotDir = d;
  GameState.ShotFlying = true;
  GameState.ShotLoaded = false;
  GameState.ShotPos = GameState.PlayerPos;
  // Loading needs an arrow, so the count is above 0 here; it never wraps.
  if (GameState.Shots > 0) GameState.Shots--;
  // The first step comes with the next arrow timer.
  DrawShotCount();
}

void ShotStep() {
  const GamePos old = GameState.ShotPos;
  int dc = 0, dr = 0;
  const bool known = DirectionOffset(GameState.ShotDir, dc, dr);
  GameState.ShotPos = {old.col + dc, old.row + dr};
  const GamePos pos = GameState.ShotPos;
  // Outside the grid reads as a wall.
  if (!known || StopsShot(GameState.ShotDir, MazeAt(GameState.PlayGrid, pos.col, pos.row))) {
    GameState.ShotFlying = false;
    RepaintBehind(old);
    return;
  }
  // Only the arrow's new cell is compared, and a returning ghost is flown through.
  for (int g = 0; g < GHOST_COUNT; g++) {
    if (GameState.GhostPos[g] == pos && !GameState.GhostReturning[g]) {
      GameState.GhostsKilled++;
      GameState.GhostReturning[g] = true;
      GameState.ShotFlying = false;
      break;
    }
  }
  RepaintBehind(old);
  // Also drawn after a hit; the ghost's next step repaints the cell.
  DoorGotoXY(pos.col, pos.row);
  DoorSend(Fg(4) + ShotGlyph(GameState.ShotDir));
}

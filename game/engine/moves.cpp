// The player's moves: walls, one-way walls and key walls. A cell outside the
// grid answers as Wall (MazeAt), so the player never leaves it.
#include "game/engine/engine.h"
#include "records/tiles.h"

namespace {

struct DirRow {
  DirKey key;
  int dc, dr;
  // One-way walls the player may enter moving this way: straight moves are
  // blocked only by the arrow pointing against them, diagonal moves let the
  // player in only when the arrow is one of their two components.
  bool enter[4];  // OneWayLeft, OneWayRight, OneWayUp, OneWayDown
};

constexpr DirRow kDirs[] = {
    {'8', 0, -1, {true, true, true, false}},   {'2', 0, 1, {true, true, false, true}},
    {'4', -1, 0, {true, false, true, true}},   {'6', 1, 0, {false, true, true, true}},
    {'7', -1, -1, {true, false, true, false}}, {'9', 1, -1, {false, true, true, false}},
    {'1', -1, 1, {true, false, false, true}},  {'3', 1, 1, {false, true, false, true}},
};

const DirRow* FindDir(DirKey d) {
  for (const DirRow& row : kDirs)
    if (row.key == d) return &row;
  return nullptr;
}

bool Blocking(uint8_t t) { return TileIsWall(t) || TileIsKeyWall(t) || TileIsOneWay(t); }

bool IsDiagonal(DirKey d) { return d == '1' || d == '3' || d == '7' || d == '9'; }

}  // namespace

bool DirectionOffset(DirKey d, int& dc, int& dr) {
  const DirRow* row = FindDir(d);
  if (!row) return false;
  dc = row->dc;
  dr = row->dr;
  return true;
}

void TryMove(DirKey d) {
  const DirRow* dir = FindDir(d);
  if (!dir || GameState.OnTransporter) return;
  if (GameState.Difficulty == 3 && IsDiagonal(d)) return;
  GamePos& p = GameState.PlayerPos;
  p.col += dir->dc;
  p.row += dir->dr;
  uint8_t t = MazeAt(GameState.PlayGrid, p.col, p.row);
  if (!Blocking(t)) return;
  if (TileIsOneWay(t) && dir->enter[t - TILE_ONEWAY_LEFT]) {
    // Look one cell beyond: the move ends on the one-way cell unless a key
    // wall lies there, which is then tried as if reached directly.
    p.col += dir->dc;
    p.row += dir->dr;
  }
  t = MazeAt(GameState.PlayGrid, p.col, p.row);
  if (t == TILE_FIRST_KEY_WALL) {
    OpenKeyWall(1, d);
  } else if (t == TILE_SECOND_KEY_WALL) {
    OpenKeyWall(2, d);
  } else {
    p.col -= dir->dc;
    p.row -= dir->dr;
  }
}

void OpenKeyWall(int k, DirKey d) {
  bool held = (k == 1) ? GameState.KeyOneHeld : GameState.KeyTwoHeld;
  GamePos& p = GameState.PlayerPos;
  if (held) {
    MazeSet(GameState.PlayGrid, p.col, p.row, TILE_FLOOR);
    return;
  }
  int dc = 0, dr = 0;
  DirectionOffset(d, dc, dr);
  p.col -= dc;
  p.row -= dr;
}

// Reachability of pellets and keys, following the player's move rules.
//
// A search state is a cell the player rests on plus the keys held. A move
// follows the play rules exactly: a free target is entered; an enterable
// one-way wall ends the move on itself unless a key wall lies beyond it; a
// key wall opens when its key is held. A key wall with its key held is taken
// as the game first meets it (opened on contact), which can only understate
// what is reachable. Entering a transporter carries the player to the last
// cell of the other kind in row order; a player resting on a transporter can
// also be carried off it by any key that is not a move.
#include "tools/reach.h"

#include <cstddef>
#include <deque>
#include <vector>

#include "records/tiles.h"

namespace {
struct Dir {
  int dc, dr;
  uint8_t enter[3];  // the one-way walls that may be entered, 0 = none
};
// Straight moves first, then the diagonals.
const Dir kDirs[8] = {
    {0, -1, {13, 14, 15}}, {0, 1, {13, 14, 16}}, {-1, 0, {13, 15, 16}}, {1, 0, {14, 15, 16}},
    {-1, -1, {13, 15, 0}}, {1, -1, {14, 15, 0}}, {-1, 1, {13, 16, 0}},  {1, 1, {14, 16, 0}},
};

bool blocking(uint8_t t) { return TileIsWall(t) || TileIsKeyWall(t) || TileIsOneWay(t); }

bool may_enter(const Dir& d, uint8_t t) {
  for (uint8_t e : d.enter)
    if (e && e == t) return true;
  return false;
}

bool key_opens(uint8_t t, unsigned keys) {
  return (t == TILE_FIRST_KEY_WALL && (keys & 1)) || (t == TILE_SECOND_KEY_WALL && (keys & 2));
}

// Where a move from (c, r) ends: the cell, or false when the player stays.
bool move(const MazeGrid& g, int c, int r, const Dir& d, unsigned keys, int& nc, int& nr) {
  int tc = c + d.dc, tr = r + d.dr;
  uint8_t t = MazeAt(g, tc, tr);  // outside the grid reads as Wall
  if (!blocking(t)) {
    nc = tc, nr = tr;
    return true;
  }
  if (may_enter(d, t)) {
    uint8_t beyond = MazeAt(g, tc + d.dc, tr + d.dr);
    if (TileIsKeyWall(beyond)) {
      if (key_opens(beyond, keys)) {
        nc = tc + d.dc, nr = tr + d.dr;
      } else {
        nc = tc, nr = tr;
      }
      return true;
    }
    nc = tc, nr = tr;
    return true;
  }
  if (key_opens(t, keys)) {
    nc = tc, nr = tr;
    return true;
  }
  return false;
}

// The last cell in row order (rows outer, columns inner) holding `tile`.
bool last_of(const MazeGrid& g, uint8_t tile, int& c, int& r) {
  bool found = false;
  for (int y = 1; y <= MAZE_ROWS; ++y)
    for (int x = 1; x <= MAZE_COLS; ++x)
      if (MazeAt(g, x, y) == tile) c = x, r = y, found = true;
  return found;
}

// Where a player standing on transporter (c, r) ends up.
void carried(const MazeGrid& g, int& c, int& r) {
  uint8_t t = MazeAt(g, c, r);
  uint8_t other = t == TILE_TRANSPORT1 ? TILE_TRANSPORT2 : TILE_TRANSPORT1;
  int x, y;
  if (last_of(g, other, x, y)) c = x, r = y;
}
}  // namespace

ReachResult SearchReach(const MazeGrid& g, bool diagonals) {
  ReachResult res;
  int sc = 0, sr = 0, starts = 0;
  for (int c = 1; c <= MAZE_COLS; ++c)
    for (int r = 1; r <= MAZE_ROWS; ++r) {
      uint8_t t = MazeAt(g, c, r);
      if (t == TILE_PLAYER_START) ++starts, sc = c, sr = r;
      if (TileIsPellet(t)) ++res.pellets;
      if (t == TILE_KEY_ONE || t == TILE_KEY_TWO) ++res.keys;
    }
  res.has_start = starts == 1 && sc >= 2;
  if (!res.has_start) {
    for (int r = 1; r <= MAZE_ROWS && !res.first_missed_col; ++r)
      for (int c = 1; c <= MAZE_COLS; ++c) {
        uint8_t t = MazeAt(g, c, r);
        if (TileIsPellet(t) || t == TILE_KEY_ONE || t == TILE_KEY_TWO) {
          res.first_missed_col = c, res.first_missed_row = r;
          break;
        }
      }
    return res;
  }

  // seen[keys][cell]; the keys a state holds grow when it rests on a key.
  std::vector<bool> seen(4 * MAZE_CELLS, false);
  std::vector<bool> reached(MAZE_CELLS, false);
  std::deque<int> todo;
  auto visit = [&](int c, int r, unsigned keys) {
    uint8_t t = MazeAt(g, c, r);
    if (t == TILE_KEY_ONE) keys |= 1;
    if (t == TILE_KEY_TWO) keys |= 2;
    int id = int(keys) * MAZE_CELLS + MazeIndex(c, r);
    if (seen[size_t(id)]) return;
    seen[size_t(id)] = true;
    reached[size_t(MazeIndex(c, r))] = true;
    todo.push_back(id);
  };
  visit(sc, sr, 0);
  const int ndirs = diagonals ? 8 : 4;
  while (!todo.empty()) {
    int id = todo.front();
    todo.pop_front();
    unsigned keys = unsigned(id / MAZE_CELLS);
    int idx = id % MAZE_CELLS;
    int c = idx / MAZE_ROWS + 1, r = idx % MAZE_ROWS + 1;
    if (TileIsTransporter(MazeAt(g, c, r))) {
      int x = c, y = r;
      carried(g, x, y);
      visit(x, y, keys);
    }
    for (int k = 0; k < ndirs; ++k) {
      int nc, nr;
      if (!move(g, c, r, kDirs[k], keys, nc, nr)) continue;
      if (TileIsTransporter(MazeAt(g, nc, nr))) {
        // The pass over the transporter cell itself picks nothing up.
        carried(g, nc, nr);
      }
      visit(nc, nr, keys);
    }
  }

  for (int r = 1; r <= MAZE_ROWS; ++r)
    for (int c = 1; c <= MAZE_COLS; ++c) {
      uint8_t t = MazeAt(g, c, r);
      bool counted = TileIsPellet(t) || t == TILE_KEY_ONE || t == TILE_KEY_TWO;
      if (!counted) continue;
      bool ok = reached[size_t(MazeIndex(c, r))];
      if (ok && TileIsPellet(t)) ++res.pellets_reached;
      if (ok && !TileIsPellet(t)) ++res.keys_reached;
      if (!ok && !res.first_missed_col) res.first_missed_col = c, res.first_missed_row = r;
    }
  return res;
}

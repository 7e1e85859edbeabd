#pragma once
// The shipped level maps as the level tests see them, and the player's move
// rules written out once more, independently of the engine, so that a route
// can be planned from a map alone: straight moves only (they are allowed on
// every difficulty), walls, one-way walls, key walls that open once their key
// is held, transporters that carry the player to the last cell of the other
// kind in row order.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "game/engine/gamestate.h"
#include "records/maze.h"
#include "records/tiles.h"
#include "support/files.h"
#include "tools/mapfile.h"

namespace level_rules {

struct ShippedMap {
  std::string file;  // file name without the folder, e.g. "01-first-steps.map"
  MapLevel level;
};

// Every map of the levels folder in play order (file-name order), parsed.
inline std::vector<ShippedMap> ShippedMaps() {
  std::vector<std::string> paths;
  for (const auto& e : std::filesystem::directory_iterator(std::string(PG_SOURCE_DIR) + "/levels"))
    if (e.path().extension() == ".map") paths.push_back(e.path().string());
  std::sort(paths.begin(), paths.end());
  std::vector<ShippedMap> maps;
  for (const std::string& p : paths) {
    ShippedMap m;
    m.file = std::filesystem::path(p).filename().string();
    std::string error;
    if (!ParseMap(ReadFile(p), m.file, m.level, error)) {
      ADD_FAILURE() << error;
      continue;
    }
    maps.push_back(m);
  }
  return maps;
}

// The four straight moves with their keys.
struct Move {
  char key;
  int dc, dr;
};
inline constexpr Move kMoves[4] = {{'8', 0, -1}, {'2', 0, 1}, {'4', -1, 0}, {'6', 1, 0}};

inline bool Blocks(uint8_t t) { return TileIsWall(t) || TileIsKeyWall(t) || TileIsOneWay(t); }

// Whether a one-way wall may be entered by a straight move: it blocks only
// when its arrow points against the move.
inline bool MayEnter(uint8_t t, int dc, int dr) {
  switch (t) {
    case TILE_ONEWAY_LEFT: return dc != 1;
    case TILE_ONEWAY_RIGHT: return dc != -1;
    case TILE_ONEWAY_UP: return dr != 1;
    case TILE_ONEWAY_DOWN: return dr != -1;
    default: return false;
  }
}

// Keys held: bit 0 Key One, bit 1 Key Two.
inline bool Opens(uint8_t t, unsigned keys) {
  return (t == TILE_FIRST_KEY_WALL && (keys & 1)) || (t == TILE_SECOND_KEY_WALL && (keys & 2));
}

// The cell a straight move from `p` ends on (`p` itself when the player
// stays). A free cell is entered; an enterable one-way wall ends the move on
// itself unless a key wall lies beyond it, which is then met as if moved onto
// directly; a key wall whose key is held is opened and stood on.
inline GamePos Step(const MazeGrid& g, GamePos p, int dc, int dr, unsigned keys) {
  GamePos t{p.col + dc, p.row + dr};
  uint8_t tile = MazeAt(g, t.col, t.row);
  if (!Blocks(tile)) return t;
  if (MayEnter(tile, dc, dr)) {
    GamePos beyond{t.col + dc, t.row + dr};
    uint8_t b = MazeAt(g, beyond.col, beyond.row);
    if (TileIsKeyWall(b)) return Opens(b, keys) ? beyond : t;
    return t;
  }
  return Opens(tile, keys) ? t : p;
}

// The last cell in row order (rows outer, columns inner) holding `tile`.
inline bool LastOf(const MazeGrid& g, uint8_t tile, GamePos& at) {
  bool found = false;
  for (int r = 1; r <= MAZE_ROWS; ++r)
    for (int c = 1; c <= MAZE_COLS; ++c)
      if (MazeAt(g, c, r) == tile) at = {c, r}, found = true;
  return found;
}

// Where a player who has come to rest on `p` ends up: carried to the other
// kind's last cell when `p` is a transporter that has one.
inline GamePos Carried(const MazeGrid& g, GamePos p) {
  uint8_t t = MazeAt(g, p.col, p.row);
  if (!TileIsTransporter(t)) return p;
  GamePos to = p;
  LastOf(g, t == TILE_TRANSPORT1 ? TILE_TRANSPORT2 : TILE_TRANSPORT1, to);
  return to;
}

inline bool IsTarget(uint8_t t) { return TileIsPellet(t) || t == TILE_KEY_ONE || t == TILE_KEY_TWO; }

inline unsigned KeyOf(uint8_t t) {
  return t == TILE_KEY_ONE ? 1u : t == TILE_KEY_TWO ? 2u : 0u;
}

inline GamePos StartOf(const MazeGrid& g) {
  for (int c = 2; c <= MAZE_COLS; ++c)
    for (int r = 1; r <= MAZE_ROWS; ++r)
      if (MazeAt(g, c, r) == TILE_PLAYER_START) return {c, r};
  return {0, 0};
}

// A route through a level: the keys to press and, for each, where the player
// stands once it has taken effect (after a transporter ride, at its end).
struct Route {
  std::string keys;
  std::vector<GamePos> after;
  GamePos start;
  bool complete = false;  // every pellet eaten
  std::string problem;    // why not, when not
};

// Plans a route that eats every pellet: from where the player stands, the
// shortest way (breadth-first over straight moves) to the nearest pellet or
// key, walked move by move on a grid that changes as the game changes it
// (eaten items and opened key walls become Floor). A leg is planned again
// when a move does not end where the plan expected.
inline Route PlanRoute(MazeGrid g) {
  Route route;
  GamePos p = StartOf(g);
  route.start = p;
  unsigned keys = 0;
  int pellets = 0;
  for (int i = 0; i < MAZE_CELLS; ++i) pellets += TileIsPellet(g.cells[i]);
  const size_t kMaxMoves = 20000;
  while (pellets > 0) {
    // Breadth-first search from p to the nearest target.
    std::vector<int> from(MAZE_CELLS, -1);
    std::vector<char> via(MAZE_CELLS, 0);
    std::deque<GamePos> todo{p};
    from[size_t(MazeIndex(p.col, p.row))] = MazeIndex(p.col, p.row);
    GamePos goal{0, 0};
    while (!todo.empty() && goal.col == 0) {
      GamePos at = todo.front();
      todo.pop_front();
      for (const Move& m : kMoves) {
        // Only a move that leaves the cell; a key that does not move the
        // player is never part of a route.
        GamePos step = Step(g, at, m.dc, m.dr, keys);
        if (step == at) continue;
        GamePos to = Carried(g, step);
        if (to == at) continue;
        size_t i = size_t(MazeIndex(to.col, to.row));
        if (from[i] >= 0) continue;
        from[i] = MazeIndex(at.col, at.row);
        via[i] = m.key;
        if (IsTarget(MazeAt(g, to.col, to.row))) {
          goal = to;
          break;
        }
        todo.push_back(to);
      }
    }
    if (goal.col == 0) {
      route.problem = std::to_string(pellets) + " pellets left that cannot be reached from (" +
                      std::to_string(p.col) + "," + std::to_string(p.row) + ")";
      return route;
    }
    std::vector<std::pair<char, int>> leg;  // key, and the cell it should lead to
    for (int i = MazeIndex(goal.col, goal.row); i != MazeIndex(p.col, p.row); i = from[size_t(i)])
      leg.insert(leg.begin(), {via[size_t(i)], i});
    // Walk the leg as the game would; the grid changes under the feet.
    for (const auto& [k, cell] : leg) {
      const Move& m = *std::find_if(std::begin(kMoves), std::end(kMoves),
                                    [key = k](const Move& x) { return x.key == key; });
      GamePos to = Step(g, p, m.dc, m.dr, keys);
      if (to == p) {
        // Cannot happen on the first move of a leg: it was planned on this grid.
        if (cell == leg.front().second) {
          route.problem = "a planned move does not move the player";
          return route;
        }
        break;  // the plan no longer holds: plan again from here
      }
      if (TileIsKeyWall(MazeAt(g, to.col, to.row))) MazeSet(g, to.col, to.row, TILE_FLOOR);
      to = Carried(g, to);
      uint8_t t = MazeAt(g, to.col, to.row);
      keys |= KeyOf(t);
      if (TileIsPellet(t)) --pellets;
      if (IsTarget(t) || t == TILE_BONUS || t == TILE_ARROWS || t == TILE_RANDOM_BONUS)
        MazeSet(g, to.col, to.row, TILE_FLOOR);
      p = to;
      route.keys += k;
      route.after.push_back(p);
      if (route.keys.size() > kMaxMoves) {
        route.problem = "no route within " + std::to_string(kMaxMoves) + " moves";
        return route;
      }
      if (pellets == 0 || MazeIndex(p.col, p.row) != cell) break;
    }
  }
  route.complete = true;
  return route;
}

}  // namespace level_rules

// Cell access on the column-major maze grid.
#include <cstring>

#include "game/engine/maze.h"
#include "game/engine/tiles.h"

// Both accessors test MazeInside before indexing, because MazeIndex alone would map (1, 22) to
// byte 21, which is cell (2, 1).
uint8_t MazeAt(const MazeGrid& g, int c, int r) {
  return MazeInside(c, r) ? g.cells[MazeIndex(c, r)] : TILE_WALL;
}

void MazeSet(MazeGrid& g, int c, int r, uint8_t tile) {
  if (MazeInside(c, r)) g.cells[MazeIndex(c, r)] = tile;
}

void MazeClear(MazeGrid& g) { std::memset(g.cells, TILE_FLOOR, sizeof g.cells); }

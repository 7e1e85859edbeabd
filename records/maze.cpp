// Cell access on the column-major maze grid, and the structural check of a grid.
#include <cstring>

#include "records/maze.h"
#include "records/tiles.h"

uint8_t MazeAt(const MazeGrid& g, int c, int r) {
  return MazeInside(c, r) ? g.cells[MazeIndex(c, r)] : TILE_WALL;
}

void MazeSet(MazeGrid& g, int c, int r, uint8_t tile) {
  if (MazeInside(c, r)) g.cells[MazeIndex(c, r)] = tile;
}

void MazeClear(MazeGrid& g) { std::memset(g.cells, TILE_FLOOR, sizeof g.cells); }

bool ValidateGrid(const MazeGrid& grid, int& pellets) {
  int power = 0, ghosts = 0, players = 0;
  bool codes_ok = true;
  pellets = 0;
  for (int i = 0; i < MAZE_CELLS; ++i) {
    const uint8_t t = grid.cells[i];
    if (t >= TILE_COUNT) codes_ok = false;
    // The maze drawing finds the start cells in columns 2..77 only: a start in
    // column 1 (the first MAZE_ROWS bytes) would leave its figure off the maze.
    if (i < MAZE_ROWS && (t == TILE_GHOST_START || t == TILE_PLAYER_START)) codes_ok = false;
    if (TileIsPellet(t)) ++pellets;
    if (t == TILE_POWER_PELLET) ++power;
    if (t == TILE_GHOST_START) ++ghosts;
    if (t == TILE_PLAYER_START) ++players;
  }
  return codes_ok && pellets > 0 && ghosts == 1 && players == 1 && power >= 1;
}

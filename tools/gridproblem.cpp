// Grid problems as texts.
#include "tools/gridproblem.h"

#include "records/maze.h"
#include "records/tiles.h"

namespace {
// Words a count that is wrong: 0 gives "no Player Start", 2 gives "2 Player Starts". Callers pass
// it only counts other than 1, so the plural always fits.
std::string count_of(int n, const char* what) {
  if (n == 0) return std::string("no ") + what;
  return std::to_string(n) + " " + what + "s";
}
}  // namespace

std::string GridProblem(const MazeGrid& grid, int* cell_col, int* cell_row) {
  int players = 0, ghosts = 0, power = 0, pellets = 0;
  // The first start of each kind beyond the one allowed.
  int extra_player_col = 0, extra_player_row = 0, extra_ghost_col = 0, extra_ghost_row = 0;
  // Either pointer may be null when the caller has no use for the place.
  auto at = [&](int c, int r) {
    if (cell_col) *cell_col = c;
    if (cell_row) *cell_row = r;
  };
  for (int r = 1; r <= MAZE_ROWS; ++r)
    for (int c = 1; c <= MAZE_COLS; ++c) {
      uint8_t t = MazeAt(grid, c, r);
      // Comes before the other tests, so TileName and TileIsPellet only see codes below
      // TILE_COUNT.
      if (t >= TILE_COUNT) {
        at(c, r);
        return "tile code " + std::to_string(t) + " at column " + std::to_string(c) + ", row " +
               std::to_string(r) + " is not a tile";
      }
      if (c == 1 && (t == TILE_PLAYER_START || t == TILE_GHOST_START)) {
        at(c, r);
        return std::string(TileName(t)) + " in column 1, where the game never looks for it";
      }
      players += t == TILE_PLAYER_START;
      ghosts += t == TILE_GHOST_START;
      // The count has already been raised for this cell, so 2 means the second start; a third does
      // not move the place.
      if (t == TILE_PLAYER_START && players == 2) {
        extra_player_col = c;
        extra_player_row = r;
      }
      if (t == TILE_GHOST_START && ghosts == 2) {
        extra_ghost_col = c;
        extra_ghost_row = r;
      }
      power += t == TILE_POWER_PELLET;
      pellets += TileIsPellet(t);
    }
  if (players != 1) {
    if (players > 1) at(extra_player_col, extra_player_row);
    return count_of(players, "Player Start");
  }
  if (ghosts != 1) {
    if (ghosts > 1) at(extra_ghost_col, extra_ghost_row);
    return count_of(ghosts, "Ghost Start");
  }
  if (pellets == 0) return "no pellets";
  if (power == 0) return "no Power Pellet";
  // The last word is ValidateGrid's: an empty result is returned only for a grid it accepts, even
  // if the tests above found nothing.
  int counted;
  if (!ValidateGrid(grid, counted)) return "not a valid grid";
  return "";
}

// Grid problems as texts.
#include "tools/gridproblem.h"

#include "game/engine/levelfile.h"
#include "game/engine/tiles.h"

namespace {
std::string count_of(int n, const char* what) {
  if (n == 0) return std::string("no ") + what;
  return std::to_string(n) + " " + what + "s";
}
}  // namespace

std::string GridProblem(const MazeGrid& grid) {
  int players = 0, ghosts = 0, power = 0, pellets = 0;
  for (int r = 1; r <= MAZE_ROWS; ++r)
    for (int c = 1; c <= MAZE_COLS; ++c) {
      uint8_t t = MazeAt(grid, c, r);
      if (t >= TILE_COUNT)
        return "tile code " + std::to_string(t) + " at column " + std::to_string(c) + ", row " +
               std::to_string(r) + " is not a tile";
      if (c == 1 && (t == TILE_PLAYER_START || t == TILE_GHOST_START))
        return std::string(TileName(t)) + " in column 1, where the game never looks for it";
      players += t == TILE_PLAYER_START;
      ghosts += t == TILE_GHOST_START;
      power += t == TILE_POWER_PELLET;
      pellets += TileIsPellet(t);
    }
  if (players != 1) return count_of(players, "Player Start");
  if (ghosts != 1) return count_of(ghosts, "Ghost Start");
  if (pellets == 0) return "no pellets";
  if (power == 0) return "no Power Pellet";
  int counted;
  if (!ValidateGrid(grid, counted)) return "not a valid grid";
  return "";
}

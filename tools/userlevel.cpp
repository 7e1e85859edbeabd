// User level records to game levels.
#include "tools/userlevel.h"

#include "records/tiles.h"

// Decodes one editor record and copies its name, author and the game's part of its grid into a
// MapLevel, stopping at the first tile code out of range.
bool UserLevelToMap(std::span<const uint8_t> record, MapLevel& out, std::string& error) {
  const std::optional<UserLevel> decoded = DecodeUserLevel(record);
  if (!decoded) {
    error = "cut short";
    return false;
  }
  const UserLevel& level = *decoded;
  out = MapLevel();
  out.name = level.name;
  out.author = level.author;
  for (int r = 1; r <= MAZE_ROWS; ++r)
    for (int c = 1; c <= MAZE_COLS; ++c) {
      uint8_t t = level.grid[r - 1][c - 1];
      if (t >= TILE_COUNT) {
        error = "column " + std::to_string(c) + ", row " + std::to_string(r) + ": tile code " +
                std::to_string(t) + " is not a tile";
        // Here out already holds the texts and the earlier cells, unlike after a failed decode,
        // which leaves it untouched.
        return false;
      }
      MazeSet(out.grid, c, r, t);
    }
  return true;
}

// User level records to game levels.
#include "tools/userlevel.h"

#include "game/engine/tiles.h"
#include "platform/files.h"

bool UserLevelToMap(const uint8_t* record, MapLevel& out, std::string& error) {
  out = MapLevel();
  out.name = get_text(record + USER_NAME_OFFSET, MAP_NAME_MAX);
  out.author = get_text(record + USER_AUTHOR_OFFSET, MAP_AUTHOR_MAX);
  for (int r = 1; r <= MAZE_ROWS; ++r)
    for (int c = 1; c <= MAZE_COLS; ++c) {
      uint8_t t = record[USER_GRID_OFFSET + (r - 1) * USER_GRID_COLS + (c - 1)];
      if (t >= TILE_COUNT) {
        error = "column " + std::to_string(c) + ", row " + std::to_string(r) + ": tile code " +
                std::to_string(t) + " is not a tile";
        return false;
      }
      MazeSet(out.grid, c, r, t);
    }
  return true;
}

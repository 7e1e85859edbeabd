/*
 * Holds the level being edited and a kept copy of it; a change is whatever differs between the two
 * in name, author or grid, so cursor, pen and draw mode never count as one.
 */
#include "editor/level.h"

#include <cstring>

UserLevel Work_Level;
int Cursor_X = 1;
int Cursor_Y = 1;
bool Draw_Mode = false;
uint8_t Pen_Tile = 0;
uint8_t Last_Tile = 0;

namespace {
UserLevel kept_level;  // see Keep_Working_Level
}  // namespace

void Reset_Editor_State() {
  Work_Level = UserLevel();
  Cursor_X = 1;
  Cursor_Y = 1;
  Draw_Mode = false;
  Pen_Tile = 0;
  Last_Tile = 0;
  kept_level = UserLevel();
}

void Keep_Working_Level() { kept_level = Work_Level; }

bool Working_Level_Changed() {
  return Work_Level.name != kept_level.name || Work_Level.author != kept_level.author ||
         std::memcmp(Work_Level.grid, kept_level.grid, sizeof Work_Level.grid) != 0;
}

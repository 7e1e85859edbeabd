#include "editor/level.h"

UserLevel Work_Level;
int Cursor_X = 1;
int Cursor_Y = 1;
bool Draw_Mode = false;
uint8_t Pen_Tile = 0;
uint8_t Last_Tile = 0;

void Reset_Editor_State() {
  Work_Level = UserLevel();
  Cursor_X = 1;
  Cursor_Y = 1;
  Draw_Mode = false;
  Pen_Tile = 0;
  Last_Tile = 0;
}

#pragma once
// The working level and the editor's state: the one level the editor holds
// from start to Esc, the drawing cursor and the pen.
#include <cstddef>
#include <cstdint>
#include <string>

// The level itself, 31 x 87 bytes with its name and author, is the user level
// record's value (records/user_level.h); the editor edits rows 1..21 and, in
// each, columns 1..77 of it.
#include "records/user_level.h"

inline constexpr int EDIT_ROWS = 21;
inline constexpr int EDIT_COLS = 77;

// The editor's state (owned by editor_state.cpp, written by the key loop and
// the commands it calls).
struct Editor_State_Record {
  UserLevel Work_Level;    // the empty level at start
  int Cursor_X = 1;        // 1..77
  int Cursor_Y = 1;        // 1..21
  bool Draw_Mode = false;  // pen on: moving the cursor paints cells
  uint8_t Pen_Tile = 0;    // the tile draw mode paints (Floor)
  uint8_t Last_Tile = 0;   // the tile most recently placed with a tile key
  UserLevel Kept_Level;    // see Keep_Working_Level
};

extern Editor_State_Record Editor_State;

// The editor back to its start values, as a fresh process has it: its state
// record and the screen slots its dialogs and help save into. For the start of
// each test and fuzz run; the program calls it never.
void Reset_Editor_State();

// The working level as it was last loaded or saved (at start, the level the
// editor starts with: the empty level). Esc asks before it throws away a
// working level whose name, author or grid bytes differ from it; a change
// undone is no change.
void Keep_Working_Level();    // the working level is now the kept one
bool Working_Level_Changed();

// The cell (x, y) of the working level, 1-based.
inline uint8_t& Level_Cell(int x, int y) { return Editor_State.Work_Level.grid[y - 1][x - 1]; }

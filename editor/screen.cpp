/*
 * Draws the editor's text screen from the working level in Editor_State, which is also the state
 * these functions change. A tile byte is turned into a glyph and a colour, and cell (x, y) lands
 * at the same screen position. The whole-grid operations also send the drawing cursor home, so
 * state and screen agree afterwards.
 */
#include "editor/screen.h"

#include <cstring>

#include "common/common.h"
#include "common/cp437.h"
#include "editor/level.h"
#include "platform/console.h"
#include "records/tiles.h"

namespace {

constexpr int STATUS_COL = 38;
constexpr int STATUS_ROW = 25;
constexpr int STATUS_WIDTH = 41;

bool Is_Hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

void Draw_Status_Line() {
  con_gotoxy(1, STATUS_ROW);
  con_set_attr(0x1F);
  con_clreol();
  con_write(" PelEdit v1.00a ");
  con_set_attr(0x19);
  con_write(CP_VLINE_S);
  con_set_attr(0x1F);
  con_write(" X    Y");
  con_set_attr(0x19);
  // The pieces fill columns 1 to 37 (16 + 1 + 7 + 13), so the status area begins right after them
  // at column 38.
  con_write("    " CP_VLINE_S "      " CP_VLINE_S " ");
  Show_Status("");
}

void Show_Status(const std::string& message) {
  int x = con_wherex(), y = con_wherey();
  uint8_t attr = con_attr();
  con_set_attr(0x1F);
  con_gotoxy(STATUS_COL, STATUS_ROW);
  std::string text = message.empty() ? std::string("F1 for Help") : message;
  // Padding overwrites what is left of a longer earlier message; the cut ends the text at column
  // 78.
  con_write(Pad_Right(text, STATUS_WIDTH).substr(0, STATUS_WIDTH));
  con_gotoxy(x, y);
  con_set_attr(attr);
}

void Write_Markup(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    // All four characters must be present: "^\1FHi" sets attribute 0x1F and shows "Hi", while
    // "^\1" is written literally.
    if (text[i] == '^' && i + 3 < text.size() && text[i + 1] == '\\' && Is_Hex(text[i + 2]) &&
        Is_Hex(text[i + 3])) {
      con_set_attr(static_cast<uint8_t>(Str_To_Int("$" + text.substr(i + 2, 2))));
      i += 4;
      continue;
    }
    con_write(static_cast<uint8_t>(text[i]));
    ++i;
  }
}

void Draw_Level_Cell(int x, int y) {
  uint8_t tile = Level_Cell(x, y);
  con_set_attr(TileColour(tile));
  con_gotoxy(x, y);
  con_write(TileGlyph(tile));
  con_gotoxy(x, y);
}

void Redraw_Grid() {
  uint8_t attr = con_attr();
  for (int y = 1; y <= EDIT_ROWS; ++y) {
    // Each row is positioned anew, because 77 cells do not reach the screen's right edge.
    con_gotoxy(1, y);
    for (int x = 1; x <= EDIT_COLS; ++x) {
      uint8_t tile = Level_Cell(x, y);
      con_set_attr(TileColour(tile));
      con_write(TileGlyph(tile));
    }
  }
  con_set_attr(attr);
  Editor_State.Cursor_X = 1;
  Editor_State.Cursor_Y = 1;
  con_gotoxy(1, 1);
}

void Clear_Level() {
  // Clears all 31 x 87 bytes, including those outside the editable area.
  std::memset(Editor_State.Work_Level.grid, 0, sizeof Editor_State.Work_Level.grid);
  Editor_State.Cursor_X = 1;
  Editor_State.Cursor_Y = 1;
  // The cleared area shows what an all-Floor grid shows: spaces in colour 7.
  for (int y = 1; y <= EDIT_ROWS; ++y)
    for (int x = 1; x <= EDIT_COLS; ++x) con_put_cell(x, y, ' ', TileColour(TILE_FLOOR));
  con_gotoxy(1, 1);
}

void Init_Frame() {
  std::memset(Editor_State.Work_Level.grid, 0, sizeof Editor_State.Work_Level.grid);
  for (int x = 1; x <= EDIT_COLS; ++x) {
    Level_Cell(x, 1) = TILE_WALL;
    Level_Cell(x, EDIT_ROWS) = TILE_WALL;
  }
  // Rows 2 to 20 only; the loop above has already filled the corners.
  for (int y = 2; y < EDIT_ROWS; ++y) {
    Level_Cell(1, y) = TILE_WALL;
    Level_Cell(2, y) = TILE_WALL;
    Level_Cell(EDIT_COLS - 1, y) = TILE_WALL;
    Level_Cell(EDIT_COLS, y) = TILE_WALL;
  }
  Redraw_Grid();
}

/*
 * Runs the editor's key loop: after a one-time setup, each step shows the cursor position, draws
 * the cell under the cursor, waits for one key and acts on it. Plain keys place tiles or run
 * commands, while a zero byte announces an extended key whose scan code moves the cursor or opens
 * a file or dialog function. Cursor, pen and level all live in Editor_State, so a change made in
 * one step is drawn by the next.
 */
#include "editor/keys.h"

#include "common/common.h"
#include "editor/dialogs.h"
#include "editor/help.h"
#include "editor/level.h"
#include "editor/screen.h"
#include "editor/user_file.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/waiting.h"
#include "records/tiles.h"

namespace {

constexpr uint8_t kEsc = 27;

// The draw-mode field of row 25.
void Show_Draw_Mode() {
  con_set_attr(0x1F);
  con_gotoxy(30, 25);
  con_write(Editor_State.Draw_Mode ? " Draw " : "      ");
  con_set_attr(7);
}

void Extended_Key(uint8_t scan) {
  switch (scan) {
    case KBD_F1: Show_Help(); break;
    case KBD_F1 + 1: Save_Level(); break;
    case KBD_F1 + 2: Load_Level(); break;
    case KBD_F1 + 3: Erase_Level(); break;
    case KBD_F1 + 4: Edit_Level_Name(); break;
    case KBD_F1 + 5: Edit_Level_Author(); break;
    case KBD_HOME: Editor_State.Cursor_X = 1; break;
    case KBD_END: Editor_State.Cursor_X = EDIT_COLS; break;
    case KBD_PGUP: Editor_State.Cursor_Y = 1; break;
    case KBD_PGDN: Editor_State.Cursor_Y = EDIT_ROWS; break;
    case KBD_RIGHT: ++Editor_State.Cursor_X; break;
    case KBD_LEFT: --Editor_State.Cursor_X; break;
    case KBD_DOWN: ++Editor_State.Cursor_Y; break;
    case KBD_UP: --Editor_State.Cursor_Y; break;
    default: break;
  }
  // The arrows step without checking, so Right in column EDIT_COLS gives EDIT_COLS + 1 and is
  // pulled back here. This must come before the painting below, which uses the position to pick a
  // cell.
  if (Editor_State.Cursor_X < 1) Editor_State.Cursor_X = 1;
  if (Editor_State.Cursor_Y < 1) Editor_State.Cursor_Y = 1;
  if (Editor_State.Cursor_X > EDIT_COLS) Editor_State.Cursor_X = EDIT_COLS;
  if (Editor_State.Cursor_Y > EDIT_ROWS) Editor_State.Cursor_Y = EDIT_ROWS;
  // Painting follows every extended key, function keys included.
  if (Editor_State.Draw_Mode)
    Level_Cell(Editor_State.Cursor_X, Editor_State.Cursor_Y) = Editor_State.Pen_Tile;
}

// Esc with unsaved changes asks in the status area: Y quits; N, Esc and
// every other key (an extended key whole) go back to the editor.
bool Quit_Confirmed() {
  if (!Working_Level_Changed()) return true;
  Show_Status("Level not saved! Quit anyway? (y/N)");
  uint8_t k = kbd_read();
  if (k == 0) kbd_read();
  Show_Status("");
  return k == 'Y' || k == 'y';
}

}  // namespace

void Editor_Start() {
  con_set_attr(7);
  con_clrscr();
  Editor_State.Draw_Mode = false;
  Editor_State.Last_Tile = TILE_FLOOR;
  Editor_State.Pen_Tile = TILE_FLOOR;
  Clear_Level();
  // Kept after the clearing, so an untouched new level counts as unchanged and Esc leaves without
  // asking.
  Keep_Working_Level();
  Draw_Status_Line();
  Cursor_Normal();
}

bool Editor_Step() {
  con_set_attr(0x1B);
  con_gotoxy(21, 25);
  con_write(Two_Digits(static_cast<uint16_t>(Editor_State.Cursor_X)));
  con_gotoxy(26, 25);
  con_write(Two_Digits(static_cast<uint16_t>(Editor_State.Cursor_Y)));
  Draw_Level_Cell(Editor_State.Cursor_X, Editor_State.Cursor_Y);

  uint8_t key = kbd_read();
  if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
  if (key == ' ') key = TileKey(TILE_FLOOR);
  if (key == kEsc) return !Quit_Confirmed();

  // Zero skips the tile lookup and reaches the last branch, which reads the scan code. Tiles are
  // tried before commands, so a letter serving as a tile key would hide a command on it.
  int tile = key == 0 ? -1 : TileFromKey(key);
  if (tile >= 0) {
    Level_Cell(Editor_State.Cursor_X, Editor_State.Cursor_Y) = static_cast<uint8_t>(tile);
    if (Editor_State.Draw_Mode) Editor_State.Pen_Tile = static_cast<uint8_t>(tile);
    Editor_State.Last_Tile = Level_Cell(Editor_State.Cursor_X, Editor_State.Cursor_Y);
  } else if (key == '*') {
    Init_Frame();
  } else if (key == 'C') {
    Clear_Level();
  } else if (key == 'D') {
    Editor_State.Draw_Mode = !Editor_State.Draw_Mode;
    // Switching on loads the pen with the tile placed last, and moving then repeats it.
    Editor_State.Pen_Tile = Editor_State.Draw_Mode ? Editor_State.Last_Tile : TILE_FLOOR;
    Show_Draw_Mode();
  } else if (key == 0) {
    Extended_Key(kbd_read());
  }
  return true;
}

void Editor_Run() {
  Editor_Start();
  while (Editor_Step()) {
  }
  con_set_attr(7);
  con_clrscr();
  prog_halt(0);
}

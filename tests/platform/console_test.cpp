// The console model's writing rules, window and screen image.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/testbackend.h"

namespace {

// Drives the text console model with cursor moves, writes, windows and single cells, then reads
// back characters, attributes, cursor position and changed rows. The con_ calls work on one shared
// screen, so the fixture resets it before each test, and the table-driven tests reset it again
// before each case. Cursor positions count from 1 inside the current window, while con_cell_char
// takes whole-screen coordinates.
class Console : public ::testing::Test {
 protected:
  void SetUp() override { tb_reset(); }
};

TEST_F(Console, WritingIntoTheLastColumnWrapsAtOnce) {
  con_gotoxy(79, 1);
  con_write("ab");
  EXPECT_EQ(con_cell_char(79, 1), 'a');
  EXPECT_EQ(con_cell_char(80, 1), 'b');
  // The cursor has moved on as soon as column 80 is filled, without waiting for a third character.
  EXPECT_EQ(con_wherex(), 1);
  EXPECT_EQ(con_wherey(), 2);
}

TEST_F(Console, WrapOnTheBottomRowScrollsOnlyTheWindow) {
  con_put_cell(1, 25, 'S', 0x1F);  // a status row outside the window
  con_window(1, 1, 80, 24);
  con_write("top");
  con_gotoxy(80, 24);
  // Filling the window's last cell wraps and so scrolls rows 1 to 24: the x ends up in row 23 and
  // the cursor stays on row 24.
  con_write('x');
  EXPECT_EQ(con_wherey(), 24);
  EXPECT_EQ(con_cell_char(80, 23), 'x');
  EXPECT_EQ(tb_screen_row(1).substr(0, 3), "   ");  // "top" scrolled away
  EXPECT_EQ(con_cell_char(1, 25), 'S');
  EXPECT_EQ(con_cell_attr(1, 25), 0x1F);
}

TEST_F(Console, ScrollingInsideANarrowWindowLeavesTheRestAlone) {
  con_put_cell(1, 3, 'L', 7);
  con_put_cell(20, 3, 'R', 7);
  con_window(5, 2, 10, 4);
  // The window starts at column 5, row 2, so this is screen column 5, row 3; the scroll below
  // lifts the text to row 2.
  con_gotoxy(1, 2);
  con_write("abc");
  con_gotoxy(1, 3);
  con_write("\n");  // LF at the bottom scrolls rows 2..4 of columns 5..10
  EXPECT_EQ(con_cell_char(5, 2), 'a');
  EXPECT_EQ(con_cell_char(5, 3), ' ');
  EXPECT_EQ(con_cell_char(1, 3), 'L');
  EXPECT_EQ(con_cell_char(20, 3), 'R');
}

TEST_F(Console, ControlCharacters) {
  // Each case gives the cursor expected after writing from the top left. LF keeps the column, BS
  // stops at column 1, and tab stops lie 8 apart: column 1 goes to 9, and 9 to 17.
  struct Case {
    const char* bytes;
    int x, y;
  } cases[] = {
      {"abc\r", 1, 1},   {"abc\n", 4, 2},   {"abc\b", 3, 1}, {"\b", 1, 1},
      {"a\t", 9, 1},     {"\t\t", 17, 1},   {"abcdefgh\t", 17, 1},
      {"\a", 1, 1},
  };
  for (const auto& c : cases) {
    tb_reset();
    con_write(c.bytes);
    EXPECT_EQ(con_wherex(), c.x) << c.bytes;
    EXPECT_EQ(con_wherey(), c.y) << c.bytes;
  }
  // The last case rang the bell, so the count of 1 below also needs this reset to clear the
  // counter.
  tb_reset();
  con_write("ab\bX");
  EXPECT_EQ(tb_screen_row(1).substr(0, 2), "aX");  // BS moves, does not erase
  con_write('\a');
  EXPECT_EQ(con_beep_count(), 1);
  EXPECT_EQ(tb_screen_row(1).substr(0, 3), "aX ");
}

TEST_F(Console, ClearToEndOfLineStopsAtTheWindowEdge) {
  for (int x = 1; x <= 80; ++x) con_put_cell(x, 5, '#', 7);
  con_window(10, 1, 30, 10);
  con_set_attr(0x1E);
  con_gotoxy(5, 5);  // column 14 of the screen
  // Blanks screen columns 14 to 30 in the current attribute, not the cells' old one, and leaves
  // the cursor where it was.
  con_clreol();
  EXPECT_EQ(con_cell_char(13, 5), '#');
  EXPECT_EQ(con_cell_char(14, 5), ' ');
  EXPECT_EQ(con_cell_attr(14, 5), 0x1E);
  EXPECT_EQ(con_cell_char(30, 5), ' ');
  EXPECT_EQ(con_cell_char(31, 5), '#');
  EXPECT_EQ(con_wherex(), 5);
}

TEST_F(Console, GotoOutsideTheWindowIsIgnored) {
  con_window(1, 1, 80, 23);
  con_gotoxy(3, 4);
  // One coordinate is valid in each of these calls, yet neither is applied: the move is dropped
  // whole, not clamped.
  con_gotoxy(1, 24);
  con_gotoxy(81, 1);
  EXPECT_EQ(con_wherex(), 3);
  EXPECT_EQ(con_wherey(), 4);
}

TEST_F(Console, ScreenImageIsRowByRowCharThenAttribute) {
  con_put_cell(1, 1, 'A', 0x17);
  con_put_cell(2, 1, 'B', 0x8C);
  con_put_cell(80, 25, 'Z', 0x70);
  uint8_t img[CON_IMAGE_BYTES];
  con_get_image(img);
  EXPECT_EQ(img[0], 'A');
  EXPECT_EQ(img[1], 0x17);
  EXPECT_EQ(img[2], 'B');
  EXPECT_EQ(img[3], 0x8C);
  EXPECT_EQ(img[160], ' ');  // row 2 starts 160 bytes in
  // A cell starts at ((y - 1) * 80 + x - 1) * 2, so column 80 of row 25 gives (1920 + 79) * 2 =
  // 3998.
  EXPECT_EQ(img[3998], 'Z');
  EXPECT_EQ(img[3999], 0x70);
  img[160] = 'Q';
  con_put_image(img);
  EXPECT_EQ(con_cell_char(1, 2), 'Q');
}

TEST_F(Console, CursorShapes) {
  EXPECT_TRUE(con_cursor_visible());
  // A first value above the second hides the cursor; 4 and 5 bring it back.
  con_set_cursor_shape(14, 0);
  EXPECT_FALSE(con_cursor_visible());
  con_set_cursor_shape(4, 5);
  EXPECT_TRUE(con_cursor_visible());
}

// The display redraws only the rows reported written: a row changed without
// being reported would stay stale on the SysOp's screen.
TEST_F(Console, EveryWriteReportsItsRows) {
  // Row y is bit y - 1, so rows 7 and 8 give 0x40 | 0x80 = 0xC0.
  auto rows = [](std::initializer_list<int> ys) {
    uint32_t m = 0;
    for (int y : ys) m |= 1u << (y - 1);
    return m;
  };
  struct Case {
    const char* name;
    void (*act)();
    uint32_t want;
  };
  const Case cases[] = {
      {"a glyph", [] { con_gotoxy(3, 7); con_write('x'); }, rows({7})},
      {"a move alone", [] { con_gotoxy(3, 7); con_write("\r\b"); }, 0},
      {"wrap at the last column", [] { con_gotoxy(80, 7); con_write("ab"); }, rows({7, 8})},
      {"a cell", [] { con_put_cell(80, 25, 'x', 7); }, rows({25})},
      {"clear to the end of the line", [] { con_gotoxy(1, 12); con_clreol(); }, rows({12})},
      {"clear a window", [] { con_window(5, 2, 10, 4); con_clrscr(); }, rows({2, 3, 4})},
      {"scroll a window", [] { con_window(5, 2, 10, 4); con_gotoxy(1, 3); con_write("\n\n"); },
       rows({2, 3, 4})},
      {"insert a line", [] { con_window(1, 20, 80, 22); con_gotoxy(1, 2); con_insline(); }, rows({21, 22})},
      {"delete a line", [] { con_window(1, 20, 80, 22); con_gotoxy(1, 2); con_delline(); }, rows({21, 22})},
  };
  for (const Case& c : cases) {
    tb_reset();
    // Taking the rows also clears them; without this call the reset's full mask would hide what
    // the action reports.
    EXPECT_EQ(con_take_changed_rows(), (1u << CON_ROWS) - 1) << c.name;  // a new screen: every row
    c.act();
    EXPECT_EQ(con_take_changed_rows(), c.want) << c.name;
    EXPECT_EQ(con_take_changed_rows(), 0u) << c.name;
  }
  uint8_t image[CON_IMAGE_BYTES] = {};
  // The last case left a window of rows 20 to 22 in force, yet putting an image reports the whole
  // screen.
  con_put_image(image);
  EXPECT_EQ(con_take_changed_rows(), (1u << CON_ROWS) - 1);
}

}  // namespace

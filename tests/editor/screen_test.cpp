// The editor's screen: the status line, markup, the help window, the dialogs
// and cells whose stored code is not a tile.
#include <cstring>

#include "common/common.h"
#include "editor/help.h"
#include "editor/screen.h"
#include "editor_fixture.h"
#include "platform/console.h"
#include "records/tiles.h"

namespace {

TEST_F(EditorTest, StatusLineAtStart) {
  Run_Until_Waiting("");
  std::string row = tb_screen_row(25);
  EXPECT_EQ(row.substr(0, 37), " PelEdit v1.00a \xB3 X 01 Y 01 \xB3      \xB3 ");
  EXPECT_EQ(row.substr(37, 41), Pad_Right("F1 for Help", 41));
  EXPECT_EQ(row.substr(78), "  ");
  struct {
    int x;
    uint8_t attr;
  } attrs[] = {{1, 0x1F}, {16, 0x1F}, {17, 0x19}, {19, 0x1F}, {21, 0x1B},
               {22, 0x1B}, {26, 0x1B}, {29, 0x19}, {38, 0x1F}, {80, 0x1F}};
  for (auto a : attrs) EXPECT_EQ(con_cell_attr(a.x, 25), a.attr) << "column " << a.x;
  EXPECT_TRUE(con_cursor_visible());
  EXPECT_EQ(con_wherex(), 1);
  EXPECT_EQ(con_wherey(), 1);
}

TEST_F(EditorTest, CoordinatesAndDrawField) {
  Run_Until_Waiting(END + LEFT + PGDN + UP + UP + "D");
  EXPECT_EQ(Screen_At(21, 25, 2), "76");
  EXPECT_EQ(Screen_At(26, 25, 2), "19");
  EXPECT_EQ(Screen_At(30, 25, 6), " Draw ");
  EXPECT_EQ(con_cell_attr(30, 25), 0x1F);
  // The screen cursor stands on the cell under the editing cursor.
  EXPECT_EQ(con_wherex(), 76);
  EXPECT_EQ(con_wherey(), 19);
}

TEST_F(EditorTest, DrawFieldClearedWhenOff) {
  Run_Until_Waiting("DD");
  EXPECT_EQ(Screen_At(30, 25, 6), "      ");
}

TEST_F(EditorTest, HelpListsTwentyTilesAndPutsTheScreenBack) {
  Run_Until_Waiting("*" + F1);
  std::string screen = tb_screen_text();
  int entries = 0;
  for (size_t at = screen.find(" Add "); at != std::string::npos; at = screen.find(" Add ", at + 1))
    ++entries;
  EXPECT_EQ(entries, 20);
  EXPECT_FALSE(tb_screen_contains("RandomBonus"));
  for (int t = 0; t <= 18; ++t) {
    std::string entry = std::string(1, static_cast<char>(TileKey(t))) + " Add " + TileName(t);
    EXPECT_EQ(Screen_At(17, 5 + t, entry.size()), entry) << "tile " << t;
    EXPECT_EQ(con_cell_attr(17, 5 + t), 0x1B);
    EXPECT_EQ(con_cell_attr(19, 5 + t), 0x1F);
  }
  EXPECT_EQ(Screen_At(40, 22, 12), "- Add Arrows");
  // The information box is drawn last: its bottom edge (row 4, columns 7..70)
  // covers the top edge of the help frame.
  EXPECT_EQ(Screen_At(15, 24, 47), "\xC0" + std::string(45, '\xC4') + "\xD9");
  EXPECT_EQ(Screen_At(40, 5, 13), "C Clear Level");
  EXPECT_EQ(Screen_At(40, 10, 13), "End  Line End");
  EXPECT_EQ(Screen_At(40, 20, 20), "F6 Enter Author Name");
  EXPECT_EQ(Screen_At(7, 1, 17), "\xDA\xC4\xB4 Information \xC3");
  EXPECT_EQ(Screen_At(70, 1, 1), "\xBF");
  EXPECT_EQ(Screen_At(7, 2, 64), "\xB3 " + Pad_Right("Pelgrim Level Editor", 61) + "\xB3");
  EXPECT_EQ(Screen_At(7, 3, 64), "\xB3 " + Pad_Right(Help_Credit_Line, 61) + "\xB3");
  EXPECT_EQ(Screen_At(7, 4, 64), "\xC0" + std::string(62, '\xC4') + "\xD9");
  EXPECT_FALSE(con_cursor_visible());
}

// The attributes of a row from column x, n cells, one byte per cell.
std::string Attrs_At(int x, int y, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>(con_cell_attr(x + i, y));
  return out;
}

// Runs of one attribute, to spell out the colours a row is meant to have.
std::string Runs(std::initializer_list<std::pair<uint8_t, int>> runs) {
  std::string out;
  for (auto [attr, n] : runs) out += std::string(n, static_cast<char>(attr));
  return out;
}

TEST_F(EditorTest, HelpColoursFrameEntriesAndInformationBox) {
  Run_Until_Waiting(F1);
  struct {
    int x, y;
    std::string chars, attrs;
  } rows[] = {
      // Frame side, tile 7 at column 17, the PgDn command at column 40.
      {15, 12, "\xB3 ! Add Power Pellet     PgDn Bottom Screen   \xB3",
       Runs({{0x19, 2}, {0x1B, 1}, {0x1F, 17}, {0x19, 5}, {0x1B, 5}, {0x1F, 13}, {0x19, 4}})},
      // Tile 17 on the left, Arrows in the right half of the same row.
      {15, 22, "\xB3 9 Add Transport1       - Add Arrows         \xB3",
       Runs({{0x19, 2}, {0x1B, 1}, {0x1F, 15}, {0x19, 7}, {0x1B, 1}, {0x1F, 11}, {0x19, 10}})},
      // A frame row without a command: the side and the blue inside.
      {15, 23, "\xB3 0 Add Transport2" + std::string(28, ' ') + "\xB3",
       Runs({{0x19, 2}, {0x1B, 1}, {0x1F, 15}, {0x19, 29}})},
      {7, 1, "\xDA\xC4\xB4 Information \xC3" + std::string(46, '\xC4') + "\xBF",
       Runs({{0x19, 4}, {0x1F, 11}, {0x19, 49}})},
      // The space after the frame's left side is still in the frame's colour.
      {7, 2, "\xB3 " + Pad_Right("Pelgrim Level Editor", 61) + "\xB3",
       Runs({{0x19, 2}, {0x1F, 20}, {0x19, 42}})},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE("row " + std::to_string(r.y));
    EXPECT_EQ(Screen_At(r.x, r.y, static_cast<int>(r.chars.size())), r.chars);
    EXPECT_TRUE(Attrs_At(r.x, r.y, static_cast<int>(r.attrs.size())) == r.attrs);
  }
}

TEST_F(EditorTest, HelpClosesOnOneKeyAndRestoresTheScreen) {
  uint8_t before[CON_IMAGE_BYTES], after[CON_IMAGE_BYTES];
  Run_Until_Waiting("*");
  con_get_image(before);
  Restart();
  // An extended key closes the help as one press (F10's scan code 68 is also
  // the letter D, which would switch draw mode on if it were left over).
  Run_Until_Waiting("*" + F1 + Ext(KBD_F10));
  con_get_image(after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  EXPECT_TRUE(con_cursor_visible());
  EXPECT_FALSE(Editor_State.Draw_Mode);
}

TEST_F(EditorTest, NameDialogBoxAndEntry) {
  Run_Until_Waiting(F5 + "Maze");
  EXPECT_EQ(Screen_At(13, 10, 54),
            "\xDA\xC4\xB4 Level Name \xC3" + std::string(37, '\xC4') + "\xBF");
  EXPECT_EQ(Screen_At(13, 11, 54),
            "\xB3 Enter the name of this level:" + std::string(22, ' ') + "\xB3");
  EXPECT_EQ(Screen_At(13, 12, 54), "\xB3 Maze" + std::string(47, ' ') + "\xB3");
  EXPECT_EQ(Screen_At(13, 13, 54), "\xC0" + std::string(52, '\xC4') + "\xD9");
  EXPECT_EQ(con_cell_attr(15, 12), 15);
  EXPECT_EQ(con_cell_attr(13, 12), 0x19);
  EXPECT_EQ(con_cell_attr(15, 11), 0x1F);
}

TEST_F(EditorTest, AuthorDialogBoxAndEntry) {
  Run_Until_Waiting(F6 + "Sam");
  EXPECT_EQ(Screen_At(18, 10, 44),
            "\xDA\xC4\xB4 Level Author \xC3" + std::string(25, '\xC4') + "\xBF");
  EXPECT_EQ(Screen_At(18, 11, 44), "\xB3 Enter your name:" + std::string(25, ' ') + "\xB3");
  EXPECT_EQ(Screen_At(18, 12, 44), "\xB3 Sam" + std::string(38, ' ') + "\xB3");
  EXPECT_EQ(Screen_At(18, 13, 44), "\xC0" + std::string(42, '\xC4') + "\xD9");
}

TEST_F(EditorTest, DialogsEditTheCurrentTextAndRestoreTheScreen) {
  Run_Until_Waiting(F5 + "Maze" + ENTER + F6 + "Sam" + ENTER + F5 + BS + "ing" + ENTER);
  EXPECT_EQ(Editor_State.Work_Level.name, "Mazing");
  EXPECT_EQ(Editor_State.Work_Level.author, "Sam");
  EXPECT_FALSE(tb_screen_contains("Level Name"));
  EXPECT_FALSE(tb_screen_contains("Enter your name"));
}

TEST_F(EditorTest, NameFieldHoldsFiftyCharacters) {
  Run(F5 + std::string(60, 'n') + ENTER + F6 + std::string(60, 'a') + ENTER);
  EXPECT_EQ(Editor_State.Work_Level.name, std::string(50, 'n'));
  EXPECT_EQ(Editor_State.Work_Level.author, std::string(40, 'a'));
}

TEST_F(EditorTest, MarkupSetsAttributes) {
  struct {
    const char* text;
    const char* shown;
    uint8_t first_attr, last_attr;
  } cases[] = {
      {"^\\1FAB^\\4Ec", "ABc", 0x1F, 0x4E},
      {"a^\\x1b", "a^\\x1b", 7, 7},  // not two hexadecimal digits: shown as it stands
      {"ab^\\1", "ab^\\1", 7, 7},   // cut short at the end of the text
  };
  for (const auto& c : cases) {
    tb_reset();
    con_set_attr(7);
    con_gotoxy(1, 1);
    Write_Markup(c.text);
    std::string shown = c.shown;
    EXPECT_EQ(Screen_At(1, 1, shown.size()), shown) << c.text;
    EXPECT_EQ(con_cell_attr(1, 1), c.first_attr) << c.text;
    EXPECT_EQ(con_cell_attr(static_cast<int>(shown.size()), 1), c.last_attr) << c.text;
  }
}

TEST_F(EditorTest, ShowStatusKeepsCursorAndAttributeAndStaysInItsArea) {
  con_gotoxy(5, 6);
  con_set_attr(0x0C);
  Show_Status(std::string(60, 'm'));
  EXPECT_EQ(Screen_At(38, 25, 41), std::string(41, 'm'));
  EXPECT_EQ(Screen_At(79, 25, 2), "  ");
  EXPECT_EQ(con_wherex(), 5);
  EXPECT_EQ(con_wherey(), 6);
  EXPECT_EQ(con_attr(), 0x0C);
  EXPECT_EQ(con_cell_char(1, 1), ' ');  // no scroll
  Show_Status("");
  EXPECT_EQ(Screen_At(38, 25, 41), Pad_Right("F1 for Help", 41));
}

TEST_F(EditorTest, CodeAboveTwentyShowsAsFloorAndStaysUntilDrawnOver) {
  Level_Cell(3, 2) = 99;
  Level_Cell(4, 2) = 21;
  Redraw_Grid();
  EXPECT_EQ(con_cell_char(3, 2), ' ');
  EXPECT_EQ(con_cell_attr(3, 2), 7);
  EXPECT_EQ(Level_Cell(3, 2), 99);
  EXPECT_EQ(Level_Cell(4, 2), 21);
  EXPECT_EQ(Editor_State.Cursor_X, 1);
  EXPECT_EQ(con_wherex(), 1);
  EXPECT_EQ(con_wherey(), 1);
}

}  // namespace

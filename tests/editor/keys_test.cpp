// The key loop: tile keys, the pen, cursor moves and their limits.
#include <cstring>

#include "common/common.h"
#include "editor_fixture.h"
#include "platform/console.h"
#include "records/tiles.h"

namespace {

struct Cell {
  int x, y;
  uint8_t tile;
};

struct Key_Case {
  const char* name;
  std::string keys;
  int cursor_x, cursor_y;
  std::vector<Cell> cells;
};

// The "W, Right, G, Left, D" prefix leaves draw mode on with the pen on Ghost
// Start (the last tile placed) while the cell under the cursor holds a Wall, so
// that painting the unchanged cursor's cell again shows.
const std::string PEN_G_OVER_WALL = "W" + RIGHT + "G" + LEFT + "D";

const Key_Case Key_Cases[] = {
    {"left_in_column_1_paints_again", PEN_G_OVER_WALL + LEFT, 1, 1, {{1, 1, TILE_GHOST_START}}},
    {"down_in_row_21_paints_again", PGDN + PEN_G_OVER_WALL + DOWN, 1, 21,
     {{1, 21, TILE_GHOST_START}, {2, 21, TILE_GHOST_START}}},
    {"up_in_row_1_without_draw_mode", "W" + UP + LEFT, 1, 1, {{1, 1, TILE_WALL}}},
    {"f1_in_draw_mode_paints", PEN_G_OVER_WALL + F1 + "x", 1, 1, {{1, 1, TILE_GHOST_START}}},
    {"f10_in_draw_mode_paints", PEN_G_OVER_WALL + Ext(KBD_F10), 1, 1, {{1, 1, TILE_GHOST_START}}},
    {"w_d_right_paints_walls", "WD" + RIGHT + RIGHT, 3, 1,
     {{1, 1, TILE_WALL}, {2, 1, TILE_WALL}, {3, 1, TILE_WALL}, {4, 1, TILE_FLOOR}}},
    {"d_before_any_tile_paints_floor", "*D" + RIGHT, 2, 1, {{1, 1, TILE_WALL}, {2, 1, TILE_FLOOR},
                                                           {3, 1, TILE_WALL}}},
    {"d_off_stops_painting", "WDD" + RIGHT, 2, 1, {{1, 1, TILE_WALL}, {2, 1, TILE_FLOOR}}},
    {"d_on_again_takes_last_tile", "WDDD" + RIGHT, 2, 1, {{2, 1, TILE_WALL}}},
    {"tile_key_in_draw_mode_sets_pen", "D" + RIGHT + "P" + RIGHT, 3, 1,
     {{1, 1, TILE_FLOOR}, {2, 1, TILE_PELLET}, {3, 1, TILE_PELLET}}},
    {"lower_case_keys", "w" + RIGHT + "p" + RIGHT + "g", 3, 1,
     {{1, 1, TILE_WALL}, {2, 1, TILE_PELLET}, {3, 1, TILE_GHOST_START}}},
    {"space_places_floor_and_is_last_tile", "W" + RIGHT + "W" + LEFT + " D" + RIGHT, 2, 1,
     {{1, 1, TILE_FLOOR}, {2, 1, TILE_FLOOR}}},
    {"key_a8_places_random_bonus", "\xA8" + RIGHT + "-" + RIGHT + "0" + RIGHT + "!", 4, 1,
     {{1, 1, TILE_RANDOM_BONUS}, {2, 1, TILE_ARROWS}, {3, 1, TILE_TRANSPORT2},
      {4, 1, TILE_POWER_PELLET}}},
    {"other_keys_do_nothing", "Zx\t" + Ext(KBD_INS), 1, 1, {{1, 1, TILE_FLOOR}}},
    {"end_and_right_stop_at_77", END + RIGHT + "W", 77, 1, {{77, 1, TILE_WALL}}},
    {"home_pgup_pgdn", END + PGDN + "B" + HOME + PGUP, 1, 1, {{77, 21, TILE_BOTTOM_WALL}}},
    {"c_clears_to_floor_and_homes", "*" + END + PGDN + "C", 1, 1,
     {{1, 1, TILE_FLOOR}, {77, 21, TILE_FLOOR}}},
};

void PrintTo(const Key_Case& c, std::ostream* os) { *os << c.name; }

class KeyLoopTest : public EditorTest, public ::testing::WithParamInterface<Key_Case> {};

TEST_P(KeyLoopTest, CellsAndCursor) {
  const Key_Case& c = GetParam();
  Run(c.keys);
  EXPECT_EQ(Editor_State.Cursor_X, c.cursor_x);
  EXPECT_EQ(Editor_State.Cursor_Y, c.cursor_y);
  for (const Cell& cell : c.cells)
    EXPECT_EQ(Level_Cell(cell.x, cell.y), cell.tile) << "cell " << cell.x << "," << cell.y;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyLoopTest, ::testing::ValuesIn(Key_Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, EveryTileKeyPlacesItsTile) {
  const std::string keys = "FWTBSGP!1234?567890-\xA8";
  std::string script;
  for (char k : keys) script += std::string(1, k) + RIGHT;
  Run(script);
  for (int t = 0; t < TILE_COUNT; ++t) EXPECT_EQ(Level_Cell(t + 1, 1), t) << "tile " << t;
}

TEST_F(EditorTest, InitFrameBuildsTheBorderAndKeepsNameAndAuthor) {
  Run_Until_Waiting(F5 + "Ring" + ENTER + F6 + "Sam" + ENTER + END + PGDN + "*");
  EXPECT_EQ(Editor_State.Work_Level.name, "Ring");
  EXPECT_EQ(Editor_State.Work_Level.author, "Sam");
  EXPECT_EQ(Editor_State.Cursor_X, 1);
  EXPECT_EQ(Editor_State.Cursor_Y, 1);
  for (int y = 1; y <= LEVEL_ROWS; ++y)
    for (int x = 1; x <= LEVEL_COLS; ++x) {
      bool wall = x <= 77 && y <= 21 && (y == 1 || y == 21 || x <= 2 || x >= 76);
      ASSERT_EQ(Level_Cell(x, y), wall ? TILE_WALL : TILE_FLOOR) << x << "," << y;
    }
  // The frame is on screen too, each cell in its tile's glyph and colour.
  EXPECT_EQ(con_cell_char(77, 21), 0xDB);
  EXPECT_EQ(con_cell_attr(77, 21), 8);
  EXPECT_EQ(con_cell_char(3, 2), ' ');
  EXPECT_EQ(con_cell_attr(3, 2), 7);
  EXPECT_EQ(con_cell_char(78, 1), ' ');
}

TEST_F(EditorTest, ClearKeepsNameAndAuthor) {
  Run(F5 + "Ring" + ENTER + F6 + "Sam" + ENTER + "*C");
  EXPECT_EQ(Editor_State.Work_Level.name, "Ring");
  EXPECT_EQ(Editor_State.Work_Level.author, "Sam");
  for (int x = 1; x <= 77; ++x) ASSERT_EQ(Level_Cell(x, 1), TILE_FLOOR);
}

TEST_F(EditorTest, EscClearsTheScreenAndEndsWithZero) {
  Run("W*");
  EXPECT_EQ(tb_exit_code(), 0);
  for (int y = 1; y <= 25; ++y) ASSERT_EQ(tb_screen_row(y), std::string(80, ' ')) << y;
}

// Esc ends the editor at once while the working level is as it started, or
// as last loaded or saved: a change undone is no change.
TEST_F(EditorTest, EscWithoutUnsavedChangesEndsAtOnce) {
  const struct {
    const char* what;
    std::string keys;
  } cases[] = {
      {"nothing done", ""},
      {"moves and the pen on Floor", RIGHT + DOWN + "D" + RIGHT + "D"},
      {"a tile placed and taken away", "W "},
      {"a name typed and taken back", F5 + "Ab" + ENTER + F5 + BS + BS + ENTER},
      {"a frame, then cleared", "*C"},
      {"changed, then saved", "W" + F5 + "Ring" + ENTER + F2},
      {"changed, then a level loaded", "W" + F3 + "1" + ENTER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    WriteFile(USER_LEVEL_FILE, Sample_File(1));
    if (std::string(c.what) == "changed, then saved") file_remove(USER_LEVEL_FILE);
    tb_keys_at(0, c.keys + ESC);
    ASSERT_EQ(tb_run([] { Editor_Run(); }), 0) << tb_stuck_reason();
  }
}

// With unsaved changes Esc asks in the status area. Y or y ends the editor;
// N, Esc and any other key go back to it with the level as it was, an
// extended key taken whole (the scan code 87 of F11 is also the W tile key).
TEST_F(EditorTest, EscWithUnsavedChangesAsks) {
  const std::string question = Pad_Right("Level not saved! Quit anyway? (y/N)", 41);
  for (const std::string& change : {std::string("W"), F5 + "A" + ENTER, F6 + "A" + ENTER,
                                    "W" + F2 + RIGHT + "P"}) {
    SCOPED_TRACE(testing::PrintToString(change));
    Restart();
    Run_Until_Waiting(change + ESC);
    EXPECT_EQ(Screen_At(38, 25, 41), question);
  }
  const struct {
    std::string answer;
    bool quits;
  } answers[] = {
      {"y", true}, {"Y", true}, {"N", false}, {"n", false}, {ESC, false}, {ENTER, false},
      {"x", false}, {Ext(87), false},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(testing::PrintToString(a.answer));
    Restart();
    tb_keys_at(0, "P" + RIGHT + ESC + a.answer);
    const int code = tb_run([] { Editor_Run(); });
    if (a.quits) {
      EXPECT_EQ(code, 0);
      continue;
    }
    ASSERT_EQ(code, TB_STUCK);
    EXPECT_EQ(Screen_At(38, 25, 41), Pad_Right("F1 for Help", 41));
    EXPECT_EQ(Level_Cell(1, 1), TILE_PELLET);
    EXPECT_EQ(Level_Cell(2, 1), TILE_FLOOR) << "nothing of the answer was taken as a key";
    EXPECT_EQ(Editor_State.Cursor_X, 2);
    // The editor goes on, and asks again at the next Esc.
    tb_keys_at(tb_now(), ESC + "y");
    EXPECT_EQ(tb_run([] {
                while (Editor_Step()) {
                }
              }),
              TB_RETURNED);
  }
}

}  // namespace

// The instructions: AskMore's keys, leaving early, the legend's columns and
// fixed colours, and the last page.
#include "shell_fixture.h"

namespace {

using namespace shell_test;

class InstructionsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    RemoteCaller();
  }
};

TEST_F(InstructionsTest, AskMoreKeys) {
  struct Row {
    std::string keys;
    bool more;
    double answered_at;
  };
  const Row rows[] = {
      {"\x1b y", true, 3}, {"\r", true, 1}, {"Y", true, 1}, {"q n", false, 3}, {"N", false, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    Reset(TodayOptions());
    RemoteCaller();
    for (size_t i = 0; i < row.keys.size(); i++) tb_caller_at(1.0 + double(i), row.keys.substr(i, 1));
    bool more = !row.more;
    ASSERT_EQ(tb_run([&] { more = AskMore(); }), TB_RETURNED);
    EXPECT_EQ(more, row.more);
    EXPECT_NEAR(tb_now(), row.answered_at, 0.01);
  }
  EXPECT_EQ(Output(), Fg(15) + "More? " + Fg(1) + "(" + Fg(9) + "Y" + Fg(1) + "/" + Fg(9) + "n" +
                          Fg(1) + ") ");
}

// N on page 3 returns at once, the page still on the screen.
TEST_F(InstructionsTest, LeavingOnPageThree) {
  tb_caller_at(1, "\r");
  tb_caller_at(2, "y");
  tb_caller_at(3, "N");
  ASSERT_EQ(tb_run([] { ShowInstructions(); }), TB_RETURNED);
  EXPECT_NEAR(tb_now(), 3, 0.01);
  EXPECT_TRUE(RowHasAt(2, 26, "Items, Characters, and more!"));
  EXPECT_EQ(tb_screen_row(1), std::string(80, '\xC4'));
  EXPECT_EQ(tb_screen_row(3), std::string(80, '\xC4'));
  EXPECT_EQ(con_cell_char(5, 5), 0xFE);  // the ghosts' home base
  EXPECT_EQ(con_cell_attr(5, 5), 3);
  EXPECT_TRUE(tb_screen_contains("More? (Y/n) "));
}

// Every page's glyphs in column 5 in their own colours, one under the other
// where an item has several, each heading a line whose text starts in column
// 12; the pages follow one another and the last one waits for a key.
TEST_F(InstructionsTest, AllPages) {
  struct Glyph {
    uint8_t ch;
    uint8_t attr;
  };
  const std::vector<Glyph> legend[6] = {
      {},
      {},
      {{0x01, 15}, {0xDB, 8}, {0xB2, 12}, {0xB2, 9}, {0xDF, 8}, {0xDC, 8}, {0xEF, 3}},
      {{0xFE, 3}, {0xF9, 14}, {0xE9, 10}},
      {{0xF5, 12}, {0xF4, 9}, {'>', 8}, {'<', 8}, {0x1E, 8}, {0x1F, 8}, {0xAE, 12}, {0xAF, 12},
       {'?', 11}},
      {{0xF0, 4}},
  };
  for (int page = 1; page <= 6; page++) tb_caller_at(page, page == 6 ? "x" : "y");
  ASSERT_EQ(tb_run([] { ShowInstructions(); }), TB_RETURNED);
  EXPECT_NEAR(tb_now(), 6, 0.01);
  EXPECT_EQ(tb_screen_row(1), std::string(80, ' '));  // the last page cleared the screen
  const std::string sent = Output();
  // The pages one after another, each rendered on its own.
  std::vector<std::string> pages;
  size_t at = sent.find("\x1b[2J");
  for (;;) {
    size_t next = sent.find("\x1b[2J", at + 1);
    pages.push_back(sent.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) break;
    at = next;
  }
  ASSERT_EQ(pages.size(), 7u);  // six pages and the final clear
  for (int page = 2; page <= 5; page++) {
    SCOPED_TRACE(testing::Message() << "page " << page);
    Reset(TodayOptions());
    RemoteCaller();
    const std::string bytes = pages[static_cast<size_t>(page - 1)];
    ASSERT_EQ(tb_run([&] { DoorSend(bytes); }), TB_RETURNED);
    std::vector<std::pair<int, int>> got, want;
    for (int y = 4; y <= 24; y++) {
      if (con_cell_char(5, y) == ' ' || con_cell_char(11, y) != ' ' || con_cell_char(12, y) == ' ')
        continue;
      got.push_back({con_cell_char(5, y), con_cell_attr(5, y)});
      EXPECT_EQ(con_cell_attr(12, y), 15) << y;
    }
    for (const Glyph& g : legend[page]) want.push_back({g.ch, g.attr});
    EXPECT_EQ(got, want) << tb_screen_text();
  }
  // Lines of several glyphs keep the legend's form: the glyph, six columns on.
  for (const std::string& line :
       {"\r\n    \x1b[1;31m\xB2\x1b[6C" + Fg(15), "\r\n    \x1b[1;34m\xB2\x1b[6C" + Fg(15),
        "\r\n    \x1b[1;30m \x1b[D>\x1b[6C" + Fg(15), "\r\n    \x1b[1;30m \x1b[D\x1F\x1b[6C" + Fg(15)})
    EXPECT_NE(sent.find(line), std::string::npos) << testing::PrintToString(line);
  // Page 1: both headings at their columns; page 6: the keys and the end.
  Reset(TodayOptions());
  RemoteCaller();
  ASSERT_EQ(tb_run([&] { DoorSend(pages[0]); }), TB_RETURNED);
  EXPECT_TRUE(RowHasAt(2, 35, "Description"));
  EXPECT_TRUE(tb_screen_contains("The Game"));
  EXPECT_TRUE(tb_screen_contains("ON"));
  Reset(TodayOptions());
  RemoteCaller();
  ASSERT_EQ(tb_run([&] { DoorSend(pages[5]); }), TB_RETURNED);
  EXPECT_TRUE(RowHasAt(2, 35, "In-Game keys"));
  EXPECT_TRUE(RowHasAt(5, 5, "'R'     Redraw the current level you are playing"));
  EXPECT_TRUE(RowHasAt(7, 5, "'P'     Pause your game until you are ready to continue"));
  EXPECT_TRUE(RowHasAt(9, 5, "'S'     "));
  EXPECT_TRUE(RowHasAt(11, 5, "[esc]   This will abort the current game"));
  EXPECT_EQ(con_cell_attr(6, 5), 9);  // the key letter bright blue
  EXPECT_EQ(con_cell_attr(5, 5), 1);
  EXPECT_TRUE(tb_screen_contains("Now, go kick some ghost's ass!"));
}

}  // namespace

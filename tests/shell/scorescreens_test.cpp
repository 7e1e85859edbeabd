// The high score screens: the menu's centring, the table screens' columns and
// number formats, the monthly winners without gaps, and the keys that leave;
// the league's entry and table when a league is set up.
#include <cstdint>

#include "doorkit/callerinput.h"
#include "game/engine/levelfile.h"
#include "records/game_result.h"
#include "records/league_row.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

class ScoreScreenTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    RemoteCaller();
  }
  static std::string Bracket(int i) { return "[" + std::to_string(i) + "]"; }
};

// The menu's places by month, and its colours: Bar for frames and brackets,
// Prompt for what they hold and the ends of rules, Highlite for the words,
// Text in the middle of the chevrons.
TEST_F(ScoreScreenTest, MenuCentringByMonth) {
  struct Row {
    uint16_t month;
    int title_col, left, right;
  };
  for (Row r : {Row{1, 26, 21, 56}, Row{9, 25, 20, 57}}) {
    SCOPED_TRACE(r.month);
    Reset(TodayOptions());
    RemoteCaller();
    GameColors.HighliteColor = 14;
    GameColors.TextColor = 3;
    GameColors.PromptColor = 10;
    GameColors.BarColor = 4;
    ShellState.Today = {2025, r.month, 3, 0};
    tb_caller_at(1, "\r");
    ASSERT_EQ(tb_run([] { ShowHighScoresMenu(); }), TB_RETURNED);
    const std::string title = std::string("High Scores for ") +
                              (r.month == 1 ? "January" : "September") + "/2025";
    EXPECT_TRUE(RowHasAt(7, r.title_col, title)) << tb_screen_row(7);
    for (int i = 1; i <= 6; i++) {
      EXPECT_TRUE(RowHasAt(6 + i, r.left, Bracket(i))) << i;
      EXPECT_TRUE(RowHasAt(6 + i, r.right, Bracket(i))) << i;
    }
    EXPECT_TRUE(RowHasAt(8, 30, "High Scores [Expert]"));
    EXPECT_TRUE(RowHasAt(9, 30, "High Scores [Normal]"));
    EXPECT_TRUE(RowHasAt(10, 30, "High Scores [Granny]"));
    EXPECT_TRUE(RowHasAt(11, 32, "Best High Scores"));
    EXPECT_TRUE(RowHasAt(12, 30, "Monthly  High Scores"));
    EXPECT_TRUE(RowHasAt(2, 29, "\xAE\xAE\xAE High Scores Menu \xAF\xAF\xAF"));
    EXPECT_TRUE(RowHasAt(17, 1, "   Select : "));
    for (int y : {1, 3, 16, 18}) EXPECT_EQ(tb_screen_row(y), " " + std::string(78, '\xC4') + " ") << y;
    EXPECT_EQ(ShellState.MonthName, r.month == 1 ? "January" : "September");
    struct Cell {
      int x, y, attr;
    };
    for (Cell c : {Cell{r.title_col, 7, 14}, Cell{r.left, 7, 4}, Cell{r.left + 1, 7, 10},
                   Cell{r.left + 2, 7, 4}, Cell{r.right, 12, 4}, Cell{r.right + 1, 12, 10},
                   Cell{30, 8, 14}, Cell{42, 8, 4}, Cell{43, 8, 10}, Cell{49, 8, 4},
                   Cell{32, 11, 14}, Cell{30, 12, 14}, Cell{29, 2, 4}, Cell{30, 2, 10},
                   Cell{31, 2, 3}, Cell{33, 2, 14}, Cell{50, 2, 3}, Cell{51, 2, 10},
                   Cell{52, 2, 4}, Cell{2, 1, 10}, Cell{3, 1, 4}, Cell{79, 18, 10},
                   Cell{4, 17, 14}})
      EXPECT_EQ(con_cell_attr(c.x, c.y), c.attr) << c.x << "," << c.y;
  }
}

// Only 1..6 open a screen; any other key leaves at once.
TEST_F(ScoreScreenTest, OtherKeysLeave) {
  for (const char* key : {"7", "\r", "\x1b", "0", "a"}) {
    SCOPED_TRACE(key[0]);
    Reset(TodayOptions());
    RemoteCaller();
    tb_caller_at(1, key);
    ASSERT_EQ(tb_run([] { ShowHighScoresMenu(); }), TB_RETURNED);
    // A lone Esc arrives once the line has been quiet (CALLER_INPUT_QUIET).
    EXPECT_NEAR(tb_now(), key[0] == 27 ? 1 + CALLER_INPUT_QUIET : 1, 0.01);
    EXPECT_FALSE(fs::exists(HIGH_SCORE_FILE));  // no table was opened
  }
}

TEST_F(ScoreScreenTest, ThisMonthTable) {
  ShellState.Today = {2025, 1, 3, 0};
  ShellState.MonthName = "January";
  // Row 3 from a damaged file: its control bytes are not sent.
  Fixture({{55, MakeRow("Big Scorer", 1234567, "Expert")},
           {56, MakeRow("Small One", 42)},
           {57, MakeRow("Evil\r\x1b[2JName", 7, "\x1b[K\bX")}});
  tb_caller_at(1, " ");
  ASSERT_EQ(tb_run([] { ShowMonthScores(); }), TB_RETURNED);
  // Centred on the whole visible title: 32 characters from column 25.
  EXPECT_TRUE(RowHasAt(2, 25, "\xAE\xAE\xAE January/2025 High Scores \xAF\xAF\xAF")) << tb_screen_row(2);
  EXPECT_TRUE(RowHasAt(5, 9, "[01]    Big Scorer"));
  EXPECT_TRUE(RowHasAt(5, 53, "[1234567]"));
  EXPECT_TRUE(RowHasAt(5, 67, "[Expert]"));
  EXPECT_TRUE(RowHasAt(6, 9, "[02]    Small One"));
  EXPECT_TRUE(RowHasAt(6, 53, "[000042]"));
  EXPECT_TRUE(RowHasAt(7, 9, "[03]    Evil[2JName"));
  EXPECT_TRUE(RowHasAt(7, 67, "[[KX]"));
  EXPECT_EQ(Output().find("\x1b[2JName"), std::string::npos);
  EXPECT_TRUE(RowHasAt(14, 9, "[10]    "));
  EXPECT_TRUE(RowHasAt(14, 53, "[000000]"));
  EXPECT_TRUE(RowHasAt(14, 67, "[Normal]"));
  EXPECT_TRUE(RowHasAt(17, 24, "\xAE\xAE\xAE Press any key to continue \xAF\xAF\xAF"));
  EXPECT_EQ(con_cell_attr(9, 5), 1);     // bracket in Bar
  EXPECT_EQ(con_cell_attr(10, 5), 9);    // position in Prompt
  EXPECT_EQ(con_cell_attr(17, 5), 15);   // name in Highlite
}

TEST_F(ScoreScreenTest, BestTables) {
  struct Row {
    int table;
    const char* title;
    int first;
  };
  // Each table takes eleven records, ten places and a work row, so table n starts at record (n -
  // 1) * 11: table 3 at 22.
  for (Row r : {Row{1, "Expert", 0}, Row{2, "Normal", 11}, Row{3, "Granny", 22}, Row{4, "Overall", 33}}) {
    SCOPED_TRACE(r.title);
    Reset(TodayOptions());
    RemoteCaller();
    // "Overall" is no difficulty, so its row needs a real one to show in the difficulty column.
    const std::string diff = r.table == 4 ? "Expert" : r.title;
    Fixture({{r.first, MakeRow("Top Player", 42, diff, 9, 2024)},
             {r.first + 10, MakeRow("Work Row", 1)}});
    tb_caller_at(1, "x");
    const int table = r.table;
    ASSERT_EQ(tb_run([table] { ShowBestScores(table); }), TB_RETURNED);
    EXPECT_TRUE(RowHasAt(2, 26, std::string("\xAE\xAE\xAE High Scores [") + r.title + "] \xAF\xAF\xAF"));
    EXPECT_TRUE(RowHasAt(5, 5, "[01]    Top Player"));
    EXPECT_TRUE(RowHasAt(5, 49, "[000042]"));
    EXPECT_TRUE(RowHasAt(5, 59, "[" + diff + "]"));
    EXPECT_TRUE(RowHasAt(5, 69, "[09/2024]"));
    EXPECT_TRUE(RowHasAt(14, 5, "[10]"));
    EXPECT_TRUE(RowHasAt(14, 69, "[00/0]"));  // an empty row's date
    EXPECT_FALSE(tb_screen_contains("Work Row"));
  }
}

// The winners start at record 44, so record n has place n - 43: 47 is [04] and 52 is [09]. Empty
// names are skipped, and so is a name of 32 dashes, even with a score of 400. Record 54 would be
// place 11, past the ten that are shown.
TEST_F(ScoreScreenTest, MonthlyWinnersWithoutGaps) {
  Fixture({{44, MakeRow("First Winner", 500, "Expert", 12, 2024)},
           {45, MakeRow(std::string(32, '-'), 400)},
           {47, MakeRow("Second Winner", 300, "Granny", 10, 2024)},
           {50, MakeRow("Third Winner", 200, "Normal", 7, 2024)},
           {52, MakeRow("Fourth\x1b[1;1H", 100, "Nor\rma", 6, 2024)},
           {54, MakeRow("Beyond Ten", 100)}});
  tb_caller_at(1, "x");
  ASSERT_EQ(tb_run([] { ShowMonthlyWinners(); }), TB_RETURNED);
  EXPECT_TRUE(RowHasAt(2, 28, "\xAE\xAE\xAE Monthly High Scores \xAF\xAF\xAF"));
  EXPECT_TRUE(RowHasAt(5, 5, "[01]    First Winner"));
  EXPECT_TRUE(RowHasAt(5, 69, "[12/2024]"));
  EXPECT_TRUE(RowHasAt(6, 5, "[04]    Second Winner"));  // its place in the table
  EXPECT_TRUE(RowHasAt(6, 59, "[Granny]"));
  EXPECT_TRUE(RowHasAt(7, 5, "[07]    Third Winner"));
  EXPECT_TRUE(RowHasAt(8, 5, "[09]    Fourth[1;1H"));  // control bytes dropped
  EXPECT_TRUE(RowHasAt(8, 59, "[Norma]"));
  // Skipped records leave no numbered blank lines behind, unlike the other tables, which print all
  // ten places.
  for (int y = 9; y <= 14; y++) EXPECT_EQ(tb_screen_row(y), std::string(80, ' ')) << y;
  EXPECT_FALSE(tb_screen_contains("Beyond Ten"));
  EXPECT_TRUE(RowHasAt(17, 24, "\xAE\xAE\xAE Press any key"));
}

// Through the menu: a table, back to the menu, another, then out.
TEST_F(ScoreScreenTest, MenuOpensTablesAndComesBack) {
  ShellState.Today = {2025, 1, 3, 0};
  tb_caller_at(1, "1");
  tb_caller_at(2, " ");
  tb_caller_at(3, "6");
  tb_caller_at(4, " ");
  tb_caller_at(5, "q");
  ASSERT_EQ(tb_run([] { ShowHighScoresMenu(); }), TB_RETURNED);
  const std::string sent = Output();
  const size_t month = sent.find(" January/2025 High Scores ");
  const size_t winners = sent.find(" Monthly High Scores ");
  ASSERT_NE(month, std::string::npos);
  ASSERT_NE(winners, std::string::npos);
  EXPECT_NE(sent.find(" High Scores Menu ", month), std::string::npos);
  EXPECT_EQ(fs::file_size(HIGH_SCORE_FILE), 3960u);  // made by the first table
  EXPECT_TRUE(RowHasAt(2, 29, "\xAE\xAE\xAE High Scores Menu "));
}

// ---- The league table -------------------------------------------------------

class LeagueScreenTest : public ScoreScreenTest {
 protected:
  void SetUp() override {
    ScoreScreenTest::SetUp();
    ShellState.Settings.league = "Maze Masters";
    // One blank level: this board's level set is its CRC-32.
    const std::string level(LEVEL_RECORD_BYTES, '\0');
    WriteFile(LEVEL_FILE_NAME, level);
    own_ = FileCrc32(std::span(reinterpret_cast<const uint8_t*>(level.data()), level.size()));
  }
  static LeagueRow Row(const std::string& name, const std::string& board, int32_t score, uint32_t crc,
                       const std::string& diff = "Normal") {
    LeagueRow row;
    row.level_set_crc = crc;
    row.score = score;
    row.level = 3;
    row.ended = 1735689600 - 1;  // 2024-12-31 23:59:59 UTC
    row.board = board;
    row.name = name;
    row.difficulty = diff;
    return row;
  }
  static std::string Bytes(const LeagueRow& row) {
    const LeagueRowBytes b = EncodeLeagueRow(row);
    return std::string(b.begin(), b.end());
  }
  uint32_t own_ = 0;
};

// With a league the menu has a seventh entry under the six, numbered on both
// sides like them; without one row 13 stays empty and 7 leaves (above).
TEST_F(LeagueScreenTest, MenuEntry) {
  for (const char* league : {"", "Maze Masters"}) {
    SCOPED_TRACE(league);
    Reset(TodayOptions());
    RemoteCaller();
    ShellState.Settings.league = league;
    ShellState.Today = {2025, 1, 3, 0};
    tb_caller_at(1, "7");
    tb_caller_at(2, " ");
    tb_caller_at(3, "\r");
    ASSERT_EQ(tb_run([] { ShowHighScoresMenu(); }), TB_RETURNED);
    EXPECT_EQ(Output().find(" League High Scores ") != std::string::npos, *league != 0);
    EXPECT_NEAR(tb_now(), *league == 0 ? 1 : 3, 0.01);  // without a league 7 leaves
    if (*league == 0) {
      EXPECT_EQ(tb_screen_row(13), std::string(80, ' '));
      continue;
    }
    EXPECT_TRUE(RowHasAt(13, 31, "League High Scores")) << tb_screen_row(13);
    EXPECT_TRUE(RowHasAt(13, 21, "[7]"));
    EXPECT_TRUE(RowHasAt(13, 56, "[7]"));
    EXPECT_EQ(con_cell_attr(31, 13), 15);  // Highlite
    EXPECT_EQ(con_cell_attr(21, 13), 1);   // Bar
    EXPECT_EQ(con_cell_attr(22, 13), 9);   // Prompt
    EXPECT_TRUE(RowHasAt(12, 30, "Monthly  High Scores"));
    EXPECT_TRUE(RowHasAt(2, 29, "\xAE\xAE\xAE High Scores Menu "));  // back from the table
    EXPECT_EQ(tb_screen_row(5), std::string(80, ' '));
    EXPECT_EQ(LevelFile.fd, -1);  // the level file closed again
  }
}

// Only this level set's rows, in the file's order; the board beside each name,
// names and boards cut to their fields, control bytes dropped; damaged rows
// and a cut tail skipped with a note; the date as month/year of the game's end
// in UTC, kept within the years a date shows.
TEST_F(LeagueScreenTest, TableOfThisLevelSet) {
  // Times a hand-made file may hold, shown as the nearest date there is.
  LeagueRow early = Row("Early", "Board", 2, own_), late = Row("Late", "Board", 1, own_);
  early.ended = INT64_MIN;
  late.ended = INT64_MAX;
  LeagueRow damaged = Row("Damaged", "Nowhere", 9, own_);
  std::string damaged_bytes = Bytes(damaged);
  damaged_bytes[70] ^= 1;
  WriteFile(LEAGUE_TABLE_FILE, Bytes(Row("Ann Able", "The Door BBS", 1234567, own_, "Expert")) +
                                   Bytes(Row("Other Set", "Elsewhere", 999999, own_ + 1)) + damaged_bytes +
                                   Bytes(Row("A Very Long Caller Name Indeed", "A Board With A Long Name",
                                             42, own_, "Granny")) +
                                   Bytes(Row("Evil\x1b[2J", "Bad\rBoard", 7, own_)) + Bytes(early) +
                                   Bytes(late) + "PGL1 cut");
  tb_caller_at(1, " ");
  ASSERT_EQ(tb_run([] { ShowLeagueScores(); }), TB_RETURNED);
  EXPECT_TRUE(RowHasAt(2, 20, "\xAE\xAE\xAE League High Scores [Maze Masters] \xAF\xAF\xAF"))
      << tb_screen_row(2);
  EXPECT_TRUE(RowHasAt(5, 2, "[01]    Ann Able"));
  EXPECT_TRUE(RowHasAt(5, 30, "The Door BBS"));
  EXPECT_TRUE(RowHasAt(5, 49, "[1234567]"));
  EXPECT_TRUE(RowHasAt(5, 59, "[Expert]"));
  EXPECT_TRUE(RowHasAt(5, 69, "[12/2024]"));
  EXPECT_TRUE(RowHasAt(6, 2, "[02]    A Very Long Caller  A Board With A Lon [000042]  [Granny]"))
      << tb_screen_row(6);
  EXPECT_TRUE(RowHasAt(7, 2, "[03]    Evil[2J"));
  EXPECT_TRUE(RowHasAt(7, 30, "BadBoard"));
  EXPECT_TRUE(RowHasAt(8, 69, "[01/1970]")) << tb_screen_row(8);
  EXPECT_TRUE(RowHasAt(9, 69, "[12/9999]")) << tb_screen_row(9);
  for (int y = 10; y <= 14; y++) EXPECT_EQ(tb_screen_row(y), std::string(80, ' ')) << y;
  EXPECT_FALSE(tb_screen_contains("Other Set"));
  EXPECT_FALSE(tb_screen_contains("Damaged"));
  EXPECT_TRUE(RowHasAt(17, 24, "\xAE\xAE\xAE Press any key to continue"));
  EXPECT_EQ(con_cell_attr(2, 5), 1);    // bracket in Bar
  EXPECT_EQ(con_cell_attr(3, 5), 9);    // position in Prompt
  EXPECT_EQ(con_cell_attr(10, 5), 15);  // name in Highlite
  EXPECT_EQ(con_cell_attr(30, 5), 11);  // board in Text
  EXPECT_EQ(Output().find("\x1b[2J"), std::string::npos);
  EXPECT_NE(tb_local_notes().find("PLGRLEAG.DAT"), std::string::npos) << tb_local_notes();
  EXPECT_NE(tb_local_notes().find("1 damaged rows skipped"), std::string::npos);
  EXPECT_EQ(LevelFile.fd, -1);  // the level file closed again
}

// Ten rows at most, and nothing of the file past its first 2048 rows.
TEST_F(LeagueScreenTest, BoundedReads) {
  std::string bytes;
  for (int i = 0; i < 12; i++) bytes += Bytes(Row("Caller " + std::to_string(i), "Board", 100 - i, own_));
  EXPECT_EQ(DecodeLeagueTable(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), own_, 10)
                .rows.size(),
            10u);
  const std::string filler = Bytes(Row("Filler", "Board", 1, own_ + 1));
  std::string file;
  for (int i = 0; i < LEAGUE_TABLE_READ_MAX; i++) file += filler;
  WriteFile(LEAGUE_TABLE_FILE, file + Bytes(Row("Past The End", "Board", 5, own_)));
  tb_caller_at(1, " ");
  ASSERT_EQ(tb_run([] { ShowLeagueScores(); }), TB_RETURNED);
  EXPECT_FALSE(tb_screen_contains("Past The End"));
  EXPECT_NE(tb_local_notes().find("more than 2048 rows"), std::string::npos) << tb_local_notes();
}

// No table yet is an empty table and no note; a table or a level file that
// cannot be read is an empty table with a note; the screen always waits for
// its key and returns.
TEST_F(LeagueScreenTest, MissingOrUnreadable) {
  struct Case {
    const char* what;
    void (*make)();
    bool note;
  };
  for (Case c : {Case{"no table", [] {}, false},
                 Case{"a folder as the table", [] { fs::create_directory(LEAGUE_TABLE_FILE); }, true},
                 Case{"no level file", [] { fs::remove(LEVEL_FILE_NAME); }, true}}) {
    SCOPED_TRACE(c.what);
    Reset(TodayOptions());
    RemoteCaller();
    ShellState.Settings.league = "Maze Masters";
    fs::remove_all(LEAGUE_TABLE_FILE);
    WriteFile(LEVEL_FILE_NAME, std::string(LEVEL_RECORD_BYTES, '\0'));
    c.make();
    tb_caller_at(1, " ");
    ASSERT_EQ(tb_run([] { ShowLeagueScores(); }), TB_RETURNED);
    EXPECT_NEAR(tb_now(), 1, 0.01);
    EXPECT_TRUE(RowHasAt(2, 20, "\xAE\xAE\xAE League High Scores")) << tb_screen_row(2);
    for (int y = 5; y <= 14; y++) EXPECT_EQ(tb_screen_row(y), std::string(80, ' ')) << y;
    EXPECT_EQ(!tb_local_notes().empty(), c.note) << tb_local_notes();
  }
}

}  // namespace

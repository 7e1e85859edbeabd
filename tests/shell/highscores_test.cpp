// The high score file: creation, entering a result, the exchange sort with
// its order among equal scores, the month roll-over, and damaged files.
#include <unistd.h>

#include "shell_fixture.h"

namespace {

using namespace shell_test;

class HighScoreTest : public ShellTest {
 protected:
  static ScoreRow Record(int n) {
    ScoreRow r;
    EXPECT_EQ(tb_run([&] {
                RecFile f;
                OpenHighScoreFile(f);
                r = ReadScoreRow(f, n);
                rec_close(f);
              }),
              TB_RETURNED);
    return r;
  }
  void Enter(const std::string& name, int32_t score, const std::string& difficulty) {
    DoorSettings.UserName = name;
    GameState.Score = score;
    GameState.Level = 3;
    GameState.DifficultyName = difficulty;
    ASSERT_EQ(tb_run([] { RecordHighScore(); }), TB_RETURNED);
  }
};

TEST_F(HighScoreTest, FirstStartCreatesEmptyTables) {
  ASSERT_EQ(tb_run([] { RollMonthlyScores(); }), TB_RETURNED);
  const std::string bytes = ReadFile(HIGH_SCORE_FILE);
  ASSERT_EQ(bytes.size(), 3960u);
  for (int n = 0; n < 66; n++) {
    SCOPED_TRACE(n);
    const ScoreRow r = Record(n);
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.score, 0);
    EXPECT_EQ(r.month, 0);
    EXPECT_EQ(r.year, 0);
    EXPECT_EQ(r.difficulty, n < 11 ? "Expert" : n < 22 ? "Normal" : n < 33 ? "Granny" : "Normal");
  }
}

TEST_F(HighScoreTest, ResultEntersItsOwnDifficultyOverallAndThisMonth) {
  ShellState.Today = {2025, 3, 9, 0};
  Enter("mary o'brien smith", 150, "Normal");
  struct Row {
    int record;
    bool holds;
  };
  for (Row r : {Row{0, false}, Row{11, true}, Row{22, false}, Row{33, true}, Row{44, false},
                Row{55, true}}) {
    SCOPED_TRACE(r.record);
    const ScoreRow row = Record(r.record);
    EXPECT_EQ(row.name, r.holds ? "Mary O'brien Smith" : "");
    EXPECT_EQ(row.score, r.holds ? 150 : 0);
    if (r.holds) {
      EXPECT_EQ(row.level, 3);
      EXPECT_EQ(row.difficulty, "Normal");
      EXPECT_EQ(row.month, 3);
      EXPECT_EQ(row.year, 2025);
    }
  }
  Enter("x", 90, "Expert");
  EXPECT_EQ(Record(0).score, 90);
  EXPECT_EQ(Record(34).score, 90);
  EXPECT_EQ(Record(12).name, "");  // not in Normal best
  EXPECT_EQ(Record(10).name, "");
  // Names longer than the field are cut to 40 characters.
  Enter(std::string(60, 'a'), 5, "Granny");
  EXPECT_EQ(Record(22).name, "A" + std::string(39, 'a'));
}

TEST_F(HighScoreTest, EqualScoresGoBelowAndAHigherOnePushesTheTenthDown) {
  std::vector<std::pair<int, ScoreRow>> rows;
  for (int i = 0; i < 10; i++) rows.push_back({11 + i, MakeRow("Old " + std::to_string(i), 100 - i * 10)});
  Fixture(rows);  // Normal best: 100, 90, ..., 10
  Enter("Tie", 10, "Normal");
  EXPECT_EQ(Record(20).name, "Old 9");
  EXPECT_EQ(Record(21).name, "Tie");  // below the equal tenth, in the work row
  Enter("Better", 15, "Normal");
  EXPECT_EQ(Record(20).name, "Better");
  EXPECT_EQ(Record(21).score, 10);
  for (int i = 0; i < 9; i++) EXPECT_EQ(Record(11 + i).score, 100 - i * 10) << i;
}

// The sort itself: high to low, signed, and a new row 11 ends below all rows of
// its score.
TEST_F(HighScoreTest, ExchangeSort) {
  const int32_t scores[11] = {5, -3, 70, 5, 0, 1000000, 5, 42, 5, -2147483647 - 1, 5};
  std::vector<std::pair<int, ScoreRow>> rows;
  for (int i = 0; i < 11; i++) rows.push_back({55 + i, MakeRow("R" + std::to_string(i), scores[i])});
  Fixture(rows);
  ASSERT_EQ(tb_run([] {
              ScoreFileBytes file = ReadScoreFile();
              SortScoreTable(file, 5);
              WriteScoreFile(file);
            }),
            TB_RETURNED);
  const int32_t want[11] = {1000000, 70, 42, 5, 5, 5, 5, 5, 0, -3, -2147483647 - 1};
  for (int i = 0; i < 11; i++) EXPECT_EQ(Record(55 + i).score, want[i]) << i;
  EXPECT_EQ(Record(62).name, "R10");  // the last of the fives is the former row 11
}

// The month roll-over: when it happens, and what it moves.
TEST_F(HighScoreTest, MonthRollOver) {
  struct Row {
    const char* what;
    uint16_t stored_month, today_month;
    bool rolls;
  };
  const Row rows[] = {
      {"next month", 3, 4, true},
      {"December rolled over in January", 12, 1, true},
      {"same month", 4, 4, false},
      {"clock set back", 5, 4, false},
      {"December seen in February", 12, 2, false},
      {"empty month table", 0, 7, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset(TodayOptions());
    std::vector<std::pair<int, ScoreRow>> fixture = {
        {44, MakeRow("Winner One", 700, "Expert", 1, 2024)},
        {45, MakeRow("Winner Two", 600, "Normal", 12, 2023)},
        {54, MakeRow("Oldest", 1, "Normal", 2, 2023)},
    };
    if (row.stored_month != 0) {
      fixture.push_back({55, MakeRow("Best Of Month", 321, "Granny", row.stored_month, 2024)});
      fixture.push_back({56, MakeRow("Second", 100, "Normal", row.stored_month, 2024)});
    }
    Fixture(fixture);
    const std::string before = ReadFile(HIGH_SCORE_FILE);
    ShellState.Today = {2025, row.today_month, 1, 0};
    ASSERT_EQ(tb_run([] { RollMonthlyScores(); }), TB_RETURNED);
    if (!row.rolls) {
      EXPECT_EQ(ReadFile(HIGH_SCORE_FILE), before);
      continue;
    }
    const ScoreRow first = Record(44);
    EXPECT_EQ(first.name, "Best Of Month");
    EXPECT_EQ(first.score, 321);
    EXPECT_EQ(first.difficulty, "Granny");
    EXPECT_EQ(first.month, row.stored_month);
    EXPECT_EQ(first.year, 2024);
    EXPECT_EQ(Record(45).name, "Winner One");
    EXPECT_EQ(Record(46).name, "Winner Two");
    EXPECT_EQ(Record(54).name, "");  // the oldest is gone
    for (int n = 55; n <= 65; n++) {
      EXPECT_EQ(Record(n).name, "") << n;
      EXPECT_EQ(Record(n).month, 0);
      EXPECT_EQ(Record(n).difficulty, "Normal");
    }
    // A second start in the same month changes nothing.
    const std::string after = ReadFile(HIGH_SCORE_FILE);
    ASSERT_EQ(tb_run([] { RollMonthlyScores(); }), TB_RETURNED);
    EXPECT_EQ(ReadFile(HIGH_SCORE_FILE), after);
  }
}

// The bytes of a row as stored: an empty Expert row of a new file, and a
// result entered at Normal, with little-endian numbers at their offsets.
TEST_F(HighScoreTest, RowBytes) {
  ShellState.Today = {2025, 3, 9, 0};
  Enter("john smith", 1234567, "Normal");
  const std::string file = ReadFile(HIGH_SCORE_FILE);
  ASSERT_EQ(file.size(), 3960u);
  std::string empty_expert(60, '\0');
  empty_expert.replace(49, 7, "\x06" "Expert");
  EXPECT_EQ(file.substr(0, 60), empty_expert);
  std::string entry(60, '\0');
  entry.replace(0, 11, "\x0A" "John Smith");
  entry.replace(41, 4, "\x87\xD6\x12\x00", 4);
  entry.replace(45, 4, "\x03\x00\x00\x00", 4);
  entry.replace(49, 7, "\x06" "Normal");
  entry.replace(56, 4, "\x03\x00\xE9\x07", 4);
  for (size_t record : {11, 33, 55}) EXPECT_EQ(file.substr(record * 60, 60), entry) << record;
}

// A cut file stops the program with a run-time error before
// anything is written.
TEST_F(HighScoreTest, DamagedFilesAreRunTimeErrorsAndStayAsTheyWere) {
  WriteFile(HIGH_SCORE_FILE, std::string(60 * 30, 'x'));
  DoorSettings.UserName = "John Smith";
  EXPECT_EQ(tb_run([] { RecordHighScore(); }), 100);
  EXPECT_EQ(ReadFile(HIGH_SCORE_FILE), std::string(60 * 30, 'x'));
  EXPECT_EQ(tb_run([] { RollMonthlyScores(); }), 100);
  EXPECT_EQ(ReadFile(HIGH_SCORE_FILE), std::string(60 * 30, 'x'));
}

// Bytes past the 66 records are another tool's: an update keeps them when
// there are at most 64 KiB, and drops a longer tail unread, telling the SysOp.
TEST_F(HighScoreTest, ATailPastTheTablesIsKeptUpTo64KiB) {
  const struct {
    size_t tail;
    bool kept;
  } cases[] = {{1, true}, {64 * 1024, true}, {64 * 1024 + 1, false}, {size_t{2} << 30, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    Reset(TodayOptions());
    Fixture({});
    const std::string tables = ReadFile(HIGH_SCORE_FILE);
    const std::string tail = "another tool's bytes";
    WriteFile(HIGH_SCORE_FILE, tables + tail);
    ASSERT_EQ(truncate(HIGH_SCORE_FILE, static_cast<off_t>(tables.size() + c.tail)), 0);
    ShellState.Today = {2025, 3, 9, 0};
    Enter("John Smith", 150, "Normal");
    const std::string after = ReadFile(HIGH_SCORE_FILE);
    ASSERT_EQ(after.size(), tables.size() + (c.kept ? c.tail : 0));
    EXPECT_NE(after.substr(0, tables.size()), tables) << "the result is entered";
    if (c.kept) {
      EXPECT_TRUE(after.substr(tables.size()) == (tail + std::string(c.tail, '\0')).substr(0, c.tail));
    }
    EXPECT_EQ(tb_local_notes().find("PLGRHIGH.DAT: ") != std::string::npos, !c.kept) << tb_local_notes();
  }
}

// Present but not writable: the scores are kept, not made anew, and an update
// does not put a new file in its place either.
TEST_F(HighScoreTest, UnwritableFileIsKept) {
  Fixture({{55, MakeRow("Keep Me", 10)}});
  const std::string kept = ReadFile(HIGH_SCORE_FILE);
  fs::permissions(HIGH_SCORE_FILE, fs::perms::owner_read);
  if (access(HIGH_SCORE_FILE, W_OK) == 0) GTEST_SKIP() << "running with rights that ignore modes";
  EXPECT_EQ(tb_run([] { RollMonthlyScores(); }), 5);
  DoorSettings.UserName = "New Entry";
  GameState.Score = 500;
  GameState.DifficultyName = "Normal";
  EXPECT_EQ(tb_run([] { RecordHighScore(); }), 5);
  fs::permissions(HIGH_SCORE_FILE, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(HIGH_SCORE_FILE), kept);
}

}  // namespace

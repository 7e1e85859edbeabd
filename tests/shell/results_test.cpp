// The results file: every game played through the menu leaves one record of
// it beside its high score entry; a start that plays nothing leaves none; an
// append that fails costs the caller nothing and tells the SysOp why.
#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <span>

#include "records/game_result.h"
#include "records/results_file.h"
#include "support/maze_text.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

// Two moves right eat both pellets: ten points, and the level is done.
const std::vector<std::string> kLevel = {"#####", "#S.!#", "#####", "##G##", "#####"};

class ResultsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    RemoteCaller();
  }
  // Down to "Play Game", Enter, no codeword, start, two moves, past the level
  // box, past the completion screen.
  static std::vector<std::string> OneGame() { return {"2", "\r", "\r", " ", "6", "6", " ", " "}; }

  static std::vector<GameResult> Results() {
    RecFile f;
    ResultsRun run;
    if (rec_open(f, RESULTS_FILE, REC_READ) == 0) {
      EXPECT_EQ(ResultsFileRead(f, 0, RESULTS_READ_MAX, run), 0);
    }
    EXPECT_EQ(run.damaged, 0);
    return run.games;
  }
};

TEST_F(ResultsTest, APlayedGameIsAppendedWithItsEntry) {
  const std::string levels = LevelRecordBytes(MakeGrid(kLevel));
  WriteFile("PLGR.LVL", levels);
  // Normal best full of tens: the new ten goes below them all, so it is shown
  // only in the all-time and the month's tables.
  std::vector<std::pair<int, ScoreRow>> rows;
  for (int i = 0; i < 10; i++) rows.push_back({ScoreTableFirst(2) + i, MakeRow("Older Caller", 10, "Normal", 1, 2020)});
  Fixture(rows);
  const TbOptions o = TodayOptions();
  const int64_t before = int64_t(std::time(nullptr));

  for (const auto& [given, node] : {std::pair{false, 0}, std::pair{true, 12}}) {
    SCOPED_TRACE(node);
    Reset(o);
    RemoteCaller();
    DoorSettings.NodeGiven = given;
    DoorSettings.NodeNumber = given ? 12 : 1;
    ASSERT_EQ(RunMenuOn(OneGame()), TB_RETURNED) << tb_stuck_reason();
  }
  const std::vector<GameResult> games = Results();
  ASSERT_EQ(games.size(), 2u);
  for (size_t i = 0; i < games.size(); i++) {
    const GameResult& g = games[i];
    EXPECT_EQ(g.node, i == 0 ? 0 : 12);
    EXPECT_EQ(g.name, "John Smith");  // as the tables write it
    EXPECT_EQ(g.difficulty, "Normal");
    EXPECT_EQ(g.score, 10);
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.level_set_crc, FileCrc32(std::span<const uint8_t>(
                                   reinterpret_cast<const uint8_t*>(levels.data()), levels.size())));
    // All-time and this month's, not Normal best: ten rows of ten were there
    // before it.
    EXPECT_EQ(g.tables, (1 << 3) | (1 << 4)) << int(g.tables);
    // The real end, in seconds since 1970 UTC (the virtual clock only runs
    // the game).
    EXPECT_GE(g.ended, before);
    EXPECT_LE(g.ended, int64_t(std::time(nullptr)));
  }
  EXPECT_EQ(tb_local_notes(), "");
}

TEST_F(ResultsTest, TheLevelReachedAndTheTablesOfADifficulty) {
  // Two levels played, at Expert: the game shows in Expert best, all-time
  // and this month's, and reached level 2 (the tables' own level is 1, the
  // value the game has once it has ended).
  WriteFile("PLGR.LVL", LevelRecordBytes(MakeGrid(kLevel)) + LevelRecordBytes(MakeGrid(kLevel)));
  GameState.Difficulty = 3;
  GameState.DifficultyName = "Expert";
  ASSERT_EQ(RunMenuOn({"2", "\r", "\r", " ", "6", "6", " ", " ", "6", "6", " ", " "}), TB_RETURNED)
      << tb_stuck_reason();
  const std::vector<GameResult> games = Results();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].difficulty, "Expert");
  EXPECT_EQ(games[0].score, 20);
  EXPECT_EQ(games[0].level, 2);
  EXPECT_EQ(games[0].tables, (1 << 0) | (1 << 3) | (1 << 4)) << int(games[0].tables);
}

TEST_F(ResultsTest, AStartThatPlaysNothingLeavesNoResult) {
  // No level file: the refused start still enters its score of 0.
  ASSERT_EQ(RunMenuOn({"2", "\r"}), TB_RETURNED) << tb_stuck_reason();
  ASSERT_TRUE(Output().find("Level file missing!!") != std::string::npos);
  EXPECT_TRUE(file_exists(HIGH_SCORE_FILE));
  EXPECT_FALSE(fs::exists(RESULTS_FILE));
}

// The results file unusable: the game and its scores go on as ever, and the
// SysOp is told which file failed and why.
TEST_F(ResultsTest, AFailingAppendCostsTheCallerNothing) {
  WriteFile("PLGR.LVL", LevelRecordBytes(MakeGrid(kLevel)));
  struct Case {
    const char* what;
    std::function<void()> plant;
    const char* reason;
  };
  const Case cases[] = {
      {"a directory", [] { fs::create_directory(RESULTS_FILE); }, "a directory, not a file"},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo(RESULTS_FILE, 0600), 0); }, "a FIFO, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset(TodayOptions());
    RemoteCaller();
    fs::remove_all(RESULTS_FILE);
    fs::remove(HIGH_SCORE_FILE);
    c.plant();
    ASSERT_EQ(RunMenuOn(OneGame()), TB_RETURNED) << tb_stuck_reason();
    EXPECT_NE(Output().find("Congratulations!!"), std::string::npos);
    const std::string notes = tb_local_notes();
    EXPECT_NE(notes.find(std::string(RESULTS_FILE) + ": "), std::string::npos) << notes;
    EXPECT_NE(notes.find(c.reason), std::string::npos) << notes;
    EXPECT_NE(notes.find("the game of John Smith is not in it"), std::string::npos) << notes;
    ScoreRow month;
    ASSERT_EQ(tb_run([&] { month = ScoreRowAt(ReadScoreFile(), THIS_MONTH_FIRST); }), TB_RETURNED);
    EXPECT_EQ(month.name, "John Smith");
    EXPECT_EQ(month.score, 10);
  }
}

}  // namespace

// Codewords: how one is made, and codeword entry at the start of a game.
#include <cctype>

#include "common/common.h"
#include "platform/console.h"
#include "play_fixture.h"

namespace play_test {
namespace {

class CodewordTest : public PlayTest {
 protected:
  // A level file of `levels` records, open as at the start of a game. Entry
  // only counts the records.
  void OpenLevels(int levels) {
    WriteFile(LEVEL_FILE_NAME, std::string(size_t(levels) * LEVEL_RECORD_BYTES, '\0'));
    ASSERT_TRUE(OpenLevelFile());
    ASSERT_EQ(LevelCount(), levels);
  }
  void TearDown() override { CloseLevelFile(); }
};

TEST_F(CodewordTest, MadeFromLevelCallerDifficultyAndSysop) {
  DoorSettings.UserName = "abc";
  DoorSettings.SysopName = "D";
  EXPECT_EQ(MakeCodeword(1, 1), "10A5DAB9");  // the CRC register of "1ABC1D"
  // The SysOp's name is taken as stored, the caller's upper-cased.
  DoorSettings.UserName = "ABC";
  EXPECT_EQ(MakeCodeword(1, 1), "10A5DAB9");
  DoorSettings.SysopName = "d";
  EXPECT_NE(MakeCodeword(1, 1), "10A5DAB9");
  // Eight upper-case hexadecimal digits, leading zeros kept.
  for (int n = 1; n <= 60; n++) {
    std::string w = MakeCodeword(n, 2);
    ASSERT_EQ(w.size(), 8u);
    EXPECT_EQ(w.find_first_not_of("0123456789ABCDEF"), std::string::npos) << w;
  }
}

TEST_F(CodewordTest, EntryFindsLevelAndDifficulty) {
  struct Case {
    const char* what;
    std::string typed;
    int level, difficulty;  // expected
  };
  DoorSettings.UserName = "Abc Caller";
  const std::string expert1 = MakeCodeword(1, 3);
  std::string lower = expert1;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const Case cases[] = {
      {"typed in lower case, level 1 at Expert", lower, 1, 3},
      {"level 3 at Granny", MakeCodeword(3, 1), 3, 1},
      {"fewer than eight characters", MakeCodeword(3, 1).substr(0, 7), 1, 2},
      {"a level the file does not hold", MakeCodeword(4, 1), 1, 2},
      {"made for another caller", "00000000", 1, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Reset();
    DoorSettings.UserName = "Abc Caller";
    OpenLevels(3);
    tb_caller_at(0.1, k.typed + "\r");
    RunBody([] { EnterCodeword(); });
    EXPECT_TRUE(tb_screen_contains("     CodeWord : "));
    EXPECT_EQ(GameState.Level, k.level);
    EXPECT_EQ(GameState.Difficulty, k.difficulty);
    const DifficultyRow& row = DifficultyTable[k.difficulty];
    EXPECT_EQ(GameState.GhostStepTenths, row.ghostStepTenths);
    EXPECT_EQ(GameState.PowerPelletSeconds, row.powerPelletSeconds);
    EXPECT_EQ(GameState.DifficultyName, row.name);
    CloseLevelFile();
  }
}

// The field is drawn in HighliteColor on the bar colour's dark counterpart;
// only colours above 8 are brought down.
TEST_F(CodewordTest, EntryFieldColours) {
  const int bars[][2] = {{1, 1}, {9, 1}, {8, 8}, {7, 7}, {15, 7}};
  for (const auto& b : bars) {
    SCOPED_TRACE(b[0]);
    Reset();
    OpenLevels(1);
    GameColors.BarColor = b[0];
    tb_caller_at(0.1, "\r");
    RunBody([] { EnterCodeword(); });
    EXPECT_EQ(DoorHost.InputFg, GameColors.HighliteColor);
    EXPECT_EQ(DoorHost.InputBg, b[1]);
    line_flush();
    EXPECT_EQ(tb_line_take().find(At(45, 12) + ANSI_WHITE +
                                  "     CodeWord : " + std::string(16, ' ') + "\x1b[16D"),
              0u);
    CloseLevelFile();
  }
}

}  // namespace
}  // namespace play_test

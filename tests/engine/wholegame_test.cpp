// A whole game through the play loop as the main menu drives it: two levels
// from a level file, each finished by the caller's keys, then the completion
// screen and the end of the game.
#include "play_fixture.h"

namespace play_test {
namespace {

class WholeGameTest : public PlayTest {};

// The ghosts are walled in on both levels, so that only the keys decide.
const std::vector<std::string> kLevelOne = {
    "#####", "#S.!#", "#####", "##G##", "#####",
};
const std::vector<std::string> kLevelTwo = {
    "#####", "#S###", "#.#G#", "#!###", "#####",
};

TEST_F(WholeGameTest, TwoLevelsThenTheCompletionScreen) {
  WriteLevels({kLevelOne, kLevelTwo});
  DoorSettings.UserName = "Abc Caller";
  // One key a second: no codeword, start, two moves right, past the level
  // box; start, two moves down, past the level box; past the completion screen.
  const std::string keys = "\r 66  22  ";
  for (size_t i = 0; i < keys.size(); i++) tb_caller_at(1.0 + double(i), keys.substr(i, 1));

  int levels_played = 0;
  int code = tb_run([&] {
    while (!GameState.GameEnded && levels_played < 5) {
      PlayLevel();
      levels_played++;
    }
  });
  ASSERT_EQ(code, TB_RETURNED) << tb_stuck_reason();
  line_flush();
  const std::string out = tb_line_take();

  EXPECT_EQ(levels_played, 3);  // two levels, then the call that finds none left
  EXPECT_NE(out.find("Level Completed"), std::string::npos);
  EXPECT_NE(out.find(MakeCodeword(2, 2)), std::string::npos);
  EXPECT_NE(out.find(MakeCodeword(3, 2)), std::string::npos);
  EXPECT_NE(out.find("Congratulations!!"), std::string::npos);
  EXPECT_TRUE(tb_screen_contains("a score of 00020."));
  // The state EndGame leaves; the score stays for the high score table.
  EXPECT_TRUE(GameState.GameEnded);
  EXPECT_FALSE(GameState.GameRefused);
  EXPECT_EQ(GameState.Level, 1);
  EXPECT_EQ(GameState.Lives, 5);
  EXPECT_EQ(GameState.Score, 20);
  EXPECT_EQ(GameState.Shots, 0);
  EXPECT_EQ(GameState.GhostsKilled, 0);
  // The first level start looked for a saved game and left an empty file.
  EXPECT_TRUE(file_exists("PLGRSAVE.DAT"));
  EXPECT_EQ(ReadFile("PLGRSAVE.DAT"), "");
}

}  // namespace
}  // namespace play_test

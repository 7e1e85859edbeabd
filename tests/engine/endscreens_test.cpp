// The end screens: the space-bar prompt, the game-over box, the level-completed
// box with its timed fill-in and ghost bonus, and the completion screen.
#include "common/common.h"
#include "platform/console.h"
#include "play_fixture.h"

namespace play_test {
namespace {

// Runs each end screen with the caller's keys queued beforehand, then checks both the finished
// screen and the bytes sent. The keys must be queued before RunBody, because the screen waits for
// them while it runs; the level-completed box gets none and ends by its own timing. ExpectEdges
// checks the frame shared by the three boxes, and the tests add the text, colours and state
// changes of their own screen.
uint8_t At_(int x, int y) { return con_cell_char(x, y); }

// Every row of a box from `top` to `bottom` has its left and right edge in
// the given columns.
void ExpectEdges(int top, int bottom, int left, int right) {
  for (int r = top; r <= bottom; r++) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(At_(left, r), 0xDD);
    EXPECT_EQ(At_(right, r), 0xDE);
  }
  // Cells count from 1 but the row string from 0, so substr(left) starts one column inside the
  // left edge. For edges 20 and 60 that gives the 39 columns 21 to 59.
  EXPECT_EQ(tb_screen_row(top).substr(left, right - left - 1),
            std::string(right - left - 1, '\xDF'));
  EXPECT_EQ(tb_screen_row(bottom).substr(left, right - left - 1),
            std::string(right - left - 1, '\xDC'));
}

class EndScreensTest : public PlayTest {};

TEST_F(EndScreensTest, WaitForSpaceIgnoresEveryOtherKey) {
  tb_caller_at(0.5, "xY\r5\x1b");
  tb_caller_at(2.0, " ");
  RunBody([] { WaitForSpace(); });
  // The keys sent at 0.5 seconds include Enter and Escape; had one of them ended the wait, the
  // clock would still be short of 2.0.
  EXPECT_GE(tb_now(), 2.0);
  std::string out = Sent();
  EXPECT_EQ(out.find(At(23, 22) + BracketText(" Press space bar to continue ")), 0u);
  // Afterwards row 22 shows the rule again.
  EXPECT_EQ(At_(1, 22), 0xC0);
  EXPECT_FALSE(tb_screen_contains("Press space bar"));
}

TEST_F(EndScreensTest, GameOverBox) {
  tb_caller_at(0.1, " ");
  RunBody([] { ShowGameOver(); });
  std::string out = Sent();
  // One cursor move to the first row, then lines that each start with the indent.
  EXPECT_EQ(out.find(At(1, 7) + "\x1b[19C" + Bg(GameColors.BarColor) + Fg(GameColors.PromptColor) +
                     "\xDD" + std::string(39, '\xDF') + "\xDE\r\n"),
            0u);
  // The indent of 19 columns from column 1 leads to column 20, the left edge expected here.
  ExpectEdges(7, 15, 20, 60);
  EXPECT_EQ(tb_screen_row(8).substr(19, 41), "\xDD\xDD" + std::string(10, ' ') +
                                                 "\xAE\xAE\xAE Game Over \xAF\xAF\xAF" +
                                                 std::string(10, ' ') + "\xDE\xDE");
  EXPECT_EQ(tb_screen_row(9).substr(19, 41), "\xDD" + std::string(39, '\xDC') + "\xDE");
  EXPECT_EQ(tb_screen_row(11).substr(20, 39), "    Sorry, you have  used up all of    ");
  EXPECT_EQ(tb_screen_row(12).substr(20, 39), "   your lives!   Maybe try an easier   ");
  EXPECT_EQ(tb_screen_row(13).substr(20, 39), "          difficulty  setting          ");
  // The low four bits are the foreground: text is in HighliteColor, while the edge at column 60
  // keeps PromptColor.
  EXPECT_EQ(con_cell_attr(30, 11) & 15, GameColors.HighliteColor);
  EXPECT_EQ(con_cell_attr(60, 11) & 15, GameColors.PromptColor);
}

TEST_F(EndScreensTest, LevelCompletedBoxBonusAndReset) {
  struct Case {
    int difficulty, ghosts;
    const char* killed_line;
    const char* bonus_line;
    int bonus;
  };
  // The bonus is ghosts times the difficulty's ghostBonus, so 3 ghosts at Expert give 3 * 30 = 90,
  // padded to "0090". No ghosts still prints a full line of zeros.
  const Case cases[] = {
      {3, 3, "Ghosts Killed : 03 X 30 = 0090      ", "Total score bonus : 0090      ", 90},
      {1, 0, "Ghosts Killed : 00 X 10 = 0000      ", "Total score bonus : 0000      ", 0},
      {2, 12, "Ghosts Killed : 12 X 20 = 0240      ", "Total score bonus : 0240      ", 240},
  };
  DoorSettings.UserName = "abc";
  DoorSettings.SysopName = "D";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.killed_line);
    Reset();
    // Both names go into the codeword, so they must be in place after Reset, before the screen
    // makes its word and the test makes the expected one.
    DoorSettings.UserName = "abc";
    DoorSettings.SysopName = "D";
    SetDifficulty(k.difficulty);
    GameState.Level = 4;
    GameState.Score = 1000;
    GameState.GhostsKilled = static_cast<uint8_t>(k.ghosts);
    // All set beforehand, so that the checks at the end show the screen itself clearing them.
    GameState.KeyOneHeld = GameState.KeyTwoHeld = GameState.Cursed = true;
    GameState.PowerStart = GameClock();
    RunBody([] { ShowLevelCompleted(); });
    EXPECT_GE(tb_now(), 1.6);  // 100 ms before the fill-in, 1500 ms after it
    EXPECT_EQ(GameState.Level, 5);
    EXPECT_EQ(GameState.Score, 1000 + k.bonus);
    EXPECT_EQ(tb_screen_row(11).substr(23, 36), k.killed_line);
    EXPECT_EQ(tb_screen_row(13).substr(29, 30), k.bonus_line);
    // The codeword opens the level that comes next.
    EXPECT_EQ(tb_screen_row(14).substr(38, 21),
              "Codeword : " + MakeCodeword(5, k.difficulty) + "  ");
    EXPECT_EQ(tb_screen_row(23).substr(25, 4), Long_To_Str(1000 + k.bonus));
    // The fill-in after the box, in its order, then the status line's score.
    const std::string hi = Fg(GameColors.HighliteColor);
    const std::string m = Zero_Pad(DifficultyTable[k.difficulty].ghostBonus, 2);
    const std::string b = Zero_Pad(k.bonus, 4);
    // EndsWith pins the order and also that nothing follows the score. The columns match the rows
    // checked above: "Ghosts Killed : " starts at column 24 and is 16 long, which puts the count
    // at 40, the multiplier at 45 and the product at 50.
    EXPECT_TRUE(EndsWith(Sent(), At(40, 11) + hi + Zero_Pad(k.ghosts, 2) + At(50, 14) + hi +
                                     MakeCodeword(5, k.difficulty) + At(45, 11) + hi + m +
                                     At(50, 11) + hi + b + At(50, 13) + hi + b + At(26, 23) +
                                     Bg(0) + Fg(GameColors.PromptColor) +
                                     Long_To_Str(1000 + k.bonus)));
    EXPECT_EQ(tb_screen_row(8).substr(19, 41), "\xDD\xDD" + std::string(7, ' ') +
                                                   "\xAE\xAE\xAE Level Completed \xAF\xAF\xAF" +
                                                   std::string(7, ' ') + "\xDE\xDE");
    ExpectEdges(7, 15, 20, 60);
    // The count is cleared only after it has gone into the bonus, so the next level starts from
    // zero.
    EXPECT_EQ(GameState.GhostsKilled, 0);
    EXPECT_FALSE(GameState.KeyOneHeld || GameState.KeyTwoHeld || GameState.Cursed);
    EXPECT_EQ(GameState.PowerStart, 0);
  }
}

TEST_F(EndScreensTest, CompletionScreenByDifficulty) {
  // The sentence breaks across rows 13 and 14: start ends the first row and end opens the second,
  // both indexed by difficulty minus 1. Each start is padded to 14 characters, which with the 55
  // before it fills the 69 columns inside the box.
  const char* const start[] = {"Granny, Try   ", "Normal, Why   ", "Expert, Wow   "};
  const char* const end[] = {"something harder!", "not try expert?", "you must be good!"};
  for (int d = 1; d <= 3; d++) {
    SCOPED_TRACE(d);
    Reset();
    SetDifficulty(d);
    GameState.Score = 1234;
    tb_caller_at(0.1, " ");
    RunBody([] { ShowGameCompleted(); });
    ExpectEdges(6, 15, 5, 75);
    // The box spans columns 5 to 75, 71 in all: 2 + 9 + 3 + 43 + 3 + 9 + 2.
    EXPECT_EQ(tb_screen_row(7).substr(4, 71),
              "\xDD\xDD" + std::string(9, ' ') + "\xAE\xAE\xAE" +
                  Pad_Right(" Pelgrim Completed! ", 43) + "\xAF\xAF\xAF" + std::string(9, ' ') +
                  "\xDE\xDE");
    EXPECT_TRUE(tb_screen_contains("Congratulations!!"));
    EXPECT_EQ(
        tb_screen_row(13).substr(5, 69),
        std::string("   a score of 01234.  Your  difficulty setting  was on ") + start[d - 1]);
    EXPECT_EQ(tb_screen_row(14).substr(5, 69), Pad_Right(std::string("   ") + end[d - 1], 69));
  }
}

}  // namespace
}  // namespace play_test

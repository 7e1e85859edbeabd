// The end screens drawn over the maze: "Game Over", "Level Completed" with the
// ghost bonus and the codeword, the completion screen after the last level,
// and the "Press space bar to continue" prompt all of them end with.
#include <string>
#include <vector>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"

namespace {

constexpr char ESC = 27;
const char* const kGameName = "Pelgrim";

// A box of inner width W indented by N columns. Every line starts with the
// cursor-forward sequence; the top edge sets the box background, which no
// later line sets again.
struct Box {
  int indent;
  int width;
};

std::string Indent(const Box& b) { return std::string(1, ESC) + "[" + Long_To_Str(b.indent) + "C"; }

std::string TopEdge(const Box& b) {
  return Indent(b) + Bg(GameColors.BarColor) + Fg(GameColors.PromptColor) + CP_LEFT_HALF +
         std::string(b.width, char(CPB_UPPER_HALF)) + CP_RIGHT_HALF;
}

// The title between the three angle brackets on each side, `left` and `right`
// spaces outside them.
std::string TitleLine(const Box& b, int left, const std::string& title, int right) {
  return Indent(b) + CP_LEFT_HALF CP_LEFT_HALF + std::string(left, ' ') + CP_ANGLE_LEFT +
         Fg(GameColors.TextColor) + CP_ANGLE_LEFT + Fg(GameColors.HighliteColor) + CP_ANGLE_LEFT +
         title + CP_ANGLE_RIGHT + Fg(GameColors.TextColor) + CP_ANGLE_RIGHT +
         Fg(GameColors.PromptColor) + CP_ANGLE_RIGHT + std::string(right, ' ') +
         CP_RIGHT_HALF CP_RIGHT_HALF;
}

// The separator under the title and the bottom edge.
std::string LowerEdge(const Box& b) {
  return Indent(b) + CP_LEFT_HALF + std::string(b.width, char(CPB_LOWER_HALF)) + CP_RIGHT_HALF;
}

std::string BlankLine(const Box& b) {
  return Indent(b) + CP_LEFT_HALF + std::string(b.width, ' ') + CP_RIGHT_HALF;
}

// `text` must fill the inner width together with its leading spaces.
std::string TextLine(const Box& b, int lead, const std::string& text) {
  return Indent(b) + CP_LEFT_HALF + std::string(lead, ' ') + Fg(GameColors.HighliteColor) + text +
         Fg(GameColors.PromptColor) + CP_RIGHT_HALF;
}

// Sends the lines of a box from `row` down.
void SendBox(int row, const std::vector<std::string>& lines) {
  DoorGotoXY(1, row);
  for (const std::string& line : lines) DoorSendLn(line);
}

void SendAt(int x, int y, const std::string& text) {
  DoorGotoXY(x, y);
  DoorSend(text);
}

const Box kSmallBox{19, 39};  // screen columns 20..60
const Box kWideBox{4, 69};

}  // namespace

void WaitForSpace() {
  SendAt(23, 22, BracketText(" Press space bar to continue "));
  while (DoorReadKey() != ' ') {
  }
  DrawStatusRule();
}

void ShowGameOver() {
  const Box& b = kSmallBox;
  SendBox(7, {TopEdge(b), TitleLine(b, 10, " Game Over ", 10), LowerEdge(b), BlankLine(b),
              TextLine(b, 4, "Sorry, you have  used up all of    "),
              TextLine(b, 3, "your lives!   Maybe try an easier   "),
              TextLine(b, 10, "difficulty  setting          "), BlankLine(b), LowerEdge(b)});
  WaitForSpace();
}

void ShowLevelCompleted() {
  // The codeword shown is the one for the level that comes next.
  GameState.Level++;
  const int d = CheckedDifficulty(GameState.Difficulty);
  const int m = DifficultyTable[d].ghostBonus;
  const Box& b = kSmallBox;
  SendBox(7, {TopEdge(b), TitleLine(b, 7, " Level Completed ", 7), LowerEdge(b), BlankLine(b),
              TextLine(b, 3, "Ghosts Killed : 00 X 00 = 0000      "), BlankLine(b),
              TextLine(b, 9, "Total score bonus : 0000      "),
              TextLine(b, 18, "Codeword : 00000000  "), LowerEdge(b)});
  DoorDelay(100);
  const int32_t bonus = m * GameState.GhostsKilled;
  const std::string hi = Fg(GameColors.HighliteColor);
  SendAt(40, 11, hi + Zero_Pad(GameState.GhostsKilled, 2));
  SendAt(50, 14, hi + MakeCodeword(GameState.Level, GameState.Difficulty));
  SendAt(45, 11, hi + Zero_Pad(m, 2));
  SendAt(50, 11, hi + Zero_Pad(bonus, 4));
  SendAt(50, 13, hi + Zero_Pad(bonus, 4));
  DoorDelay(1500);
  GameState.Score += bonus;
  SendAt(26, 23, Bg(0) + Fg(GameColors.PromptColor) + Long_To_Str(GameState.Score));
  GameState.GhostsKilled = 0;
  GameState.KeyOneHeld = GameState.KeyTwoHeld = false;
  GameState.PowerStart = 0;
  GameState.Cursed = false;
}

void ShowGameCompleted() {
  static const char* const kRemarkStart[4] = {"Normal, Why   ", "Granny, Try   ", "Normal, Why   ",
                                              "Expert, Wow   "};
  static const char* const kRemarkEnd[4] = {"not try expert?", "something harder!",
                                            "not try expert?", "you must be good!"};
  const int d = CheckedDifficulty(GameState.Difficulty);
  const Box& b = kWideBox;
  const std::string name = kGameName;
  // Nine spaces outside the brackets on each side; the title is padded to the
  // 43 columns left between them.
  const std::string title = Pad_Right(" " + name + " Completed! ", b.width + 2 - 2 * (2 + 9 + 3));
  SendBox(6, {TopEdge(b), TitleLine(b, 9, title, 9), LowerEdge(b), BlankLine(b),
              TextLine(b, 26, Pad_Right("Congratulations!!", 69 - 26)), BlankLine(b),
              TextLine(b, 3, Pad_Right("You have just completed " + name + " with", 69 - 3)),
              TextLine(b, 3,
                       "a score of " + Zero_Pad(GameState.Score, 5) +
                           ".  Your  difficulty setting  was on " + kRemarkStart[d]),
              TextLine(b, 3, Pad_Right(kRemarkEnd[d], 69 - 3)), LowerEdge(b)});
  WaitForSpace();
}

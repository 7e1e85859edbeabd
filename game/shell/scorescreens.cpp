// The high score screens: the small menu of six tables (seven with a league's)
// and the table screens, all inside one frame of rules on rows 1, 3, 16 and 18.
#include <string>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/shell/shell.h"
#include "platform/files.h"

namespace {

// Draws the score menu and its tables and moves the caller between them. ShowHighScoresMenu sets
// the frame once, then loops: it clears the inner rows, draws the entries, reads one key, runs the
// chosen screen and starts over when that returns. The table screens here clear the area, open the
// score file, send up to ten rows, close the file and wait for a key. They draw no rules
// themselves, so they count on the menu's frame, and ShowMonthScores also on the month name the
// menu stored.
const char* const kMonthNames[13] = {"",        "January",  "February", "March",  "April",
                                     "May",     "June",     "July",     "August", "September",
                                     "October", "November", "December"};

std::string YearText() { return Long_To_Str(ShellState.Today.Year); }

// A row of the best tables and the monthly winners at screen row r.
void BestRow(int r, int position, const ScoreRow& row) {
  // The cursor must already stand at column 1 of row r, because the row start moves forward from
  // where it is: with indent 4 the position fills columns 5 to 8 and the name begins at column 13.
  // The later fields go to fixed columns, so a name's length cannot shift them.
  DoorSend(ScoreRowStart(4, position, row.name));
  DoorGotoXY(49, r);
  DoorSend(Bracketed(ScoreText(row.score)));
  DoorGotoXY(59, r);
  DoorSend(Bracketed(WithoutControls(row.difficulty)));
  DoorGotoXY(69, r);
  DoorSendLn(Bracketed(Two_Digits(row.month) + "/" + Long_To_Str(row.year)));
}

// A slot counts as unfilled when its name is empty or exactly 32 dashes.
bool IsEmptyWinner(const ScoreRow& row) {
  return row.name.empty() || row.name == std::string(32, '-');
}

}  // namespace

// Leaves the rule rows alone, so the frame survives from screen to screen. Rows 4 and 15 are not
// cleared either: text put there would stay behind.
void ClearScoreArea() {
  DoorGotoXY(1, 2);
  DoorClrEol();
  for (int row = 5; row <= 14; row++) {
    DoorGotoXY(1, row);
    DoorClrEol();
  }
  DoorGotoXY(1, 17);
  DoorClrEol();
}

void DrawScoreRule() {
  DoorSendLn(Fg(GameColors.PromptColor) + " " CP_HLINE_S + Fg(GameColors.BarColor) +
             std::string(76, '\xC4') + Fg(GameColors.PromptColor) + CP_HLINE_S);
}

void ShowPressAnyKey() {
  DoorGotoXY(1, 17);
  DoorSendLn(CursorForward(23) + OpenChevrons() + Fg(GameColors.HighliteColor) +
             " Press any key to continue " + CloseChevrons());
}

void ShowMonthScores() {
  ClearScoreArea();
  const std::string middle = ShellState.MonthName + "/" + YearText() + " High Scores ";
  // Centred on the whole visible title, chevrons included.
  const std::string measured = "\xAE\xAE\xAE " + middle + "\xAF\xAF\xAF";
  // For "January/2024" the measured title has 32 characters, so n is 40 - 16 = 24 and the title
  // fills columns 25 to 56. The colour codes are left out of the count because they take no
  // columns.
  const int n = Real_To_Int(40 - static_cast<double>(measured.size()) / 2);
  RecFile f;
  OpenHighScoreFile(f);
  DoorGotoXY(1, 2);
  DoorSend(CursorForward(n) + OpenChevrons() + Fg(GameColors.HighliteColor) + " ");
  DoorSendLn(middle + CloseChevrons());
  DoorGotoXY(1, 5);
  for (int i = 1; i <= 10; i++) {
    const int r = 4 + i;
    const ScoreRow row = ReadScoreRow(f, THIS_MONTH_FIRST + i - 1);
    DoorSend(ScoreRowStart(8, i, row.name));
    DoorGotoXY(53, r);
    DoorSendLn(Bracketed(ScoreText(row.score)));
    DoorGotoXY(67, r);
    DoorSendLn(Bracketed(WithoutControls(row.difficulty)));
  }
  ShowPressAnyKey();
  // Closed before the wait, so a caller who lingers does not keep the file open.
  rec_close(f);
  DoorReadKey();
}

void ShowBestScores(int table) {
  static const char* const kNames[5] = {"", "Expert", "Normal", "Granny", "Overall"};
  // Keeps the index inside kNames, whose entry 0 is only a filler for tables counted from 1.
  if (table < 1 || table > 4) return;
  ClearScoreArea();
  RecFile f;
  OpenHighScoreFile(f);
  const int first = ScoreTableFirst(table);
  DoorGotoXY(26, 2);
  DoorSend(OpenChevrons() + Fg(GameColors.HighliteColor) + " High Scores " +
           Fg(GameColors.BarColor) + "[" + Fg(GameColors.PromptColor));
  DoorSend(kNames[table]);
  DoorSend(Fg(GameColors.BarColor) + "] " + CloseChevrons());
  DoorGotoXY(1, 5);
  for (int i = 1; i <= 10; i++) BestRow(4 + i, i, ReadScoreRow(f, first + i - 1));
  ShowPressAnyKey();
  rec_close(f);
  DoorReadKey();
}

void ShowMonthlyWinners() {
  ClearScoreArea();
  RecFile f;
  OpenHighScoreFile(f);
  DoorGotoXY(1, 2);
  DoorSend(CursorForward(27) + OpenChevrons() + Fg(GameColors.HighliteColor) +
           " Monthly High Scores " + CloseChevrons());
  DoorGotoXY(1, 5);
  int r = 5;
  for (int i = 1; i <= 10; i++) {
    const ScoreRow row = ReadScoreRow(f, MONTHLY_WINNERS_FIRST + i - 1);
    // The position shown stays the slot's own number: with slots 1 and 3 filled, slot 3 appears on
    // row 6 as [03].
    if (IsEmptyWinner(row)) continue;
    // Skipped rows leave no gap: each shown row ends its line, so the next one
    // starts on the next screen row.
    BestRow(r, i, row);
    r++;
  }
  rec_close(f);
  ShowPressAnyKey();
  DoorReadKey();
}

void ShowHighScoresMenu() {
  // A month outside 1 to 12 would read past the names or pick the blank entry 0, so MonthName then
  // keeps its old value.
  if (ShellState.Today.Month >= 1 && ShellState.Today.Month <= 12)
    ShellState.MonthName = kMonthNames[ShellState.Today.Month];
  DoorClrScr();
  DrawScoreRule();
  DoorSendLn("");
  DrawScoreRule();
  DoorGotoXY(1, 16);
  DrawScoreRule();
  DoorSendLn("");
  DrawScoreRule();
  for (;;) {
    ClearScoreArea();
    DoorGotoXY(1, 2);
    DoorSend(CursorForward(28) + OpenChevrons() + Fg(GameColors.HighliteColor) +
             " High Scores Menu " + CloseChevrons());
    const std::string title = "High Scores for " + ShellState.MonthName + "/" + YearText();
    const double half = static_cast<double>(title.size()) / 2;
    // A 28-character title gives half = 14, x = 26 and right = 56: the text fills columns 26 to
    // 53, and the numbers at 21 and 56 each stand two columns away from it.
    const int x = Real_To_Int(40 - half);
    const int right = Real_To_Int(half + 42);
    DoorGotoXY(x, 7);
    DoorSend(Fg(GameColors.HighliteColor) + title);
    const char* const kTables[3] = {"Expert", "Normal", "Granny"};
    for (int i = 0; i < 3; i++) {
      DoorGotoXY(30, 8 + i);
      DoorSend(Fg(GameColors.HighliteColor) + "High Scores " + Bracketed(kTables[i]));
    }
    DoorGotoXY(32, 11);
    DoorSend(Fg(GameColors.HighliteColor) + "Best High Scores");
    DoorGotoXY(30, 12);
    DoorSend(Fg(GameColors.HighliteColor) + "Monthly  High Scores");
    // The league's entry only when a league is set up: without one, the menu
    // and its keys are the six tables alone.
    const bool league = !ShellState.Settings.league.empty();
    if (league) {
      DoorGotoXY(31, 13);
      DoorSend(Fg(GameColors.HighliteColor) + "League High Scores");
    }
    for (int i = 1; i <= (league ? 7 : 6); i++) {
      const std::string number = Bracketed(std::string(1, static_cast<char>('0' + i)));
      DoorGotoXY(x - 5, 6 + i);
      DoorSend(number);
      DoorGotoXY(right, 6 + i);
      DoorSend(number);
    }
    DoorGotoXY(1, 17);
    DoorSend(Fg(GameColors.HighliteColor) + "   Select : ");
    // Any key without an entry leaves the menu, and so does 7 when no league is set up.
    switch (ReadKeyUpper()) {
      case '1': ShowMonthScores(); break;
      case '2': ShowBestScores(1); break;
      case '3': ShowBestScores(2); break;
      case '4': ShowBestScores(3); break;
      case '5': ShowBestScores(4); break;
      case '6': ShowMonthlyWinners(); break;
      case '7':
        if (!league) return;
        ShowLeagueScores();
        break;
      default: return;
    }
  }
}

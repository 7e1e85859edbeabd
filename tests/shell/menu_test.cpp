// The main menu: its screen, the selection bar, the key table with the Esc
// handling, and what each item leaves behind.
#include "doorkit/callerinput.h"
#include "support/maze_text.h"
#include "support/saved_game_bytes.h"
#include "shell_fixture.h"
#include "support/caller_modes.h"
#include "support/vt_screen.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using namespace shell_test;

class MenuTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    RemoteCaller();
  }
  static ScoreRow Record(int n) {
    RecFile f;
    EXPECT_EQ(rec_open(f, HIGH_SCORE_FILE, REC_READ), 0);
    ScoreRow r = ReadScoreRow(f, n);
    rec_close(f);
    return r;
  }
};

TEST_F(MenuTest, ScreenLayout) {
  ASSERT_EQ(tb_run([] { DrawMainMenu("2", "Normal"); }), TB_RETURNED);
  const std::string lines76(76, '\xC4');
  EXPECT_EQ(tb_screen_row(1), " \xDA" + lines76 + "\xBF ");
  EXPECT_EQ(tb_screen_row(2), " " + std::string(78, '\xC4') + " ");
  for (int y = 3; y <= 7; y++) {
    SCOPED_TRACE(y);
    EXPECT_EQ(tb_screen_row(y), " " + std::string(78, '\xC4') + " ");
    EXPECT_EQ(con_cell_attr(2, y), 9);   // the ends in the Prompt colour
    EXPECT_EQ(con_cell_attr(79, y), 9);
    int letters = 0;
    for (int x = 3; x <= 78; x++) {
      uint8_t a = con_cell_attr(x, y);
      EXPECT_TRUE(a == 1 || a == 15) << x;
      letters += a == 15;
    }
    EXPECT_GT(letters, 10);  // the name stands out in the Highlite colour
  }
  EXPECT_TRUE(RowHasAt(8, 68, "[v1.20b]\xC4\xC4\xC4\xC4"));
  EXPECT_EQ(con_cell_attr(69, 8), 9);
  EXPECT_EQ(tb_screen_row(9), " \xC0" + lines76 + "\xD9 ");
  EXPECT_EQ(tb_screen_row(10), std::string(80, '\xC4'));
  for (int y = 11; y <= 17; y++) EXPECT_EQ(con_cell_char(38, y), 0xB3) << y;
  // The item words where the selection bar puts them.
  EXPECT_TRUE(RowHasAt(12, 11, "Change Difficulty"));
  EXPECT_TRUE(RowHasAt(13, 15, "Play Game"));
  EXPECT_TRUE(RowHasAt(14, 14, "Instructions"));
  EXPECT_TRUE(RowHasAt(15, 14, "High Scores"));
  EXPECT_TRUE(RowHasAt(16, 15, "Quit Game"));
  EXPECT_TRUE(RowHasAt(12, 45, "Difficulty level : [2] [Normal]"));
  EXPECT_EQ(con_cell_char(65, 12), '2');
  EXPECT_EQ(con_cell_attr(65, 12), 9);
  EXPECT_TRUE(RowHasAt(12, 69, "Normal"));
  EXPECT_TRUE(RowHasAt(14, 43, "\xC4" + std::string(32, '\xC4') + "\xC4"));
  EXPECT_TRUE(RowHasAt(17, 43, "\xC4" + std::string(32, '\xC4') + "\xC4"));
  EXPECT_NE(con_cell_char(49, 15), ' ');
  EXPECT_NE(con_cell_char(47, 16), ' ');
  EXPECT_EQ(tb_screen_row(18), std::string(80, '\xC4'));
}

// The bytes of every row but the banner's letters, in the order they go out,
// with colours that tell the four settings apart.
// The title and the main menu in every character set: a VT-style terminal
// shows them as the PC terminal shows the default stream (in -V and -7 with
// their substitutes, in code page 437 without the glyphs below 32 it cannot
// draw): the divider row that relies on the wrap in column 80 and every row
// after it in their places. A PC terminal fed the default stream shows what
// was drawn locally.
TEST_F(MenuTest, TitleAndMenuDrawOnEveryTerminal) {
  for (const CallerMode& mode : kCallerModes) {
    SCOPED_TRACE(mode.name);
    for (const bool title : {true, false}) {
      Reset(TodayOptions());
      RemoteCaller();
      SetCallerMode(mode);
      ASSERT_EQ(tb_run([&] {
                  if (title) ShowTitleScreen();
                  else DrawMainMenu("2", "Normal");
                }),
                TB_RETURNED);
      const std::string out = Output();
      VtScreen vt = VtFor(mode);
      VtFeed(vt, out);
      EXPECT_EQ(VtDifferenceFromConsole(vt, mode.shown), "") << (title ? "title" : "menu");
      if (title) continue;
      EXPECT_EQ(VtAt(vt, 38, 11).glyph, mode.charset == CallerCharset::Ascii ? U'|' : U'\u2502')
          << "the divider";
      if (mode.charset != CallerCharset::Cp437) continue;
      std::vector<uint16_t> drawn;
      for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) drawn.push_back(static_cast<uint16_t>(con_cell_char(c, r) << 8 | con_cell_attr(c, r)));
      tb_reset();
      InitRenderer();
      for (char c : out) RenderLocal(static_cast<uint8_t>(c));
      for (int r = 1, i = 0; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c, ++i)
          ASSERT_EQ(drawn[i], static_cast<uint16_t>(con_cell_char(c, r) << 8 | con_cell_attr(c, r))) << c << "," << r;
    }
  }
}

TEST_F(MenuTest, ScreenBytes) {
  GameColors.HighliteColor = 14;
  GameColors.TextColor = 3;
  GameColors.PromptColor = 10;
  GameColors.BarColor = 4;
  ASSERT_EQ(tb_run([] { DrawMainMenu("2", "Normal"); }), TB_RETURNED);
  const std::string sent = Output();
  const std::string B = Fg(4), P = Fg(10), H = Fg(14), nl = "\r\n";
  auto L = [](int n) { return std::string(static_cast<size_t>(n), '\xC4'); };
  auto C = [](int n) { return "\x1b[" + std::to_string(n) + "C"; };
  const std::string rule = P + "\xC4" + B + L(78) + P + "\xC4";
  const std::string panel = "    " + P + "\xC4" + B + L(32) + P + "\xC4";
  const std::string rows[] = {
      "\x1b[2J\x1b[H " + B + "\xDA" + L(76) + "\xBF" + nl,
      nl + " " + P + "\xC4" + B + L(76) + P + "\xC4" + nl + " \xC4",
      P + "\xC4" + nl + " \xC4" + B + L(65) + "[" + P + "v1.20b" + B + "]" + L(3) + P + "\xC4" + nl,
      nl + " " + B + "\xC0" + L(76) + "\xD9" + nl,
      nl + rule + "\x1b[11;1H" + C(37) + B + "\xB3" + nl,
      nl + C(10) + H + "Change Difficulty" + C(10) + B + "\xB3" + C(6) + H +
          "Difficulty level : " + B + "[" + P + "2" + B + "] [" + P + "Normal" + B + "]" + nl,
      nl + C(14) + H + "Play Game" + C(14) + B + "\xB3" + nl,
      nl + C(13) + H + "Instructions" + C(12) + B + "\xB3" + panel + nl,
      nl + C(13) + H + "High Scores" + C(13) + B + "\xB3" + C(10) + H,
      nl + C(14) + "Quit Game" + C(14) + B + "\xB3" + C(8) + H,
      nl + C(37) + B + "\xB3" + panel + nl + rule + "\x1b[19;1H\x1b[0m" + nl,
  };
  size_t at = 0;
  for (const std::string& row : rows) {
    const size_t found = sent.find(row, at);
    ASSERT_NE(found, std::string::npos) << testing::PrintToString(row) << "\n"
                                        << testing::PrintToString(sent.substr(at));
    at = found + row.size() - 2;
  }
  EXPECT_EQ(sent.size(), at + 2);
}

TEST_F(MenuTest, SelectionBar) {
  ASSERT_EQ(tb_run([] {
              DrawMainMenu("2", "Normal");
              ShellState.MenuSelection = 3;
              DrawMenuBar(true);
            }),
            TB_RETURNED);
  EXPECT_EQ(tb_screen_row(14).substr(5, 28),
            "\xDD       Instructions       \xDE");
  EXPECT_EQ(con_cell_attr(6, 14), 0x01);   // half block in Bar on black
  EXPECT_EQ(con_cell_attr(7, 14), 0x1F);   // Highlite on the Bar colour
  EXPECT_EQ(con_cell_attr(32, 14), 0x1F);
  EXPECT_EQ(con_cell_attr(33, 14), 0x01);
  ASSERT_EQ(tb_run([] { DrawMenuBar(false); }), TB_RETURNED);
  EXPECT_EQ(tb_screen_row(14).substr(5, 28), "        Instructions        ");
  EXPECT_EQ(con_cell_attr(7, 14), 0x0F);
  EXPECT_EQ(con_cell_attr(33, 14), 0x0F);
}

// Where the bar ends after the keys (each a second apart), before the lone
// Esc that ends the run.
TEST_F(MenuTest, KeyTable) {
  struct Row {
    const char* what;
    std::vector<std::string> keys;
    int selection;
  };
  const Row rows[] = {
      {"down", {"2"}, 2},
      {"up from the first wraps", {"8"}, 5},
      {"down from the last wraps", {"2", "2", "2", "2", "2"}, 1},
      {"cursor up from the first", {"\x1b[A"}, 5},
      {"cursor down from the last", {"8", "\x1b[B"}, 1},
      {"cursor keys in lower case", {"\x1b[b", "\x1b[b"}, 3},
      {"NUL H moves up", {std::string("\0H", 2)}, 5},
      {"NUL P moves down", {std::string("\0P", 2)}, 2},
      {"Esc, then [B within 125 ms", {"\x1b"}, 2},  // the rest below
      {"Esc [ and another letter: consumed", {"\x1b[C", "\x1b[X"}, 1},
      {"Esc and a letter: consumed", {"\x1bx"}, 1},
      {"no hot keys", {"x", "5", "Q", "3", "9"}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset(TodayOptions());
    RemoteCaller();
    if (std::string(row.what).rfind("Esc, then", 0) == 0) tb_caller_at(1.1, "[B");
    EXPECT_EQ(RunMenuOn(row.keys), TB_RETURNED) << tb_stuck_reason();
    EXPECT_EQ(ShellState.MenuSelection, row.selection);
    EXPECT_TRUE(ShellState.QuitRequested);
  }
}

TEST_F(MenuTest, LocalCursorKeysMoveTheBar) {
  tb_ext_key_at(1, 80);  // Down
  tb_ext_key_at(2, 80);
  tb_ext_key_at(3, 72);  // Up
  tb_caller_at(10, "\x1b");
  ASSERT_EQ(tb_run([] { MenuLoop(); }), TB_RETURNED);
  EXPECT_EQ(ShellState.MenuSelection, 2);
}

// The ways to quit: each shows the quit screen and ends the loop. An Esc
// first puts the Highlite colour on black; Enter has just drawn the plain bar.
TEST_F(MenuTest, QuitWays) {
  struct Row {
    const char* what;
    std::string bytes;
    double waited;  // seconds the loop spends after the key (lone Esc test)
    std::string before;  // what goes out just before the quit screen
  };
  const std::string esc_colour = Fg(15) + "\x1b[40m";
  const Row rows[] = {
      // An Esc reaches the menu once the line has been quiet for
      // CALLER_INPUT_QUIET (it may start ESC O A); the second of Esc Esc so
      // too, after the menu's own 125 ms wait for the rest of a sequence.
      {"lone Esc", "\x1b", CALLER_INPUT_QUIET + 0.125 + 1.5, esc_colour},
      {"Esc Esc", "\x1b\x1b", 0.125 + 1.5, esc_colour},
      {"lone NUL", std::string("\0", 1), 0.125 + 1.5, esc_colour},
      {"Enter on Quit Game", "8\r", 1.5,
       "\x1b[16;6H" + Fg(15) + "\x1b[40m  " + "       Quit Game          "},
  };
  std::string quit_screen;
  for (int y = 11; y <= 17; y++) quit_screen += "\x1b[" + std::to_string(y) + ";1H\x1b[K";
  // Each rule fills its row: the cursor is placed where a PC terminal wraps.
  const std::string rule = Fg(9) + "\xC4" + Fg(1) + std::string(78, '\xC4') + Fg(9) + "\xC4";
  quit_screen += "\x1b[12;1H" + rule + "\x1b[13;1H\r\n\x1b[16;1H" + rule + "\x1b[17;1H\r\n\x1b[11;28H" + Fg(1) + "\xAE" +
                 Fg(9) + "\xAE" + Fg(11) + "\xAE" + Fg(15) + " Returning to BBS " + Fg(11) + "\xAF" +
                 Fg(9) + "\xAF" + Fg(1) + "\xAF\r\n\x1b[20;1H";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset(TodayOptions());
    RemoteCaller();
    tb_caller_at(1, row.bytes);
    ASSERT_EQ(tb_run([] {
                DrawMainMenu("2", "Normal");
                MenuLoop();
              }),
              TB_RETURNED);
    EXPECT_TRUE(ShellState.QuitRequested);
    EXPECT_NEAR(tb_now(), 1 + row.waited, 0.01);
    const std::string sent = Output();
    const std::string tail = row.before + quit_screen;
    ASSERT_GE(sent.size(), tail.size());
    EXPECT_EQ(testing::PrintToString(sent.substr(sent.size() - tail.size())),
              testing::PrintToString(tail));
    EXPECT_TRUE(RowHasAt(11, 28, "\xAE\xAE\xAE Returning to BBS \xAF\xAF\xAF"));
    EXPECT_EQ(tb_screen_row(12), std::string(80, '\xC4'));
    EXPECT_EQ(tb_screen_row(16), std::string(80, '\xC4'));
    EXPECT_EQ(tb_screen_row(13), std::string(80, ' '));
    EXPECT_EQ(tb_screen_row(14), std::string(80, ' '));
    EXPECT_TRUE(RowHasAt(12, 11, "") && RowHasAt(1, 2, "\xDA"));  // the top stays
  }
}

// Enter on "Change Difficulty" rewrites only the number and the name.
TEST_F(MenuTest, ChangeDifficultyCycles) {
  struct Step {
    char digit;
    const char* name;
    double ghost_tenths, power_seconds;
  };
  const Step steps[] = {{'3', "Expert", 2.25, 9}, {'1', "Granny", 3.0, 15}, {'2', "Normal", 2.5, 12}};
  ASSERT_EQ(tb_run([] { DrawMainMenu("2", "Normal"); }), TB_RETURNED);
  Take();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(tb_run([] { ChangeDifficulty(); }), TB_RETURNED);
    const std::string sent = Take();
    EXPECT_EQ(sent, Fg(9) + "\x1b[12;65H" + std::string(1, s.digit) + "\x1b[12;69H" + Fg(9) +
                        s.name)
        << sent;
    EXPECT_EQ(con_cell_char(65, 12), s.digit);
    EXPECT_TRUE(RowHasAt(12, 45, std::string("Difficulty level : [") + s.digit + "] [" + s.name + "]"));
    EXPECT_EQ(GameState.DifficultyName, s.name);
    EXPECT_DOUBLE_EQ(GameState.GhostStepTenths, s.ghost_tenths);
    EXPECT_DOUBLE_EQ(GameState.PowerPelletSeconds, s.power_seconds);
  }
  GameState.Difficulty = 7;  // not a difficulty: nothing changes
  ASSERT_EQ(tb_run([] { ChangeDifficulty(); }), TB_RETURNED);
  EXPECT_EQ(GameState.Difficulty, 7);
  EXPECT_EQ(GameState.DifficultyName, "Normal");
}

// Through the loop: the first item's Enter leaves the menu standing.
TEST_F(MenuTest, DifficultyItemDoesNotRedraw) {
  ASSERT_EQ(RunMenuOn({"\r", "\r"}), TB_RETURNED);
  const std::string sent = Output();
  EXPECT_EQ(sent.find("\x1b[2J", 1), std::string::npos);
  EXPECT_EQ(GameState.Difficulty, 1);
  EXPECT_EQ(ShellState.MenuSelection, 1);
}

// A game the play routine refuses (no level file): the bar goes back to the
// first item, the menu is not redrawn, and a zero result is still entered.
TEST_F(MenuTest, RefusedGameEntersAZeroResult) {
  GameState.WarnedFive = true;
  ASSERT_EQ(RunMenuOn({"2", "\r"}), TB_RETURNED) << tb_stuck_reason();
  const std::string sent = Output();
  EXPECT_NE(sent.find("Level file missing!!"), std::string::npos);
  const size_t refused = sent.find("Level file missing!!");
  EXPECT_EQ(sent.find("\x1b[2J", refused), std::string::npos);
  EXPECT_EQ(ShellState.MenuSelection, 1);
  EXPECT_FALSE(GameState.GameRefused);
  EXPECT_FALSE(GameState.WarnedFive);
  // Rows 1..10 already hold scores of 0: the new 0 stays in the work row.
  for (int record : {21, 43, 65}) {
    EXPECT_EQ(Record(record).name, "John Smith") << record;
    EXPECT_EQ(Record(record).score, 0);
  }
  EXPECT_EQ(Record(55).name, "");
  EXPECT_EQ(Record(10).name, "");  // not an Expert game
  EXPECT_EQ(Record(32).name, "");
}

// Refusals that clear or cover the menu: an invalid grid (its text left
// 1500 ms), and a time refusal after the saved-game menu. The whole menu is
// drawn again with the current difficulty, then the bar on the first item.
TEST_F(MenuTest, RefusalThatLeftNoMenuDrawsItWhole) {
  struct Case {
    const char* what;
    std::vector<std::string> level;
    bool saved_game;
    std::vector<std::string> keys;  // from the bar on "Play Game"
    const char* last_text;          // what goes out just before the menu
    const char* number;
    const char* name;
  };
  const Case cases[] = {
      {"two Player Starts", {"#####", "#SS!#", "#####", "##G##", "#####"}, false, {"\r"},
       "System error, aborting game\r\n", "2", "Normal"},
      {"Player Start in column 1", {"#####", "S .!#", "#####", "##G##", "#####"}, false, {"\r"},
       "System error, aborting game\r\n", "2", "Normal"},
      {"too little time after the saved-game menu",
       {"#####", "#S.!#", "#####", "##G##", "#####"}, true, {"Y"},
       " You need a minimum of 1 minute left to start a new game", "3", "Expert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset(TodayOptions());
    RemoteCaller();
    WriteFile("PLGR.LVL", LevelRecordBytes(MakeGrid(c.level)));
    if (c.saved_game) {
      WriteFile("PLGRSAVE.DAT", SavedGameBytes("JOHN SMITH", 1, 4, 3));  // level 1, 4 lives, Expert
      DoorSettings.TimeAllowed = 60;
    }
    std::vector<std::string> keys = {"2", "\r"};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    ASSERT_EQ(RunMenuOn(keys), TB_RETURNED) << tb_stuck_reason();
    const std::string sent = Take();
    const size_t refused = sent.find(c.last_text);
    ASSERT_NE(refused, std::string::npos);
    EXPECT_EQ(ShellState.MenuSelection, 1);
    EXPECT_FALSE(GameState.MenuCovered);
    const std::string after = sent.substr(refused + std::string(c.last_text).size());

    const std::string number = c.number, name = c.name;
    ASSERT_EQ(tb_run([&] {
                DrawMainMenu(number, name);
                ShellState.MenuSelection = 1;
                DrawMenuBar(true);
              }),
              TB_RETURNED);
    const std::string menu = Take();
    EXPECT_EQ(testing::PrintToString(after.substr(0, menu.size())), testing::PrintToString(menu));
  }
}

// One short game through the menu: the result goes into the tables of its
// difficulty, and the menu comes back.
TEST_F(MenuTest, PlayedGameIsRecordedAndTheMenuRedrawn) {
  const std::vector<std::string> level = {"#####", "#S.!#", "#####", "##G##", "#####"};
  WriteFile("PLGR.LVL", LevelRecordBytes(MakeGrid(level)));
  // Down to "Play Game", Enter, no codeword, start, two moves, past the level
  // box, past the completion screen.
  ASSERT_EQ(RunMenuOn({"2", "\r", "\r", " ", "6", "6", " ", " "}), TB_RETURNED) << tb_stuck_reason();
  const std::string sent = Output();
  const size_t done = sent.find("Congratulations!!");
  ASSERT_NE(done, std::string::npos);
  EXPECT_NE(sent.find("Play Game", done), std::string::npos);  // the menu again
  EXPECT_EQ(ShellState.MenuSelection, 2);
  EXPECT_EQ(GameState.Score, 0);
  EXPECT_EQ(Record(55).name, "John Smith");
  EXPECT_EQ(Record(55).score, 10);
  EXPECT_EQ(Record(55).difficulty, "Normal");
  EXPECT_EQ(Record(55).month, ShellState.Today.Month);
  EXPECT_EQ(Record(55).year, ShellState.Today.Year);
  EXPECT_EQ(Record(11).score, 10);
  EXPECT_EQ(Record(33).score, 10);
  EXPECT_EQ(Record(0).name, "");
  EXPECT_EQ(Record(22).name, "");
}

// Instructions and high scores come back to a fully redrawn menu.
TEST_F(MenuTest, InstructionsAndHighScoresRedrawTheMenu) {
  ASSERT_EQ(RunMenuOn({"2", "2", "\r", "N", "2", "\r", "x"}), TB_RETURNED);
  const std::string sent = Output();
  const size_t more = sent.find("More? ");
  ASSERT_NE(more, std::string::npos);
  const size_t menu_again = sent.find("\x1b[2J", more);
  ASSERT_NE(menu_again, std::string::npos);
  const size_t scores = sent.find(" High Scores Menu ", menu_again);
  ASSERT_NE(scores, std::string::npos);
  EXPECT_NE(sent.find("Change Difficulty", scores), std::string::npos);
  EXPECT_EQ(ShellState.MenuSelection, 4);
}

// A refused start of the second level: level 1 played to its end, the
// caller's screen holding its maze and the level's box, then each kind of
// refusal. After the warning the whole menu is drawn, then the bar on the
// first item, byte for byte the golden stream (default colours, difficulty
// 2), in a game of one node and in a shared game directory with nobody else
// in it. PG_UPDATE_GOLDEN=1 rewrites the file after a reviewed change.
TEST_F(MenuTest, RefusedSecondLevelDrawsTheWholeMenu) {
  const std::vector<std::string> one = {"#####", "#S.!#", "#####", "##G##", "#####"};
  const std::vector<std::string> two_starts = {"#####", "#SS!#", "#####", "##G##", "#####"};
  const std::string first = LevelRecordBytes(MakeGrid(one));
  std::string bad_check = LevelRecordBytes(MakeGrid(one));
  bad_check[100] = static_cast<char>(bad_check[100] ^ 0x5A);
  enum class Kind { CheckValue, Time, MissingFile, InvalidGrid };
  const struct {
    const char* what;
    Kind kind;
    const char* last_text;  // what goes out just before the menu
  } cases[] = {
      {"check value wrong", Kind::CheckValue, " Level file invalid!! Please inform SysOp"},
      {"too little time left", Kind::Time, " You need a minimum of 1 minute left to start a new game"},
      {"level file removed during level 1", Kind::MissingFile, " Level file missing!! Please inform SysOp"},
      {"invalid grid", Kind::InvalidGrid, "System error, aborting game\r\n"},
  };
  const std::string path = std::string(PG_SOURCE_DIR) + "/tests/shell/golden/menu_after_refusal.txt";
  for (const bool shared : {false, true})
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(shared ? "sharing on" : "sharing off");
    Reset(TodayOptions());
    RemoteCaller();
    ShellState.Settings.shared = shared;
    std::string second = LevelRecordBytes(MakeGrid(one));
    if (c.kind == Kind::CheckValue) second = bad_check;
    if (c.kind == Kind::InvalidGrid) second = LevelRecordBytes(MakeGrid(two_starts));
    WriteFile("PLGR.LVL", first + second);
    // The level box stands a minute: level 2 starts with less than one left.
    double box = 1;
    if (c.kind == Kind::Time) {
      DoorSettings.TimeAllowed = 120;
      box = 65;
    }
    if (c.kind == Kind::MissingFile)
      tb_before_wait([](unsigned) {
        if (tb_screen_contains("Level Completed")) std::remove("PLGR.LVL");
      });
    // Down to "Play Game", Enter, no codeword, start, two moves, past the
    // level box; a lone Esc on the menu quits.
    double t = 1;
    for (const char* k : {"2", "\r", "\r", " ", "6", "6"}) tb_caller_at(t++, k);
    tb_caller_at(t + box, " ");
    tb_caller_at(t + box + 10, "\x1b");
    ASSERT_EQ(tb_run([] {
                PresenceEnter();
                DrawMainMenu("2", "Normal");
                MenuLoop();
              }),
              TB_RETURNED)
        << tb_stuck_reason();
    tb_before_wait(nullptr);
    EXPECT_EQ(file_exists("PLGR0001.WHO"), shared);
    const std::string sent = Output();
    const size_t done = sent.find("Level Completed");
    ASSERT_NE(done, std::string::npos);
    const size_t refused = sent.find(c.last_text, done);
    ASSERT_NE(refused, std::string::npos);
    EXPECT_EQ(ShellState.MenuSelection, 1);
    const std::string after = sent.substr(refused + std::string(c.last_text).size());
    // The menu ends with the bar; the quit screen's colour comes next.
    const size_t quit = after.find(Fg(15) + "\x1b[40m\x1b[11;1H");
    ASSERT_NE(quit, std::string::npos);
    const std::string got = testing::PrintToString(after.substr(0, quit));
    if (std::getenv("PG_UPDATE_GOLDEN") && !shared) {
      std::ofstream(path, std::ios::binary) << got;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, want);
  }
}

}  // namespace

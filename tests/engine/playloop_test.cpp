// The play routine through the test backend: level-start refusals, the time
// warnings, the key handling (escape sequences, curse, pause, abort), the
// collision check and the loss of a life, the step timers on the virtual
// clock, and the level start's byte stream against a golden file.
#include <cstdlib>
#include <filesystem>

#include "play_fixture.h"
#include "platform/console.h"
#include "support/caller_modes.h"
#include "support/saved_game_bytes.h"
#include "support/vt_screen.h"

namespace play_test {
namespace {

class PlayLoopTest : public PlayTest {
 protected:
  // Two copies of the small level, played from level 2 so that no saved-game
  // or codeword prompt comes first.
  void LevelTwo() {
    WriteLevels({SmallLevel(), SmallLevel()});
    GameState.Level = 2;
  }
  int Run() { return tb_run([] { PlayLevel(); }); }
  std::string Warning(const std::string& text) {
    return At(1, 20) + ANSI_RED + " [" + ANSI_LIGHT_RED + "WARNING" + ANSI_RED + "]" + ANSI_WHITE +
           text;
  }
  // The abort prompt answered "Y" ends the level: Esc alone, then Y.
  void AbortAt(double t) {
    tb_caller_at(t, "\x1b");
    tb_caller_at(t + 0.5, "Y");
  }
};

TEST_F(PlayLoopTest, LevelFileMissingOrInvalid) {
  ASSERT_EQ(Run(), TB_RETURNED);
  std::string out = Take();
  EXPECT_EQ(out, Warning(" Level file missing!! Please inform SysOp") + At(1, 20) + "\x1b[K");
  EXPECT_TRUE(GameState.GameEnded);
  EXPECT_TRUE(GameState.GameRefused);
  EXPECT_NEAR(tb_now(), 1.5, 0.06);

  Reset();
  std::string rec = LevelRecordBytes(MakeGrid(SmallLevel()));
  rec[LEVEL_TAIL_OFFSET + 10] ^= 1;  // covered by the check value
  WriteFile(LEVEL_FILE_NAME, rec + rec);
  GameState.Level = 2;
  ASSERT_EQ(Run(), TB_RETURNED);
  out = Take();
  // Level 2 starts on the screen of level 1: the warning alone, and the menu
  // loop draws the whole menu.
  EXPECT_EQ(out, Warning(" Level file invalid!! Please inform SysOp"));
  EXPECT_TRUE(GameState.MenuCovered);
  EXPECT_TRUE(GameState.GameRefused);
}

// Every invalid grid gets the same texts, left 1500 ms to be read; the menu
// is then drawn whole (see the menu's tests).
TEST_F(PlayLoopTest, InvalidGridIsReportedToTheSysOpLocallyOnly) {
  struct Case {
    const char* what;
    int col, row;  // a cell of the small level changed to `tile`
    char tile;
  };
  const Case cases[] = {
      {"two Player Starts", 7, 2, 'S'},
      // The maze drawing looks for the starts from column 2 on.
      {"Player Start in column 1", 1, 2, 'S'},
      {"Ghost Start in column 1", 1, 6, 'G'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    std::vector<std::string> bad = SmallLevel();
    if (c.col == 1) {
      // The start moves to column 1; its old cell becomes Wall.
      for (std::string& row : bad)
        for (char& ch : row)
          if (ch == c.tile) ch = '#';
    }
    bad[static_cast<size_t>(c.row - 1)][static_cast<size_t>(c.col - 1)] = c.tile;
    WriteLevels({SmallLevel(), bad});
    GameState.Level = 2;
    ASSERT_EQ(Run(), TB_RETURNED);
    std::string out = Take();
    EXPECT_EQ(out, "\x1b[2J\x1b[H" + ANSI_LIGHT_RED + "System error, aborting game\r\n");
    EXPECT_TRUE(tb_screen_contains("System error, aborting game"));
    EXPECT_TRUE(tb_screen_contains("SysOp: Error in PLGR.LVL"));
    EXPECT_NE(tb_local_notes().find("SysOp: Error in PLGR.LVL"), std::string::npos);
    EXPECT_NEAR(tb_now(), 1.5, 0.06) << "the text is left to be read";
    EXPECT_TRUE(GameState.GameEnded);
    EXPECT_TRUE(GameState.GameRefused);
    EXPECT_TRUE(GameState.MenuCovered);
  }
}

// After the saved-game menu, whose box covers the main menu, a check-value or
// time refusal leaves the whole menu to be drawn again: the warning goes out
// and stays 1500 ms, and nothing is put back by the play routine. Without the
// saved-game menu (the codeword prompt on level 1) the refusal puts back the
// difficulty line as before.
TEST_F(PlayLoopTest, RefusalAfterTheSavedGameMenuLeavesTheMenuToBeDrawnWhole) {
  struct Case {
    const char* what;
    bool saved_game;
    bool bad_check;  // else too little time
    const char* text;
  };
  const char* const kInvalid = " Level file invalid!! Please inform SysOp";
  const char* const kTime = " You need a minimum of 1 minute left to start a new game";
  const Case cases[] = {
      {"check value after the saved-game menu", true, true, kInvalid},
      {"time after the saved-game menu", true, false, kTime},
      {"check value after the codeword prompt", false, true, kInvalid},
      {"time after the codeword prompt", false, false, kTime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    DoorSettings.UserName = "Abc Caller";
    std::string rec = LevelRecordBytes(MakeGrid(SmallLevel()));
    if (c.bad_check) rec[LEVEL_TAIL_OFFSET + 10] ^= 1;
    WriteFile(LEVEL_FILE_NAME, rec);
    if (c.saved_game) {
      WriteFile("PLGRSAVE.DAT", SavedGameBytes("ABC CALLER", 1, 3, 2));  // level 1, 3 lives, Normal
      tb_caller_at(0.5, "Y");
    } else {
      std::remove("PLGRSAVE.DAT");
      tb_caller_at(0.5, "\r");  // no codeword
    }
    if (!c.bad_check) TimeLeft(60);
    ASSERT_EQ(Run(), TB_RETURNED) << tb_stuck_reason();
    const std::string out = Take();
    const size_t warning = out.find(Warning(c.text));
    ASSERT_NE(warning, std::string::npos);
    EXPECT_NEAR(tb_now(), 0.5 + 1.5, 0.06);
    EXPECT_TRUE(GameState.GameRefused);
    EXPECT_EQ(GameState.MenuCovered, c.saved_game);
    const std::string after = out.substr(warning + Warning(c.text).size());
    if (c.saved_game) {
      EXPECT_EQ(after, "");
    } else {
      EXPECT_NE(after.find(At(45, 12) + ANSI_WHITE + "Difficulty Level : "), std::string::npos);
      EXPECT_TRUE(EndsWith(after, At(1, 20) + "\x1b[K"));
    }
  }
}

// An empty level file has no levels: already the first level start shows the
// completion screen, after the codeword prompt of a new game.
TEST_F(PlayLoopTest, PastTheLastLevelTheGameIsCompleted) {
  for (int level : {2, 1}) {
    SCOPED_TRACE(level);
    Reset();
    WriteFile(LEVEL_FILE_NAME, "");
    GameState.Level = static_cast<uint8_t>(level);
    GameState.Score = 77;
    if (level == 1) tb_caller_at(0.5, "\r");
    tb_caller_at(1, " ");
    ASSERT_EQ(Run(), TB_RETURNED);
    EXPECT_EQ(Output().find("     CodeWord : ") != std::string::npos, level == 1);
    EXPECT_TRUE(tb_screen_contains("Congratulations!!"));
    EXPECT_TRUE(tb_screen_contains("a score of 00077."));
    EXPECT_TRUE(GameState.GameEnded);
    EXPECT_FALSE(GameState.GameRefused);
    EXPECT_EQ(GameState.Level, 1) << "EndGame";
    EXPECT_EQ(GameState.Score, 77) << "kept for the high score file";
  }
}

TEST_F(PlayLoopTest, ExactlySixtySecondsLeftIsRefused) {
  LevelTwo();
  TimeLeft(60);
  ASSERT_EQ(Run(), TB_RETURNED);
  std::string out = Take();
  EXPECT_EQ(out, Warning(" You need a minimum of 1 minute left to start a new game"));
  EXPECT_TRUE(GameState.MenuCovered) << "level 1's screen: the menu is drawn whole";
  EXPECT_TRUE(GameState.GameRefused);
  EXPECT_TRUE(GameState.WarnedOut) << "the band is preset even when refused";
}

TEST_F(PlayLoopTest, SixtyOneSecondsStartsAndRunsOutAfterOneSecond) {
  LevelTwo();
  TimeLeft(61);
  tb_caller_at(0.1, " ");
  tb_caller_at(1.5, "4");  // waits through the 3 s message, then is handled
  ASSERT_EQ(Run(), TB_RETURNED) << "the game ends after the key following the message";
  EXPECT_TRUE(GameState.WarnedOne) << "preset at the start";
  EXPECT_TRUE(GameState.WarnedOut);
  EXPECT_TRUE(GameState.GameEnded);
  EXPECT_FALSE(GameState.GameRefused);
  EXPECT_EQ(GameState.PlayerPos, (GamePos{3, 2})) << "the key after the message is handled";
  std::string out = Output();
  size_t msg =
      out.find(At(5, 22) + ANSI_RED + "[" + ANSI_LIGHT_RED + "WARNING" + ANSI_RED + "]" +
               ANSI_WHITE + " You have run out of time!, but your scores are being saved!");
  ASSERT_NE(msg, std::string::npos);
  EXPECT_NE(out.find(At(75, 23) + ANSI_LIGHT_BLUE + "0  "), std::string::npos) << "time field";
  EXPECT_GE(tb_now(), 1.0 + 3.0) << "the key waited for the end of the message";
}

TEST_F(PlayLoopTest, AbortAnsweredNoAfterTimeOutPlaysOnButTheGameHasEnded) {
  LevelTwo();
  TimeLeft(61);
  tb_caller_at(0.1, " ");
  tb_caller_at(5, "\x1b");
  tb_caller_at(5.5, "N");
  tb_caller_at(6, "6");
  AbortAt(7);
  ASSERT_EQ(Run(), TB_RETURNED);
  EXPECT_EQ(GameState.PlayerPos, (GamePos{5, 2})) << "play went on after N";
  EXPECT_GE(tb_now(), 7.5);
  EXPECT_TRUE(GameState.GameEnded);
}

TEST_F(PlayLoopTest, WarningsAreGivenWhenTheTimeCrossesIntoABand) {
  LevelTwo();
  TimeLeft(6 * 60 + 2);  // above the five-minute band: nothing preset
  tb_caller_at(0.1, " ");
  AbortAt(10);
  ASSERT_EQ(Run(), TB_RETURNED);
  std::string out = Output();
  EXPECT_NE(out.find(At(22, 22) + ANSI_RED + "[" + ANSI_LIGHT_RED + "WARNING" + ANSI_RED + "]" +
                     ANSI_WHITE + " Only 5 minutes remaining!!"),
            std::string::npos);
  EXPECT_NE(out.find(At(75, 23) + ANSI_LIGHT_BLUE + "5  "), std::string::npos);
  EXPECT_TRUE(GameState.WarnedFive);
  EXPECT_FALSE(GameState.WarnedTwo);
  EXPECT_EQ(out.find(" Only 2 minutes"), std::string::npos);
}

TEST_F(PlayLoopTest, CursorKeysCurseAndAbort) {
  LevelTwo();
  GameState.Cursed = true;
  tb_caller_at(0.1, " ");
  tb_caller_at(0.5, "6");          // cursed: left
  tb_caller_at(1.0, "\x1b[C");     // cursor right, cursed: left
  tb_caller_at(1.5, "\x1b[D");     // cursor left, cursed: right
  tb_caller_at(2.0, "\x1b[X");     // not a cursor key: nothing
  tb_caller_at(2.5, "\x1b\x1bZ");  // Esc Esc and a key: swallowed
  tb_caller_at(3.0, "\x1b");
  tb_caller_at(3.5, "q");  // the prompt waits for Y or N
  tb_caller_at(4.0, "y");
  ASSERT_EQ(Run(), TB_RETURNED);
  EXPECT_EQ(GameState.PlayerPos, (GamePos{3, 2}));
  EXPECT_TRUE(GameState.GameEnded);
  EXPECT_FALSE(GameState.Cursed) << "EndGame";
  std::string out = Output();
  EXPECT_NE(out.find(At(21, 22) + ANSI_WHITE + "Do you wish to abort this game " + ANSI_BLUE + "(" +
                     ANSI_LIGHT_BLUE + "Y" + ANSI_BLUE + "/" + ANSI_LIGHT_BLUE + "N" + ANSI_BLUE +
                     ")" + ANSI_WHITE + "?"),
            std::string::npos);
  EXPECT_GE(tb_now(), 4.0);
}

TEST_F(PlayLoopTest, PauseConsumesItsKey) {
  LevelTwo();
  tb_caller_at(0.1, " ");
  tb_caller_at(0.5, "p");
  tb_caller_at(300, "6");  // ends the pause, longer than the idle time-out
  tb_caller_at(301, "6");
  AbortAt(302);
  ASSERT_EQ(Run(), TB_RETURNED);
  EXPECT_EQ(GameState.PlayerPos, (GamePos{5, 2})) << "one move, not two";
  EXPECT_EQ(DoorSettings.IdleTimeout, 120);
  EXPECT_NE(
      Output().find(At(17, 22) + ANSI_BLUE + "\xAE" + ANSI_LIGHT_BLUE + "\xAE" + ANSI_LIGHT_CYAN +
                    "\xAE" + ANSI_WHITE + " Game paused, press any key to continue "),
      std::string::npos);
}

// The menus' inactivity watch runs in play too: the warning on row 22 after
// IdleTimeout without a key, the disconnection 20 s later; a key after the
// warning puts the rule back; the pause waits as long as it must.
TEST_F(PlayLoopTest, InactivityInPlay) {
  const std::string warning = At(22, 22) + "\x1b[0m\x1b[1;31m\x07" + DoorHost.MsgIdleWarn;
  struct Row {
    const char* what;
    std::vector<std::pair<double, std::string>> keys;  // after the level's space at 0.1
    bool disconnected;
    bool warned;
  };
  const Row rows[] = {
      {"no key: warned at 120 s, gone at 140 s", {}, true, true},
      {"a key after the warning", {{125, "6"}, {126, "\x1b"}, {126.5, "Y"}}, false, true},
      {"a key just before the time-out", {{119, "6"}, {238, "\x1b"}, {238.5, "Y"}}, false, false},
      {"the pause does not time out", {{0.5, "p"}, {400, "x"}, {401, "\x1b"}, {401.5, "Y"}}, false,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset();
    LevelTwo();
    tb_caller_at(0.1, " ");
    for (const auto& [t, k] : row.keys) tb_caller_at(t, k);
    double warned_at = -1, disconnected_at = -1;
    tb_before_wait([&](unsigned) {
      const std::string sent = Output();
      if (warned_at < 0 && sent.find(DoorHost.MsgIdleWarn) != std::string::npos)
        warned_at = tb_now();
      if (disconnected_at < 0 && sent.find(DoorHost.MsgIdle) != std::string::npos)
        disconnected_at = tb_now();
    });
    const int result = Run();
    tb_before_wait(nullptr);
    const std::string out = Output();
    EXPECT_EQ(result, row.disconnected ? 0 : TB_RETURNED);
    EXPECT_EQ(tb_line_hung_up(), row.disconnected);
    const size_t warn = out.find(warning);
    EXPECT_EQ(warn != std::string::npos, row.warned) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
    if (row.warned) {
      EXPECT_NEAR(warned_at, 120.1, 0.05);
    }
    if (row.disconnected) {
      EXPECT_NEAR(disconnected_at, 140.1, 0.05);  // then the hang-up's own wait
      EXPECT_TRUE(EndsWith(out, At(22, 22) + "\x07" + DoorHost.MsgIdle))
          << out.substr(out.size() - 200);
      EXPECT_NE(out.find(At(1, 22), warn), std::string::npos) << "the rule put back first";
    } else if (row.warned) {
      EXPECT_NE(out.find(At(1, 22), warn), std::string::npos) << "the rule redrawn at the key";
      EXPECT_EQ(out.find(DoorHost.MsgIdle), std::string::npos);
    }
  }
}

TEST_F(PlayLoopTest, EatingTheLastPelletEndsTheLevel) {
  LevelTwo();
  tb_caller_at(0.1, " ");
  tb_caller_at(0.2, "6");
  tb_caller_at(0.3, "6");  // (6,2) pellet
  tb_caller_at(0.4, "66");
  tb_caller_at(0.5, "3");  // (8,3)? a wall: stays at (8,2)
  tb_caller_at(0.6, "2");
  tb_caller_at(0.7, "2");  // (8,4)
  tb_caller_at(0.8, "44");  // (6,4) pellet
  tb_caller_at(0.9, "44");  // (4,4) power pellet: the last
  tb_caller_at(5, " ");
  tb_caller_at(6, " ");
  ASSERT_EQ(Run(), TB_RETURNED);
  EXPECT_EQ(GameState.PelletsLeft, 0);
  EXPECT_EQ(GameState.Score, 15);
  EXPECT_EQ(GameState.Level, 3);
  EXPECT_FALSE(GameState.GameEnded) << "the menu starts the next level";
  EXPECT_EQ(GameState.PowerStart, 0) << "the next level does not start frightened";
}

TEST_F(PlayLoopTest, ReturningGhostShieldsThePlayer) {
  Play(SmallLevel());
  GameState.PlayerPos = {6, 4};
  GameState.GhostPos[1] = {6, 4};
  GameState.GhostPos[3] = {6, 4};
  GameState.GhostReturning[3] = true;
  bool leave = true;
  ASSERT_EQ(tb_run([&] { leave = CollisionCheck(); }), TB_RETURNED);
  EXPECT_FALSE(leave);
  EXPECT_EQ(GameState.Lives, 5);
  EXPECT_EQ(tb_now(), 0);
}

TEST_F(PlayLoopTest, FrightenedGhostsAreEatenOneACheck) {
  Play(SmallLevel());
  GameState.PlayerPos = {6, 4};
  GameState.GhostPos[0] = GameState.GhostPos[2] = {6, 4};
  GameState.PowerStart = GameClock();
  ASSERT_EQ(tb_run([] { EXPECT_FALSE(CollisionCheck()); }), TB_RETURNED);
  EXPECT_TRUE(GameState.GhostReturning[0]);
  EXPECT_FALSE(GameState.GhostReturning[2]);
  EXPECT_EQ(GameState.GhostsKilled, 1);
  ASSERT_EQ(tb_run([] { EXPECT_FALSE(CollisionCheck()); }), TB_RETURNED);
  EXPECT_TRUE(GameState.GhostReturning[2]);
  EXPECT_EQ(GameState.GhostsKilled, 2);
  EXPECT_EQ(GameState.Score, 0) << "paid at the end of the level";
}

TEST_F(PlayLoopTest, ChasingGhostTakesALife) {
  Play(SmallLevel());
  GameState.PlayerPos = {6, 4};
  GameState.GhostPos[2] = {6, 4};
  GameState.GhostPos[0] = {7, 4};
  GameState.Cursed = true;
  GameState.ShotFlying = true;
  GameState.ShotPos = {9, 4};
  GameState.OnTransporter = true;
  Take();
  tb_caller_at(4, " ");
  bool leave = true;
  ASSERT_EQ(tb_run([&] { leave = CollisionCheck(); }), TB_RETURNED);
  EXPECT_FALSE(leave);
  EXPECT_EQ(GameState.Lives, 4);
  EXPECT_EQ(GameState.PlayerPos, GameState.PlayerStart);
  for (const GamePos& g : GameState.GhostPos) EXPECT_EQ(g, GameState.GhostStart);
  EXPECT_FALSE(GameState.Cursed);
  EXPECT_FALSE(GameState.ShotFlying);
  EXPECT_FALSE(GameState.OnTransporter);
  std::string out = Take();
  std::string glyphs = At(6, 4) + ANSI_RED + "\xFE" + At(6, 4) + ANSI_LIGHT_RED + "\xF9" +
                       At(6, 4) + "\xFA" + At(6, 4) + ANSI_YELLOW + "\xF9" + At(53, 23) +
                       ANSI_LIGHT_BLUE + "4 ";
  EXPECT_EQ(out.find(glyphs), 0u);
  EXPECT_NE(out.find(At(9, 4) + ANSI_DARK_GREY + "\xDB"), std::string::npos) << "the arrow's cell";
  EXPECT_TRUE(EndsWith(out, At(4, 2) + ANSI_WHITE + "\x01"));
  EXPECT_GE(tb_now(), 4.0);
}

TEST_F(PlayLoopTest, LastLifeEndsTheGame) {
  Play(SmallLevel());
  GameState.Lives = 1;
  GameState.Score = 300;
  GameState.PlayerPos = GameState.GhostPos[0] = {6, 4};
  tb_caller_at(5, " ");
  bool leave = false;
  ASSERT_EQ(tb_run([&] { leave = CollisionCheck(); }), TB_RETURNED);
  EXPECT_TRUE(leave);
  EXPECT_TRUE(GameState.GameEnded);
  EXPECT_EQ(GameState.Lives, 5) << "EndGame";
  EXPECT_EQ(GameState.Score, 300);
}

// "R" redraws the whole screen where the player stands and shows the keys
// already collected; the lower-case key works the same.
TEST_F(PlayLoopTest, RedrawKeepsThePlayerAndTheKeysHeld) {
  WriteLevels({SmallLevel(), {"#########", "#  S12  #", "# ##### #", "#  ! .  #", "#########",
                              "####G####"}});
  GameState.Level = 2;
  tb_caller_at(0.1, " ");
  tb_caller_at(0.2, "6");  // Key One
  tb_caller_at(0.3, "6");  // Key Two
  tb_caller_at(0.4, "r");
  AbortAt(1);
  ASSERT_EQ(Run(), TB_RETURNED);
  EXPECT_EQ(GameState.PlayerPos, (GamePos{6, 2}));
  std::string out = Output();
  size_t clear = out.rfind("\x1b[2J");
  ASSERT_NE(clear, std::string::npos);
  std::string redraw = out.substr(clear);
  size_t two =
      redraw.find(At(65, 23) + ANSI_LIGHT_RED + "\xF5" + At(64, 23) + ANSI_LIGHT_BLUE + "\xF4");
  ASSERT_NE(two, std::string::npos) << "Key Two first, then Key One";
  // The next loop turn draws the player on his own cell, not on the start.
  EXPECT_NE(redraw.find(At(6, 2) + ANSI_WHITE + "\x01", two), std::string::npos);
  EXPECT_EQ(tb_screen_row(2).substr(5, 1), "\x01");
}

// On Expert a diagonal key moves nothing, but with an arrow loaded it fires.
TEST_F(PlayLoopTest, ExpertDiagonalFiresALoadedArrow) {
  LevelTwo();
  SetDifficulty(3);
  GameState.Shots = 1;  // carried over from an earlier level
  tb_caller_at(0.1, " ");
  tb_caller_at(0.2, "3");  // down-right: no diagonals on Expert
  tb_caller_at(0.3, " ");  // load
  tb_caller_at(0.4, "7");  // fires up-left
  tb_caller_at(0.5, "7");  // nothing loaded: no move either
  AbortAt(1);
  ASSERT_EQ(Run(), TB_RETURNED);
  EXPECT_EQ(GameState.PlayerPos, (GamePos{4, 2}));
  EXPECT_EQ(GameState.ShotDir, '7');
  std::string out = Output();
  size_t loaded =
      out.find(At(68, 22) + ANSI_BLUE + "\xC4" + ANSI_WHITE + "Loaded!" + ANSI_BLUE + "\xC4");
  ASSERT_NE(loaded, std::string::npos);
  EXPECT_NE(out.find(At(68, 22) + ANSI_BLUE + std::string(9, '\xC4'), loaded), std::string::npos)
      << "the last arrow fired leaves the bare rule";
}

// The random bonus may land on the Floor cell under the player; the next
// loop turn collects it, whatever key ended the wait.
TEST_F(PlayLoopTest, RandomBonusUnderThePlayerIsCollectedAtTheNextTurn) {
  // (3,2) is the only Floor cell of the level.
  WriteLevels({SmallLevel(), {"#####", "#S .#", "##!##", "#####", "##G##"}});
  GameState.Level = 2;
  tb_caller_at(0.1, " ");
  tb_caller_at(0.2, "6");  // onto the Floor cell
  tb_caller_at(57, "8");   // a wall: the player stays
  AbortAt(60);             // after the bonus message
  ASSERT_EQ(Run(), TB_RETURNED);
  std::string out = Output();
  EXPECT_NE(out.find(At(3, 2) + ANSI_WHITE + "\xA8"), std::string::npos)
      << "placed under the player";
  EXPECT_EQ(GameState.PlayerPos, (GamePos{3, 2}));
  EXPECT_EQ(MazeAt(GameState.PlayGrid, 3, 2), TILE_FLOOR);
  EXPECT_EQ(GameState.RandomBonusPos, (GamePos{0, 0}));
  EXPECT_NE(out.find(At(28, 22) + ANSI_BLUE + "\xAE"), std::string::npos) << "the bonus message";
}

// Ghost steps seen in idle play: the wait wakes on time, neither early (the
// comparisons are strict) nor late.
TEST_F(PlayLoopTest, StepTimersRunOnTime) {
  struct Case {
    int difficulty;
    int min_steps, max_steps;
  };
  for (const Case& c : {Case{1, 32, 34}, Case{2, 39, 41}, Case{3, 43, 45}}) {
    Reset();
    LevelTwo();
    SetDifficulty(c.difficulty);
    tb_caller_at(0.0, " ");
    AbortAt(10);
    ASSERT_EQ(Run(), TB_RETURNED);
    // The walled-in ghost is drawn once per step at its cell.
    std::string out = Output();
    std::string ghost = At(5, 6);
    size_t steps = 0;
    for (size_t p = out.find(ghost); p != std::string::npos; p = out.find(ghost, p + 1)) steps++;
    // All four ghosts stand there; each step repaints the cell and draws the
    // ghost for every one of them: eight positionings.
    EXPECT_GE(static_cast<int>(steps / 8), c.min_steps) << "difficulty " << c.difficulty;
    EXPECT_LE(static_cast<int>(steps / 8), c.max_steps) << "difficulty " << c.difficulty;
  }
}

TEST_F(PlayLoopTest, TimerPassComparesStrictly) {
  Play(SmallLevel());
  TimeLeft(3630);
  GameState.ShownMinutes = 60;
  GameState.OnTransporter = true;
  GameState.LastRandomBonusTick = GameClock();
  GameState.LastGhostStep = GameClock();
  GameState.LastTransporterStep = GameClock() - 0.2;
  double next = 0;
  ASSERT_EQ(tb_run([&] { next = TimerPass(); }), TB_RETURNED);
  EXPECT_EQ(GameState.TransporterPhase, 0);
  EXPECT_GT(next, GameState.LastTransporterStep + 0.3);
  EXPECT_LT(next, GameState.LastTransporterStep + 0.3001);
}

// A ghost step that ran a little late counts from its due time, so that the
// lateness of each wake-up does not pile up into slower ghosts; one that ran a
// whole interval late or more counts from now, so that no steps are made up.
TEST_F(PlayLoopTest, AGhostStepCountsFromItsDueTime) {
  struct {
    double late;     // seconds past the step's due time
    bool from_due;   // the next step counts from the due time
  } cases[] = {{0.0004, true}, {0.2, true}, {0.25, false}, {3.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.late);
    Play(SmallLevel());
    TimeLeft(3630);
    GameState.ShownMinutes = 60;
    GameState.LastRandomBonusTick = GameClock();
    const double interval = 0.1 * GameState.GhostStepTenths;
    const double last = GameClock() - interval - c.late;
    GameState.LastGhostStep = last;
    double now = 0;
    ASSERT_EQ(tb_run([&] {
                TimerPass();
                now = GameClock();
              }),
              TB_RETURNED);
    if (c.from_due)
      EXPECT_DOUBLE_EQ(GameState.LastGhostStep, last + interval);
    else
      EXPECT_DOUBLE_EQ(GameState.LastGhostStep, now);
  }
}

// Bytes as readable text: ESC as \e, other control and high bytes as \xNN,
// a line break after each CR LF.
std::string Printable(const std::string& bytes) {
  std::string out;
  char buf[8];
  for (unsigned char c : bytes) {
    if (c == 27) {
      out += "\\e";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 32 || c >= 127) {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
      if (c == '\n') out += '\n';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The full byte stream of a level start, the first loop turn and an abort,
// in every character set: a VT-style terminal shows the level as the PC
// terminal shows the default stream (the console model, drawn from the same
// screens), the rows reaching column 80 in their places, and the player at
// his cell in -V, -7 and UTF-8. (A terminal set to code page 437 and given
// the default stream draws nothing for the glyphs below 32, the player among
// them: his cell still shows the start tile. That is what -V is for.)
TEST_F(PlayLoopTest, LevelDrawsOnEveryTerminal) {
  for (const CallerMode& mode : kCallerModes) {
    SCOPED_TRACE(mode.name);
    Reset();
    LevelTwo();
    SetCallerMode(mode);
    tb_caller_at(0.1, " ");
    AbortAt(1.0);
    ASSERT_EQ(Run(), TB_RETURNED);
    const std::string out = Output();
    VtScreen vt = VtFor(mode);
    VtFeed(vt, out);
    EXPECT_EQ(VtDifferenceFromConsole(vt, mode.shown), "");
    const GamePos at = GameState.PlayerPos;
    ASSERT_EQ(con_cell_char(at.col, at.row), 0x01) << "the player on the PC screen";
    const char32_t player = mode.charset == CallerCharset::Cp437  ? U'\u2229'  // the start tile
                            : mode.charset == CallerCharset::Utf8 ? U'\u263A'
                                                                  : U'@';
    EXPECT_EQ(VtAt(vt, at.col, at.row).glyph, player);
  }
}

// PG_UPDATE_GOLDEN=1 rewrites the file after a reviewed change.
TEST_F(PlayLoopTest, LevelStartByteStreamMatchesGolden) {
  LevelTwo();
  GameState.Score = 40;
  GameState.Lives = 3;
  tb_caller_at(0.1, " ");
  AbortAt(0.11);
  ASSERT_EQ(Run(), TB_RETURNED);
  std::string got = Printable(Output());
  const std::string path = std::string(PG_SOURCE_DIR) + "/tests/engine/golden/level_start.txt";
  if (std::getenv("PG_UPDATE_GOLDEN")) {
    WriteFile(path, got);
    GTEST_SKIP() << "golden file rewritten";
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_EQ(got, ReadFile(path));
}

}  // namespace
}  // namespace play_test

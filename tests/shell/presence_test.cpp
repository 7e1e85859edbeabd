// Who else is playing in a game directory that several nodes share: this
// door's own file, the rows of the other callers and the news line under the
// main menu as other doors come, change and go, what the status bar counts,
// and that nothing is read while nothing changes.
#include <map>

#include "common/common.h"
#include "platform/dirwatch.h"
#include "platform/files.h"
#include "platform/program.h"
#include "records/results_file.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

class PresenceTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Caller();
  }
  void Caller() {
    RemoteCaller();
    ShellState.Settings.shared = true;
    DoorSettings.NodeNumber = 1;
    DoorSettings.NodeGiven = true;
  }
  void TearDown() override { held_.clear(); }
  // The game directory without other doors or games, and this door fresh.
  void Again() {
    held_.clear();
    for (const auto& e : fs::directory_iterator(".")) {
      const std::string n = e.path().filename().string();
      if (n.size() > 4 && (n.ends_with(".WHO") || n.ends_with(".FLG") || n == RESULTS_FILE))
        fs::remove(e.path());
    }
    snaps_.clear();
    Reset(TodayOptions());
    Caller();
  }

  // Another door of the game directory on `node`: its node file held, its
  // file written as the door writes it.
  void Door(int node, const std::string& name, int level = 0, int score = 0) {
    if (!held_.count(node)) {
      ASSERT_EQ(held_open(held_[node], SharedNodeFileName(node)), 0);
    }
    Presence who;
    who.node = static_cast<uint16_t>(node);
    who.name = name;
    who.level = level;
    who.score = score;
    ASSERT_EQ(file_replace(WhoFile(node), EncodePresence(who)), 0);
  }
  // The door ends: its file removed, its node file let go.
  void DoorEnds(int node) {
    std::remove(WhoFile(node).c_str());
    held_remove(held_[node]);
    held_.erase(node);
  }
  // The door is killed: the system lets its node file go, its file stays.
  void DoorKilled(int node) {
    held_release(held_[node]);
    held_.erase(node);
  }
  static std::string WhoFile(int node) { return "PLGR" + Zero_Pad(node, 4) + ".WHO"; }

  static void Result(int node, const std::string& name, int score, int level, uint8_t tables = 0) {
    GameResult g;
    g.node = static_cast<uint16_t>(node);
    g.name = name;
    g.difficulty = "Normal";
    g.score = score;
    g.level = level;
    g.tables = tables;
    RecFile f;
    if (!file_exists(RESULTS_FILE)) {
      ASSERT_EQ(rec_create(f, RESULTS_FILE), 0);
      rec_close(f);
    }
    ASSERT_EQ(rec_open(f, RESULTS_FILE, REC_READ_WRITE), 0);
    ASSERT_EQ(ResultsFileAppend(f, g), 0);
    rec_close(f);
  }

  // The menu with this door come in, run until a lone Esc at `quit_at`,
  // then the door's end (exit code 0).
  int RunMenu(double quit_at) {
    tb_caller_at(quit_at, "\x1b");
    return tb_run([] {
      PresenceEnter();
      DrawMainMenu("2", "Normal");
      MenuLoop();
      prog_halt(0);
    });
  }
  // Rows 19..23 of the screen as they stand at virtual second t.
  void SnapshotAt(double t) {
    tb_call_at(t, [this, t] {
      std::string rows;
      for (int y = 19; y <= 23; ++y) rows += tb_screen_row(y) + "\n";
      snaps_[t] = rows;
    });
  }

  // One slot's text as the caller sees it.
  static std::string Slot(int node, const std::string& name, const std::string& tail) {
    return "[" + Pad_Left(std::to_string(node), 5) + "] " + Pad_Right(name, 17) + " " +
           Pad_Right(tail, 12);
  }
  static std::string Row(const std::string& text) { return Pad_Right(text, 80); }

  std::map<int, HeldFile> held_;
  std::map<double, std::string> snaps_;
};

// Other doors come, change level, go and are killed; a game ends on another
// node: the rows and the news line follow while the menu waits, the rows that
// empty are cleared, and the bar stays where the caller left it.
TEST_F(PresenceTest, RowsAppearChangeAndGo) {
  Door(3, "Jane Doe");
  SnapshotAt(1);
  tb_call_at(2, [this] { Door(3, "Jane Doe", 2, 150); });
  SnapshotAt(2.5);
  tb_call_at(3, [this] { Door(12, "Bob Builder", 1, 0); });
  SnapshotAt(3.5);
  tb_call_at(4, [this] { DoorEnds(3); });
  SnapshotAt(4.5);
  tb_call_at(5, [] { Result(12, "Bob Builder", 1230, 4, 0x02); });
  SnapshotAt(5.5);
  tb_call_at(6, [this] { DoorKilled(12); });
  SnapshotAt(6.5);
  ASSERT_EQ(RunMenu(8), 0) << tb_stuck_reason();

  const std::string blank = Row("") + "\n";
  const std::string jane_menu = Row(" " + Slot(3, "Jane Doe", "in the menu")) + "\n";
  const std::string jane_two = " " + Slot(3, "Jane Doe", "Lv  2 000150");
  const std::string bob_one = Slot(12, "Bob Builder", "Lv  1 000000");
  const std::string news =
      Row(" \xFE News: Bob Builder on node 12: 001230 points, level 4, high score (Normal)") + "\n";
  EXPECT_EQ(snaps_[1], jane_menu + blank + blank + blank + blank);
  EXPECT_EQ(snaps_[2.5], Row(jane_two) + "\n" + blank + blank + blank + blank);
  EXPECT_EQ(snaps_[3.5], Row(jane_two + " " + bob_one) + "\n" + blank + blank + blank + blank);
  EXPECT_EQ(snaps_[4.5], Row(" " + bob_one) + "\n" + blank + blank + blank + blank);
  EXPECT_EQ(snaps_[5.5], Row(" " + bob_one) + "\n" + blank + blank + blank + news);
  // The killed door's file is still there, but nobody holds its node file.
  EXPECT_TRUE(file_exists(WhoFile(12)));
  EXPECT_EQ(snaps_[6.5], blank + blank + blank + blank + news);
  // The colours of the menu: Bar brackets, the node in Prompt, the name in
  // Highlite, the rest in Text and Prompt.
  Again();
  Door(3, "Jane Doe", 2, 150);
  ASSERT_EQ(RunMenu(1), 0);
  EXPECT_EQ(con_cell_attr(2, 19), 1);
  EXPECT_EQ(con_cell_attr(7, 19), 9);
  EXPECT_EQ(con_cell_attr(10, 19), 15);
  EXPECT_EQ(con_cell_attr(28, 19), 11);
  EXPECT_EQ(con_cell_attr(33, 19), 9);
}

// The bar is drawn again after a change, so the caller's cursor is back on
// it; with nobody else in the game the menu's bytes are those of a game of
// one node, sharing on or off, through the menu's screens.
TEST_F(PresenceTest, MenuBytesStayTheSameWithNobodyElse) {
  std::string sent[2];
  for (int shared = 0; shared < 2; ++shared) {
    Again();
    ShellState.Settings.shared = shared == 1;
    double t = 1;
    // Difficulty, instructions (no more), high scores and back, down and up.
    for (const char* k : {"\r", "2", "2", "\r", "N", "2", "\r", "1", " ", "x", "8", "2"})
      tb_caller_at(t++, k);
    ASSERT_EQ(RunMenu(t + 5), 0) << tb_stuck_reason();
    sent[shared] = Output();
  }
  EXPECT_EQ(sent[0], sent[1]);

  // A change while the menu waits: the rows, then the bar where it was.
  Again();
  tb_caller_at(1, "2");
  tb_call_at(2, [this] { Door(7, "Ann"); });
  ASSERT_EQ(RunMenu(3), 0);
  const std::string out = Output();
  const size_t row = out.find("\x1b[19;1H");
  ASSERT_NE(row, std::string::npos);
  EXPECT_NE(out.find("\x1b[13;6H", row), std::string::npos) << "the bar on Play Game again";
}

// More callers than the eight places: seven in node order, and how many more.
// A file a door never wrote (the wrong node inside, damaged, a killed door's)
// shows nobody.
TEST_F(PresenceTest, MoreCallersThanPlacesAndFilesThatShowNobody) {
  for (int node : {20, 9, 4, 15, 2, 8, 30, 11, 6, 25}) Door(node, "Caller " + std::to_string(node));
  ASSERT_EQ(tb_run([] {
              PresenceEnter();
              DrawMainMenu("2", "Normal");
              PresenceShow();
            }),
            TB_RETURNED);
  auto slot = [](int node) { return Slot(node, "Caller " + std::to_string(node), "in the menu"); };
  EXPECT_EQ(tb_screen_row(19), Row(" " + slot(2) + " " + slot(4)));
  EXPECT_EQ(tb_screen_row(20), Row(" " + slot(6) + " " + slot(8)));
  EXPECT_EQ(tb_screen_row(21), Row(" " + slot(9) + " " + slot(11)));
  EXPECT_EQ(tb_screen_row(22), Row(" " + slot(15) + " and 3 more"));
  EXPECT_EQ(DoorConsole.CallersInGame, 11);

  Again();
  Door(5, "Real");
  Door(6, "Other");
  WriteFile(WhoFile(6), "PLGRWHO1\r\n7\r\nOther\r\n0\r\n0\r\n");  // names node 7
  Door(8, "Damaged");
  WriteFile(WhoFile(8), "PLGRWHO1\r\n8\r\nDamaged\r\n0\r\n");      // cut short
  Door(9, "Killed");
  DoorKilled(9);
  WriteFile("PLGR00010.WHO", "PLGRWHO1\r\n10\r\nLong\r\n0\r\n0\r\n");  // not a node's name
  ASSERT_EQ(tb_run([] {
              PresenceEnter();
              PresenceLook();
            }),
            TB_RETURNED);
  ASSERT_EQ(ShellState.Presence.Others.size(), 1u);
  EXPECT_EQ(ShellState.Presence.Others[0].name, "Real");
}

// The news: games of other nodes since this caller came in, the latest that
// scored; this node's own games and damaged records are no news; a game of a
// door given no node names none. The line never reaches the 80th column.
TEST_F(PresenceTest, NewsLine) {
  Result(4, "Before You Came", 5000, 9);
  tb_call_at(1, [] { Result(0, "Early Bird", 300, 1); });  // a door given no node
  tb_call_at(2, [] {
    Result(1, "Myself", 9999, 9);  // this node
    Result(5, "Nothing Scored", 0, 1);
    std::string junk(RESULT_RECORD_BYTES, 'x');
    WriteFile(RESULTS_FILE, ReadFile(RESULTS_FILE) + junk);  // a record of another program
  });
  SnapshotAt(2.5);
  tb_call_at(3, [] { Result(6, std::string(40, 'N'), 1234567, 120, 0x18); });
  SnapshotAt(3.5);
  ASSERT_EQ(RunMenu(4), 0) << tb_stuck_reason();
  EXPECT_EQ(snaps_[2.5].substr(4 * 81), Row(" \xFE News: Early Bird: 000300 points, level 1") + "\n");
  const std::string line = snaps_[3.5].substr(4 * 81, 80);
  EXPECT_EQ(line, Row((" \xFE News: " + std::string(40, 'N') +
                       " on node 6: 1234567 points, level 120, high score (Overall)")
                          .substr(0, 79)));
  EXPECT_EQ(line[79], ' ');
}

// Nothing is read while nothing changes: a minute in the menu with two other
// doors present opens no file. Without inotify one look a second finds the
// changes all the same.
TEST_F(PresenceTest, NothingReadWhileNothingChanges) {
  Door(3, "Jane Doe");
  Door(4, "Bob");
  long opens_at[2] = {0, 0};
  tb_call_at(5, [&] { opens_at[0] = file_opens_so_far(); });
  tb_call_at(65, [&] { opens_at[1] = file_opens_so_far(); });
  ASSERT_EQ(RunMenu(66), 0);
  EXPECT_GT(opens_at[0], 0);
  EXPECT_EQ(opens_at[1], opens_at[0]);
  EXPECT_EQ(watch_counts().events, 0);

  // With sharing off nothing is opened in the menu either, and no file is written.
  Again();
  ShellState.Settings.shared = false;
  Door(3, "Jane Doe");
  tb_call_at(5, [&] { opens_at[0] = file_opens_so_far(); });
  tb_call_at(8, [this] { Door(3, "Jane Doe", 4, 10); });
  tb_call_at(65, [&] { opens_at[1] = file_opens_so_far(); });
  ASSERT_EQ(RunMenu(66), 0);
  EXPECT_EQ(opens_at[1], opens_at[0]);
  EXPECT_FALSE(file_exists(WhoFile(1)));
  EXPECT_EQ(tb_screen_row(19), Row(""));

  Again();
  watch_refuse_inotify(true);
  tb_call_at(10.2, [this] { Door(3, "Jane Doe"); });
  SnapshotAt(10.9);
  SnapshotAt(11.1);
  ASSERT_EQ(RunMenu(12), 0);
  EXPECT_EQ(snaps_[10.9].substr(0, 80), Row(""));
  EXPECT_EQ(snaps_[11.1].substr(0, 80), Row(" " + Slot(3, "Jane Doe", "in the menu")));
  EXPECT_FALSE(watch_active()) << "stopped by the exit procedure";
}

// This door's own file: written when the caller comes in, at each level's
// start with the level and the score, back to no level at the game's end,
// and gone when the door ends. The status bar counts the callers.
TEST_F(PresenceTest, OwnFileFollowsTheVisit) {
  auto own = [] {
    const std::string bytes = ReadFile("PLGR0001.WHO");
    return DecodePresence(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  };
  Door(2, "Jane Doe");
  std::optional<Presence> in_menu, in_level;
  ASSERT_EQ(tb_run([&] {
              PresenceEnter();
              in_menu = own();
              PresenceGameBegins();
              GameState.Level = 3;
              GameState.Score = 420;
              GameState.LevelStarted();
              in_level = own();
              PresenceGameEnded();
              DoorSettings.StatusBarOff = false;
              DoorSettings.ProgramName = "Pelgrim v1.20b";
              DrawStatusBar();
              prog_halt(0);
            }),
            0);
  ASSERT_TRUE(in_menu && in_level);
  EXPECT_EQ(in_menu->name, "John Smith");
  EXPECT_EQ(in_menu->level, 0);
  EXPECT_EQ(in_level->level, 3);
  EXPECT_EQ(in_level->score, 420);
  EXPECT_EQ(GameState.LevelStarted, nullptr);
  EXPECT_FALSE(file_exists("PLGR0001.WHO"));
  EXPECT_NE(tb_screen_row(25).find("Pelgrim v1.20b (Node 1) [2 in game]"), std::string::npos)
      << tb_screen_row(25);
}

// The high score screens read the file when they are shown: a score another
// node enters while this caller looks at one table is in the next.
TEST_F(PresenceTest, ScoreScreensShowOtherNodesGames) {
  Fixture({});
  tb_caller_at(1, "5");  // the overall table
  tb_call_at(1.5, [] {
    ScoreFileBytes file = ReadScoreFile();
    PutScoreRow(file, ScoreTableFirst(4), MakeRow("Jane Doe", 777, "Expert"));
    WriteScoreFile(file);
  });
  tb_caller_at(2, " ");
  tb_caller_at(3, "5");
  tb_caller_at(4, " ");
  tb_caller_at(5, "x");
  ASSERT_EQ(tb_run([] { ShowHighScoresMenu(); }), TB_RETURNED) << tb_stuck_reason();
  const std::string out = Output();
  const size_t second = out.rfind("Overall");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(out.find("Jane Doe"), out.find("Jane Doe", second));
  EXPECT_NE(out.find("Jane Doe", second), std::string::npos);
}

}  // namespace

// The door game on a real terminal: local mode from the typed names to a short
// game, the high scores and the quit; a caller on a socket line with both
// screens; the node flag in the program's own directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "support/door_dir.h"
#include "support/pty_session.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

const std::string BUILT_PELGRIM = pg_build_path("pelgrim");
// Each test starts the game through a link in its own directory: the node
// flag lives in the program's directory, and tests run side by side.
const std::string PELGRIM = "./pelgrim";

// Runs `program` keeping its exit code in "rc" (in the directory it ran in).
std::string framed(const std::string& program) { return program + " 2>stderr.txt; echo $? > rc"; }

// A game directory: the setup program's default configuration and a level
// that two moves to the right finish.
void GameDirectory(const std::string& dir = ".") {
  const std::string here = fs::current_path().string();
  fs::create_directories(dir);
  fs::current_path(dir);
  ASSERT_EQ(std::system((pty_quote(pg_build_path("pgsetup")) + " --defaults > /dev/null 2>&1").c_str()), 0);
  WriteLevelFile({{"#####", "#S.!#", "#####", "##G##", "#####"}});
  fs::current_path(here);
}

// A DORINFO1.DEF for one caller on `com`.
void Dorinfo(const std::string& dir, const std::string& com) {
  ASSERT_EQ(file_replace(dir + "/DORINFO1.DEF", DorinfoText({.com = com})), 0);
}

class PelgrimE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pty_available()) GTEST_SKIP() << "tmux is not installed";
    fs::create_symlink(BUILT_PELGRIM, "pelgrim");
  }
  TempDir dir;
  PtySession s;
};

TEST_F(PelgrimE2e, LocalModeGameHighScoresAndQuit) {
  GameDirectory();
  ASSERT_TRUE(pty_start(s, framed(pty_quote(PELGRIM) + " -L")));
  ASSERT_TRUE(pty_wait_for_text(s, "Please enter the SysOp's name:", 10)) << pty_screen(s);
  pty_send_text(s, "sam sysop");
  pty_send_keys(s, {"Enter"});
  ASSERT_TRUE(pty_wait_for_text(s, "Please enter your name: sam sysop", 5)) << pty_screen(s);
  pty_send_keys(s, {"C-y"});
  pty_send_text(s, "mary smith");
  pty_send_keys(s, {"Enter"});

  // The title, then the menu.
  ASSERT_TRUE(pty_wait_for_text(s, "SysOp Name    : [Sam Sysop]", 10)) << pty_screen(s);
  EXPECT_NE(pty_screen(s).find(" Pelgrim v1.20b"), std::string::npos);
  EXPECT_NE(pty_screen(s).find("BBS Name      : [Local Mode]"), std::string::npos);
  ASSERT_TRUE(pty_wait_for_text(s, "Difficulty level : [2] [Normal]", 10)) << pty_screen(s);
  EXPECT_NE(pty_row(s, 8).find("[v1.20b]"), std::string::npos);

  // Play Game: no codeword, start, two moves right, the level box, the end.
  pty_send_keys(s, {"Down"});
  pty_send_keys(s, {"Enter"});
  ASSERT_TRUE(pty_wait_for_text(s, "CodeWord :", 10)) << pty_screen(s);
  pty_send_keys(s, {"Enter"});
  ASSERT_TRUE(pty_wait_for_text(s, "Press space bar to continue", 10)) << pty_screen(s);
  pty_send_keys(s, {"Space"});
  pty_send_text(s, "66");
  ASSERT_TRUE(pty_wait_for_text(s, "Level Completed", 10)) << pty_screen(s);
  ASSERT_TRUE(pty_wait_for_text(s, "Press space bar to continue", 10)) << pty_screen(s);
  pty_send_keys(s, {"Space"});
  ASSERT_TRUE(pty_wait_for_text(s, "Congratulations!!", 10)) << pty_screen(s);
  pty_send_keys(s, {"Space"});
  ASSERT_TRUE(pty_wait_for_text(s, "Difficulty level : [2] [Normal]", 10)) << pty_screen(s);

  // High Scores, this month's table: the game just played.
  pty_send_keys(s, {"Down", "Down", "Enter"});
  ASSERT_TRUE(pty_wait_for_text(s, "High Scores Menu", 10)) << pty_screen(s);
  pty_send_text(s, "1");
  ASSERT_TRUE(pty_wait_for_text(s, "Press any key to continue", 10)) << pty_screen(s);
  const std::string table = pty_row(s, 5);
  EXPECT_NE(table.find("[01]    Mary Smith"), std::string::npos) << table;
  EXPECT_NE(table.find("[000010]"), std::string::npos) << table;
  EXPECT_NE(table.find("[Normal]"), std::string::npos) << table;
  pty_send_text(s, "x");
  ASSERT_TRUE(pty_wait_for_text(s, "Select :", 10));
  pty_send_text(s, "x");
  ASSERT_TRUE(pty_wait_for_text(s, "Difficulty level : [2] [Normal]", 10)) << pty_screen(s);

  // A lone Esc quits.
  pty_send_keys(s, {"Escape"});
  ASSERT_TRUE(pty_wait_for_text(s, "Returning to BBS", 10)) << pty_screen(s);
  EXPECT_EQ(framed_exit(s), 0);
  EXPECT_FALSE(fs::exists("PLGRUSE.FLG"));
  EXPECT_EQ(fs::file_size("PLGRHIGH.DAT"), 3960u);
  EXPECT_EQ(file_text("stderr.txt"), "");
}

// A caller on a socket line ("-H"): the caller and the SysOp see the same
// screens, and the caller's Esc ends the door.
TEST_F(PelgrimE2e, CallerOnASocketLineAndBothScreens) {
  GameDirectory();
  Dorinfo(".", "COM1");
  CallerSocket caller;
  ASSERT_TRUE(caller_listen(caller));
  ASSERT_TRUE(pty_start(s, framed(pty_on_socket_command(caller, 5, PELGRIM))));
  ASSERT_TRUE(caller_accept(caller, 10));
  std::string seen = caller_read_until(caller, "Quit Game", 15);
  EXPECT_NE(seen.find("SysOp Name    : "), std::string::npos);
  EXPECT_NE(seen.find("Admin Sysop"), std::string::npos);
  EXPECT_NE(seen.find("Initializing Pelgrim files..."), std::string::npos);
  ASSERT_NE(seen.find("Change Difficulty"), std::string::npos);
  // The local screen shows the menu and the status bar with the caller.
  ASSERT_TRUE(pty_wait_for_text(s, "Difficulty level : [2] [Normal]", 10)) << pty_screen(s);
  EXPECT_TRUE(pty_wait_for_text(s, "John Smith", 5)) << pty_screen(s);
  // Down from the caller moves the bar; the highlight goes out on the line.
  caller_write(caller, "\x1b[B");
  seen = caller_read_until(caller, "Play Game", 10);
  EXPECT_NE(seen.find("\x1b[13;6H"), std::string::npos);
  caller_write(caller, "\x1b");
  seen = caller_read_until(caller, " Returning to BBS ", 10);
  EXPECT_NE(seen.find(" Returning to BBS "), std::string::npos);
  ASSERT_TRUE(pty_wait_for_text(s, "Returning to BBS", 10)) << pty_screen(s);
  EXPECT_EQ(framed_exit(s), 0);
  EXPECT_FALSE(fs::exists("PLGRUSE.FLG"));
}

// Started from a game directory through a link in another directory: the node
// flag lives in the program's directory, where a file that a running door
// holds refuses and one that nobody holds is taken over.
TEST_F(PelgrimE2e, NodeFlagInTheProgramsDirectory) {
  GameDirectory("game");
  Dorinfo("game", "COM0");  // local operation, no names to type
  fs::create_directories("bin");
  fs::create_symlink(BUILT_PELGRIM, "bin/pelgrim");
  const std::string flag = dir.path + "/bin/PLGRUSE.FLG";
  const std::string other = "Pelgrim v1.20b is in use on node 4.\r\na\r\nb\r\nc\r\nd\r\n4\r\n";
  const std::string run = "cd game && " + framed(pty_quote(dir.path + "/bin/pelgrim"));

  ASSERT_EQ(file_replace(flag, other), 0);
  HeldFile other_door;  // as another node's door running
  ASSERT_EQ(held_open(other_door, flag), 0);
  ASSERT_TRUE(pty_start(s, run));
  ASSERT_TRUE(pty_wait_for_text(s, "Pelgrim Error 002", 10)) << pty_screen(s);
  EXPECT_NE(pty_screen(s).find("Sorry, but Pelgrim is currently being used on another node"),
            std::string::npos);
  EXPECT_EQ(framed_exit(s, "game"), 0);
  EXPECT_EQ(file_text(flag), other);  // another node's file stays
  pty_stop(s);

  held_release(other_door);  // that door killed outright: its file stays
  ASSERT_TRUE(pty_start(s, run));
  ASSERT_TRUE(pty_wait_for_text(s, "Difficulty level : [2] [Normal]", 10)) << pty_screen(s);
  EXPECT_NE(file_text(flag).find("Pelgrim v1.20b is in use on node 1."), std::string::npos);
  EXPECT_FALSE(fs::exists("game/PLGRUSE.FLG"));
  pty_send_keys(s, {"Escape"});
  EXPECT_EQ(framed_exit(s, "game"), 0);
  EXPECT_FALSE(fs::exists(flag));
}

}  // namespace

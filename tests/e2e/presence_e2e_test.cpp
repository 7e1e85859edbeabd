// Two real doors in one game directory shared by their nodes: each shows the
// other under its main menu while it waits, the news of a game the other node
// ended, and clears the row when the other door ends; each door's own file
// goes with it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/files.h"
#include "records/results_file.h"
#include "support/door_dir.h"
#include "support/stdio_door.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// Reads on until `text` has arrived after byte `from` of what the door sent;
// its place, or npos on time-out.
size_t After(StdioDoor& d, size_t from, const std::string& text, double seconds = 15) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const size_t at = d.seen.find(text, from);
    if (at != std::string::npos || std::chrono::steady_clock::now() > end) return at;
    stdio_door_read_until(d, "\x01 not sent \x01", 0.2);
  }
}

class PresenceE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDoorDirShipped();
    ASSERT_EQ(file_replace("PLGR.INI", "shared = yes\n"), 0);
    ASSERT_EQ(file_replace("DORINFO2.DEF", DorinfoText({.user_first = "Jane", .user_last = "Doe"})), 0);
  }
  TempDir dir;
};

TEST_F(PresenceE2e, TwoDoorsSeeEachOtherAndTheNews) {
  StdioDoor one, two;
  ASSERT_TRUE(stdio_door_start(one, "./pelgrim", {"-P.", "-N1"}, "stderr1.txt"));
  ASSERT_NE(After(one, 0, "Quit Game"), std::string::npos) << one.seen;
  EXPECT_TRUE(fs::exists("PLGR0001.WHO"));
  const size_t one_menu = one.seen.size();

  ASSERT_TRUE(stdio_door_start(two, "./pelgrim", {"-P.", "-N2"}, "stderr2.txt"));
  // The second door finds the first as its menu is drawn, the first sees the
  // second come in while it waits.
  const size_t two_menu = After(two, 0, "Quit Game");
  ASSERT_NE(two_menu, std::string::npos) << two.seen;
  const size_t row = After(two, two_menu, "\x1b[19;1H");
  ASSERT_NE(row, std::string::npos) << two.seen.substr(two_menu);
  EXPECT_NE(After(two, row, "John Smith"), std::string::npos);
  EXPECT_NE(After(two, row, "in the menu"), std::string::npos);
  const size_t seen_two = After(one, one_menu, "Jane Doe");
  ASSERT_NE(seen_two, std::string::npos) << one.seen.substr(one_menu);

  // A game ends on node 2 (written as every door writes it, under the lock).
  {
    FileUpdate lock;
    RecFile f;
    ASSERT_EQ(rec_create(f, RESULTS_FILE), 0);
    GameResult g;
    g.node = 2;
    g.name = "Jane Doe";
    g.difficulty = "Normal";
    g.score = 4321;
    g.level = 3;
    ASSERT_EQ(ResultsFileAppend(f, g), 0);
    rec_close(f);
  }
  EXPECT_NE(After(one, seen_two, "News: \x1b[1;36mJane Doe on node 2: 004321 points, level 3"),
            std::string::npos)
      << one.seen.substr(seen_two);

  // The second door ends: its row on the first door's screen is cleared.
  const size_t before_end = one.seen.size();
  stdio_door_write(two, "\x1b");
  EXPECT_EQ(stdio_door_wait(two, 15), 0);
  EXPECT_FALSE(fs::exists("PLGR0002.WHO"));
  EXPECT_NE(After(one, before_end, "\x1b[19;1H\x1b[40m\x1b[K"), std::string::npos)
      << one.seen.substr(before_end);

  stdio_door_write(one, "\x1b");
  EXPECT_EQ(stdio_door_wait(one, 15), 0);
  EXPECT_FALSE(fs::exists("PLGR0001.WHO"));
  EXPECT_FALSE(fs::exists("PLGR0001.FLG"));
}

// A game played to its end on node 2 (one level of one pellet) is news on
// node 1's menu, from the record node 2's door appends to the results file.
TEST_F(PresenceE2e, AGamePlayedOnAnotherNodeIsNews) {
  // The shipped levels' link goes first: a replace through it would write
  // the built level file.
  fs::remove("PLGR.LVL");
  WriteLevelFile({{"#####", "#S.!#", "#####", "##G##", "#####"}});
  StdioDoor one, two;
  ASSERT_TRUE(stdio_door_start(one, "./pelgrim", {"-P.", "-N1"}, "stderr1.txt"));
  ASSERT_NE(After(one, 0, "Quit Game"), std::string::npos);
  ASSERT_TRUE(stdio_door_start(two, "./pelgrim", {"-P.", "-N2"}, "stderr2.txt"));
  size_t at = After(two, 0, "Quit Game");
  ASSERT_NE(at, std::string::npos);
  const size_t one_before = one.seen.size();
  // Down to Play Game, no codeword, the level's start, two steps right (the
  // pellet, the level's end), then the boxes of the level and of the game.
  const std::pair<const char*, const char*> steps[] = {
      {"2", "\xDD"}, {"\r", "CodeWord : "}, {"\r", "space bar"}, {" ", "\x01"},
      {"6", "\x01"}, {"6", "Level Completed"}, {" ", "Completed!"}, {" ", "Quit Game"}};
  for (const auto& [key, then] : steps) {
    stdio_door_write(two, key);
    at = After(two, at, then);
    ASSERT_NE(at, std::string::npos) << key << "\n" << two.seen;
    at += 1;
  }
  EXPECT_NE(After(one, one_before, "News: \x1b[1;36mJane Doe on node 2: "), std::string::npos)
      << one.seen.substr(one_before);
  stdio_door_write(two, "\x1b");
  EXPECT_EQ(stdio_door_wait(two, 15), 0);
  stdio_door_write(one, "\x1b");
  EXPECT_EQ(stdio_door_wait(one, 15), 0);
}

// A door killed outright leaves its file behind; the other door's row of it
// goes all the same, since nobody holds its node file any more.
TEST_F(PresenceE2e, AKilledDoorsRowGoes) {
  StdioDoor one, two;
  ASSERT_TRUE(stdio_door_start(one, "./pelgrim", {"-P.", "-N1"}, "stderr1.txt"));
  ASSERT_NE(After(one, 0, "Quit Game"), std::string::npos);
  ASSERT_TRUE(stdio_door_start(two, "./pelgrim", {"-P.", "-N2"}, "stderr2.txt"));
  const size_t seen_two = After(one, 0, "Jane Doe");
  ASSERT_NE(seen_two, std::string::npos);
  kill(two.pid, SIGKILL);
  EXPECT_EQ(stdio_door_wait(two, 15), 128 + SIGKILL);
  EXPECT_TRUE(fs::exists("PLGR0002.WHO"));
  EXPECT_NE(After(one, seen_two, "\x1b[19;1H\x1b[40m\x1b[K"), std::string::npos)
      << one.seen.substr(seen_two);
  stdio_door_write(one, "\x1b");
  EXPECT_EQ(stdio_door_wait(one, 15), 0);
}

}  // namespace

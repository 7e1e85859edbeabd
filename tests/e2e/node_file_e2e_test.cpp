// The node file between real doors: a door killed outright leaves its file,
// and the next start plays; a running door still keeps a second one out; and
// of two doors starting at the same moment only one plays.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/files.h"
#include "support/door_dir.h"
#include "support/pty_session.h"
#include "support/stdio_door.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

const char* const kFlag = "PLGRUSE.FLG";
const std::vector<std::string> kArgs = {"-P.", "-N1"};

class NodeFileE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDoorDirShipped();
    // The door with a pause in it, also through a link in this directory.
    fs::create_symlink(pg_build_path("e2e_door/pelgrim_node_pause"), "pelgrim_node_pause");
  }

  // A door that reached its menu: it plays.
  static void Plays(StdioDoor& d, const char* what) {
    const std::string seen = stdio_door_read_until(d, "Quit Game", 15);
    ASSERT_NE(seen.find("Quit Game"), std::string::npos) << what << "\n" << seen;
  }
  // A door refused as the game in use on another node, with exit code 0.
  static void Refused(StdioDoor& d, const char* what) {
    const std::string seen = stdio_door_read_until(d, "Please try again later!", 15);
    EXPECT_NE(seen.find("currently being used on another node"), std::string::npos) << what << "\n" << seen;
    EXPECT_EQ(seen.find("Quit Game"), std::string::npos) << what;
    EXPECT_EQ(stdio_door_wait(d, 15), 0) << what;
  }
  // The caller's Esc at the menu ends the door, which removes its file.
  static void Quits(StdioDoor& d) {
    stdio_door_write(d, "\x1b");
    EXPECT_EQ(stdio_door_wait(d, 15), 0);
    EXPECT_FALSE(fs::exists(kFlag));
  }
  TempDir dir;
};

TEST_F(NodeFileE2e, AKilledDoorsFileIsTakenOverAndARunningDoorStillRefuses) {
  StdioDoor first;
  ASSERT_TRUE(stdio_door_start(first, "./pelgrim", kArgs, "stderr1.txt"));
  Plays(first, "the first door");
  EXPECT_TRUE(file_held(kFlag));

  // A running door keeps a second one out, and its file stays as it was.
  const std::string before = file_text(kFlag);
  EXPECT_NE(before.find("Pelgrim v1.20b is in use on node 1."), std::string::npos) << before;
  StdioDoor second;
  ASSERT_TRUE(stdio_door_start(second, "./pelgrim", kArgs, "stderr2.txt"));
  Refused(second, "beside a running door");
  EXPECT_EQ(file_text(kFlag), before);
  EXPECT_TRUE(file_held(kFlag));

  // Killed outright: no exit procedure, the file stays, but nobody holds it.
  kill(first.pid, SIGKILL);
  EXPECT_EQ(stdio_door_wait(first, 15), 128 + SIGKILL);
  ASSERT_TRUE(fs::exists(kFlag));
  EXPECT_FALSE(file_held(kFlag));

  StdioDoor third;
  ASSERT_TRUE(stdio_door_start(third, "./pelgrim", kArgs, "stderr3.txt"));
  Plays(third, "after the killed door");
  EXPECT_TRUE(file_held(kFlag));
  Quits(third);
}

// The first door stops between its open of the node file and its lock; the
// second starts in that moment and plays; the first then finds the file held.
TEST_F(NodeFileE2e, TwoStartsAtOnceOnlyOnePlays) {
  ASSERT_EQ(mkfifo("pause.fifo", 0600), 0);
  StdioDoor first;
  ASSERT_TRUE(stdio_door_start(first, "./pelgrim_node_pause", kArgs, "stderr1.txt",
                               {"PG_NODE_PAUSE=pause.fifo"}));
  // The FIFO has a reader once the first door waits at its pause.
  int release = -1;
  for (int i = 0; i < 1500 && release < 0; ++i) {
    release = open("pause.fifo", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (release < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(release, 0) << "the first door never reached its pause";
  EXPECT_TRUE(fs::exists(kFlag));  // opened, not yet held
  EXPECT_FALSE(file_held(kFlag));

  StdioDoor second;
  ASSERT_TRUE(stdio_door_start(second, "./pelgrim", kArgs, "stderr2.txt"));
  Plays(second, "the second door");
  close(release);  // the first door goes on to its lock
  Refused(first, "the first door, after its pause");
  EXPECT_TRUE(file_held(kFlag));
  Quits(second);
}

}  // namespace

// Started by a bare name that PATH finds (as a recipe may write "pelgrim"),
// the door keeps its node file in the current directory, the game's, never
// beside the program; started through the game directory's link, beside the
// link, which is the same place.
TEST_F(NodeFileE2e, ABareNameFromPathKeepsTheFileInTheCurrentDirectory) {
  fs::create_directories("bin");
  fs::create_symlink(pg_build_path("pelgrim"), "bin/pelgrim");
  const std::string path = "PATH=" + fs::absolute("bin").string() + ":/usr/bin:/bin";
  StdioDoor d;
  ASSERT_TRUE(stdio_door_start(d, "/bin/sh", {"-c", path + " exec pelgrim -P. -N1"}, "stderr.txt"));
  Plays(d, "by its bare name");
  EXPECT_TRUE(file_held(kFlag));
  EXPECT_FALSE(fs::exists("bin/PLGRUSE.FLG"));
  Quits(d);
}

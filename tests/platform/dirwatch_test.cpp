// The game directory's watch: the real machine's wait wakes on another
// program's change and only on the names wanted, looks and reads never wake
// it; without inotify it wakes for a look once a second.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/clock.h"
#include "platform/dirwatch.h"
#include "platform/files.h"
#include "platform/testbackend.h"
#include "platform/waiting.h"
#include "support/files.h"
#include "support/tempdir.h"

namespace {

bool WhoFiles(const std::string& name) { return name.size() > 4 && name.ends_with(".WHO"); }

// Another program of the game directory does `what` a moment after the start.
pid_t Later(void (*what)()) {
  const pid_t pid = fork();
  if (pid == 0) {
    usleep(50000);
    what();
    _exit(0);
  }
  return pid;
}

TEST(DirWatch, TheWaitWakesOnAWantedChangeOnly) {
  TempDir dir;
  tb_reset_real_machine();
  WriteFile("READ.WHO", "x");
  ASSERT_TRUE(watch_start(WhoFiles));
  EXPECT_FALSE(watch_pending());

  // Reading a file, looking at a name: nothing happens.
  std::string bytes;
  EXPECT_EQ(file_read_all("READ.WHO", bytes), 0);
  EXPECT_FALSE(file_held("READ.WHO"));
  EXPECT_EQ(wait_for(WAIT_DIR, clock_mono() + 0.2), unsigned{WAIT_TIMEOUT});
  EXPECT_EQ(watch_counts().events, 0);

  // A file another program writes and closes, not one of the wanted names:
  // the system reports it, but the wait sleeps on to its deadline.
  pid_t pid = Later([] { WriteFile("PLGR.LCK", ""); });
  EXPECT_EQ(wait_for(WAIT_DIR, clock_mono() + 0.5), unsigned{WAIT_TIMEOUT});
  waitpid(pid, nullptr, 0);
  EXPECT_GT(watch_counts().events, 0);
  EXPECT_FALSE(watch_take());

  // A wanted one put in place by a rename, one removed: each wakes the wait
  // long before its deadline, until taken.
  for (void (*what)() : {+[] { file_replace("PLGR0003.WHO", "new"); },
                         +[] { std::remove("READ.WHO"); }}) {
    pid = Later(what);
    const double start = clock_mono();
    EXPECT_EQ(wait_for(WAIT_DIR, start + 20), unsigned{WAIT_DIR});
    EXPECT_LT(clock_mono() - start, 10);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(watch_pending());
    EXPECT_TRUE(watch_take());
    EXPECT_FALSE(watch_pending());
  }
  watch_stop();
  EXPECT_FALSE(watch_active());
  EXPECT_EQ(wait_for(WAIT_DIR, clock_mono() + 0.05), unsigned{WAIT_TIMEOUT});
}

// A program of the directory that holds a file (a door's node file) and dies:
// the system closing its file is a change too.
TEST(DirWatch, ADoorThatDiesWakesTheWait) {
  TempDir dir;
  tb_reset_real_machine();
  ASSERT_TRUE(watch_start([](const std::string& n) { return n == "PLGR0004.FLG"; }));
  const pid_t pid = fork();
  if (pid == 0) {
    HeldFile f;
    if (held_open(f, "PLGR0004.FLG") != 0) _exit(1);
    usleep(50000);
    _exit(0);  // the kernel closes the file
  }
  EXPECT_EQ(wait_for(WAIT_DIR, clock_mono() + 20), unsigned{WAIT_DIR});
  waitpid(pid, nullptr, 0);
  watch_stop();
}

// Without inotify the wait wakes once a second for a look, and only then.
TEST(DirWatch, WithoutInotifyALookASecond) {
  TempDir dir;
  tb_reset();
  watch_refuse_inotify(true);
  EXPECT_FALSE(watch_start(WhoFiles));
  EXPECT_EQ(watch_fd(), -1);
  for (double at : {1.0, 2.0, 3.0}) {
    EXPECT_EQ(wait_for(WAIT_DIR | WAIT_KEY, WAIT_FOREVER), unsigned{WAIT_DIR});
    EXPECT_DOUBLE_EQ(tb_now(), at);
    EXPECT_TRUE(watch_take());
    EXPECT_FALSE(watch_pending());
  }
  // A wait that does not ask for the watch is not woken by it.
  EXPECT_EQ(wait_for(WAIT_KEY, clock_mono() + 5), unsigned{WAIT_TIMEOUT});
  EXPECT_DOUBLE_EQ(tb_now(), 8.0);
  EXPECT_EQ(watch_counts().changes, 3);
}

}  // namespace

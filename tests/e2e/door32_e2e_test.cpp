// The caller's line as a BBS of today hands it over, with the built door: a
// DOOR32.SYS naming the socket's descriptor, and a descriptor that was never
// open (named by -H or by the file), which must not be taken for the line even
// though the door's own first open gets its number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "support/door_dir.h"
#include "support/pty_session.h"
#include "support/tempdir.h"

namespace {

// Runs `command` with its exit code kept in "rc" and its stderr in "stderr.txt".
std::string framed(const std::string& command) { return command + " 2>stderr.txt; echo $? > rc"; }

// A DOOR32.SYS for a telnet caller on descriptor `handle`, LF line ends as
// Linux BBS packages write it.
std::string Door32(const std::string& handle) {
  return "2\n" + handle + "\n38400\nSome BBS v1.0\n17\nJOHN SMITH\nJOHNNY\n30\n45\n1\n1\n";
}

class Door32E2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pty_available()) GTEST_SKIP() << "tmux is not installed";
    PrepareDoorDirShipped("");  // each test writes its drop file
  }
  TempDir dir;
  PtySession s;
};

// The door reads the lower-case "door32.sys" and plays with the caller on the
// socket descriptor the file names, with no -H on the command line.
TEST_F(Door32E2e, TheFilesSocketIsTheCallersLine) {
  CallerSocket caller;
  ASSERT_TRUE(caller_listen(caller));
  ASSERT_EQ(file_replace("door32.sys", Door32("5")), 0);
  // "-R": this caller is the raw socket, with no telnet of its own.
  ASSERT_TRUE(pty_start(s, framed(pty_quote(pg_build_path("e2e_helpers/pg_on_socket")) +
                                  " --no-h " + pty_quote(caller.path) + " 5 ./pelgrim -P. -3 -R")));
  ASSERT_TRUE(caller_accept(caller, 10));
  std::string seen = caller_read_until(caller, "Quit Game", 15);
  ASSERT_NE(seen.find("Change Difficulty"), std::string::npos) << pty_screen(s);
  EXPECT_TRUE(pty_wait_for_text(s, "John Smith", 10)) << pty_screen(s);
  EXPECT_TRUE(file_exists("PLGRUSE.FLG"));
  caller_write(caller, "\x1b");
  seen = caller_read_until(caller, " Returning to BBS ", 10);
  EXPECT_NE(seen.find(" Returning to BBS "), std::string::npos);
  EXPECT_EQ(framed_exit(s), 0);
  EXPECT_FALSE(file_exists("PLGRUSE.FLG"));
}

// Descriptor 3 closed when the door starts: "-H3", or a DOOR32.SYS naming 3,
// is refused with the line failure text, exit code 0 and no node file, rather
// than the door writing the caller's screens into its own pipe.
TEST_F(Door32E2e, ADescriptorThatWasNotOpenIsNoLine) {
  ASSERT_EQ(file_replace("DORINFO1.DEF", DorinfoText()), 0);
  ASSERT_EQ(file_replace("DOOR32.SYS", Door32("3")), 0);
  for (const char* options : {"-P. -H3", "-P. -3"}) {
    SCOPED_TRACE(options);
    file_remove("rc");
    ASSERT_TRUE(pty_start(s, framed(std::string("exec 3<&-; ./pelgrim ") + options)));
    EXPECT_EQ(framed_exit(s), 0);
    // The terminal's own "Pane is dead" line scrolls the first line into the
    // history, which is read with it.
    const std::string shown = pty_screen(s, false, 1);
    EXPECT_EQ(shown.find(" Doorkite Error: FOSSIL Initialization Failed\n"), 0u) << shown;
    EXPECT_NE(shown.find(" ■ Cannot initialize your FOSSIL driver\n"), std::string::npos);
    EXPECT_EQ(file_text("stderr.txt"), "");
    EXPECT_FALSE(file_exists("PLGRUSE.FLG"));
    pty_stop(s);
  }
}

}  // namespace

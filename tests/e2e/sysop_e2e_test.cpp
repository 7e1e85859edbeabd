// The SysOp's console on a real terminal: in the running door the SysOp opens a
// chat with F10, types, closes it with Esc, and the game goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "support/door_dir.h"
#include "support/pty_session.h"
#include "support/tempdir.h"

namespace {

TEST(SysopE2e, ChatOpensAndClosesFromTheLocalKeyboard) {
  if (!pty_available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  PtySession s;
  PrepareDoorDirShipped("");  // local mode: no drop file

  ASSERT_TRUE(pty_start(s, "./pelgrim -L; echo $? > rc"));
  ASSERT_TRUE(pty_wait_for_text(s, "Please enter the SysOp's name:", 10)) << pty_screen(s);
  pty_send_text(s, "sam sysop");
  pty_send_keys(s, {"Enter", "C-y"});
  pty_send_text(s, "mary smith");
  pty_send_keys(s, {"Enter"});
  ASSERT_TRUE(pty_wait_for_text(s, "Play Game", 15)) << pty_screen(s);
  // The status bar shows the caller on the SysOp's screen only.
  ASSERT_TRUE(pty_wait_for_text(s, "[F3=Help] Time:", 5)) << pty_screen(s);
  EXPECT_EQ(pty_row(s, 24).rfind("Mary Smith", 0), 0u) << pty_screen(s);

  pty_send_keys(s, {"F10"});
  ASSERT_TRUE(pty_wait_for_text(s, "SysOp breaking in for chat...", 5)) << pty_screen(s);
  pty_send_text(s, "hello caller");
  ASSERT_TRUE(pty_wait_for_text(s, "hello caller", 5)) << pty_screen(s);
  pty_send_keys(s, {"Escape"});
  ASSERT_TRUE(pty_wait_for_text(s, "SysOp chat mode ended...", 5)) << pty_screen(s);

  // Back at the menu: a lone Esc leaves the game through its quit screen.
  pty_send_keys(s, {"Escape"});
  ASSERT_GE(pty_wait_for_exit(s, 20), 0) << pty_screen(s);
  std::string rc;
  ASSERT_EQ(file_read_all("rc", rc), 0);
  EXPECT_EQ(std::atoi(rc.c_str()), 0);
  EXPECT_FALSE(file_exists("PLGRUSE.FLG"));
}

}  // namespace

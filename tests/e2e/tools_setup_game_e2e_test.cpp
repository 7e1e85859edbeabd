// What the setup program writes is what the door game uses: a SysOp sets the
// names and colours with pgsetup on a real terminal, then a caller with a
// DOOR.SYS drop file (which carries neither name) reaches the game on a socket
// line, and the title screen shows the names in the chosen colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "support/pty_session.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

class ToolsSetupGameE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pty_available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_FALSE(dir.path.empty());
  }
  TempDir dir;
  PtySession setup, sysop;
};

TEST_F(ToolsSetupGameE2e, TheGameShowsTheNamesAndColoursTheSetupProgramWrote) {
  ASSERT_TRUE(pty_start(setup, pty_quote(pg_build_path("pgsetup")) + "; echo $? > rc"));
  ASSERT_TRUE(pty_wait_for_text(setup, "Pelgrim Configuration", 10)) << pty_screen(setup);
  pty_send_text(setup, "a");
  pty_send_keys(setup, {"C-y"});
  pty_send_text(setup, "Night Owl BBS");
  pty_send_keys(setup, {"Enter"});
  pty_send_text(setup, "b");
  pty_send_keys(setup, {"C-y"});
  pty_send_text(setup, "Jane Doe");
  pty_send_keys(setup, {"Enter"});
  // Highlite 14, Text kept, Prompt 12, Bar 2.
  pty_send_text(setup, "d");
  pty_send_keys(setup, {"BSpace", "BSpace"});
  pty_send_text(setup, "14");
  pty_send_keys(setup, {"Enter", "Enter", "BSpace", "BSpace"});
  pty_send_text(setup, "12");
  pty_send_keys(setup, {"Enter", "BSpace"});
  pty_send_text(setup, "2");
  pty_send_keys(setup, {"Enter"});
  ASSERT_TRUE(pty_wait_for_text(setup, "Highlite: 14 Text: 11 Prompt: 12 Bar: 02", 5))
      << pty_screen(setup);
  pty_send_keys(setup, {"Escape"});
  ASSERT_GE(pty_wait_for_exit(setup, 10), 0);
  std::string cfg;
  ASSERT_EQ(file_read_all("PLGR.CFG", cfg), 0);
  ASSERT_EQ(cfg.size(), 114u);

  // The game's directory: a caller's DOOR.SYS (the title screen and the menu
  // need no level file).
  fs::create_symlink(pg_build_path("pelgrim"), "pelgrim");
  ASSERT_EQ(file_replace("DOOR.SYS",
                         "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nJohn Smith\r\n"
                         "Springfield\r\n\r\n\r\n\r\n10\r\n\r\n\r\n1800\r\n\r\nGR\r\n"),
            0);
  CallerSocket caller;
  ASSERT_TRUE(caller_listen(caller));
  ASSERT_TRUE(pty_start(sysop, pty_on_socket_command(caller, 5, "./pelgrim", "-P. -!") +
                                   " 2>stderr.txt; echo $? > rc"));
  ASSERT_TRUE(caller_accept(caller, 10));
  const std::string seen = caller_read_until(caller, "Quit Game", 15);

  // Fg(Prompt) " \xFE " Fg(Highlite) label Fg(Bar) "[" Fg(Prompt) name Fg(Bar) "]"
  const std::string prompt = "\x1b[1;31m", highlite = "\x1b[1;33m", bar = "\x1b[0;32m";
  for (const auto& [label, name] :
       {std::pair<std::string, std::string>{"SysOp Name    : ", "Jane Doe"},
        {"BBS Name      : ", "Night Owl BBS"}}) {
    const std::string line = prompt + " \xFE " + highlite + label + bar + "[" + prompt + name +
                             bar + "]";
    EXPECT_NE(seen.find(line), std::string::npos) << name;
  }

  caller_write(caller, "\x1b");
  caller_read_until(caller, " Returning to BBS ", 10);
  ASSERT_GE(pty_wait_for_exit(sysop, 15), 0);
  std::string rc;
  ASSERT_EQ(file_read_all("rc", rc), 0);
  EXPECT_EQ(std::atoi(rc.c_str()), 0);
}

}  // namespace

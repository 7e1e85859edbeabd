// The ends of a visit as the SysOp sees them on a real terminal: a refusal at
// start-up that stays whole on the screen, the BBS ending the door (closing
// the line, SIGHUP, SIGTERM, also while the SysOp is in a shell), and a
// run-time error with its box, "ERRORS.LOG" and "ERRORS.DAT". Every end
// gives exit code 0, removes the node file and puts the terminal back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "support/door_dir.h"
#include "support/pty_session.h"
#include "support/tempdir.h"

namespace {

// Runs `command` between two snapshots of the terminal's modes; the door's
// process id goes to "door.pid" (the command execs it), its exit code to "rc".
std::string framed(const std::string& command) {
  return "stty -g > stty.before; sh -c " + pty_quote("echo $$ > door.pid; exec " + command) +
         "; echo $? > rc; stty -g > stty.after";
}

class SysopEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pty_available()) GTEST_SKIP() << "tmux is not installed";
    PrepareDoorDirShipped();
  }
  TempDir dir;
  PtySession s;
};

// The screen is only as long as the refusal or the usage text: nothing of it
// scrolls away when the terminal is handed back. (The terminal's own "Pane is
// dead" line below it scrolls one line into the history, which is read with
// it.) The usage text, with no line chosen, is shown in its colours.
TEST_F(SysopEnds, ARefusalOrTheUsageStaysWholeOnTheScreen) {
  std::string rule;
  for (int i = 0; i < 79; ++i) rule += "─";
  struct {
    const char* command;
    std::string first_lines;
    const char* coloured;
  } cases[] = {
      {"./pelgrim -P. -H77",
       " Doorkite Error: FOSSIL Initialization Failed\n" + rule +
           "\n ■ Cannot initialize your FOSSIL driver\n"
           " ■ Please ensure that BNU, X00, or a compatible driver is installed\n" +
           rule + "\n",
       nullptr},
      {"./pelgrim",
       " Doorkite Error: No parameters specified!\n" + rule +
           "\n Basic Doorkite parameters (refer to doc file for more):\n\n"
           "  -L        Local test mode\n",
       "\x1b[1m\x1b[34m\x1b[40m Doorkite Error: No parameters specified!"},
  };
  for (const auto& c : cases) {
    if (c.coloured) file_remove("DORINFO1.DEF");  // else an empty command line reads it
    ASSERT_TRUE(pty_start(s, framed(c.command)));
    EXPECT_EQ(framed_exit(s), 0) << c.command;
    const std::string shown = pty_screen(s, false, 1);
    EXPECT_EQ(shown.substr(0, c.first_lines.size()), c.first_lines) << shown;
    if (c.coloured) {
      const std::string coloured = pty_screen(s, true, 1);
      EXPECT_NE(coloured.find(c.coloured), std::string::npos) << coloured;
    }
    expect_terminal_restored();
    pty_stop(s);
  }
}

// A BBS ends a door by closing the line, then SIGHUP, SIGTERM five seconds
// later and SIGKILL five seconds after that: the door is gone through its
// exit procedures before the next signal, also while the SysOp's shell runs.
TEST_F(SysopEnds, TheBbsEndingTheDoor) {
  enum How { CLOSE, HANGUP, TERM, TERM_IN_SHELL };
  struct {
    How how;
    const char* name;
    bool carrier_message;
  } cases[] = {
      {CLOSE, "line closed", true},
      {HANGUP, "SIGHUP", true},
      {TERM, "SIGTERM", false},
      {TERM_IN_SHELL, "SIGTERM while the SysOp's shell runs", false},
  };
  for (const auto& c : cases) {
    for (const char* f : {"rc", "stty.before", "stty.after", "door.pid"}) file_remove(f);
    CallerSocket caller;
    ASSERT_TRUE(caller_listen(caller));
    ASSERT_TRUE(pty_start(s, "export COMSPEC=/bin/sh PS1='sysop-shell> '; " +
                                 framed(pty_on_socket_command(caller, 5, "./pelgrim", "-P."))));
    ASSERT_TRUE(caller_accept(caller, 10));
    caller_read_until(caller, "Quit Game", 15);
    ASSERT_TRUE(pty_wait_for_text(s, "[F3=Help] Time:", 10)) << pty_screen(s);
    ASSERT_TRUE(file_exists("PLGRUSE.FLG"));
    const pid_t door = std::atoi(file_text("door.pid").c_str());
    ASSERT_GT(door, 0);

    if (c.how == TERM_IN_SHELL) {
      pty_send_keys(s, {"F8"});
      ASSERT_TRUE(pty_wait_for_text(s, "sysop-shell>", 10)) << pty_screen(s);
      caller_close(caller);
      kill(door, SIGHUP);
      // The SysOp is still in the shell: the door waits for him until the
      // BBS insists.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_EQ(kill(door, 0), 0) << "the shell is not cut off by the hang-up alone";
    }
    const auto start = std::chrono::steady_clock::now();
    if (c.how == CLOSE) caller_close(caller);
    if (c.how == HANGUP) kill(door, SIGHUP);
    if (c.how == TERM || c.how == TERM_IN_SHELL) kill(door, SIGTERM);
    EXPECT_EQ(framed_exit(s), 0) << c.name;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 5.0) << c.name << ": gone before the BBS's next signal";
    if (c.carrier_message) {
      EXPECT_NE(pty_screen(s, false, 2).find(" ■ Carrier lost, exiting!"), std::string::npos)
          << c.name << "\n" << pty_screen(s, false, 2);
    }
    EXPECT_FALSE(file_exists("PLGRUSE.FLG")) << c.name;
    expect_terminal_restored();
    pty_stop(s);
  }
}

// In local operation the SysOp's terminal is the only way in: when it closes
// while the SysOp's shell runs (the hang-up then reaches the shell, not the
// door), the door still ends and takes its node file with it.
TEST_F(SysopEnds, TheTerminalClosingDuringTheShellEndsALocalDoor) {
  ASSERT_EQ(file_replace("DORINFO1.DEF", DorinfoText({.com = "COM0"})), 0);
  ASSERT_TRUE(pty_start(s, "export COMSPEC=/bin/sh PS1='sysop-shell> '; " + framed("./pelgrim -P.")));
  ASSERT_TRUE(pty_wait_for_text(s, "[F3=Help] Time:", 10)) << pty_screen(s);
  ASSERT_TRUE(file_exists("PLGRUSE.FLG"));
  const pid_t door = std::atoi(file_text("door.pid").c_str());
  ASSERT_GT(door, 0);
  pty_send_keys(s, {"F8"});
  ASSERT_TRUE(pty_wait_for_text(s, "sysop-shell>", 10)) << pty_screen(s);
  pty_stop(s);  // the terminal goes away
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    gone = kill(door, 0) != 0 && !file_exists("PLGRUSE.FLG");
  }
  EXPECT_TRUE(gone) << "the door ended and removed its node file";
  if (!gone) kill(door, SIGKILL);
}

// A caller who has stopped reading (gone without a word) stalls the door's
// output; the BBS's SIGTERM or SIGHUP still ends it at once, through its exit
// procedures, instead of after the BBS's SIGKILL with the node file left.
TEST_F(SysopEnds, AStalledCallerDoesNotHoldTheDoor) {
  for (int sig : {SIGTERM, SIGHUP}) {
    for (const char* f : {"rc", "stty.before", "stty.after", "door.pid"}) file_remove(f);
    CallerSocket caller;
    ASSERT_TRUE(caller_listen(caller));
    ASSERT_TRUE(pty_start(s, framed(pty_quote(pg_build_path("e2e_helpers/pg_on_socket")) + " --small-send-buffer " +
                                    pty_quote(caller.path) + " 5 ./pelgrim -P.")));
    ASSERT_TRUE(caller_accept(caller, 10));
    int small = 1;
    setsockopt(caller.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_TRUE(pty_wait_for_text(s, "[F3=Help] Time:", 10)) << pty_screen(s);
    const pid_t door = std::atoi(file_text("door.pid").c_str());
    ASSERT_GT(door, 0);
    // Each "2" moves the menu bar, and the caller reads none of it. The keys
    // go in one write: a write per key could fill the caller's own side while
    // the stalled door reads nothing.
    caller_write(caller, std::string(400, '2'));
    int unread = 0;
    for (int i = 0; i < 100 && unread < 2000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ioctl(caller.fd, FIONREAD, &unread);
    }
    ASSERT_GE(unread, 2000) << "the output backs up";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const auto start = std::chrono::steady_clock::now();
    kill(door, sig);
    EXPECT_EQ(framed_exit(s), 0) << sig;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 5.0) << sig << ": gone before the BBS's next signal";
    EXPECT_FALSE(file_exists("PLGRUSE.FLG")) << sig;
    expect_terminal_restored();
    pty_stop(s);
  }
}

// A damaged high score file ends the program with a run-time error: the box
// on the SysOp's screen only, one seven-line entry in "ERRORS.LOG" and one
// 4000-byte screen image in "ERRORS.DAT" per error, exit code 0.
TEST_F(SysopEnds, ARunTimeErrorIsLoggedAndBoxed) {
  for (int run = 0; run < 2; ++run) {
    file_remove("rc");
    ASSERT_EQ(file_replace("PLGRHIGH.DAT", std::string(100, '\0')), 0);  // 66 records expected
    CallerSocket caller;
    ASSERT_TRUE(caller_listen(caller));
    ASSERT_TRUE(pty_start(s, framed(pty_on_socket_command(caller, 5, "./pelgrim", "-P."))));
    ASSERT_TRUE(caller_accept(caller, 10));
    EXPECT_EQ(framed_exit(s), 0);
    std::string seen = caller_read_until(caller, "\x01never", 5);
    EXPECT_NE(seen.find("Initializing Pelgrim files..."), std::string::npos);
    EXPECT_EQ(seen.find("Runtime Error"), std::string::npos) << "the box is the SysOp's only";
    // The box stays whole on the SysOp's screen after the end.
    std::string top, rule78;
    for (int i = 0; i < 2; ++i) top += "─";
    top += "[Runtime Error]";
    for (int i = 0; i < 61; ++i) top += "─";
    for (int i = 0; i < 78; ++i) rule78 += "─";
    const std::string shown = pty_screen(s, false, 1);
    std::vector<std::string> rows;
    for (size_t at = 0; rows.size() < 4 && at < shown.size();) {
      size_t end = shown.find('\n', at);
      rows.push_back(shown.substr(at, end - at));
      at = end == std::string::npos ? shown.size() : end + 1;
    }
    ASSERT_EQ(rows.size(), 4u) << shown;
    EXPECT_EQ(rows[0], top) << shown;
    EXPECT_EQ(rows[1].rfind(" ■ Error #100 at ", 0), 0u) << shown;
    EXPECT_NE(rows[1].find(" - Disk read error"), std::string::npos) << shown;
    EXPECT_EQ(rows[2], " ■ Please report this to the author!") << shown;
    EXPECT_EQ(rows[3], rule78) << shown;
    EXPECT_FALSE(file_exists("PLGRUSE.FLG"));
    expect_terminal_restored();
    pty_stop(s);
  }
  const std::string log = file_text("ERRORS.LOG");
  std::vector<std::string> lines;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    lines.push_back(log.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 14u) << log;
  for (int entry = 0; entry < 2; ++entry) {
    const std::string* l = &lines[static_cast<size_t>(entry) * 7];
    EXPECT_EQ(l[0].rfind("Error Date: ", 0), 0u);
    EXPECT_EQ(l[0].size(), 20u);  // MM/DD/YY
    EXPECT_EQ(l[1].rfind("Error Time: ", 0), 0u);
    EXPECT_EQ(l[1].size(), 20u);  // HH:MM:SS
    EXPECT_EQ((l[1][19] - '0') % 2, 0) << "two-second steps: " << l[1];
    EXPECT_EQ(l[2], "Error Code: 100");
    EXPECT_EQ(l[3].rfind("Error Addr: ", 0), 0u);
    EXPECT_EQ(l[3].size(), 21u);  // SSSS:OOOO
    EXPECT_EQ(l[4], "Error FPtr: " + std::to_string(entry));
    EXPECT_EQ(l[5].rfind("Error Data: CX@", 0), 0u);
    EXPECT_EQ(l[6], std::string(80, '-'));
  }
  EXPECT_EQ(file_text("ERRORS.DAT").size(), 8000u);
}

}  // namespace

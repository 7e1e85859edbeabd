// The platform on a real terminal: a built program (pg_screen_demo) runs in
// an 80 x 25 pseudo-terminal, and the test reads its screen as a person sees
// it, types keys, sends signals and plays the caller on a socket.
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "support/pty_session.h"
#include "support/tempdir.h"

namespace {

// Each test starts this program in a tmux session and waits for a sign that it runs (its title,
// the caller's greeting or its process number) before it types or signals. Results come back by
// two routes: the terminal's text, read through the session, and small files in the working
// directory, such as "rc" for the exit code, "EXITPROC.TXT" for the exit procedure and the two
// "stty" snapshots. Tests that start the program more than once stop the session between runs.
const std::string DEMO = pg_build_path("e2e_helpers/pg_screen_demo");

// Runs `program` between two snapshots of the terminal's modes, keeping its
// exit code in "rc".
std::string framed(const std::string& program) {
  // The parts are joined with ";" so that the later steps also run after a non-zero exit. "echo
  // $?" has to follow the program directly, since the next command would replace the status.
  // `program` may begin with assignments such as "LC_ALL=C", which then leave both stty calls
  // alone.
  return "stty -g > stty.before; " + program + " 2>stderr.txt; echo $? > rc; stty -g > stty.after";
}

// atoi turns text without a leading number into 0, so 0 means that no process number has been
// written yet. It must not be passed to kill, where 0 stands for the test's own process group.
int demo_pid() { return std::atoi(file_text("DEMO.PID").c_str()); }

// GoogleTest builds a new fixture for each test, so no test sees another's files. Members are
// destroyed in reverse order, which makes `dir` outlive the session `s`.
class PlatformE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the bodies can rely on tmux.
    if (!pty_available()) GTEST_SKIP() << "tmux is not installed";
  }
  TempDir dir;
  PtySession s;
};

TEST_F(PlatformE2e, ScreenKeysAndTheLastScreenAfterTheEnd) {
  ASSERT_TRUE(pty_start(s, framed(pty_quote(DEMO))));
  ASSERT_TRUE(pty_wait_for_text(s, "Pelgrim platform check", 10)) << pty_screen(s);
  EXPECT_EQ(pty_row(s, 1), "┌──────────────────────────────┐");
  EXPECT_EQ(pty_row(s, 2), "│    Pelgrim platform check    │");
  EXPECT_EQ(pty_row(s, 6), "Blocks: █░▒▓");
  // Yellow on red is bold brown on red on an 8-colour terminal; blink blinks.
  std::string coloured = pty_screen(s, true);
  EXPECT_NE(coloured.find("\x1b[1m\x1b[33m\x1b[41mYellow on red"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[1;5m\x1b[32mBlinking green"), std::string::npos);

  // Special keys reach the program as two numbers, 0 and then a code: Up shows "0 72". Plain keys
  // show one, as "x" shows 120, its ASCII code.
  struct {
    std::vector<std::string> keys;
    const char* shown;
  } keys[] = {
      {{"Up"}, "Last key: 0 72"},      {{"Down"}, "Last key: 0 80"},   {{"Left"}, "Last key: 0 75"},
      {{"Right"}, "Last key: 0 77"},   {{"Home"}, "Last key: 0 71"},   {{"End"}, "Last key: 0 79"},
      {{"PageUp"}, "Last key: 0 73"},  {{"PageDown"}, "Last key: 0 81"}, {{"IC"}, "Last key: 0 82"},
      {{"DC"}, "Last key: 0 83"},      {{"F1"}, "Last key: 0 59"},     {{"F10"}, "Last key: 0 68"},
      {{"BSpace"}, "Last key: 8"},     {{"Enter"}, "Last key: 13"},    {{"Escape"}, "Last key: 27"},
      {{"x"}, "Last key: 120"},
  };
  for (const auto& k : keys) {
    pty_send_keys(s, k.keys);
    EXPECT_TRUE(pty_wait_for_text(s, k.shown, 5)) << k.keys[0] << ":\n" << pty_row(s, 8);
    pty_send_keys(s, {"a"});  // a different key between, so each is seen anew
    ASSERT_TRUE(pty_wait_for_text(s, "Last key: 97", 5));
  }
  // The xterm forms of a terminal that ignores the keypad mode.
  pty_send_text(s, "\x1b[H");
  EXPECT_TRUE(pty_wait_for_text(s, "Last key: 0 71", 5)) << pty_row(s, 8);

  pty_send_keys(s, {"q"});
  // The demo ends with 3 on "q", which tells this way out from a SIGTERM (0) and a lost line (4).
  EXPECT_EQ(framed_exit(s), 3);
  expect_terminal_restored();
  // The last screen stays readable in the terminal (no alternate screen).
  std::string last = pty_screen(s, false, 1);
  EXPECT_NE(last.find("Pelgrim platform check"), std::string::npos) << last;
  EXPECT_NE(last.find("Last key: 113"), std::string::npos) << last;
  EXPECT_NE(last.find("q quits"), std::string::npos) << last;
  EXPECT_EQ(file_text("EXITPROC.TXT"), "exit procedure ran\n");
}

TEST_F(PlatformE2e, EveryWayOutRestoresTheTerminal) {
  // `how` is a key to type or the word SIGTERM, `code` the exit code and `message` the start of
  // standard error.
  struct {
    const char* how;
    int code;
    const char* message;
  } cases[] = {
      {"S", 216, "Runtime error 216 at "}, {"B", 216, "Runtime error 216 at "},
      {"F", 200, "Runtime error 200 at "}, {"E", 101, "Runtime error 101 at "},
      {"R", 2, "Runtime error 2 at "},     {"SIGTERM", 0, ""},
  };
  for (const auto& c : cases) {
    // Files of the round before would otherwise pass for this round's results.
    for (const char* f : {"rc", "stty.before", "stty.after", "EXITPROC.TXT", "DEMO.PID", "stderr.txt"}) file_remove(f);
    ASSERT_TRUE(pty_start(s, framed(pty_quote(DEMO))));
    ASSERT_TRUE(pty_wait_for_text(s, "Pelgrim platform check", 10));
    if (std::string(c.how) == "SIGTERM")
      kill(demo_pid(), SIGTERM);
    else
      pty_send_keys(s, {c.how});
    EXPECT_EQ(framed_exit(s), c.code) << c.how;
    expect_terminal_restored();
    EXPECT_EQ(file_text("EXITPROC.TXT"), "exit procedure ran\n") << c.how;
    // rfind from position 0 can match only at the start, so this means "begins with" and leaves
    // the text after "at " open. The empty message of SIGTERM matches whatever was written.
    EXPECT_EQ(file_text("stderr.txt").rfind(c.message, 0), 0u) << c.how << ": " << file_text("stderr.txt");
    pty_stop(s);
  }
}

TEST_F(PlatformE2e, CallerOnASocket_HangUpBySignalAndByClosing) {
  // Both ways of losing the caller must end alike: exit code 4, "Carrier lost" on the local screen
  // and the terminal's modes restored.
  for (bool by_signal : {true, false}) {
    file_remove("rc");
    CallerSocket caller;
    // The socket listens before the program's command line is started, so the connection has
    // something to reach; accepting comes after.
    ASSERT_TRUE(caller_listen(caller));
    ASSERT_TRUE(pty_start(s, framed(pty_on_socket_command(caller, 5, DEMO))));
    ASSERT_TRUE(caller_accept(caller, 10));
    EXPECT_EQ(caller_read_until(caller, "HELLO\r\n", 10), "HELLO\r\n");
    caller_write(caller, "x");
    EXPECT_EQ(caller_read_until(caller, "<x>", 10), "<x>");
    EXPECT_TRUE(pty_wait_for_text(s, "Caller: 120", 5));
    // The local keyboard still works beside the line.
    pty_send_keys(s, {"Up"});
    EXPECT_TRUE(pty_wait_for_text(s, "Last key: 0 72", 5));
    if (by_signal)
      kill(demo_pid(), SIGHUP);
    else
      caller_close(caller);
    EXPECT_EQ(framed_exit(s), 4) << (by_signal ? "SIGHUP" : "line closed");
    EXPECT_NE(pty_screen(s, false, 1).find("Carrier lost"), std::string::npos);
    expect_terminal_restored();
    pty_stop(s);
  }
}

TEST_F(PlatformE2e, SysOpShellGetsTheNormalTerminalButNotTheLine) {
  // "$$" is the script's own process number, so the listing shows the descriptors that the shell
  // inherited, not those of ls.
  ASSERT_EQ(file_replace("shell.sh", "#!/bin/sh\nstty -g > stty.shell\nls /proc/$$/fd > fds.shell\n"), 0);
  chmod("shell.sh", 0755);
  CallerSocket caller;
  ASSERT_TRUE(caller_listen(caller));
  ASSERT_TRUE(pty_start(s, framed("COMSPEC=./shell.sh " + pty_on_socket_command(caller, 5, DEMO))));
  ASSERT_TRUE(caller_accept(caller, 10));
  ASSERT_EQ(caller_read_until(caller, "HELLO\r\n", 10), "HELLO\r\n");
  pty_send_keys(s, {"X"});
  ASSERT_TRUE(pty_wait_for_text(s, "Shell: 0", 10)) << pty_screen(s);
  EXPECT_EQ(file_text("stty.shell"), file_text("stty.before")) << "the shell runs in the terminal's normal mode";
  // ls writes one name per line into a file. The added newline lets the first name match too, and
  // the newlines around 5 keep 15 or 50 from counting as the caller's descriptor.
  std::string fds = "\n" + file_text("fds.shell");
  EXPECT_EQ(fds.find("\n5\n"), std::string::npos) << "the caller's line is close-on-exec:" << fds;
  EXPECT_EQ(pty_row(s, 2), "│    Pelgrim platform check    │");  // the screen is back
  pty_send_keys(s, {"q"});
  EXPECT_EQ(framed_exit(s), 3);
  pty_stop(s);

  // A shell that cannot be started must not end the program: it shows 2 in place of 0 and still
  // takes "q".
  ASSERT_TRUE(pty_start(s, framed("COMSPEC=/nonexistent/shell " + pty_quote(DEMO))));
  ASSERT_TRUE(pty_wait_for_text(s, "Pelgrim platform check", 10));
  pty_send_keys(s, {"X"});
  EXPECT_TRUE(pty_wait_for_text(s, "Shell: 2", 10)) << pty_screen(s);
  pty_send_keys(s, {"q"});
  EXPECT_EQ(framed_exit(s), 3);
}

TEST_F(PlatformE2e, SmallerTerminalShowsWhatFitsAndAResizeIsFollowed) {
  ASSERT_TRUE(pty_start(s, framed(pty_quote(DEMO))));
  ASSERT_TRUE(pty_wait_for_text(s, "Pelgrim platform check", 10));
  pty_resize(s, 20, 10);
  // The border, four spaces and "Pelgrim platfor" fill exactly 20 columns; the newline in the
  // pattern demands that the row ends there.
  EXPECT_TRUE(pty_wait_for_text(s, "│    Pelgrim platfor\n", 5)) << pty_screen(s);
  pty_resize(s, 80, 25);
  EXPECT_TRUE(pty_wait_for_text(s, "q quits", 5)) << pty_screen(s);
  EXPECT_EQ(pty_row(s, 2), "│    Pelgrim platform check    │");
  pty_send_keys(s, {"q"});
  EXPECT_EQ(framed_exit(s), 3);
}

TEST_F(PlatformE2e, SixteenColourTerminalGetsTheBrightColoursThemselves) {
  ASSERT_TRUE(pty_start(s, framed(pty_quote(DEMO)), "screen-256color"));
  ASSERT_TRUE(pty_wait_for_text(s, "Pelgrim platform check", 10));
  std::string coloured = pty_screen(s, true);
  // Here bright colours have codes of their own: yellow is 93 without bold, where the first test
  // expects bold (1) and 33. Blink stays a separate 5.
  EXPECT_NE(coloured.find("\x1b[97m\x1b[44m"), std::string::npos) << coloured;  // white on blue
  EXPECT_NE(coloured.find("\x1b[93m\x1b[41mYellow on red"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[5m\x1b[92mBlinking green"), std::string::npos) << coloured;
  pty_send_keys(s, {"q"});
  EXPECT_EQ(framed_exit(s), 3);
}

TEST_F(PlatformE2e, WithoutUtf8TheScreenUsesAsciiStandIns) {
  ASSERT_TRUE(pty_start(s, framed("LC_ALL=C " + pty_quote(DEMO))));
  ASSERT_TRUE(pty_wait_for_text(s, "Pelgrim platform check", 10));
  EXPECT_EQ(pty_row(s, 1), "+------------------------------+");
  // The four different block shades all become "#", and the row keeps its length.
  EXPECT_EQ(pty_row(s, 6), "Blocks: ####");
  pty_send_keys(s, {"q"});
  EXPECT_EQ(framed_exit(s), 3);
}

TEST_F(PlatformE2e, UnusableTerminalRunsHeadless) {
  // No display, no local keys; the program still starts and a signal still
  // ends it through its exit procedures.
  for (const char* env : {"TERM=dumb", "TERM=no-such-terminal", "env -u TERM"}) {
    for (const char* f : {"rc", "EXITPROC.TXT", "DEMO.PID"}) file_remove(f);
    ASSERT_TRUE(pty_start(s, framed(std::string(env) + " " + pty_quote(DEMO))));
    // With no screen text to wait for, the process number is the sign of a start; 250 tries of 20
    // ms allow about 5 seconds.
    for (int i = 0; i < 250 && demo_pid() == 0; ++i) usleep(20000);
    ASSERT_GT(demo_pid(), 0) << env;
    EXPECT_EQ(pty_screen(s).find("Pelgrim platform check"), std::string::npos) << env;
    kill(demo_pid(), SIGTERM);
    EXPECT_EQ(framed_exit(s), 0) << env;
    EXPECT_EQ(file_text("EXITPROC.TXT"), "exit procedure ran\n") << env;
    expect_terminal_restored();
    pty_stop(s);
  }
}

}  // namespace

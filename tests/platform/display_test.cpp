// The SysOp's display is a service of the backend in force: under the test
// backend it never starts, so a test program run from a terminal leaves that
// terminal as it found it. Each case runs in a child whose standard input and
// output are a pseudo-terminal, as a developer's would be.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/testbackend.h"
#include "platform/waiting.h"

namespace {

struct TerminalRun {
  bool started = false;  // what display_start() answered
  bool active = false;
  std::string shown;     // every byte the terminal received
  termios before{}, after{};
};

std::string drain(int fd) {
  std::string got;
  char buf[4096];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 200) > 0) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// Starts the display on a terminal in a child, after `reset`, with text on
// the model and one wait, a suspend and a resume; the child then leaves
// without the program's end, as a test program's main returns.
TerminalRun RunOnTerminal(void (*reset)()) {
  TerminalRun r;
  int master = -1, slave = -1;
  winsize ws{25, 80, 0, 0};
  EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  tcgetattr(slave, &r.before);
  int rep[2];
  EXPECT_EQ(pipe(rep), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    close(rep[0]);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    setenv("TERM", "xterm", 1);
    reset();
    char answer[2] = {display_start() ? 'S' : '-', 0};
    answer[1] = display_active() ? 'A' : '-';
    con_write("SysOp status bar");
    wait_for(0, clock_mono() + 0.01);
    display_refresh();
    display_suspend();
    display_resume();
    ssize_t w = write(rep[1], answer, 2);
    (void)w;
    _exit(0);
  }
  close(rep[1]);
  char answer[2] = {};
  EXPECT_EQ(read(rep[0], answer, 2), 2);
  close(rep[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  r.started = answer[0] == 'S';
  r.active = answer[1] == 'A';
  tcgetattr(slave, &r.after);
  r.shown = drain(master);
  close(slave);
  close(master);
  return r;
}

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(Display, TheTestBackendLeavesTheTerminalAlone) {
  TerminalRun r = RunOnTerminal([] { tb_reset(); });
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.active);
  EXPECT_EQ(r.shown, "");
  EXPECT_TRUE(SameMode(r.before, r.after));
}

// The same run on the real machine takes the terminal: what the case above
// checks would catch a display that starts.
TEST(Display, TheRealMachineTakesTheTerminal) {
  TerminalRun r = RunOnTerminal([] { tb_reset_real_machine(); });
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.active);
  EXPECT_NE(r.shown.find("SysOp status bar"), std::string::npos);
  EXPECT_FALSE(SameMode(r.before, r.after));  // raw, as the display keeps it until the program's end
}

}  // namespace

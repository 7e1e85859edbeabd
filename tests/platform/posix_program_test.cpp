// The end of a program on the real machine, in a child process each: the
// signals, crash signals and run-time errors all run the exit procedures,
// give their exit code and put the line's terminal back in its normal mode.
// Also the program's directory and the clocks.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/line.h"
#include "platform/posix.h"
#include "platform/program.h"
#include "platform/testbackend.h"
#include "platform/waiting.h"
#include "support/tempdir.h"

namespace {

int report_fd = -1;  // the child's pipe back to the test
void exit_proc() {
  ssize_t r = write(report_fd, "E", 1);
  (void)r;
}

struct ChildResult {
  int status = 0;       // as waitpid gives it
  std::string report;   // 'R' ready, 'E' exit procedure ran
  std::string stderr_text;
};

std::string read_all(int fd) {
  std::string s;
  char buf[512];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

// Runs `body` in a child on the real backend with its line on `line_fd`;
// `from_parent` is done to the child once it reports ready.
ChildResult run_child(int line_fd, const std::function<void()>& body,
                      const std::function<void(pid_t)>& from_parent = nullptr) {
  int rep[2], err[2];
  EXPECT_EQ(pipe(rep), 0);
  EXPECT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(rep[0]);
    close(err[0]);
    dup2(err[1], STDERR_FILENO);
    report_fd = rep[1];
    tb_reset_real_machine(true);
    prog_add_exit_proc(exit_proc);
    if (line_fd >= 0 && !line_open_fd(line_fd)) _exit(98);
    ssize_t r = write(report_fd, "R", 1);
    (void)r;
    body();
    _exit(99);
  }
  close(rep[1]);
  close(err[1]);
  ChildResult res;
  char c;
  if (read(rep[0], &c, 1) == 1) res.report += c;
  if (from_parent) from_parent(pid);
  res.report += read_all(rep[0]);
  res.stderr_text = read_all(err[0]);
  waitpid(pid, &res.status, 0);
  close(rep[0]);
  close(err[0]);
  return res;
}

void wait_then_end() {
  unsigned ev = wait_for(WAIT_LINE | WAIT_HANGUP, clock_mono() + 20);
  prog_halt(ev & WAIT_HANGUP ? 4 : 5);
}

// One way out of the program: what the child does, what the parent does to it,
// and how the program must end.
struct EndCase {
  const char* name;
  std::function<void()> body;
  std::function<void(pid_t)> from_parent;
  int code;
  const char* message;  // expected on stderr's last line, "" for none
  // Expected on stderr before that line: a failed file's note names the file
  // and the reason.
  const char* note = "";
};

// Each case ends with its exit code and message, the exit procedure run once
// and the line's terminal back in its normal mode.
void ExpectEndings(const std::vector<EndCase>& cases) {
  TempDir dir;
  for (const EndCase& c : cases) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before;
    tcgetattr(slave, &before);
    ChildResult r = run_child(slave, c.body, c.from_parent);
    ASSERT_TRUE(WIFEXITED(r.status)) << c.name << ": ended by signal " << WTERMSIG(r.status);
    EXPECT_EQ(WEXITSTATUS(r.status), c.code) << c.name;
    EXPECT_EQ(r.report, "RE") << c.name << ": the exit procedure ran once";
    if (*c.message) {
      const size_t last = r.stderr_text.rfind('\n', r.stderr_text.size() < 2 ? 0 : r.stderr_text.size() - 2);
      const size_t last_start = last == std::string::npos ? 0 : last + 1;
      EXPECT_EQ(r.stderr_text.find(c.message, last_start), last_start) << c.name << ": " << r.stderr_text;
      const std::string before = r.stderr_text.substr(0, last_start);
      if (*c.note)
        EXPECT_TRUE(before.rfind(c.note, 0) == 0 && before.find(dir.path) != std::string::npos)
            << c.name << ": " << r.stderr_text;
      else
        EXPECT_EQ(before, "") << c.name;
    } else
      EXPECT_EQ(r.stderr_text, "") << c.name;
    termios after;
    tcgetattr(slave, &after);
    EXPECT_TRUE((after.c_lflag & (ICANON | ECHO | ISIG)) == (before.c_lflag & (ICANON | ECHO | ISIG)) &&
                after.c_iflag == before.c_iflag && after.c_oflag == before.c_oflag)
        << c.name << ": the line's terminal is back in its normal mode";
    close(master);
    close(slave);
  }
}

TEST(PosixProgramEnd, EveryWayOutRunsTheExitProceduresAndRestoresTheTerminal) {
  ExpectEndings({
      {"normal end", [] { prog_halt(7); }, nullptr, 7, ""},
      {"SIGTERM while waiting", wait_then_end, [](pid_t p) { kill(p, SIGTERM); }, 0, ""},
      {"SIGHUP is a lost carrier", wait_then_end, [](pid_t p) { kill(p, SIGHUP); }, 4, ""},
      {"SIGSEGV", [] { raise(SIGSEGV); }, nullptr, 216, "Runtime error 216 at "},
      {"SIGBUS", [] { raise(SIGBUS); }, nullptr, 216, "Runtime error 216 at "},
      {"SIGFPE", [] { raise(SIGFPE); }, nullptr, 200, "Runtime error 200 at "},
      {"record file missing", [] { RecFile f; rec_check(rec_open(f, "NO-SUCH.DAT", REC_READ)); }, nullptr, 2,
       "Runtime error 2 at ", "NO-SUCH.DAT: "},
      {"record file read past its end",
       [] {
         RecFile f;
         rec_check(rec_create(f, "SHORT.DAT"));
         rec_check(rec_write(f, "ab", 2));
         rec_check(rec_seek(f, 0));
         char buf[10];
         rec_check(rec_read(f, buf, sizeof buf));
       },
       nullptr, 100, "Runtime error 100 at ", "SHORT.DAT: "},
  });
}

// The two endings that come from the machine rather than from a signal sent:
// a sanitizer build stops them first (it refuses the allocation, and reports
// the access itself), so its run leaves this test out by name.
TEST(PosixProgramEnd, HeapAndInvalidAccessEndAsRunTimeErrors) {
  ExpectEndings({
      {"a real invalid access",
       [] {
         volatile int* volatile p = nullptr;
         *p = 1;
       },
       nullptr, 216, "Runtime error 216 at "},
      {"heap exhausted",
       [] {
         static volatile size_t huge = ~size_t{0} / 2;
         void* volatile p = ::operator new(huge);
         (void)p;
       },
       nullptr, 203, "Runtime error 203 at "},
  });
}

TEST(PosixProgramEnd, BrokenLineIsALostCarrierNotAnEnd) {
  // SIGPIPE is ignored: writing to a peer that has gone drops the carrier.
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  close(sv[1]);
  ChildResult r = run_child(sv[0], [] {
    line_send("hello");
    line_flush();
    prog_halt(line_carrier() ? 5 : 6);
  });
  close(sv[0]);
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 6);
}

TEST(PosixProgramEnd, HeadlessTheLocalOnlyTextGoesToStderrAsPlainLines) {
  // No display is up in the child, as with a door run without a terminal.
  ChildResult r = run_child(-1, [] {
    con_local_note("\xC4\xC4[Pelgrim Error 005]\xC4\xC4");
    con_local_note(" \xFE Exiting...\r\n");
    con_local_note("\xDA\xC4\xBF \x82t\x82 \xB3\tx");
    prog_halt(0);
  });
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(r.stderr_text, "--[Pelgrim Error 005]--\n # Exiting...\n+-+ ete | x\n");
}

TEST(PosixProgramEnd, LoweringDtrOnStandardInputAndOutputClosesTheLine) {
  // The caller on the program's own stdin and stdout: the door's hang-up
  // closes them (the caller sees the end) while the program runs on to its
  // exit procedures.
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  const int child_end = sv[0], peer = sv[1];
  ChildResult r = run_child(
      -1,
      [child_end, peer] {
        close(peer);
        dup2(child_end, STDIN_FILENO);
        dup2(child_end, STDOUT_FILENO);
        close(child_end);
        if (!line_open_stdio()) prog_halt(8);
        line_send("bye");
        line_set_dtr(false);
        wait_for(0, clock_mono() + 30);  // until the test has seen the end and sends SIGTERM
        prog_halt(9);
      },
      [&](pid_t pid) {
        close(child_end);
        std::string got;
        char buf[64];
        pollfd p = {peer, POLLIN, 0};
        bool ended = false;
        while (!ended && poll(&p, 1, 10000) == 1) {
          ssize_t n = read(peer, buf, sizeof buf);
          ended = n <= 0;
          if (n > 0) got.append(buf, static_cast<size_t>(n));
        }
        EXPECT_TRUE(ended) << "the caller saw no end of the line";
        EXPECT_EQ(got, "bye");
        EXPECT_EQ(kill(pid, 0), 0) << "the line ended before the program did";
        kill(pid, SIGTERM);
      });
  close(peer);
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  EXPECT_EQ(r.report, "RE");
}

// ---- The program's directory ---------------------------------------------------

// The directory the program was started from: as written before its name,
// and the current directory for a bare name that PATH found (in /usr/bin,
// not a game directory).
TEST(PosixProgramDir, FromArgv0) {
  struct {
    std::string argv0, want;
  } cases[] = {
      {"./pelgrim", "./"},
      {"/opt/bbs/doors/pelgrim", "/opt/bbs/doors/"},
      {"/usr/bin/pelgrim", "/usr/bin/"},
      {"../build/pelgrim", "../build/"},
      {"linked/door", "linked/"},  // a symbolic link is not followed
      {"pelgrim", "./"},
      {"", "./"},
  };
  for (const auto& c : cases) EXPECT_EQ(posix_program_dir(c.argv0), c.want) << c.argv0;
}

TEST(PosixProgramDir, TheProgramsOwnArgv0DecidesAndAnUnwritableOneGivesWayToHere) {
  TempDir dir;
  mkdir("doors", 0755);
  mkdir("locked", 0555);
  struct {
    const char* argv0;
    const char* want;
  } cases[] = {{"doors/pelgrim", "doors/"}, {"locked/pelgrim", "./"}};
  for (const auto& c : cases) {
    if (geteuid() == 0 && std::string(c.argv0) == "locked/pelgrim") continue;  // root writes anywhere
    ChildResult r = run_child(-1, [&c] {
      char* argv[] = {const_cast<char*>(c.argv0), nullptr};
      prog_start(1, argv);
      prog_halt(prog_dir() == c.want ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << c.argv0;
  }
}

// ---- The descriptors the program was started with ------------------------------

// Only a descriptor open before the note counts as handed to the program: not
// one closed then, nor one the program opens later on its number; a closed
// standard input is filled with /dev/null so that no later open lands there.
TEST(PosixProgramFds, TheNoteTellsHandedDescriptorsFromTheProgramsOwn) {
  ChildResult r = run_child(-1, [] {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) _exit(10);
    const int closed = open("/dev/null", O_RDONLY);
    close(closed);
    close(STDIN_FILENO);
    prog_note_open_fds();
    struct stat in, null;
    if (fstat(STDIN_FILENO, &in) != 0 || stat("/dev/null", &null) != 0 || in.st_rdev != null.st_rdev)
      _exit(11);
    if (prog_fd_open_at_start(STDIN_FILENO)) _exit(12);  // it was closed when noted
    if (!prog_fd_open_at_start(pair[0]) || !prog_fd_open_at_start(pair[1])) _exit(13);
    if (!prog_fd_open_at_start(STDERR_FILENO)) _exit(14);
    if (prog_fd_open_at_start(closed) || prog_fd_open_at_start(-1) || prog_fd_open_at_start(5000))
      _exit(15);
    const int own = open("/dev/null", O_RDONLY);  // takes the lowest free number
    if (own != closed || prog_fd_open_at_start(own)) _exit(16);
    prog_note_open_fds();  // a second call notes nothing new
    if (prog_fd_open_at_start(own)) _exit(17);
    prog_halt(0);
  });
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.stderr_text;
}

// ---- Clocks ------------------------------------------------------------------------

TEST(PosixClock, WallClockAgreesWithItself) {
  tb_reset_real_machine();
  double tod = clock_time_of_day();
  DosTime t = clock_time();
  DosDate d = clock_date();
  EXPECT_GE(tod, 0.0);
  EXPECT_LT(tod, 86400.0);
  double from_parts = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.hundredths / 100.0;
  double diff = std::fabs(from_parts - tod);
  EXPECT_TRUE(diff < 2.0 || diff > 86398.0) << tod << " vs " << from_parts;
  EXPECT_GE(d.year, 2024);
  EXPECT_TRUE(d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.dow >= 0 && d.dow <= 6);
  EXPECT_TRUE(t.hundredths >= 0 && t.hundredths <= 99);
  double m1 = clock_mono(), m2 = clock_mono();
  EXPECT_LE(m1, m2);
  tb_reset();
}

}  // namespace

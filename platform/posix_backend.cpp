// The real machine's backend: clocks, the blocking wait, local keys, the bell,
// the end of the program and the SysOp's shell. The line's hooks are in
// posix_line.cpp, the terminal in posix_display.cpp.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/dirwatch.h"
#include "platform/posix.h"
#include "platform/program.h"
#include "platform/waiting.h"

bool posix_timeout_left(double until, double now, struct timespec& left) {
  if (std::isinf(until) && until > 0) return false;
  left = {0, 0};
  const double rest = until - now;
  if (!(rest > 0)) return true;
  // Whole seconds, then the fraction rounded up to the next nanosecond: a wait
  // never ends before its deadline, and never a millisecond after it.
  constexpr double kLongest = 1e9;  // seconds; far beyond any deadline of the program
  const double whole = std::floor(std::fmin(rest, kLongest));
  long nsec = static_cast<long>(std::ceil((std::fmin(rest, kLongest) - whole) * 1e9));
  time_t sec = static_cast<time_t>(whole);
  if (nsec >= 1000000000L) {
    ++sec;
    nsec -= 1000000000L;
  }
  left = {sec, nsec};
  return true;
}

namespace {

// ---- Clocks ----------------------------------------------------------------

double posix_mono() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The local wall clock broken down, with the nanoseconds of the second. The
// door reads its clock on every send and every key, so the breakdown is made
// once a second and kept (a change of zone or summer time takes effect at a
// whole second).
struct tm local_now(long& nsec) {
  static time_t broken_sec = -1;
  static struct tm broken = {};
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  if (ts.tv_sec != broken_sec) {
    localtime_r(&ts.tv_sec, &broken);
    broken_sec = ts.tv_sec;
  }
  nsec = ts.tv_nsec;
  return broken;
}

double posix_time_of_day() {
  long ns;
  struct tm t = local_now(ns);
  // A leap second (tm_sec 60) stays inside the day.
  double s = t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec + ns / 1e9;
  return s < 86400.0 ? s : 86399.99;
}

// The wall clock is read once, at the first call; the monotonic clock
// carries it on from there.
double posix_mono_time_of_day() {
  static const double mono_origin = posix_mono();
  static const double tod_origin = posix_time_of_day();
  return std::fmod(tod_origin + (posix_mono() - mono_origin), 86400.0);
}

DosDate posix_date() {
  long ns;
  struct tm t = local_now(ns);
  return DosDate{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_wday};
}

DosTime posix_time() {
  long ns;
  struct tm t = local_now(ns);
  return DosTime{t.tm_hour, t.tm_min, t.tm_sec > 59 ? 59 : t.tm_sec, static_cast<int>(ns / 10000000)};
}

// ---- The wait ----------------------------------------------------------------

// Blocks until something the caller of wait_for may be waiting for could
// have changed: a signal, a local key, a byte or hang-up on the line, the
// transmit buffer's descriptor taking more, or the deadline. wait_for
// decides what is true afterwards. True when the line's descriptors woke it
// (room to write, or trouble that the next write will tell).
bool posix_block(unsigned events, double deadline) {
  struct pollfd fds[5];
  int n = 0;
  int sig_fd = posix_signal_fd();
  if (sig_fd >= 0) fds[n++] = {sig_fd, POLLIN, 0};
  // The game directory's watch: wait_for takes its events afterwards.
  if ((events & WAIT_DIR) && watch_fd() >= 0) fds[n++] = {watch_fd(), POLLIN, 0};

  int key_i = -1;
  double until = deadline;
  if (events & WAIT_KEY) {
    int kfd = posix_display_input_fd();
    if (kfd >= 0) {
      key_i = n;
      fds[n++] = {kfd, POLLIN, 0};
      until = std::fmin(until, posix_display_key_deadline());
    }
  }

  int line_i = -1, out_i = -1;
  int lfd = line_fd_for_wait();
  if (lfd >= 0) {
    short ev = 0;
    if (events & WAIT_LINE) ev |= POLLIN;
    if (events & WAIT_HANGUP) ev |= POLLRDHUP;
    int wfd = posix_line_write_fd();
    bool out = line_tx_pending();
    if (out && (wfd == lfd || wfd < 0)) ev |= POLLOUT;
    // A line nobody waits for is left out: its hang-up would wake every wait.
    if (ev) {
      line_i = n;
      fds[n++] = {lfd, ev, 0};
    }
    if (out && wfd >= 0 && wfd != lfd) {
      out_i = n;
      fds[n++] = {wfd, POLLOUT, 0};
    }
  }

  // ppoll keeps the deadline to the nanosecond; poll's milliseconds would
  // round every timer of the program up by as much as one.
  struct timespec left;
  const bool timed = posix_timeout_left(until, posix_mono(), left);
  int r = ppoll(fds, static_cast<nfds_t>(n), timed ? &left : nullptr, nullptr);
  // A handler writes the self-pipe, so a signal either interrupts the poll
  // or shows on the pipe (now, or at once in the next poll): only then is
  // there something to read.
  if (r < 0 || (sig_fd >= 0 && fds[0].revents))
    posix_display_take_signals();
  // What the poll found is trusted: the line and the terminal are read only
  // when it reported them (posix.h); what it did not look at stays open.
  const bool answered = r >= 0;
  const short line_in = line_i >= 0 && answered ? fds[line_i].revents : 0;
  posix_line_note_input(!(answered && line_i >= 0 && (fds[line_i].events & POLLIN)) ||
                        (line_in & (POLLIN | POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)));
  if (key_i < 0 || !answered) posix_display_note_keys(true);
  if (r <= 0) {
    if (key_i >= 0) {
      if (answered) posix_display_note_keys(false);
      posix_display_expire_keys();
    }
    return false;
  }

  if (key_i >= 0) {
    short rev = fds[key_i].revents;
    if (rev & (POLLHUP | POLLERR | POLLNVAL))
      posix_display_lost();  // the SysOp's terminal is gone
    else if (rev & POLLIN)
      posix_display_pump_keys();
    else
      posix_display_note_keys(false);
    posix_display_expire_keys();
  }
  bool line_woke = false;
  for (int i : {line_i, out_i}) {
    if (i < 0) continue;
    short rev = fds[i].revents;
    if (rev) line_woke = true;
    if (rev & (POLLERR | POLLNVAL)) {
      line_note_hangup();
    } else if (rev & (POLLHUP | POLLRDHUP)) {
      // Bytes the caller sent before leaving are still read when the wait is
      // for them; the read then meets the end and drops the carrier itself.
      if (!((events & WAIT_LINE) && (rev & POLLIN))) line_note_hangup();
    }
  }
  return line_woke;
}

unsigned posix_wait(unsigned events, double deadline) {
  posix_block(events, deadline);
  return 0;
}

// The flush's bounded wait for a caller who reads slowly: the same poll,
// waiting for nothing but the transmit side, so that a signal still wakes it.
// A caller who has stopped reading (gone without a word, as on a dead TCP
// connection) must not hold the program in here: a SIGTERM or SIGHUP from the
// BBS ends it, so that the program still reaches its exit procedures before
// the BBS kills it, and the exit's flushes do not wait again.
bool posix_line_writable(double deadline) {
  for (;;) {
    if (prog_term_received() || prog_hangup_signalled()) return false;
    if (!(posix_mono() < deadline)) return false;
    if (posix_block(0, deadline)) return true;
  }
}

// ---- Keys and bell -----------------------------------------------------------

int posix_key_poll() {
  if (!posix_display_active()) return -1;
  int k = posix_display_key_pop();
  if (k >= 0) return k;
  posix_display_poll_keys();
  posix_display_expire_keys();
  return posix_display_key_pop();
}

void posix_key_flush() { posix_display_key_flush(); }
bool posix_local_terminal() { return posix_display_active(); }

void posix_beep() {
  // BEL is the terminal's bell; headless there is nothing to ring.
  if (posix_display_active()) {
    static const char bel = 7;
    ssize_t r = write(STDOUT_FILENO, &bel, 1);
    (void)r;
  }
}

// ---- End of the program --------------------------------------------------------

[[noreturn]] void posix_finish(int code, const std::string& message) {
  posix_display_end();
  posix_line_restore();
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(nullptr);
  _exit(code);
}

// ---- The SysOp's shell -----------------------------------------------------------

// What a failed start of the shell reports, as the DOS run time numbered it.
int dos_error_of(int err) {
  switch (err) {
    case ENOENT: case ENOTDIR: case ELOOP: case ENAMETOOLONG: return 2;
    case EACCES: case EPERM: case ETXTBSY: return 5;
    case ENOEXEC: return 11;
    default: return 8;
  }
}

// Waits for the SysOp's shell to end, blocked on the child and the signal
// pipe. A BBS ending the door (SIGTERM) cannot wait for the SysOp: it follows
// with SIGKILL, which would leave the node file behind and lock every later
// caller out. So the shell is hung up as its terminal would be (SIGHUP, then
// SIGKILL when it has not gone within two seconds), and the door goes on to
// its end. Without a pidfd the wait simply blocks until the shell ends.
void wait_for_shell(pid_t pid) {
  int status;
  const int child_fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (child_fd < 0) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return;
  }
  bool hung_up = false;
  double kill_at = INFINITY;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) break;
    if (!hung_up && prog_term_pending()) {
      hung_up = true;
      kill(pid, SIGHUP);
      kill(pid, SIGCONT);  // a stopped shell must run to take the hang-up
      kill_at = posix_mono() + 2.0;
    } else if (posix_mono() >= kill_at) {
      kill(pid, SIGKILL);
      kill_at = INFINITY;  // the pidfd says when it has gone
    }
    struct pollfd fds[2] = {{child_fd, POLLIN, 0}, {posix_signal_fd(), POLLIN, 0}};
    struct timespec left;
    const bool timed = posix_timeout_left(kill_at, posix_mono(), left);
    ppoll(fds, fds[1].fd >= 0 ? 2 : 1, timed ? &left : nullptr, nullptr);
    posix_display_take_signals();
  }
  close(child_fd);
}

// Gives the terminal back to this program's process group when a shell that
// ended without tidying up (killed) left its own group in the foreground;
// otherwise the display's next terminal call would stop the program.
void take_foreground() {
  if (tcgetpgrp(STDIN_FILENO) == getpgrp()) return;
  struct sigaction ign = {}, old_ttou;
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGTTOU, &ign, &old_ttou);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigaction(SIGTTOU, &old_ttou, nullptr);
}

int posix_run_shell() {
  if (!posix_display_active()) return 0;
  std::string shell = prog_getenv("COMSPEC");
  if (shell.empty()) shell = prog_getenv("SHELL");
  if (shell.empty()) shell = "/bin/sh";

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return 8;
  // Ctrl+C and Ctrl+\ in the shell reach this program too (same terminal):
  // they are the shell's, as system() has it.
  struct sigaction ign = {}, old_int, old_quit;
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGINT, &ign, &old_int);
  sigaction(SIGQUIT, &ign, &old_quit);

  const bool had_foreground = isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
  posix_display_suspend();
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    execlp(shell.c_str(), shell.c_str(), static_cast<char*>(nullptr));
    int e = errno;
    ssize_t w = write(report[1], &e, sizeof e);
    (void)w;
    _exit(127);
  }
  close(report[1]);
  int result = 0;
  if (pid < 0) {
    result = dos_error_of(errno);
  } else {
    int e = 0;
    ssize_t got;
    do {
      got = read(report[0], &e, sizeof e);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof e)) result = dos_error_of(e);
    wait_for_shell(pid);
  }
  if (had_foreground) take_foreground();
  close(report[0]);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  posix_display_resume();
  posix_display_key_flush();
  return result;
}

PlatformBackend make_posix_backend() {
  PlatformBackend b{};
  b.mono = posix_mono;
  b.time_of_day = posix_time_of_day;
  b.mono_time_of_day = posix_mono_time_of_day;
  b.date = posix_date;
  b.time = posix_time;
  b.wait = posix_wait;
  b.key_poll = posix_key_poll;
  b.key_flush = posix_key_flush;
  b.local_terminal = posix_local_terminal;
  b.beep = posix_beep;
  posix_line_hooks(b);
  b.line_writable = posix_line_writable;
  b.finish = posix_finish;
  b.run_shell = posix_run_shell;
  b.local_note = nullptr;  // the portable code writes to stderr when headless
  b.display_start = posix_display_start;
  b.display_active = posix_display_active;
  b.display_terminal_lost = posix_display_terminal_lost;
  b.display_refresh = posix_display_refresh;
  b.display_suspend = posix_display_suspend;
  b.display_resume = posix_display_resume;
  return b;
}

}  // namespace

const PlatformBackend& posix_backend() {
  static const PlatformBackend b = make_posix_backend();
  return b;
}

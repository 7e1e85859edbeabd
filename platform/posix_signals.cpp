// Signals on the real machine. The handlers only set flags (prog_note_signal)
// and write one byte into a self-pipe that the wait polls, so a signal wakes a
// blocked wait at once and is acted on there:
//   SIGHUP          lost carrier
//   SIGTERM, SIGINT the orderly end through the exit procedures, exit code 0
//   SIGWINCH        the terminal changed size (the display follows it)
//   SIGTSTP         job control's stop, while the display is up (it hands
//                   the terminal back, stops, and draws again when continued)
//   SIGPIPE         ignored: a broken line reads as a lost carrier
//   SIGSEGV, SIGBUS run-time error 216; SIGFPE run-time error 200
// A crash signal cannot wait for the next wait: its handler runs the
// program's end there and then, on its own stack (the fault may be a stack
// overflow), so that the exit procedures still run and the terminal is put
// back. A second fault inside that end restores the terminal modes directly
// and leaves.
// The heap running out is the run time's error 203 the same way: the
// allocation that fails ends the program through its exit procedures instead
// of aborting with the terminal raw and the node file left behind.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "platform/backend.h"
#include "platform/posix.h"
#include "platform/program.h"

namespace {

int pipe_fds[2] = {-1, -1};
volatile sig_atomic_t winch_seen = 0;
volatile sig_atomic_t stop_seen = 0;
volatile sig_atomic_t in_crash = 0;
// The controlling terminal's modes before anything changed them.
struct termios tty_at_start;
bool tty_saved = false;
alignas(16) char alt_stack[256 * 1024];

void wake() {
  if (pipe_fds[1] >= 0) {
    char b = 1;
    ssize_t r = write(pipe_fds[1], &b, 1);  // a full pipe already wakes the wait
    (void)r;
  }
}

void on_flag_signal(int sig) {
  int saved_errno = errno;
  if (sig == SIGWINCH)
    winch_seen = 1;
  else if (sig == SIGTSTP)
    stop_seen = 1;
  else
    prog_note_signal(sig == SIGINT ? SIGTERM : sig);
  wake();
  errno = saved_errno;
}

void on_crash_signal(int sig) {
  if (in_crash) {
    posix_emergency_restore();
    _exit(sig == SIGFPE ? 200 : 216);
  }
  in_crash = 1;
  prog_run_error(sig == SIGFPE ? 200 : 216);
}

void on_heap_exhausted() {
  // A second failure inside the end (the exit procedures allocate too) throws
  // as usual instead of coming back here.
  std::set_new_handler(nullptr);
  prog_run_error(203);
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void posix_install_signals() {
  if (pipe_fds[0] < 0 && pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) pipe_fds[0] = pipe_fds[1] = -1;
  if (!tty_saved && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &tty_at_start) == 0)
    tty_saved = true;

  stack_t ss = {};
  ss.ss_sp = alt_stack;
  ss.ss_size = sizeof alt_stack;
  sigaltstack(&ss, nullptr);

  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGWINCH}) install(sig, on_flag_signal, SA_RESTART);
  install(SIGPIPE, SIG_IGN, 0);
  // SA_NODEFER lets a fault inside the crash path reach the handler again,
  // which then restores the terminal directly instead of dying in raw mode.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE}) install(sig, on_crash_signal, SA_ONSTACK | SA_NODEFER);
  std::set_new_handler(on_heap_exhausted);
}

int posix_signal_fd() { return pipe_fds[0]; }

unsigned posix_signal_drain() {
  if (pipe_fds[0] >= 0) {
    char buf[64];
    while (read(pipe_fds[0], buf, sizeof buf) > 0) {
    }
  }
  unsigned seen = (winch_seen ? POSIX_SEEN_RESIZE : 0u) | (stop_seen ? POSIX_SEEN_STOP : 0u);
  winch_seen = 0;
  stop_seen = 0;
  return seen;
}

void posix_take_stop_signal() {
  struct sigaction now = {};
  if (sigaction(SIGTSTP, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) return;
  install(SIGTSTP, on_flag_signal, SA_RESTART);
}

void posix_stop_now() {
  struct sigaction dfl = {}, taken = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &taken);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &taken, nullptr);
}

void posix_emergency_restore() {
  posix_line_restore();
  if (tty_saved) {
    tcsetattr(STDIN_FILENO, TCSANOW, &tty_at_start);
    static const char show_cursor[] = "\033[?25h\033[0m\r\n";
    ssize_t r = write(STDOUT_FILENO, show_cursor, sizeof show_cursor - 1);
    (void)r;
  }
}

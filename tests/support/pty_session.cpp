// Programs in a real pseudo-terminal: a private, detached tmux server per
// session (see pty_session.h).
#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace {

// Numbers both the tmux servers and the socket files, so no name repeats within one test process.
std::atomic<int> counter{0};

double now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void pause_briefly() { usleep(20 * 1000); }

// Runs tmux with `args` on the session's server; its standard output.
std::string tmux(const PtySession& s, const std::vector<std::string>& args, int* status = nullptr) {
  // A server name and configuration of its own keep the session apart from any tmux the user is
  // running.
  std::vector<std::string> all = {"tmux", "-u", "-L", s.server, "-f", s.conf};
  all.insert(all.end(), args.begin(), args.end());
  int out[2];
  if (pipe(out) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDERR_FILENO);
    // The tests may themselves be run inside tmux, and this variable would make the new session
    // look nested.
    unsetenv("TMUX");
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp("tmux", argv.data());
    _exit(127);
  }
  // While the parent held its own copy of the write end, the read loop below would never see the
  // end of the output.
  close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  // The output is drained before the wait, because a child blocked on a full pipe would never
  // exit. An interrupted read is tried again.
  while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  // This is the raw wait status, so callers take it apart with WIFEXITED and WEXITSTATUS.
  if (status) *status = st;
  return text;
}

}  // namespace

PtySession::~PtySession() { pty_stop(*this); }

std::string pg_build_path(const std::string& name) { return std::string(PG_BUILD_DIR) + "/" + name; }

// Each inner quote closes the quoted word, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string pty_quote(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool pty_available() {
  PtySession probe;
  probe.server = "pgprobe";
  // pty_stop knows this name and does not delete it when the probe goes out of scope.
  probe.conf = "/dev/null";
  // -1 does not count as a normal exit, so the answer is false even if tmux could not be forked a
  // pipe and left the status unset.
  int status = -1;
  tmux(probe, {"-V"}, &status);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool pty_start(PtySession& s, const std::string& command, const std::string& term) {
  // A session used again must end its old server and remove its old configuration before the names
  // below are overwritten.
  pty_stop(s);
  s.server = "pgtest-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  char dir[] = "/tmp/pgpty-XXXXXX";
  if (!mkdtemp(dir)) return false;
  s.conf = std::string(dir) + "/tmux.conf";
  {
    // The inner block closes the stream, so the settings are on disk before tmux reads them.
    std::ofstream conf(s.conf);
    // No status line (the program gets all 25 rows); the pane stays after
    // the program ends, so its last screen and exit status can be read.
    conf << "set -g status off\n"
            "set -g remain-on-exit on\n"
            "set -g default-terminal " << term << "\n"
            "set -g history-limit 100\n"
            "set -g escape-time 0\n";
  }
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return false;
  // A locale already set is kept; an unset or empty one becomes C.UTF-8. The command is shell
  // text, so words with special characters need pty_quote.
  std::string wrapped = "LC_ALL=${LC_ALL:-C.UTF-8}; export LC_ALL; " + command;
  int status = -1;
  tmux(s, {"new-session", "-d", "-x", "80", "-y", "25", "-c", cwd, "/bin/sh", "-c", wrapped}, &status);
  // True means that tmux made the session. A command that fails inside it shows up later, through
  // pty_wait_for_exit.
  s.running = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return s.running;
}

// tmux looks up key names here, so "Enter" presses the key; pty_send_text would type its five
// letters.
void pty_send_keys(PtySession& s, const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys"};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(s, args);
}

void pty_send_text(PtySession& s, const std::string& text) { tmux(s, {"send-keys", "-l", text}); }

std::string pty_screen(PtySession& s, bool colours, int history) {
  std::vector<std::string> args = {"capture-pane", "-p"};
  if (colours) args.push_back("-e");
  if (history > 0) {
    // A negative start line reaches above the visible screen: history 20 gives -20, twenty lines
    // back.
    args.push_back("-S");
    args.push_back(std::to_string(-history));
  }
  std::string text = tmux(s, args);
  // Drops the newline after the last row, so that newlines only separate rows.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Rows count from 1. A row beyond the captured text gives an empty string.
std::string pty_row(PtySession& s, int row) {
  std::string screen = pty_screen(s);
  size_t start = 0;
  for (int r = 1; r < row; ++r) {
    size_t nl = screen.find('\n', start);
    if (nl == std::string::npos) return "";
    start = nl + 1;
  }
  // On the last row find returns npos, and the huge count that results makes substr run to the end
  // of the text.
  return screen.substr(start, screen.find('\n', start) - start);
}

bool pty_wait_for_text(PtySession& s, const std::string& text, double timeout_seconds) {
  double until = now() + timeout_seconds;
  for (;;) {
    // The screen is checked before the clock, so a timeout of 0 still looks once. Text that wraps
    // onto a second row is not found, as a newline stands between the parts.
    if (pty_screen(s).find(text) != std::string::npos) return true;
    if (now() >= until) return false;
    pause_briefly();
  }
}

// Each try captures the screen afresh, so `ok` may be called many times and should not count on a
// single call.
bool pty_row_becomes(PtySession& s, int row, const std::function<bool(const std::string&)>& ok,
                     double timeout_seconds) {
  double until = now() + timeout_seconds;
  for (;;) {
    if (ok(pty_row(s, row))) return true;
    if (now() >= until) return false;
    pause_briefly();
  }
}

int pty_wait_for_exit(PtySession& s, double timeout_seconds) {
  double until = now() + timeout_seconds;
  for (;;) {
    std::string st = tmux(s, {"display-message", "-p", "#{pane_dead} #{pane_dead_status}"});
    // remain-on-exit keeps the dead pane to be asked: "1 3" means ended with status 3, and a pane
    // still running starts with "0".
    if (st.rfind("1 ", 0) == 0) return std::atoi(st.c_str() + 2);
    if (now() >= until) return -1;
    pause_briefly();
  }
}

void pty_resize(PtySession& s, int cols, int rows) {
  tmux(s, {"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

void pty_stop(PtySession& s) {
  // Must come before the configuration is removed, since the tmux command line still names that
  // file.
  if (s.running) tmux(s, {"kill-server"});
  s.running = false;
  if (!s.conf.empty() && s.conf != "/dev/null") {
    std::remove(s.conf.c_str());
    std::string dir = s.conf.substr(0, s.conf.rfind('/'));
    // rmdir takes only an empty directory, hence the file goes first.
    rmdir(dir.c_str());
    s.conf.clear();
  }
}

// ---- The caller's line ----------------------------------------------------------

CallerSocket::~CallerSocket() { caller_close(*this); }

bool caller_listen(CallerSocket& c) {
  caller_close(c);
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return false;
  c.path = std::string(cwd) + "/caller-" + std::to_string(counter++) + ".sock";
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  // The name needs room for its final zero: with Linux's 108-byte field, 107 characters are the
  // longest that fit.
  if (c.path.size() >= sizeof addr.sun_path) {
    // Deep temporary directories: a relative name still fits.
    c.path = "caller-" + std::to_string(counter++) + ".sock";
  }
  std::strcpy(addr.sun_path, c.path.c_str());
  c.listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Once listen succeeds, a program can connect before the test reaches caller_accept; the
  // connection waits in the queue.
  return c.listen_fd >= 0 && bind(c.listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
         listen(c.listen_fd, 1) == 0;
}

bool caller_accept(CallerSocket& c, double timeout_seconds) {
  pollfd p = {c.listen_fd, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(timeout_seconds * 1000)) != 1) return false;
  // Close-on-exec keeps later child programs from inheriting the line, which would hold it open
  // after caller_close.
  c.fd = accept4(c.listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
  return c.fd >= 0;
}

// Returns whatever arrived, also on time-out or hang-up, so the caller must look for `text`
// itself. Bytes read past it are included, not kept for the next call.
std::string caller_read_until(CallerSocket& c, const std::string& text, double timeout_seconds) {
  std::string got;
  double until = now() + timeout_seconds;
  while (got.find(text) == std::string::npos) {
    double left = until - now();
    if (left <= 0) break;
    pollfd p = {c.fd, POLLIN, 0};
    // The added millisecond stops a remainder such as 0.4 ms from becoming a poll that does not
    // wait.
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) != 1) break;
    char buf[1024];
    ssize_t n = read(c.fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// A door that has already hung up must fail the write, not kill the test.
void caller_write(CallerSocket& c, const std::string& bytes) {
  ssize_t r = send(c.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  (void)r;
}

void caller_close(CallerSocket& c) {
  if (c.fd >= 0) close(c.fd);
  if (c.listen_fd >= 0) close(c.listen_fd);
  if (!c.path.empty()) unlink(c.path.c_str());
  // Resetting the descriptors and path makes a second call, such as the destructor's, do nothing.
  c.fd = c.listen_fd = -1;
  c.path.clear();
}

std::string pty_on_socket_command(const CallerSocket& c, int fd, const std::string& program,
                                  const std::string& args) {
  // `args` is added unquoted so that it can hold several words; the caller quotes them where
  // needed.
  return pty_quote(pg_build_path("e2e_helpers/pg_on_socket")) + " " + pty_quote(c.path) + " " +
         std::to_string(fd) + " " + pty_quote(program) + (args.empty() ? "" : " " + args);
}

std::string file_text(const std::string& name) {
  std::string s;
  file_read_all(name, s);
  return s;
}

int framed_exit(PtySession& s, const std::string& dir) {
  // The exit code comes from the file "rc" in `dir`, not from the pane; the wait only makes sure
  // the session's command has ended.
  if (pty_wait_for_exit(s, 15) < 0) return -1;
  std::string rc = file_text(dir + "/rc");
  return rc.empty() ? -1 : std::atoi(rc.c_str());
}

void expect_terminal_restored() {
  std::string before = file_text("stty.before"), after = file_text("stty.after");
  // Without this check, two missing files would compare equal and the test would pass.
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(before, after) << "the terminal is back in its normal mode";
}

// Doors on standard input and output for the end-to-end tests.
#include "support/stdio_door.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "support/command_line.h"

// Starts a program as a child process behind a socket pair or a pseudo-terminal, then reads from
// it, writes to it and reaps it through one StdioDoor. A successful start sets pid and fd and
// clears seen. Reads append to seen, so a search also finds text that came in with an earlier
// read. The wait sets pid to -1 once the child is reaped, which keeps the destructor from
// signalling a process number that is no longer its own.
StdioDoor::~StdioDoor() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (fd >= 0) close(fd);
}

bool stdio_door_start(StdioDoor& d, const std::string& program, const std::vector<std::string>& args,
                      const std::string& stderr_file, const std::vector<std::string>& env) {
  int ends[2];
  // Close-on-exec covers both ends, so the program keeps just the copies dup2 makes, which do not
  // inherit the flag.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  CommandLine line(program, args);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int err = stderr_file.empty() ? ends[1] : open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(ends[1], 0);
    dup2(ends[1], 1);
    if (err >= 0) dup2(err, 2);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execv(program.c_str(), line.argv());
    _exit(127);
  }
  // While this copy stayed open, the test's end would not see end of file after the door exits.
  close(ends[1]);
  d.pid = pid;
  d.fd = ends[0];
  d.seen.clear();
  return true;
}

bool stdio_door_start_pty(StdioDoor& d, const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env) {
  int master = -1, slave = -1;
  winsize size = {25, 80, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // A process must lead its session before TIOCSCTTY can give it a controlling terminal.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
    if (slave > 2) close(slave);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(slave);
  d.pid = pid;
  d.fd = master;
  d.seen.clear();
  return true;
}

std::string stdio_door_read_until(StdioDoor& d, const std::string& text, double timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  while (d.seen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p = {d.fd, POLLIN, 0};
    // The cast to milliseconds rounds down; the extra one makes up for it.
    if (poll(&p, 1, static_cast<int>(left.count()) + 1) != 1) break;
    char buf[4096];
    ssize_t n = read(d.fd, buf, sizeof buf);
    // On Linux a master whose other side is closed fails with EIO instead of returning 0, so both
    // end the loop.
    if (n <= 0) break;
    d.seen.append(buf, static_cast<size_t>(n));
  }
  return d.seen;
}

void stdio_door_write(StdioDoor& d, const std::string& bytes) {
  if (d.fd >= 0) (void)!write(d.fd, bytes.data(), bytes.size());
}

int stdio_door_wait(StdioDoor& d, double timeout_seconds) {
  if (d.pid <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  int status = 0;
  for (;;) {
    pid_t r = waitpid(d.pid, &status, WNOHANG);
    if (r == d.pid) break;
    if (r < 0 || std::chrono::steady_clock::now() >= deadline) return -1;
    usleep(10 * 1000);
  }
  d.pid = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A door ended by SIGKILL (9) gives 137, as in a shell.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

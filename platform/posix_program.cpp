// The program's place in the system: the descriptors it was started with, its
// directory, the environment and the processor's time slice.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/posix.h"
#include "platform/program.h"

namespace {

// Descriptors below this are noted at start. The program's own opens take
// the lowest free numbers, a few dozen at most, so one at or above it that is
// open now was open at start as well.
constexpr int kNotedFds = 1024;
std::bitset<kNotedFds> open_at_start;
bool fds_noted = false;
std::string started_as;  // argv[0] given to prog_start, "" before

bool fd_open_now(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

}  // namespace

void prog_note_open_fds() {
  if (fds_noted) return;
  fds_noted = true;
  for (int fd = 0; fd < kNotedFds; ++fd) open_at_start[fd] = fd_open_now(fd);
  // An open takes the lowest free number: going up from 0, each one lands on
  // the stream it stands in for.
  for (int fd = 0; fd <= 2; ++fd) {
    if (open_at_start[fd]) continue;
    int got = open("/dev/null", O_RDWR);
    if (got > fd) {
      dup2(got, fd);
      close(got);
    }
  }
}

void prog_note_started_as(const std::string& argv0) { started_as = argv0; }

bool prog_fd_open_at_start(int fd) {
  if (fd < 0) return false;
  if (backend().finish != posix_backend().finish) return true;
  if (!fds_noted || fd >= kNotedFds) return fd_open_now(fd);
  return open_at_start[fd];
}

std::string prog_fd_not_a_line(int fd) {
  if (backend().finish != posix_backend().finish) return "";
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return "not open";
  if (S_ISSOCK(st.st_mode) || isatty(fd)) return "";
  if (S_ISFIFO(st.st_mode)) return "a pipe";
  if (S_ISREG(st.st_mode)) return "a regular file";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  return "not a socket or terminal";
}

bool prog_fd_is_own_terminal(int fd) {
  if (fd == STDIN_FILENO || fd == STDOUT_FILENO) return true;
  if (fd < 0 || backend().finish != posix_backend().finish || !isatty(fd)) return false;
  struct stat line;
  if (fstat(fd, &line) != 0) return false;
  for (int own : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat s;
    if (fstat(own, &s) == 0 && s.st_dev == line.st_dev && s.st_ino == line.st_ino) return true;
  }
  return false;
}

std::string posix_program_dir(const std::string& argv0) {
  // A bare name was found on PATH, in a directory of programs (/usr/bin)
  // rather than a game directory: the current directory is the game's then.
  size_t slash = argv0.rfind('/');
  if (slash == std::string::npos) return "./";
  return argv0.substr(0, slash + 1);
}

std::string prog_dir() {
  // Under the test backend the program's "directory" is the test's own.
  if (backend().finish != posix_backend().finish) return "./";
  static std::string dir;
  if (dir.empty()) {
    dir = posix_program_dir(started_as);
    // A directory the program cannot write to (an installed program): the
    // current directory serves instead.
    if (access(dir.c_str(), W_OK) != 0) dir = "./";
  }
  return dir;
}

std::string prog_getenv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

void prog_yield() { sched_yield(); }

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

bool is_executable_file(const std::string& p) {
  struct stat s;
  return stat(p.c_str(), &s) == 0 && S_ISREG(s.st_mode) && access(p.c_str(), X_OK) == 0;
}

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

std::string posix_program_dir(const std::string& argv0, const std::string& path) {
  if (argv0.empty()) return "./";
  size_t slash = argv0.rfind('/');
  if (slash != std::string::npos) return argv0.substr(0, slash + 1);
  // No slash: the shell found it on PATH; an empty entry is the current directory.
  size_t start = 0;
  for (;;) {
    size_t end = path.find(':', start);
    size_t len = (end == std::string::npos ? path.size() : end) - start;
    std::string dir = len == 0 ? std::string("./") : path.substr(start, len);
    if (dir.back() != '/') dir.push_back('/');
    if (is_executable_file(dir + argv0)) return dir;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "./";
}

std::string prog_dir() {
  // Under the test backend the program's "directory" is the test's own.
  if (backend().finish != posix_backend().finish) return "./";
  static std::string dir;
  if (dir.empty()) {
    dir = posix_program_dir(started_as, prog_getenv("PATH"));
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

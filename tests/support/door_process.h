#pragma once
// The door game started directly as a child of the test, without a terminal
// (its local screen goes to "door.err"), with the caller's line on a socket
// pair: the test can stop, kill and wait for it by its process id, limit the
// size of the files it writes and give it test-only environment settings.
// Header only.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/caller_line.h"
#include "support/command_line.h"

struct DoorProcess {
  pid_t pid = -1;
  int status = 0;
  bool exited = false, stopped = false;
  CallerLine caller;
  uid_t uid = 0;  // not 0: the door runs as this account (and gid), as a BBS's user
  gid_t gid = 0;

  // Starts "./pelgrim -H5 -P." and `args`. `file_size_limit` > 0 caps the size of any
  // file it writes (a write past it fails with EFBIG, SIGXFSZ ignored), as a
  // full disk does; `env` is set in the child only.
  // `args` come after "-H5 -P.".
  bool Start(long file_size_limit = 0, const std::vector<std::pair<std::string, std::string>>& env = {},
             const std::vector<std::string>& args = {}) {
    std::vector<std::string> words = {"-H5", "-P."};
    words.insert(words.end(), args.begin(), args.end());
    CommandLine line("./pelgrim", words);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      const int null_fd = open("/dev/null", O_RDWR);
      const int err = open("door.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      if (err >= 0) dup2(err, 2);
      if (ends[1] == 5)
        fcntl(5, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
      else
        dup2(ends[1], 5);
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      if (file_size_limit > 0) {
        signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec
        rlimit limit = {static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (uid != 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
      execv("./pelgrim", line.argv());
      _exit(127);
    }
    close(ends[1]);
    caller.socket.fd = ends[0];
    return true;
  }

  // Notes a stop or the end without waiting.
  void Poll() {
    if (pid < 0 || exited) return;
    int st = 0;
    const pid_t r = waitpid(pid, &st, WNOHANG | WUNTRACED);
    if (r != pid) return;
    if (WIFSTOPPED(st)) {
      stopped = true;
    } else {
      exited = true;
      status = st;
    }
  }
  // Waits (bounded) for `text` on the line, watching for a stop meanwhile;
  // false on time-out, on a stop and when the line closes first.
  bool Await(const std::string& text, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (caller.Until(text, 0.1) != "") return true;
      Poll();
      if (stopped || exited || caller.closed) return false;
    }
    return false;
  }
  // Waits (bounded) for the end; the exit code, or -1 on a signal or time-out.
  int WaitExit(double seconds = 10) {
    for (int i = 0; i < seconds * 100 && !exited; ++i) {
      Poll();
      if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!exited) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Kill() {
    if (pid < 0 || exited) return;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    exited = true;
  }
  ~DoorProcess() { Kill(); }
};

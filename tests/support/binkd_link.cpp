/*
 * Gives each board its own binkd by writing a configuration file from the board's record, then
 * running the program on it as child processes: one long-lived server and any number of polls.
 * binkd_configure has to come first, since it creates the folders that the configuration and the
 * output logs go into. The server's process id is kept in the board's record from start to stop,
 * while a background poll's id is handed to the caller.
 */
#include "support/binkd_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

std::string BinkdDir(const BinkdBoard& b) { return b.dir + "/binkd"; }
std::string ConfigPath(const BinkdBoard& b) { return BinkdDir(b) + "/binkd.cfg"; }

// Starts binkd with `args` in its own process group (so that the sessions it
// forks end with it), its output into `log`.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child's process id becomes its group id as well, which is why the stopping code signals
  // the negated id.
  setpgid(0, 0);
  const int null_fd = open("/dev/null", O_RDONLY);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  dup2(null_fd, 0);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // Reached only when execv fails. _exit leaves out the exit handlers and buffered output that
  // fork copied from the test.
  _exit(127);
}

// The exit status of `pid` once it ends within `seconds`; -1 when it does not
// (it is then still running).
int WaitFor(pid_t pid, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    // Death by a signal counts as 128, so a result of 0 or more means the process has ended and
    // been reaped.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    // Tested after waitpid, so a wait of 0 seconds still looks once.
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool Listening(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

}  // namespace

std::string binkd_program() {
  for (const char* p : {"/usr/sbin/binkd", "/usr/bin/binkd"})
    if (access(p, X_OK) == 0) return p;
  return "";
}

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back. Returns 0 when
// either call fails.
int binkd_free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

// Both ends build it from the member's id: the hub from its link, the member from itself. The two
// node lines therefore agree.
std::string binkd_password(const BinkdBoard& member) { return "pw" + member.id + "7x"; }

void binkd_configure(const BinkdBoard& board, const std::vector<BinkdBoard>& links, bool hub,
                     const std::string& rate) {
  const std::string d = BinkdDir(board);
  for (const char* sub : {"bso", "partial", "insecure"}) fs::create_directories(d + "/" + sub);
  fs::create_directories(board.inbound);
  // The board's port goes in here as iport and again in its members' node lines, so the ports must
  // be chosen before any board is configured.
  std::string cfg = "domain leaguenet " + d + "/bso 2\n" + "address " + board.address + "\n" +
                    "sysname \"" + board.id + "\"\nsysop \"Test SysOp\"\nlocation \"Loopback\"\n" +
                    "nodeinfo 115200,TCP,BINKP\n" + "iport " + std::to_string(board.port) + "\n" +
                    "bindaddr 127.0.0.1\n" + "log " + d + "/binkd.log\nloglevel 4\nconlog 0\n" +
                    "inbound " + board.inbound + "\n" + "inbound-nonsecure " + d + "/insecure\n" +
                    "temp-inbound " + d + "/partial\n" + "kill-dup-partial-files\n";
  for (const BinkdBoard& link : links) {
    if (hub) {
      // The hub never calls: each member fetches its own box.
      const std::string box = board.outbound + "/" + link.id;
      fs::create_directories(box);
      cfg += "node " + link.address + " - " + binkd_password(link) + " h " + box + "\n";
    } else {
      // A member's outbound folder is itself the box, with no subfolder per link. With rate "2k"
      // the line gains " -bw 2k" after the address.
      fs::create_directories(board.outbound);
      cfg += "node " + link.address + (rate.empty() ? "" : " -bw " + rate) + " 127.0.0.1:" +
             std::to_string(link.port) + " " + binkd_password(board) + " i " + board.outbound + "\n";
    }
  }
  WriteFile(ConfigPath(board), cfg);
}

bool binkd_start(BinkdBoard& board) {
  board.server = Spawn({binkd_program(), "-s", ConfigPath(board)}, BinkdDir(board) + "/server.out");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Listening(board.port)) {
    // A server that ends before it listens fails the start at once, not after the full ten
    // seconds.
    if (std::chrono::steady_clock::now() > deadline || WaitFor(board.server, 0) >= 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void binkd_stop(BinkdBoard& board) {
  // An unset id must not reach kill: -1 negated would name process 1, and 0 would mean the test's
  // own process group.
  if (board.server <= 0) return;
  kill(-board.server, SIGTERM);
  if (WaitFor(board.server, 5) < 0) {
    kill(-board.server, SIGKILL);
    WaitFor(board.server, 5);
  }
  board.server = -1;
}

pid_t binkd_poll_start(const BinkdBoard& member, const BinkdBoard& hub) {
  return Spawn({binkd_program(), "-p", "-P", hub.address, ConfigPath(member)}, BinkdDir(member) + "/poll.out");
}

bool binkd_poll(const BinkdBoard& member, const BinkdBoard& hub, double seconds) {
  const pid_t pid = binkd_poll_start(member, hub);
  const int status = WaitFor(pid, seconds);
  // A timed-out poll is still running here, so it is ended and its flags cleared before false is
  // returned.
  if (status < 0) binkd_poll_kill(member, pid);
  return status == 0;
}

void binkd_poll_kill(const BinkdBoard& member, pid_t pid) {
  kill(-pid, SIGKILL);
  WaitFor(pid, 5);
  // With an error code, a missing folder gives an empty loop instead of an exception.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(BinkdDir(member) + "/bso", ec)) {
    const std::string ext = e.path().extension().string();
    if (ext == ".bsy" || ext == ".csy") fs::remove(e.path(), ec);
  }
}

std::string binkd_partial_dir(const BinkdBoard& board) { return BinkdDir(board) + "/partial"; }

std::string binkd_log(const BinkdBoard& board) { return ReadFile(BinkdDir(board) + "/binkd.log"); }

// Debian's telnet client, in a real 80 x 25 terminal (tmux: a VT-style
// terminal with deferred wrap, whose ESC[2J does not home), calling the door
// over a loopback TCP connection in the two ways a SysOp runs a stand-alone
// telnet door:
//   - a telnet daemon (inetutils telnetd, started on the accepted connection
//     as inetd does) runs a wrapper that writes the drop file and starts the
//     door on its standard input and output, a pseudo-terminal;
//   - the door itself speaks telnet (-T) on the connection, handed to it as
//     its standard input and output (as socat or a systemd socket unit does)
//     or as a descriptor with -H.
// With -A the door asks the terminal (tmux answers as a UTF-8 VT-style one).
// Each visit: the menu in its rows, the first Enter changes the difficulty and
// the visit goes on, Backspace in the codeword field, the player at his cell
// (in UTF-8), a move in play, and the client closed with its escape (^] close) ends the door, the node file gone.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "support/command_line.h"
#include "support/door_dir.h"
#include "support/pty_session.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

const char* const kTelnet = "/usr/bin/telnet";
const char* const kTelnetd = "/usr/sbin/telnetd";

// One pellet to the player's right, and more beyond it: a move right scores
// without ending the level. The ghost is walled in.
const std::vector<std::string> kLevel = {"#######", "#S...!#", "#######", "###G###", "#######"};

// A loopback listener on a port the system picks.
struct Listener {
  int fd = -1;
  int port = 0;
  ~Listener() {
    if (fd >= 0) close(fd);
  }
  bool Open() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return false;
    port = ntohs(a.sin_port);
    return true;
  }
  // The next connection (bounded), or -1.
  int Accept(double seconds) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(seconds * 1000)) != 1) return -1;
    return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  }
};

// How the connection reaches the door.
struct Route {
  const char* name;
  bool daemon;                    // through telnetd and the wrapper
  std::vector<std::string> args;  // the door's options
  bool on_h5;                     // the connection as descriptor 5 (-H5), else stdio
};

// Test names carry the route's name, and so do failures.
void PrintTo(const Route& r, std::ostream* os) { *os << r.name; }

class TelnetClients : public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override {
    if (!pty_available()) GTEST_SKIP() << "tmux is not installed";
    if (access(kTelnet, X_OK) != 0)
      GTEST_SKIP() << kTelnet << " is missing (Debian package inetutils-telnet; scripts/install-deps)";
    if (GetParam().daemon && access(kTelnetd, X_OK) != 0)
      GTEST_SKIP() << kTelnetd << " is missing (Debian package inetutils-telnetd; scripts/install-deps)";
    PrepareDoorDir({kLevel});
    if (HasFatalFailure()) return;
    // The wrapper a SysOp puts in front of the door: the drop file for the
    // caller in the node's directory, then the door in the game directory.
    // It notes the door's process id for the test.
    ASSERT_EQ(file_replace("pelgrim-door",
                           "#!/bin/sh\n"
                           "node=" + dir.path + "/node1\n"
                           "mkdir -p \"$node\"\n"
                           "printf '%s\\r\\n' \"Telnet Door\" Sam Sysop COM1 \"38400 BAUD,N,8,1\" 0 \\\n"
                           "  Guest Caller Somewhere 1 30 60 > \"$node/DORINFO1.DEF\"\n"
                           "cd " + pty_quote(dir.path) + " && echo $$ > door.pid && exec ./pelgrim -P\"$node\" -N1 \"$@\"\n"),
              0);
    ASSERT_EQ(chmod("pelgrim-door", 0755), 0);
  }

  void TearDown() override {
    pty_stop(client);
    if (server > 0) {
      kill(server, SIGKILL);
      waitpid(server, nullptr, 0);
    }
  }

  // The client connects; the accepted connection goes to the daemon or the door.
  void Connect() {
    const Route& route = GetParam();
    Listener listener;
    ASSERT_TRUE(listener.Open());
    ASSERT_TRUE(pty_start(client, std::string(kTelnet) + " 127.0.0.1 " + std::to_string(listener.port)));
    const int conn = listener.Accept(10);
    ASSERT_GE(conn, 0) << pty_screen(client);
    std::vector<std::string> argv;
    if (route.daemon) {
      std::string login = dir.path + "/pelgrim-door";
      for (const auto& a : route.args) login += " " + a;
      argv = {kTelnetd, "-E", login};
    } else {
      argv = {dir.path + "/pelgrim-door"};
      if (route.on_h5) argv.push_back("-H5");
      argv.insert(argv.end(), route.args.begin(), route.args.end());
    }
    CommandLine line(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()));
    server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
      const int err = open("server.err", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      const int null_fd = open("/dev/null", O_RDWR);
      if (route.on_h5) {
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        if (conn == 5)
          fcntl(5, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
        else
          dup2(conn, 5);
      } else {
        dup2(conn, 0);
        dup2(conn, 1);
      }
      dup2(err, 2);
      execv(line.argv()[0], line.argv());
      _exit(127);
    }
    close(conn);
  }

  // Waits (bounded) until row `row` satisfies `ok`.
  bool RowBecomes(int row, const std::function<bool(const std::string&)>& ok, double seconds = 10) {
    return pty_row_becomes(client, row, ok, seconds);
  }
  bool RowHas(int row, const std::string& text, double seconds = 10) {
    return RowBecomes(row, [&](const std::string& r) { return r.find(text) != std::string::npos; }, seconds);
  }

  // The door has ended (bounded): its process is gone or a zombie. Through
  // the daemon the door is not the test's child, and the daemon itself ends
  // as soon as the client goes.
  bool DoorEnded(double seconds) {
    const std::string pid = file_text("door.pid");
    if (pid.empty()) return false;
    const std::string stat = "/proc/" + std::to_string(std::atoi(pid.c_str())) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      if (server > 0 && waitpid(server, nullptr, WNOHANG) == server) server = -1;
      const std::string s = file_text(stat);
      const size_t paren = s.rfind(')');
      if (s.empty() || (paren != std::string::npos && s.compare(paren, 3, ") Z") == 0)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  TempDir dir;
  PtySession client;
  pid_t server = -1;
};

// The column (1-based, in characters) where `text` starts in `row`, 0 if absent.
int ColumnOf(const std::string& row, const std::string& text) {
  const size_t at = row.find(text);
  if (at == std::string::npos) return 0;
  int col = 1;
  for (size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++col;
  return col;
}

// The number after "Score:" in the status row, -1 if none.
int ScoreOf(const std::string& row) {
  size_t at = row.find("Score:");
  if (at == std::string::npos) return -1;
  at += 6;
  while (at < row.size() && row[at] == ' ') ++at;
  if (at == row.size() || !isdigit(static_cast<unsigned char>(row[at]))) return -1;
  return std::atoi(row.c_str() + at);
}

// -A on tmux, a UTF-8 terminal that answers both requests: UTF-8.
bool Utf8(const Route& r) {
  for (const auto& a : r.args)
    if (a == "-U" || a == "-A") return true;
  return false;
}

TEST_P(TelnetClients, MenuDifficultyCodewordMoveAndClose) {
  Connect();
  if (HasFatalFailure()) return;
  const bool utf8 = Utf8(GetParam());
  ASSERT_TRUE(pty_wait_for_text(client, "Quit Game", 15)) << pty_screen(client) << file_text("server.err");
  // The banner box stands from row 1 (each clear homes the cursor).
  ASSERT_TRUE(RowHas(8, "[v1.20b]")) << pty_screen(client);
  if (utf8) {
    // The glyphs drawn as Unicode, the divider row after the 80-column rule
    // in its place.
    EXPECT_EQ(pty_row(client, 1).rfind(" \u250C\u2500", 0), 0u) << pty_screen(client);
    EXPECT_EQ(ColumnOf(pty_row(client, 11), "\u2502"), 38) << pty_screen(client);
    EXPECT_EQ(ColumnOf(pty_row(client, 12), "Difficulty level : [2] [Normal]"), 45) << pty_screen(client);
  }
  // The items in the rows of the PC layout, in code page 437 too: the cursor
  // is placed where a PC terminal wraps after the 80-column rule. (The code
  // page 437 glyphs are no UTF-8 and leave no cell in the captured row, so
  // only what stands left of the divider is counted in columns.)
  EXPECT_EQ(ColumnOf(pty_row(client, 13), "Play Game"), 15) << pty_screen(client);
  EXPECT_EQ(ColumnOf(pty_row(client, 14), "Instructions"), 14) << pty_screen(client);
  EXPECT_EQ(ColumnOf(pty_row(client, 15), "High Scores"), 14) << pty_screen(client);
  EXPECT_EQ(ColumnOf(pty_row(client, 16), "Quit Game"), 15) << pty_screen(client);

  // Enter on the first item: Expert, then Granny; the visit goes on.
  pty_send_keys(client, {"Enter"});
  ASSERT_TRUE(RowHas(12, "Expert")) << pty_screen(client);
  pty_send_keys(client, {"Enter"});
  ASSERT_TRUE(RowHas(12, "Granny")) << pty_screen(client);

  // Play Game: the codeword field takes Backspace (the client sends DEL).
  pty_send_keys(client, {"Down", "Enter"});
  ASSERT_TRUE(RowHas(12, "CodeWord :")) << pty_screen(client);
  pty_send_text(client, "AB");
  ASSERT_TRUE(RowHas(12, "CodeWord : AB")) << pty_screen(client);
  pty_send_keys(client, {"BSpace"});
  pty_send_text(client, "C");
  ASSERT_TRUE(RowHas(12, "CodeWord : AC")) << pty_screen(client);
  pty_send_keys(client, {"BSpace", "BSpace", "Enter"});
  ASSERT_TRUE(pty_wait_for_text(client, "Press space bar to continue", 10)) << pty_screen(client);

  // A move right eats the pellet: the score on the status row. (In code
  // page 437 the maze's blocks are no UTF-8, so the screen shows little of
  // the level; the status row's text still arrives.)
  pty_send_text(client, " ");
  if (utf8) {
    ASSERT_TRUE(RowBecomes(22, [](const std::string& r) { return r.find("Press space") == std::string::npos; }))
        << pty_screen(client);
  }
  ASSERT_EQ(ScoreOf(pty_row(client, 23)), 0) << pty_screen(client);
  if (utf8) {
    // The player at his start, (2,2).
    EXPECT_EQ(ColumnOf(pty_row(client, 2), "\u263A"), 2) << pty_screen(client);
  }
  pty_send_keys(client, {"Right"});
  ASSERT_TRUE(RowBecomes(23, [](const std::string& r) { return ScoreOf(r) > 0; })) << pty_screen(client);

  // The client's escape, then "close": the door ends, its node file gone.
  ASSERT_TRUE(fs::exists("PLGRUSE.FLG"));
  pty_send_keys(client, {"C-]"});
  ASSERT_TRUE(pty_wait_for_text(client, "telnet>", 5)) << pty_screen(client);
  pty_send_text(client, "close");
  pty_send_keys(client, {"Enter"});
  // The door notices the hang-up within its usual 2 s; the bound leaves
  // room for a busy machine.
  EXPECT_TRUE(DoorEnded(4)) << "the door did not end after the client closed\n" << pty_screen(client);
  EXPECT_FALSE(fs::exists("PLGRUSE.FLG"));
}

INSTANTIATE_TEST_SUITE_P(Lines, TelnetClients,
                         ::testing::Values(Route{"TelnetDaemon", true, {}, false},
                                           Route{"TelnetDaemonUtf8", true, {"-U"}, false},
                                           Route{"DoorTelnetOnStdio", false, {"-T"}, false},
                                           Route{"DoorTelnetUtf8OnH5", false, {"-T", "-U"}, true},
                                           Route{"TelnetDaemonProbed", true, {"-A"}, false}),
                         [](const ::testing::TestParamInfo<Route>& info) { return std::string(info.param.name); });

}  // namespace

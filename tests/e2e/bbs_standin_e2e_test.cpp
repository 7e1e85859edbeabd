// The door as a BBS that runs doors on a pseudo-terminal starts it: it writes
// DOOR32.SYS with comm type 2 and handle -1 into a drop directory, runs the
// door there with TERM set and the SysOp guide's arguments, and either takes
// the door's terminal as the caller's line (stdio) or waits on a loopback
// port for the door to connect back and relays what it sends (socket). Both
// with a code page 437 caller and with -U for a UTF-8 one.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/door_dir.h"
#include "support/pty_session.h"
#include "support/stdio_door.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

const std::string kDoor32 =
    "2\r\n-1\r\n115200\r\nStand-in BBS 0.5\r\n1\r\nJohn Smith\r\njsmith\r\n10\r\n60\r\n1\r\n1\r\n";

// A listening loopback socket on a port the system chose; its port in `port`.
int Listen(int& port) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 1) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return -1;
  port = ntohs(a.sin_port);
  return s;
}

// Reads the caller's side until `text` arrives, emptying the door's terminal
// meanwhile (in socket mode the SysOp's screen is drawn there, and a full
// terminal would hold the door up).
bool ReadUntil(int caller, StdioDoor& door, std::string& seen, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (seen.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pollfd p[2] = {{caller, POLLIN, 0}, {door.fd, POLLIN, 0}};
    if (poll(p, caller == door.fd ? 1 : 2, 200) < 0) return false;
    char buf[4096];
    if (caller != door.fd && (p[1].revents & POLLIN)) (void)!read(door.fd, buf, sizeof buf);
    if (p[0].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(caller, buf, sizeof buf);
      if (n <= 0) return false;
      seen.append(buf, static_cast<size_t>(n));
    }
  }
  return true;
}

TEST(BbsStandInE2e, StdioAndConnectBackWithBothCharsets) {
  TempDir dir;
  PrepareDoorDirShipped("");  // the game directory, with no drop file of its own
  fs::create_directories("drop/node1");
  ASSERT_EQ(file_replace("drop/node1/DOOR32.SYS", kDoor32), 0);
  const std::string drop = fs::absolute("drop/node1").string();
  for (bool socket_mode : {false, true}) {
    for (bool utf8 : {false, true}) {
      SCOPED_TRACE(std::string(socket_mode ? "io socket" : "io stdio") + (utf8 ? ", UTF-8" : ", cp437"));
      int port = 0, listener = -1;
      std::string command = "exec ./pelgrim -P" + drop + " -N1 -3";
      if (socket_mode) {
        listener = Listen(port);
        ASSERT_GE(listener, 0);
        command += " -C" + std::to_string(port);
      }
      if (utf8) command += " -U";
      StdioDoor door;
      ASSERT_TRUE(stdio_door_start_pty(door, "/bin/sh", {"-c", command}, {"TERM=xterm-256color", "LC_ALL=C.UTF-8"}));
      int caller = door.fd;
      if (socket_mode) {
        pollfd p = {listener, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 15000), 1) << "the door did not connect back";
        caller = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        close(listener);
        ASSERT_GE(caller, 0);
      }
      std::string seen;
      EXPECT_TRUE(ReadUntil(caller, door, seen, "Quit Game")) << seen;
      EXPECT_NE(seen.find(" Pelgrim v1.20b"), std::string::npos);
      // The menu's divider: code page 437's line as one byte, or as UTF-8.
      const std::string line = utf8 ? "\xE2\x94\x80" : "\xC4\xC4\xC4";
      EXPECT_NE(seen.find(line), std::string::npos);
      if (utf8) {
        EXPECT_EQ(seen.find('\xC4'), std::string::npos);
      }
      ASSERT_EQ(write(caller, "\x1b", 1), 1);
      EXPECT_TRUE(ReadUntil(caller, door, seen, " Returning to BBS ")) << seen;
      if (socket_mode) {
        // The door closes its connection when it ends.
        std::string rest;
        ReadUntil(caller, door, rest, "(closed)");
        close(caller);
      }
      EXPECT_EQ(stdio_door_wait(door, 15), 0);
    }
  }
}

}  // namespace

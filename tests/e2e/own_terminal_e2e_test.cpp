// A BBS that runs its doors on a pseudo-terminal (the door's own standard
// input, output and error, TERM set) and says so with -H0, -H1, a DOOR32.SYS
// handle of 0 or -1, or a DOOR32.SYS descriptor that is that same terminal:
// the caller is on the door's own terminal, so the SysOp's screen is never
// started there, and not one byte of its set-up comes before the door's own.
#include <gtest/gtest.h>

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

std::string Door32(const std::string& handle) {
  return "2\r\n" + handle + "\r\n38400\r\nSome BBS\r\n17\r\nJOHN SMITH\r\nJOHNNY\r\n30\r\n45\r\n1\r\n1\r\n";
}

TEST(OwnTerminalE2e, NoSysopScreenOnTheCallersTerminal) {
  TempDir dir;
  PrepareDoorDirShipped("");
  const std::string dorinfo = DorinfoText();
  struct Row {
    const char* what;
    std::string drop_file, drop_text, command;
  };
  const Row rows[] = {
      {"stdio", "DORINFO1.DEF", dorinfo, "./pelgrim -P. -N1"},
      {"-H0", "DORINFO1.DEF", dorinfo, "./pelgrim -P. -N1 -H0"},
      {"-H1", "DORINFO1.DEF", dorinfo, "./pelgrim -P. -N1 -H1"},
      {"DOOR32.SYS handle -1", "DOOR32.SYS", Door32("-1"), "./pelgrim -P. -3"},
      {"DOOR32.SYS handle 0", "DOOR32.SYS", Door32("0"), "./pelgrim -P. -3"},
      {"DOOR32.SYS naming the terminal as 5", "DOOR32.SYS", Door32("5"), "exec ./pelgrim -P. -3 -R 5<&0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove("DORINFO1.DEF");
    fs::remove("DOOR32.SYS");
    ASSERT_EQ(file_replace(row.drop_file, row.drop_text), 0);
    StdioDoor d;
    ASSERT_TRUE(stdio_door_start_pty(d, "/bin/sh", {"-c", row.command}, {"TERM=xterm", "LC_ALL=C.UTF-8"}));
    const std::string seen = stdio_door_read_until(d, "Quit Game", 20);
    ASSERT_NE(seen.find("Quit Game"), std::string::npos) << seen;
    // The door's own first line and colours come first: no terminal set-up
    // (keypad, scroll region, clear) before them.
    EXPECT_EQ(seen.rfind(" \r\n\x1b[0;37m", 0), 0u) << seen.substr(0, 80);
    for (const char* setup : {"\x1b[?1h", "\x1b=", "\x1b[1;24r", "\x1b[?25l", "\x1b(B"})
      EXPECT_EQ(seen.find(setup), std::string::npos) << seen;
    stdio_door_write(d, "\x1b");
    EXPECT_NE(stdio_door_read_until(d, " Returning to BBS ", 10).find(" Returning to BBS "), std::string::npos);
    EXPECT_EQ(stdio_door_wait(d, 15), 0);
  }
}

}  // namespace

// DOOR32.SYS: the pure reader on the lines today's BBSes write and on damaged
// and hostile ones, and start-up choosing the caller's line from the file's
// comm type and handle, with -H, -D, -N and -R on the command line winning.
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

#include "doorkit/dropfiles.h"
#include "platform/line.h"
#include "startup_fixture.h"

namespace {

using startup_test::KitTest;
namespace fs = std::filesystem;

using Door32Test = KitTest;

// The eleven lines of a DOOR32.SYS for a telnet caller on descriptor 9.
std::vector<std::string> Door32Lines(const std::string& type = "2",
                                     const std::string& handle = "9") {
  return {type, handle, "38400", "Some BBS v1.0", "17", "JOHN SMITH", "JOHNNY", "30",
          "45", "1", "3"};
}

std::vector<std::string> With(std::vector<std::string> lines, size_t n, const std::string& value) {
  if (lines.size() < n) lines.resize(n);
  lines[n - 1] = value;
  return lines;
}

TEST(Door32ReaderTest, Fields) {
  const DropRead r = ReadDoor32Sys(Door32Lines());
  ASSERT_EQ(r.run_error, 0);
  const DropInfo& d = r.info;
  EXPECT_EQ(d.comm_type, 2);
  EXPECT_EQ(d.comm_handle, 9);
  EXPECT_EQ(d.com_port, 1);
  EXPECT_EQ(d.baud_rate, 38400u);
  EXPECT_TRUE(d.whole_names);
  EXPECT_EQ(d.user_name, "JOHN SMITH");  // start-up puts it in proper case
  EXPECT_EQ(d.security_level, 30);
  EXPECT_DOUBLE_EQ(d.time_allowed, 45 * 60);
  EXPECT_TRUE(d.ansi);
  EXPECT_EQ(d.node, 3);
  // The BBS software is not the BBS's name; the file names no SysOp, no
  // halves of the caller's name and no location.
  for (const std::string* text : {&d.bbs_name, &d.sysop_name, &d.sysop_first_name,
                                  &d.user_first_name, &d.user_location})
    EXPECT_EQ(*text, "");
}

// Comm type and handle: 0 is local whatever the handle; 1 and 2 are remote
// with a descriptor, 0 (or a negative one) being standard input and output; anything that is not
// a descriptor number names a line the door cannot use.
TEST(Door32ReaderTest, CommTypeAndHandle) {
  struct Row {
    std::string type, handle;
    int run_error, com_port, comm_handle;
  };
  const Row rows[] = {
      {"0", "0", 0, 0, DROP_HANDLE_NONE},
      {"0", "junk", 0, 0, DROP_HANDLE_NONE},
      {"1", "5", 0, 1, 5},
      {"2", "7", 0, 1, 7},
      {"1", "0", 0, 1, 0},
      {"2", "0", 0, 1, 0},
      {"2", " 12 extra", 0, 1, 12},
      {"2", "2147483647", 0, 1, 2147483647},
      {"2", "-1", 0, 1, 0},                  // stdio, as 0
      {"1", "-2147483648", 0, 1, 0},
      {"2", "abc", 0, 1, DROP_HANDLE_BAD},
      {"2", "", 0, 1, DROP_HANDLE_BAD},       // blank is not "0"
      {"1", "   ", 0, 1, DROP_HANDLE_BAD},
      {"2", "99999999999999999999", 0, 1, DROP_HANDLE_BAD},
      {"2", std::string("5\0", 2), 0, 1, DROP_HANDLE_BAD},
      {"3", "5", 0, 1, DROP_HANDLE_BAD},      // a type the door does not know
      {"-1", "5", 0, 1, DROP_HANDLE_BAD},
      {"", "5", 0, 0, DROP_HANDLE_NONE},      // a blank line reads as 0, as in DOOR.SYS
      {"telnet", "5", 106, 0, 0},
      {"99999999999", "5", 106, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("type '" + row.type + "' handle '" + row.handle + "'");
    const DropRead r = ReadDoor32Sys(Door32Lines(row.type, row.handle));
    EXPECT_EQ(r.run_error, row.run_error);
    if (r.run_error != 0) continue;
    EXPECT_EQ(r.info.com_port, row.com_port);
    EXPECT_EQ(r.info.comm_handle, row.comm_handle);
  }
}

TEST(Door32ReaderTest, NumbersNamesAndEmulation) {
  struct Row {
    size_t line;
    std::string value;
    int run_error;
    std::function<void(const DropInfo&)> check;
  };
  const std::string huge_text(10000, 'A');
  const Row rows[] = {
      {3, "115200", 0, [](auto& d) { EXPECT_EQ(d.baud_rate, 115200u); }},
      {3, "2147483647", 0, [](auto& d) { EXPECT_EQ(d.baud_rate, 2147483647u); }},
      {3, "-9600", 0, [](auto& d) { EXPECT_EQ(d.baud_rate, 0u); }},
      {3, "", 0, [](auto& d) { EXPECT_EQ(d.baud_rate, 0u); }},
      {3, "fast", 106, nullptr},
      {6, "", 0, [](auto& d) { EXPECT_EQ(d.user_name, "JOHNNY"); }},  // the alias then
      {6, huge_text, 0, [](auto& d) { EXPECT_EQ(d.user_name, std::string(50, 'A')); }},
      {6, std::string("\0J\0O\x1b[2J", 8), 0, [](auto& d) { EXPECT_EQ(d.user_name, "JO[2J"); }},
      {8, "-1", 0, [](auto& d) { EXPECT_EQ(d.security_level, 65535); }},
      {8, "high", 106, nullptr},
      {9, "0", 0, [](auto& d) { EXPECT_DOUBLE_EQ(d.time_allowed, 0); }},
      {9, "12.5", 0, [](auto& d) { EXPECT_DOUBLE_EQ(d.time_allowed, 750); }},
      {9, "-30", 0, [](auto& d) { EXPECT_DOUBLE_EQ(d.time_allowed, 0); }},
      {9, "99999999", 0, [](auto& d) { EXPECT_DOUBLE_EQ(d.time_allowed, 86400); }},
      {9, "1e300", 0, [](auto& d) { EXPECT_DOUBLE_EQ(d.time_allowed, 86400); }},
      {9, std::string(10000, '9'), 106, nullptr},
      {9, "forever", 106, nullptr},
      {10, "0", 0, [](auto& d) { EXPECT_FALSE(d.ansi); }},
      {10, "2", 0, [](auto& d) { EXPECT_TRUE(d.ansi); }},
      {10, "4", 0, [](auto& d) { EXPECT_TRUE(d.ansi); }},
      {10, "5", 0, [](auto& d) { EXPECT_FALSE(d.ansi); }},
      {10, "ANSI", 0, [](auto& d) { EXPECT_FALSE(d.ansi); }},
      {11, "0", 0, [](auto& d) { EXPECT_EQ(d.node, 0); }},  // 0: not given
      {11, "-2", 0, [](auto& d) { EXPECT_EQ(d.node, 0); }},
      {11, "70000", 0, [](auto& d) { EXPECT_EQ(d.node, 0); }},
      {11, "x", 0, [](auto& d) { EXPECT_EQ(d.node, 0); }},
      {11, "12", 0, [](auto& d) { EXPECT_EQ(d.node, 12); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("line " + std::to_string(row.line) + " '" + row.value.substr(0, 20) + "'");
    const DropRead r = ReadDoor32Sys(With(Door32Lines(), row.line, row.value));
    EXPECT_EQ(r.run_error, row.run_error);
    if (r.run_error == 0) row.check(r.info);
  }
}

// Whatever the lines hold, the reader reads only inside them and gives either
// the data, every text within its 50 characters and free of control bytes,
// or a refusal.
TEST(Door32ReaderTest, ShortAndHostileFiles) {
  struct Row {
    const char* what;
    std::vector<std::string> lines;
    int run_error;
    int com_port, comm_handle;
    double seconds;
  };
  const std::vector<std::string> full = Door32Lines();
  const Row rows[] = {
      {"empty file", {}, 0, 0, DROP_HANDLE_NONE, 0},
      {"type alone", {"2"}, 0, 1, DROP_HANDLE_BAD, 0},
      {"two lines", {"2", "9"}, 0, 1, 9, 0},
      {"up to the time", std::vector<std::string>(full.begin(), full.begin() + 9), 0, 1, 9, 2700},
      {"blank lines", std::vector<std::string>(11, ""), 0, 0, DROP_HANDLE_NONE, 0},
      {"every line 10 000 characters", std::vector<std::string>(11, std::string(10000, 'A')), 106,
       0, 0, 0},
      {"every line NUL bytes", std::vector<std::string>(11, std::string(20, '\0')), 106, 0, 0, 0},
      {"texts of 10 000 characters",
       With(With(With(full, 4, std::string(10000, 'B')), 6, std::string(10000, 'C')), 7,
            std::string(10000, 'D')),
       0, 1, 9, 2700},
      {"10 000-character numbers", With(full, 8, std::string(9999, '0') + "5"), 0, 1, 9, 2700},
      {"lines past the eleventh", With(full, 40, "extra"), 0, 1, 9, 2700},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const DropRead r = ReadDoor32Sys(row.lines);
    EXPECT_EQ(r.run_error, row.run_error);
    if (r.run_error != 0) continue;
    const DropInfo& d = r.info;
    EXPECT_EQ(d.com_port, row.com_port);
    EXPECT_EQ(d.comm_handle, row.comm_handle);
    EXPECT_DOUBLE_EQ(d.time_allowed, row.seconds);
    EXPECT_LE(d.user_name.size(), 50u);
    for (char c : d.user_name) EXPECT_GE(static_cast<uint8_t>(c), 32);
  }
}

// Start-up with "-3": the file's connection becomes the caller's line.
TEST_F(Door32Test, StartUpAppliesTheFile) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const std::string fd = std::to_string(pair[0]);
  WriteFile("DOOR32.SYS", JoinLines(Door32Lines("2", fd), "\r\n"));
  ASSERT_EQ(Init({"-3"}), TB_RETURNED) << tb_local_notes();
  EXPECT_EQ(DoorSettings.ComPort, 1);
  EXPECT_EQ(DoorSettings.LineHandle, pair[0]);
  EXPECT_TRUE(DoorSettings.LineTelnet);
  EXPECT_TRUE(line_is_open());
  EXPECT_FALSE(line_is_stdio());
  EXPECT_EQ(DoorSettings.BaudRate, 38400u);
  EXPECT_EQ(DoorSettings.UserName, "John Smith");
  EXPECT_EQ(DoorSettings.SecurityLevel, 30);
  EXPECT_DOUBLE_EQ(DoorSettings.TimeAllowed, 45 * 60);
  EXPECT_TRUE(DoorSettings.AnsiEnabled);
  EXPECT_EQ(DoorSettings.NodeNumber, 3);
  // The BBS's and the SysOp's names come from the door's configuration.
  EXPECT_EQ(DoorSettings.BbsName, "");
  EXPECT_EQ(DoorSettings.SysopName, "");
  close(pair[0]);
  close(pair[1]);
}

// Which line start-up takes: the file's, unless the command line names one.
TEST_F(Door32Test, TheLineChosen) {
  struct Row {
    std::string type, handle;
    std::vector<std::string> args;
    int com_port, line_handle;
    bool stdio, telnet;
    int node;
  };
  const Row rows[] = {
      {"0", "9", {"-3"}, 0, -1, false, false, 3},
      {"1", "9", {"-3"}, 1, 9, false, false, 3},
      {"2", "9", {"-3"}, 1, 9, false, true, 3},
      {"2", "9", {"-3", "-R"}, 1, 9, false, false, 3},
      {"2", "9", {"-r", "-3", "-N2"}, 1, 9, false, false, 2},
      {"1", "0", {"-3"}, 1, -1, true, false, 3},
      {"2", "0", {"-3"}, 1, -1, true, false, 3},  // the BBS speaks telnet itself
      {"2", "-1", {"-3"}, 1, -1, true, false, 3},  // as a BBS that runs doors on stdio writes it
      {"2", "9", {"-3", "-H5"}, 1, 5, false, false, 3},
      {"2", "junk", {"-H5", "-3"}, 1, 5, false, false, 3},
  };
  for (const Row& row : rows) {
    std::string cmd;
    for (auto& a : row.args) cmd += a + " ";
    SCOPED_TRACE("type " + row.type + " handle " + row.handle + ": " + cmd);
    Reset(TodayOptions());
    WriteFile("DOOR32.SYS", JoinLines(Door32Lines(row.type, row.handle), "\n"));
    ASSERT_EQ(Init(row.args), TB_RETURNED) << tb_local_notes();
    EXPECT_EQ(DoorSettings.ComPort, row.com_port);
    EXPECT_EQ(DoorSettings.LineHandle, row.line_handle);
    EXPECT_EQ(line_is_open(), row.com_port != 0);
    EXPECT_EQ(line_is_stdio(), row.stdio);
    EXPECT_EQ(DoorSettings.LineTelnet, row.telnet);
    EXPECT_EQ(DoorSettings.NodeNumber, row.node);
  }
}

// A handle that names no usable line is refused with the line failure text,
// as a line that cannot be opened, before anything reaches a caller.
TEST_F(Door32Test, AHandleTheDoorCannotUseIsRefused) {
  for (const char* handle : {"abc", "", "99999999999"}) {
    SCOPED_TRACE(handle);
    Reset(TodayOptions());
    WriteFile("DOOR32.SYS", JoinLines(Door32Lines("2", handle), "\r\n"));
    EXPECT_EQ(Init({"-3"}), 0);
    EXPECT_TRUE(tb_screen_contains(" Doorkite Error: FOSSIL Initialization Failed"));
    EXPECT_TRUE(tb_screen_contains(" \xFE Cannot initialize your FOSSIL driver"));
    EXPECT_FALSE(line_is_open());
    EXPECT_EQ(tb_line_output(), "");
  }
}

// Linux BBS packages write "door32.sys" lower case, with LF or CR LF.
TEST_F(Door32Test, FoundWhateverTheCaseAndLineEnd) {
  struct Row {
    std::string file, eol;
  };
  const Row rows[] = {{"door32.sys", "\n"}, {"door32.sys", "\r\n"}, {"Door32.Sys", "\r\n"},
                      {"DOOR32.SYS", "\n"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file + (row.eol == "\n" ? " LF" : " CR LF"));
    Reset(TodayOptions());
    for (auto& e : fs::directory_iterator(".")) {
      if (e.is_regular_file()) fs::remove(e.path());
    }
    WriteFile(row.file, JoinLines(Door32Lines(), row.eol));
    ASSERT_EQ(Init({"-3"}), TB_RETURNED) << tb_local_notes();
    EXPECT_EQ(DoorSettings.UserName, "John Smith");
    EXPECT_EQ(DoorSettings.NodeNumber, 3);
    EXPECT_DOUBLE_EQ(DoorSettings.TimeAllowed, 45 * 60);
  }
  Reset(TodayOptions());
  for (auto& e : fs::directory_iterator(".")) fs::remove(e.path());
  EXPECT_EQ(Init({"-3"}), 0);
  EXPECT_TRUE(tb_screen_contains(" \xFE Cannot find DOOR32.SYS!"));
}

// A time of 0 ends the visit at the first check, as any time limit does.
TEST_F(Door32Test, NoTimeLeftEndsTheVisit) {
  WriteFile("DOOR32.SYS", JoinLines(With(Door32Lines("2", "0"), 9, "0"), "\r\n"));
  ASSERT_EQ(Init({"-3"}), TB_RETURNED) << tb_local_notes();
  DoorWatch.LastCheck -= 1;
  EXPECT_EQ(tb_run([] { DoorReadKey(); }), 0);
  EXPECT_NE(tb_line_output().find("Time limit exceeded, exiting!"), std::string::npos);
}

}  // namespace

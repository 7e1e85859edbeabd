// The drop files: the pure readers of DORINFOn.DEF and DOOR.SYS on the lines
// a BBS writes and on damaged and hostile ones, the table of formats, and
// start-up finding the file whatever its letter case and applying what the
// reader gives.
#include <set>

#include "doorkit/dropfiles.h"
#include "platform/line.h"
#include "startup_fixture.h"

namespace {

using startup_test::DorinfoLines;
using startup_test::KitTest;
namespace fs = std::filesystem;

using DropFileTest = KitTest;

// Lines 1-20 of a DOOR.SYS, line 20 (graphics) given.
std::vector<std::string> DoorSysLines(const std::string& graphics = "GR") {
  return {"COM2:", "19200", "8", "1", "N", "Y", "Y", "Y", "Y", "JOHN SMITH",
          "SPRINGFIELD, IL", "555 555-5555", "555 555-5555", "SECRET", "30", "12",
          "01/01/99", "1800", "45", graphics};
}

// The reader's data; a refusal fails the test.
DropInfo Read(DropReader read, const std::vector<std::string>& lines) {
  DropRead r = read(lines);
  EXPECT_EQ(r.run_error, 0);
  return r.info;
}

TEST(DropReaderTest, DorinfoFields) {
  const DropInfo d = Read(ReadDorinfo, DorinfoLines("COM0"));
  // As the file has them: start-up puts the names in proper case.
  EXPECT_EQ(d.bbs_name, "THE DOOR BBS");
  EXPECT_EQ(d.sysop_first_name, "ADMIN");
  EXPECT_EQ(d.sysop_last_name, "");
  EXPECT_EQ(d.user_first_name, "JOHN");
  EXPECT_EQ(d.user_last_name, "SMITH");
  EXPECT_FALSE(d.whole_names);  // the full names are built from the halves
  EXPECT_EQ(d.sysop_name, "");
  EXPECT_EQ(d.user_name, "");
  EXPECT_EQ(d.user_location, "SPRINGFIELD, IL");
  EXPECT_EQ(d.com_port, 0);
  EXPECT_EQ(d.baud_rate, 38400u);
  EXPECT_FALSE(d.ansi);
  EXPECT_EQ(d.security_level, 10);
  EXPECT_DOUBLE_EQ(d.time_allowed, 1800);
  EXPECT_EQ(Read(ReadDorinfo, DorinfoLines("COM1")).com_port, 1);
}

TEST(DropReaderTest, DorinfoNumbersAndGraphics) {
  struct Row {
    std::string baud, graphics, security, minutes;
    unsigned baud_rate;
    bool ansi;
    int level;
    double seconds;
  };
  const Row rows[] = {
      {"2400 BAUD,N,8,1", "1", "5", "12.5", 2400, true, 5, 750},
      {"115200 BAUD,N,8,1", "3", " 100 extra", "0", 115200, true, 100, 0},
      {"99999999999 BAUD", "1", "1", "1", 2147483647, true, 1, 60},
      {"BAUD", "2", "-1", "-5", 0, false, 65535, -300},
      {"", "", "", "", 0, false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.baud);
    auto lines = DorinfoLines("COM0");
    lines[4] = row.baud;
    lines[9] = row.graphics;
    lines[10] = row.security;
    lines[11] = row.minutes;
    const DropInfo d = Read(ReadDorinfo, lines);
    EXPECT_EQ(d.baud_rate, row.baud_rate);
    EXPECT_EQ(d.ansi, row.ansi);
    EXPECT_EQ(d.security_level, row.level);
    EXPECT_DOUBLE_EQ(d.time_allowed, row.seconds);
  }
}

TEST(DropReaderTest, DoorSysFields) {
  struct Row {
    std::string graphics;
    bool ansi;
  };
  const Row rows[] = {{"GR", true}, {"gr", false}, {"NG", false}, {"GR ", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.graphics);
    const DropInfo d = Read(ReadDoorSys, DoorSysLines(row.graphics));
    EXPECT_EQ(d.ansi, row.ansi);
    EXPECT_EQ(d.com_port, 2);
    EXPECT_EQ(d.baud_rate, 19200u);
    EXPECT_TRUE(d.whole_names);
    EXPECT_EQ(d.user_name, "JOHN SMITH");
    EXPECT_EQ(d.user_location, "SPRINGFIELD, IL");
    EXPECT_EQ(d.security_level, 30);
    EXPECT_DOUBLE_EQ(d.time_allowed, 1800);
    // DOOR.SYS names neither the SysOp nor the BBS, nor the name's halves.
    EXPECT_EQ(d.sysop_name, "");
    EXPECT_EQ(d.bbs_name, "");
    EXPECT_EQ(d.user_first_name, "");
    EXPECT_EQ(d.user_last_name, "");
  }
}

// Damaged files run with what they hold: missing lines are empty, missing
// numbers 0, texts cut to their 50 characters, a short COM line is local.
TEST(DropReaderTest, DamagedFilesReadSafely) {
  DropInfo d = Read(ReadDorinfo, {"SHORT BBS", "SYS", "OP", "CO"});
  EXPECT_EQ(d.bbs_name, "SHORT BBS");
  EXPECT_EQ(d.com_port, 0);
  EXPECT_EQ(d.baud_rate, 0u);
  EXPECT_EQ(d.user_first_name, "");
  EXPECT_FALSE(d.ansi);
  EXPECT_DOUBLE_EQ(d.time_allowed, 0);

  auto lines = DorinfoLines("COMX");
  lines[0] = std::string(300, 'B');
  lines[6] = std::string(300, 'j');
  d = Read(ReadDorinfo, lines);
  EXPECT_EQ(d.com_port, 0);
  EXPECT_EQ(d.bbs_name, std::string(50, 'B'));
  EXPECT_EQ(d.user_first_name, std::string(50, 'j'));

  // Control bytes in the texts are dropped before the cut; letters of the PC
  // character set stay.
  lines = DorinfoLines("COM0");
  lines[0] = "\x1b[2JEVIL\rBBS\x0e";
  lines[6] = std::string("J\x08\x07\0OHN", 7) + std::string(60, '\x1b') + "X";
  lines[8] = "K\x94LN";
  d = Read(ReadDorinfo, lines);
  EXPECT_EQ(d.bbs_name, "[2JEVILBBS");
  EXPECT_EQ(d.user_first_name, "JOHNX");
  EXPECT_EQ(d.user_location, "K\x94LN");

  d = Read(ReadDoorSys, {"COM1:"});
  EXPECT_EQ(d.com_port, 1);
  EXPECT_EQ(d.user_name, "");
  EXPECT_FALSE(d.ansi);

  d = Read(ReadDorinfo, {});
  EXPECT_EQ(d.com_port, 0);
}

// A number line that holds no number is the run time's "Invalid numeric
// format": the reader refuses the file with error 106 and gives no data.
TEST(DropReaderTest, NumberLineThatIsNotANumber) {
  const char* bad[] = {"abc", "12abc", "1e999", "inf", "-"};
  for (const char* value : bad) {
    SCOPED_TRACE(value);
    auto lines = DorinfoLines("COM0");
    lines[11] = value;
    EXPECT_EQ(ReadDorinfo(lines).run_error, 106);
    lines = DorinfoLines("COM0");
    lines[10] = value;
    EXPECT_EQ(ReadDorinfo(lines).run_error, 106);
    for (size_t n : {2, 15, 18}) {
      lines = DoorSysLines();
      lines[n - 1] = value;
      EXPECT_EQ(ReadDoorSys(lines).run_error, 106) << "DOOR.SYS line " << n;
    }
  }
  EXPECT_EQ(ReadDoorSys({"COM1:", "fast"}).run_error, 106);
}

// Whatever the lines hold, a reader reads only inside them: empty files,
// missing lines, NUL bytes and 10 000-character lines give either the data,
// with every text within its 50 characters and free of control bytes, or the
// number refusal.
TEST(DropReaderTest, HostileLines) {
  const std::string nul(20, '\0');
  const std::string huge_text(10000, 'A');
  const std::string huge_digits(10000, '9');
  const std::string long_five = std::string(9999, '0') + "5";
  const std::string blanks(10000, ' ');
  auto dorinfo = [](std::vector<std::string> lines, size_t n, const std::string& value) {
    lines[n - 1] = value;
    return lines;
  };
  struct Row {
    const char* what;
    DropReader read;
    std::vector<std::string> lines;
    int run_error;
    int level;       // when read
    double seconds;  // when read
  };
  const Row rows[] = {
      {"DORINFO empty file", ReadDorinfo, {}, 0, 0, 0},
      {"DORINFO one empty line", ReadDorinfo, {""}, 0, 0, 0},
      {"DORINFO texts of 10 000 characters", ReadDorinfo,
       std::vector<std::string>(10, huge_text), 0, 0, 0},
      {"DORINFO every line 10 000 characters", ReadDorinfo,
       std::vector<std::string>(12, huge_text), 106, 0, 0},
      {"DORINFO 10 000 nines", ReadDorinfo, dorinfo(DorinfoLines(), 11, huge_digits), 106, 0,
       0},
      {"DORINFO 10 000-digit minutes", ReadDorinfo, dorinfo(DorinfoLines(), 12, huge_digits),
       106, 0, 0},
      {"DORINFO 10 000-character numbers", ReadDorinfo,
       dorinfo(dorinfo(DorinfoLines(), 11, long_five), 12, long_five), 0, 5, 300},
      {"DORINFO blank lines of 10 000", ReadDorinfo, std::vector<std::string>(12, blanks), 0,
       0, 0},
      {"DORINFO texts of NUL bytes", ReadDorinfo,
       dorinfo(dorinfo(std::vector<std::string>(12, nul), 11, "7"), 12, "1"), 0, 7, 60},
      {"DORINFO NUL in a number", ReadDorinfo,
       dorinfo(DorinfoLines(), 11, std::string("1\0", 2)), 106, 0, 0},
      {"DORINFO NUL-only lines", ReadDorinfo, std::vector<std::string>(12, nul), 106, 0, 0},
      {"DORINFO 10 000-digit baud", ReadDorinfo, dorinfo(DorinfoLines(), 5, huge_digits), 0,
       10, 1800},
      {"DOOR.SYS empty file", ReadDoorSys, {}, 0, 0, 0},
      {"DOOR.SYS first two lines", ReadDoorSys, {"COM1:", "2400"}, 0, 0, 0},
      {"DOOR.SYS every line 10 000 characters", ReadDoorSys,
       std::vector<std::string>(20, huge_text), 106, 0, 0},
      {"DOOR.SYS texts of 10 000 characters", ReadDoorSys,
       dorinfo(dorinfo(DoorSysLines(), 10, huge_text), 11, huge_text), 0, 30, 1800},
      {"DOOR.SYS baud beyond 32 bits", ReadDoorSys, dorinfo(DoorSysLines(), 2, "4294967296"),
       106, 0, 0},
      {"DOOR.SYS NUL bytes in the texts", ReadDoorSys,
       dorinfo(dorinfo(DoorSysLines(), 10, nul + "JOHN" + nul), 20, nul), 0, 30, 1800},
      {"DOOR.SYS 10 000-character numbers", ReadDoorSys,
       dorinfo(dorinfo(DoorSysLines(), 15, long_five), 18, long_five), 0, 5, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const DropRead r = row.read(row.lines);
    EXPECT_EQ(r.run_error, row.run_error);
    if (r.run_error != 0) continue;
    const DropInfo& d = r.info;
    EXPECT_EQ(d.security_level, row.level);
    EXPECT_DOUBLE_EQ(d.time_allowed, row.seconds);
    EXPECT_LE(d.baud_rate, 2147483647u);
    EXPECT_GE(d.com_port, 0);
    EXPECT_LE(d.com_port, 9);
    for (const std::string* text : {&d.bbs_name, &d.sysop_first_name, &d.sysop_last_name,
                                    &d.sysop_name, &d.user_first_name, &d.user_last_name,
                                    &d.user_name, &d.user_location}) {
      EXPECT_LE(text->size(), 50u);
      for (char c : *text) EXPECT_GE(static_cast<uint8_t>(c), 32) << "in " << *text;
    }
  }
}

// Each format has its own option letter, and none that start-up keeps for
// another option (such a format could never be chosen).
TEST(DropFormatTest, EveryFormatCanBeChosen) {
  std::set<char> letters;
  for (const DropFormat& f : DropFormats()) {
    SCOPED_TRACE(f.name);
    ASSERT_NE(f.read, nullptr);
    if (&f == &DefaultDropFormat()) {
      EXPECT_EQ(f.option, 0);
      continue;
    }
    EXPECT_FALSE(IsStartupOption(f.option));
    EXPECT_TRUE(letters.insert(f.option).second);
    EXPECT_EQ(DropFormatFor(f.option), &f);
  }
  EXPECT_EQ(DropFormatFor(0), nullptr);
  EXPECT_EQ(DropFileName(DefaultDropFormat(), 2), "DORINFO2.DEF");
  EXPECT_EQ(DropFileName(DefaultDropFormat(), -1), "DORINFO-1.DEF");
  EXPECT_EQ(DropFileName(*DropFormatFor('!'), 2), "DOOR.SYS");
  EXPECT_EQ(DropFileName(*DropFormatFor('3'), 2), "DOOR32.SYS");
}

// Start-up applies what the reader gives: the names in proper case, the full
// names built from their halves, the line opened for a COM port.
TEST_F(DropFileTest, StartUpAppliesDorinfo) {
  WriteFile("DORINFO1.DEF", JoinLines(DorinfoLines("COM0"), "\r\n"));
  ASSERT_EQ(Init({"-N1"}), TB_RETURNED) << tb_stuck_reason();
  EXPECT_EQ(DoorSettings.BbsName, "The Door BBS");
  EXPECT_EQ(DoorSettings.SysopFirstName, "Admin");
  EXPECT_EQ(DoorSettings.SysopLastName, "");
  EXPECT_EQ(DoorSettings.SysopName, "Admin ");  // an empty last name leaves the space
  EXPECT_EQ(DoorSettings.UserFirstName, "John");
  EXPECT_EQ(DoorSettings.UserLastName, "Smith");
  EXPECT_EQ(DoorSettings.UserName, "John Smith");
  EXPECT_EQ(DoorSettings.UserLocation, "Springfield, Il");
  EXPECT_EQ(DoorSettings.ComPort, 0);  // COM0: no line, but the names of the file
  EXPECT_EQ(DoorSettings.BaudRate, 38400u);
  EXPECT_FALSE(DoorSettings.AnsiEnabled);
  EXPECT_EQ(DoorSettings.SecurityLevel, 10);
  EXPECT_DOUBLE_EQ(DoorSettings.TimeAllowed, 1800);
  EXPECT_FALSE(line_is_open());
}

TEST_F(DropFileTest, StartUpAppliesDoorSys) {
  WriteFile("door.sys", JoinLines(DoorSysLines("GR"), "\r\n"));
  ASSERT_EQ(Init({"-!"}), TB_RETURNED) << tb_stuck_reason();
  EXPECT_TRUE(DoorSettings.AnsiEnabled);
  EXPECT_EQ(DoorSettings.ComPort, 2);
  EXPECT_EQ(DoorSettings.FossilPort, 1);
  EXPECT_EQ(DoorSettings.BaudRate, 19200u);
  EXPECT_EQ(DoorSettings.UserName, "John Smith");
  EXPECT_EQ(DoorSettings.UserLocation, "Springfield, Il");
  EXPECT_EQ(DoorSettings.SecurityLevel, 30);
  EXPECT_DOUBLE_EQ(DoorSettings.TimeAllowed, 1800);
  EXPECT_EQ(DoorSettings.SysopName, "");
  EXPECT_EQ(DoorSettings.BbsName, "");
  EXPECT_EQ(DoorSettings.UserFirstName, "");
  EXPECT_EQ(DoorSettings.UserLastName, "");
  EXPECT_TRUE(line_is_open());
}

// DOOR.SYS's node line (line 4) is the node unless -N gives one; a line that
// names no node 1..65535 leaves node 1.
TEST_F(DropFileTest, DoorSysNodeLine) {
  struct Row {
    std::string line4;
    std::vector<std::string> args;
    int node;
  };
  const Row rows[] = {
      {"12", {"-!"}, 12},       {"65535", {"-!"}, 65535}, {"12", {"-!", "-N3"}, 3},
      {"0", {"-!"}, 1},         {"65536", {"-!"}, 1},     {"", {"-!"}, 1},
      {"node", {"-!"}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line4);
    Reset(TodayOptions());
    std::vector<std::string> lines = DoorSysLines();
    lines[0] = "COM0:";
    lines[3] = row.line4;
    WriteFile("DOOR.SYS", JoinLines(lines, "\r\n"));
    ASSERT_EQ(Init(row.args), TB_RETURNED) << tb_stuck_reason();
    EXPECT_EQ(DoorSettings.NodeNumber, row.node);
  }
}

// Linux BBS packages write "door.sys" and "DOOR.SYS" alike, CR LF or LF.
TEST_F(DropFileTest, FoundWhateverTheCaseAndLineEnd) {
  struct Row {
    std::string file, eol;
    std::vector<std::string> args;
  };
  const Row rows[] = {
      {"DORINFO2.DEF", "\r\n", {"-N2"}},
      {"dorinfo2.def", "\n", {"-N2"}},
      {"DorInfo2.Def", "\r\n", {"-N2"}},
      {"drop/dorinfo2.def", "\n", {"-N2", "-Pdrop"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file + (row.eol == "\n" ? " LF" : " CR LF"));
    Reset(TodayOptions());
    fs::remove_all("drop");
    fs::create_directory("drop");
    for (auto& e : fs::directory_iterator(".")) {
      if (e.is_regular_file()) fs::remove(e.path());
    }
    WriteFile(row.file, JoinLines(DorinfoLines("COM0"), row.eol));
    ASSERT_EQ(Init(row.args), TB_RETURNED) << tb_local_notes();
    EXPECT_EQ(DoorSettings.UserName, "John Smith");
    EXPECT_EQ(DoorSettings.UserLocation, "Springfield, Il");
    EXPECT_DOUBLE_EQ(DoorSettings.TimeAllowed, 1800);
  }
}

// Damaged files on disk, through the whole start-up: a file that ends early,
// over-long names, control bytes, a NUL and a lone CR (which does not end a
// line).
TEST_F(DropFileTest, DamagedFilesStartSafely) {
  WriteFile("DORINFO1.DEF", "SHORT BBS\r\nSYS\r\nOP\r\nCO");
  ASSERT_EQ(Init({}), TB_RETURNED);
  EXPECT_EQ(DoorSettings.BbsName, "Short BBS");
  EXPECT_EQ(DoorSettings.ComPort, 0);
  EXPECT_EQ(DoorSettings.UserName, " ");
  EXPECT_DOUBLE_EQ(DoorSettings.TimeAllowed, 0);

  // The full name built from halves of 50 is cut to its 50 as well.
  Reset(TodayOptions());
  auto lines = DorinfoLines("COMX");
  lines[0] = std::string(300, 'B');
  lines[6] = std::string(300, 'j');
  WriteFile("DORINFO1.DEF", JoinLines(lines, "\n"));
  ASSERT_EQ(Init({}), TB_RETURNED);
  EXPECT_EQ(DoorSettings.ComPort, 0);
  EXPECT_EQ(DoorSettings.BbsName.size(), 50u);
  EXPECT_EQ(DoorSettings.UserFirstName, "J" + std::string(49, 'j'));
  EXPECT_EQ(DoorSettings.UserName.size(), 50u);

  Reset(TodayOptions());
  lines = DorinfoLines("COM0");
  lines[0] = "\x1b[2JEVIL\rBBS\x0e";
  lines[6] = std::string("J\x08\x07\0OHN", 7) + std::string(60, '\x1b') + "X";
  lines[8] = "K\x94LN";
  WriteFile("DORINFO1.DEF", JoinLines(lines, "\r\n"));
  ASSERT_EQ(Init({}), TB_RETURNED);
  EXPECT_EQ(DoorSettings.BbsName, "[2JevilBBS");
  EXPECT_EQ(DoorSettings.UserFirstName, "Johnx");
  EXPECT_EQ(DoorSettings.UserLocation, "K\x94Ln");
  EXPECT_EQ(DoorSettings.UserName, "Johnx Smith");

  Reset(TodayOptions());
  WriteFile("DORINFO1.DEF", "");
  ASSERT_EQ(Init({}), TB_RETURNED);
  EXPECT_EQ(DoorSettings.ComPort, 0);
}

// The reader's refusal ends start-up with the run-time error, reported
// through the error log; the door still ends with 0.
TEST_F(DropFileTest, NumberLineThatIsNotANumberEndsStartUp) {
  fs::remove("ERRORS.LOG");
  DoorErrors.LogErrors = true;
  auto lines = DorinfoLines("COM0");
  lines[11] = "abc";
  WriteFile("DORINFO1.DEF", JoinLines(lines, "\r\n"));
  EXPECT_EQ(Init({}), 0);
  EXPECT_EQ(tb_exit_code(), 0);
  EXPECT_FALSE(tb_run_error_shown());
  EXPECT_NE(ReadFile("ERRORS.LOG").find("Error Code: 106\r\n"), std::string::npos);
  EXPECT_TRUE(tb_screen_contains(" - Invalid numeric format"));

  Reset(TodayOptions());
  WriteFile("DOOR.SYS", JoinLines({"COM1:", "fast"}, "\r\n"));
  EXPECT_EQ(Init({"-!"}), 106);  // without the error report the code stands
}

}  // namespace

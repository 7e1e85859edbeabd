// The drop files: DORINFOn.DEF and DOOR.SYS as a BBS writes them, found
// whatever their letter case, with either line end, and damaged ones.
#include "platform/line.h"
#include "startup_fixture.h"

namespace {

using startup_test::DorinfoLines;
using startup_test::KitTest;
namespace fs = std::filesystem;

using DropFileTest = KitTest;

// Lines 1-20 of a DOOR.SYS, line 20 (graphics) given.
std::vector<std::string> DoorSysLines(const std::string& graphics) {
  return {"COM2:", "19200", "8", "1", "N", "Y", "Y", "Y", "Y", "JOHN SMITH",
          "SPRINGFIELD, IL", "555 555-5555", "555 555-5555", "SECRET", "30", "12",
          "01/01/99", "1800", "45", graphics};
}

TEST_F(DropFileTest, DorinfoFields) {
  Write("DORINFO1.DEF", Lines(DorinfoLines("COM0"), "\r\n"));
  ASSERT_EQ(Init({"-N1"}), TB_RETURNED) << tb_stuck_reason();
  EXPECT_EQ(BbsName, "The Door BBS");
  EXPECT_EQ(SysopFirstName, "Admin");
  EXPECT_EQ(SysopLastName, "");
  EXPECT_EQ(SysopName, "Admin ");  // an empty last name leaves the space
  EXPECT_EQ(UserFirstName, "John");
  EXPECT_EQ(UserLastName, "Smith");
  EXPECT_EQ(UserName, "John Smith");
  EXPECT_EQ(UserLocation, "Springfield, Il");
  EXPECT_EQ(ComPort, 0);  // COM0: no line, but the names of the file
  EXPECT_EQ(BaudRate, 38400u);
  EXPECT_FALSE(AnsiEnabled);
  EXPECT_EQ(SecurityLevel, 10);
  EXPECT_DOUBLE_EQ(TimeAllowed, 1800);
  EXPECT_FALSE(line_is_open());
}

TEST_F(DropFileTest, DorinfoNumbersAndGraphics) {
  struct Row {
    std::string baud, graphics, security, minutes;
    unsigned baud_rate;
    bool ansi;
    int level;
    double seconds;
  };
  const Row rows[] = {
      {"2400 BAUD,N,8,1", "1", "5", "12.5", 2400, true, 5, 750},
      {"115200 BAUD,N,8,1", "3", " 100 extra", "0", 115200 & 0xFFFF, true, 100, 0},
      {"BAUD", "2", "-1", "-5", 0, false, 65535, -300},
      {"", "", "", "", 0, false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.baud);
    Reset(startup_test::TodayOptions());
    auto lines = DorinfoLines("COM0");
    lines[4] = row.baud;
    lines[9] = row.graphics;
    lines[10] = row.security;
    lines[11] = row.minutes;
    Write("DORINFO1.DEF", Lines(lines, "\r\n"));
    ASSERT_EQ(Init({"-1"}), TB_RETURNED);
    EXPECT_EQ(BaudRate, row.baud_rate);
    EXPECT_EQ(AnsiEnabled, row.ansi);
    EXPECT_EQ(SecurityLevel, row.level);
    EXPECT_DOUBLE_EQ(TimeAllowed, row.seconds);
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
    Reset(startup_test::TodayOptions());
    fs::remove_all("drop");
    fs::create_directory("drop");
    for (auto& e : fs::directory_iterator(".")) {
      if (e.is_regular_file()) fs::remove(e.path());
    }
    Write(row.file, Lines(DorinfoLines("COM0"), row.eol));
    ASSERT_EQ(Init(row.args), TB_RETURNED) << tb_local_notes();
    EXPECT_EQ(UserName, "John Smith");
    EXPECT_EQ(UserLocation, "Springfield, Il");
    EXPECT_DOUBLE_EQ(TimeAllowed, 1800);
  }
}

TEST_F(DropFileTest, DoorSysFields) {
  struct Row {
    std::string graphics;
    bool ansi;
  };
  const Row rows[] = {{"GR", true}, {"gr", false}, {"NG", false}, {"GR ", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.graphics);
    Reset(startup_test::TodayOptions());
    Write("door.sys", Lines(DoorSysLines(row.graphics), "\r\n"));
    ASSERT_EQ(Init({"-!"}), TB_RETURNED) << tb_stuck_reason();
    EXPECT_EQ(AnsiEnabled, row.ansi);
    EXPECT_EQ(ComPort, 2);
    EXPECT_EQ(FossilPort, 1);
    EXPECT_EQ(BaudRate, 19200u);
    EXPECT_EQ(UserName, "John Smith");
    EXPECT_EQ(UserLocation, "Springfield, Il");
    EXPECT_EQ(SecurityLevel, 30);
    EXPECT_DOUBLE_EQ(TimeAllowed, 1800);
    // DOOR.SYS names neither the SysOp nor the BBS, nor the name's halves.
    EXPECT_EQ(SysopName, "");
    EXPECT_EQ(BbsName, "");
    EXPECT_EQ(UserFirstName, "");
    EXPECT_EQ(UserLastName, "");
    EXPECT_TRUE(line_is_open());
  }
}

// Damaged files run with what they hold: missing lines are empty, missing
// numbers 0, texts cut to their 50 characters, a short COM line is local.
TEST_F(DropFileTest, DamagedFilesReadSafely) {
  Write("DORINFO1.DEF", "SHORT BBS\r\nSYS\r\nOP\r\nCO");
  ASSERT_EQ(Init({}), TB_RETURNED);
  EXPECT_EQ(BbsName, "Short BBS");
  EXPECT_EQ(ComPort, 0);
  EXPECT_EQ(BaudRate, 0u);
  EXPECT_EQ(UserName, " ");
  EXPECT_FALSE(AnsiEnabled);
  EXPECT_DOUBLE_EQ(TimeAllowed, 0);

  Reset(startup_test::TodayOptions());
  auto lines = DorinfoLines("COMX");
  lines[0] = std::string(300, 'B');
  lines[6] = std::string(300, 'j');
  Write("DORINFO1.DEF", Lines(lines, "\n"));
  ASSERT_EQ(Init({}), TB_RETURNED);
  EXPECT_EQ(ComPort, 0);
  EXPECT_EQ(BbsName.size(), 50u);
  EXPECT_EQ(UserFirstName, "J" + std::string(49, 'j'));
  EXPECT_EQ(UserName.size(), 50u);

  // Control bytes in the texts are dropped before the cut; letters of the PC
  // character set stay. A lone CR does not end a line.
  Reset(startup_test::TodayOptions());
  lines = DorinfoLines("COM0");
  lines[0] = "\x1b[2JEVIL\rBBS\x0e";
  lines[6] = std::string("J\x08\x07\0OHN", 7) + std::string(60, '\x1b') + "X";
  lines[8] = "K\x94LN";
  Write("DORINFO1.DEF", Lines(lines, "\r\n"));
  ASSERT_EQ(Init({}), TB_RETURNED);
  EXPECT_EQ(BbsName, "[2JevilBBS");
  EXPECT_EQ(UserFirstName, "Johnx");
  EXPECT_EQ(UserLocation, "K\x94Ln");

  Reset(startup_test::TodayOptions());
  Write("DOOR.SYS", "COM1:\r\n");
  ASSERT_EQ(Init({"-!"}), TB_RETURNED);
  EXPECT_EQ(ComPort, 1);
  EXPECT_EQ(UserName, "");
  EXPECT_FALSE(AnsiEnabled);

  Reset(startup_test::TodayOptions());
  Write("DORINFO1.DEF", "");
  ASSERT_EQ(Init({}), TB_RETURNED);
  EXPECT_EQ(ComPort, 0);
}

// A number line that holds no number is the run time's "Invalid numeric
// format", reported through the error log; the door still ends with 0.
TEST_F(DropFileTest, NumberLineThatIsNotANumber) {
  const char* bad[] = {"abc", "12abc", "1e999", "inf", "-"};
  for (const char* value : bad) {
    SCOPED_TRACE(value);
    Reset(startup_test::TodayOptions());
    fs::remove("ERRORS.LOG");
    LogErrors = true;
    auto lines = DorinfoLines("COM0");
    lines[11] = value;
    Write("DORINFO1.DEF", Lines(lines, "\r\n"));
    EXPECT_EQ(Init({}), 0);
    EXPECT_EQ(tb_exit_code(), 0);
    EXPECT_FALSE(tb_run_error_shown());
    EXPECT_NE(Read("ERRORS.LOG").find("Error Code: 106\r\n"), std::string::npos);
    EXPECT_TRUE(tb_screen_contains(" - Invalid numeric format"));
  }
  Reset(startup_test::TodayOptions());
  Write("DOOR.SYS", Lines({"COM1:", "fast"}, "\r\n"));
  EXPECT_EQ(Init({"-!"}), 106);  // without the error report the code stands
}

}  // namespace

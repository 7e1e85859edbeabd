// InitDoorkite: the command line, the usage text, the refusals and the local
// test mode's prompts.
#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "platform/console.h"
#include "platform/line.h"
#include "startup_fixture.h"
#include "support/ansi_bytes.h"

namespace {

using startup_test::DorinfoLines;
using startup_test::KitTest;
namespace fs = std::filesystem;
using startup_test::RowStarts;

// One column short of the screen's 80, so a rule leaves column 80 blank; the usage test checks
// that by comparing against the rule plus a space.
const std::string kRule(79, '\xC4');

using StartupTest = KitTest;

// The SysOp's note names the drop file, its path and why it cannot be used:
// missing, or something that is not a file (a FIFO is never opened).
TEST_F(StartupTest, AnUnusableDropFileIsNamedWithItsReason) {
  // The fixture has already made the temporary directory current, so this absolute path leads the
  // options to the entry that each row creates below.
  const std::string here = fs::current_path().string();
  const struct {
    const char* what;
    std::function<void()> make;
    std::string reason;
  } cases[] = {
      {"missing", [] {}, "No such file or directory"},
      {"a directory", [] { ASSERT_EQ(mkdir("DORINFO3.DEF", 0755), 0); }, "a directory, not a file"},
      {"a FIFO", [] { ASSERT_EQ(mkfifo("DORINFO3.DEF", 0644), 0); }, "a FIFO, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset(TodayOptions());
    // Reset renews the backend and the kit but not the directory, so the entry made by the row
    // before has to go first, or mkfifo would fail because the name exists. Removing a name that
    // does not exist is no error, which covers the first row.
    fs::remove("DORINFO3.DEF");
    c.make();
    EXPECT_EQ(Init({"-N3", "-P" + here}), 0);
    EXPECT_NE(tb_local_notes().find("DORINFO3.DEF: " + here + "/DORINFO3.DEF: " + c.reason), std::string::npos)
        << tb_local_notes();
  }
  fs::remove("DORINFO3.DEF");
}

// With no drop file anywhere, the refusal names the file the options chose.
TEST_F(StartupTest, OptionsChooseTheDropFile) {
  // `missing` is the refusal's text without the marker in front of it; the same text is looked for
  // on the screen and in the SysOp's notes.
  struct Row {
    std::vector<std::string> args;
    std::string missing;
  };
  // A bad node leaves an earlier good one in force: "-N7" then "-Nx" still looks for node 7. "-1"
  // holds against a node given after it, and "-!" wins over both in either order. A path gets a
  // slash only when it does not end in one, so a bare "-P" becomes the root directory.
  const Row rows[] = {
      {{"-N3"}, "Cannot find DORINFO3.DEF!"},
      // Every digit counts; anything but a node 1..65535 is no node given.
      {{"-N12"}, "Cannot find DORINFO12.DEF!"},
      {{"-N65535"}, "Cannot find DORINFO65535.DEF!"},
      {{"-N65536"}, "Cannot find DORINFO1.DEF!"},
      {{"-N0"}, "Cannot find DORINFO1.DEF!"},
      {{"-N12x"}, "Cannot find DORINFO1.DEF!"},
      {{"-Nx"}, "Cannot find DORINFO1.DEF!"},
      {{"-N"}, "Cannot find DORINFO1.DEF!"},
      {{"-N7", "-Nx"}, "Cannot find DORINFO7.DEF!"},
      {{"-1", "-N2"}, "Cannot find DORINFO1.DEF!"},
      {{"-n2"}, "Cannot find DORINFO2.DEF!"},
      {{"-!"}, "Cannot find DOOR.SYS!"},
      {{"-1", "-!"}, "Cannot find DOOR.SYS!"},  // "-1" names no node in DOOR.SYS
      {{"-!", "-N2", "-1"}, "Cannot find DOOR.SYS!"},
      {{"-Pc:\\bbs"}, "Cannot find c:\\bbs/DORINFO1.DEF!"},
      {{"-P/bbs/node1"}, "Cannot find /bbs/node1/DORINFO1.DEF!"},
      {{"-P/bbs/node1/"}, "Cannot find /bbs/node1/DORINFO1.DEF!"},
      {{"-P"}, "Cannot find /DORINFO1.DEF!"},
      {{"-Z"}, "Cannot find DORINFO1.DEF!"},
      {{"x"}, "Cannot find DORINFO1.DEF!"},
  };
  for (const Row& row : rows) {
    Reset(TodayOptions());
    // The options joined into one string, only to name the row in a failure message.
    std::string cmd;
    for (auto& a : row.args) cmd += a + " ";
    SCOPED_TRACE(cmd);
    EXPECT_EQ(Init(row.args), 0);
    // Reset has set ParamsRequired, which gives the long form of a refusal: a title, a rule, then
    // marked lines. ShortRefusalsWithoutParamsRequired covers the other form.
    EXPECT_TRUE(RowStarts(1, " Doorkite Error: Dropfile not found"));
    EXPECT_TRUE(RowStarts(2, kRule));
    // The 3 counts the space, the marker and the space before the text. "Cannot find
    // DORINFO3.DEF!" has 25 characters, so 28 columns are compared.
    EXPECT_EQ(tb_screen_row(3).substr(0, 3 + row.missing.size()), " \xFE " + row.missing);
    EXPECT_TRUE(tb_screen_contains(
        " \xFE Please ensure that you specify the correct path with the -P parameter"));
    EXPECT_NE(tb_local_notes().find(row.missing), std::string::npos);
    // con_cell_attr takes the column first, then the row. The title is bright blue (9) and the
    // rule plain blue (1).
    EXPECT_EQ(con_cell_attr(1, 1), 9);
    EXPECT_EQ(con_cell_attr(1, 2), 1);
    EXPECT_EQ(con_cell_attr(2, 3), 9);   // the marker
    EXPECT_EQ(con_cell_attr(4, 3), 15);  // the text
    // The drop file is looked for before the caller's line is opened, so this refusal leaves no
    // line behind.
    EXPECT_FALSE(line_is_open());
  }
}

// Options that run locally: each row checks what it sets.
TEST_F(StartupTest, OptionsInLocalMode) {
  struct Row {
    std::vector<std::string> args;
    std::function<void()> check;
  };
  // -S counts hundredths of a second: 50 gives 0.5, and no option gives the default 100, or 1.0.
  // Text that is not a number reads as -1, hence -0.01 for "-Sabc" and -1 for "-+x". A bad -H or
  // an empty -D is only recorded in LineHandle here, since local mode opens no line and still
  // starts.
  const Row rows[] = {
      {{"-L"}, [] { EXPECT_DOUBLE_EQ(DoorTasker.SliceInterval, 1.0); }},
      {{"/L"}, [] { EXPECT_EQ(DoorSettings.BbsName, "Local Mode"); }},
      {{"-l"}, [] { EXPECT_EQ(DoorSettings.UserLocation, "Local Mode"); }},
      {{"-Local"}, [] { EXPECT_EQ(DoorSettings.ComPort, 0); }},
      {{"-Z", "-L"}, [] { EXPECT_EQ(DoorSettings.ComPort, 0); }},
      {{"-!", "-L"}, [] { EXPECT_EQ(DoorSettings.UserName, "Sam Sysop"); }},  // DOOR.SYS not read
      {{"-L", "-S50"}, [] { EXPECT_DOUBLE_EQ(DoorTasker.SliceInterval, 0.5); }},
      {{"-L", "-s250"}, [] { EXPECT_DOUBLE_EQ(DoorTasker.SliceInterval, 2.5); }},
      {{"-L", "-N3"}, [] { EXPECT_EQ(DoorSettings.NodeNumber, 3); }},
      {{"-L", "-%"}, [] { EXPECT_TRUE(DoorSettings.FlushAfterWrite); }},
      {{"-L", "-S0"}, [] { EXPECT_DOUBLE_EQ(DoorTasker.SliceInterval, 0); }},
      {{"-L", "-Sabc"}, [] { EXPECT_DOUBLE_EQ(DoorTasker.SliceInterval, -0.01); }},
      {{"-L", "-@w"}, [] { EXPECT_EQ(DoorTasker.TaskerForce, 'W'); }},
      {{"-L", "-+4"}, [] { EXPECT_EQ(DoorTasker.OS2SleepValue, 4); }},
      {{"-L", "-+x"}, [] { EXPECT_EQ(DoorTasker.OS2SleepValue, -1); }},
      {{"-L", "-H5"}, [] { EXPECT_EQ(DoorSettings.LineHandle, 5); }},
      {{"-L", "-h12"}, [] { EXPECT_EQ(DoorSettings.LineHandle, 12); }},
      {{"-L", "-Hx"}, [] { EXPECT_EQ(DoorSettings.LineHandle, LINE_OPTION_BAD); }},
      {{"-L", "-D"}, [] { EXPECT_EQ(DoorSettings.LineHandle, LINE_OPTION_BAD); }},
      {{"-L", "-D/dev/x"}, [] { EXPECT_EQ(DoorSettings.LineDevice, "/dev/x"); }},
      {{"-L", "-C2323"}, [] { EXPECT_EQ(DoorSettings.LineConnectPort, 2323); }},
      {{"-L", "-c65535"}, [] { EXPECT_EQ(DoorSettings.LineConnectPort, 65535); }},
      {{"-L", "-P/bbs"}, [] { EXPECT_EQ(DoorSettings.DropPath, "/bbs/"); }},
  };
  for (const Row& row : rows) {
    Reset(TodayOptions());
    std::string cmd;
    for (auto& a : row.args) cmd += a + " ";
    SCOPED_TRACE(cmd);
    // Local mode asks two names. The first Enter ends the SysOp's name, and the second accepts
    // that name for the user, so start-up never waits for more keys. The UserName row relies on
    // this.
    tb_keys_at(0, "sam sysop\r\r");
    // ASSERT rather than EXPECT, because the settings that the row's check reads mean something
    // only once start-up has completed.
    ASSERT_EQ(Init(row.args), TB_RETURNED) << tb_stuck_reason();
    EXPECT_TRUE(DoorSettings.DoorInitialized);
    EXPECT_TRUE(DoorIsLocal());
    EXPECT_FALSE(line_is_open());
    row.check();
  }
}

TEST_F(StartupTest, UsageTextWithoutParameters) {
  // The usage stop puts the previous exit procedure back: the kit's own does
  // not run, so this marker file stays.
  WriteFile("marker", "x");
  // Set as if start-up had created this node file, which gives the kit's exit procedure something
  // to remove if it did run.
  DoorErrors.NodeFilePath = "marker";
  DoorErrors.NodeFileCreated = true;
  // The usage text needs both an empty command line and no DORINFO1.DEF in the directory; the next
  // test shows that with the file present the door starts instead.
  EXPECT_EQ(Init({}), 0);
  EXPECT_TRUE(fs::exists("marker"));
  EXPECT_TRUE(RowStarts(1, " Doorkite Error: No parameters specified!"));
  EXPECT_EQ(con_cell_attr(2, 1), 9);
  EXPECT_TRUE(RowStarts(2, kRule + " "));
  EXPECT_EQ(con_cell_attr(1, 2), 1);
  EXPECT_TRUE(RowStarts(3, " Basic Doorkite parameters (refer to doc file for more):"));
  EXPECT_EQ(con_cell_attr(2, 3), 15);
  EXPECT_EQ(tb_screen_row(4), std::string(80, ' '));
  // The thirteen basic option lines, then this system's five rows of line and
  // terminal options, then the closing rule: all on one screen.
  const char* const options[] = {
      "  -L        Local test mode",
      "  -P        Specify path to your dropfiles (*MUST* be used!)",
      "  -N<#>     Specify node, replace <#> with the number",
      "  -1        Force DORINFO1.DEF (do not use DORINFO2.DEF for node 2, etc.)",
      "  -!        Force DOOR.SYS usage",
      "  -@<x>     Force multitasker, replace <x> with one of the following:",
      "             D = DESQview       W = Windows     N = NetWare",
      "             2 = DoubleDOS      O = OS/2        X = Force NO detection",
      "            If you don't use this parameter, the multitasker will be detected",
      "  -%        Flush modem buffer after every modem write (usually NOT used)",
      "  -S<###>   Releace timeslice every <###>/100ths of a second (default is",
      "             100/100ths, or every 1 second.  If this door is running slow,",
      "             play around with this (should speed it up).  Or use the F9 key.",
      "  -H<n>     Caller on descriptor <n>    -D<dev>   Caller on serial device",
      "  -3        Force DOOR32.SYS usage      -R        No telnet on its socket",
      "  -T        Speak telnet to the caller  -U        UTF-8 terminal",
      "  -A        Detect a UTF-8 terminal     -V        VT terminal, code page 437",
      "  -7        Plain ASCII terminal        -C<port>  Connect to 127.0.0.1:<port>",
  };
  // Rows 1 to 4 hold the title, the rule, the heading and a blank row. The 18 option rows then
  // fill 5 to 22, which puts the closing rule on row 23. An added or removed option row moves the
  // rule and the checks after the loop.
  int y = 5;
  for (const char* option : options) {
    // The whole row is compared, padded to 80 columns, so stray characters after an option's text
    // fail too.
    EXPECT_EQ(tb_screen_row(y), std::string(option) + std::string(80 - std::strlen(option), ' '))
        << "row " << y;
    EXPECT_EQ(con_cell_attr(3, y), 15);
    ++y;
  }
  EXPECT_TRUE(RowStarts(23, kRule));
  EXPECT_EQ(con_cell_attr(1, 23), 1);
  EXPECT_EQ(tb_screen_row(24), std::string(80, ' '));
  EXPECT_NE(tb_local_notes().find("No parameters specified!"), std::string::npos);
  EXPECT_EQ(tb_line_output(), "");
}

TEST_F(StartupTest, EmptyCommandLineReadsDorinfo1WhenPresent) {
  // COM0 stands for a local caller, so start-up can finish without any line option. The file gives
  // the name in capitals, and the kit turns JOHN SMITH into John Smith.
  WriteFile("DORINFO1.DEF", JoinLines(DorinfoLines("COM0"), "\r\n"));
  EXPECT_EQ(Init({}), TB_RETURNED);
  EXPECT_EQ(DoorSettings.UserName, "John Smith");
  EXPECT_EQ(DoorSettings.NodeNumber, 1);
}

TEST_F(StartupTest, ShortRefusalsWithoutParamsRequired) {
  // This has to come after each Reset, which turns the flag on again.
  DoorHost.ParamsRequired = false;
  // Yellow on blue beforehand shows that the short refusal sets no colours of its own and writes
  // in whatever attribute it finds.
  con_set_attr(0x1E);
  EXPECT_EQ(Init({}), 0);  // no usage text: the drop file is looked for
  EXPECT_TRUE(RowStarts(1, " \xFE DORINFO1.DEF not found!"));
  EXPECT_EQ(con_cell_attr(1, 1), 0x1E);

  Reset(TodayOptions());
  DoorHost.ParamsRequired = false;
  EXPECT_EQ(Init({"-!", "-Pdoors"}), 0);
  EXPECT_TRUE(RowStarts(1, " \xFE doors/DOOR.SYS not found!"));

  TbOptions no_line = TodayOptions();
  no_line.line_available = false;
  Reset(no_line);
  DoorHost.ParamsRequired = false;
  // The drop file is there and names COM1, so start-up gets past the search and fails only at the
  // line.
  WriteFile("DORINFO1.DEF", JoinLines(DorinfoLines(), "\r\n"));
  EXPECT_EQ(Init({"-N1"}), 0);
  EXPECT_TRUE(tb_screen_contains(" \xFE Fossil initialization error!"));
  EXPECT_NE(tb_local_notes().find("Fossil initialization error!"), std::string::npos);
}

TEST_F(StartupTest, LineThatCannotBeUsed) {
  TbOptions no_line = TodayOptions();
  no_line.line_available = false;
  Reset(no_line);
  WriteFile("DORINFO2.DEF", JoinLines(DorinfoLines(), "\r\n"));
  // -H7 is a well-formed option, so the failure comes from the backend's missing line and not from
  // parsing.
  EXPECT_EQ(Init({"-N2", "-H7"}), 0);
  EXPECT_TRUE(tb_screen_contains(" Doorkite Error: FOSSIL Initialization Failed"));
  EXPECT_TRUE(tb_screen_contains(" \xFE Cannot initialize your FOSSIL driver"));
  EXPECT_TRUE(tb_screen_contains(
      " \xFE Please ensure that BNU, X00, or a compatible driver is installed"));
  EXPECT_EQ(tb_line_output(), "");
}

// A line option that names no line is a line that cannot be used: the caller
// is not looked for on standard input and output instead.
TEST_F(StartupTest, LineOptionNamingNoLineCannotBeUsed) {
  // The cases are no value, not a number, a negative number, and ports outside 1..65535. The
  // backend's line is available here, so the option alone causes the refusal.
  for (const char* option : {"-H", "-Hx", "-H-3", "-D", "-C", "-C0", "-Cx", "-C65536", "-C-1"}) {
    SCOPED_TRACE(option);
    Reset(TodayOptions());
    WriteFile("DORINFO1.DEF", JoinLines(DorinfoLines(), "\r\n"));
    EXPECT_EQ(Init({option}), 0);
    EXPECT_TRUE(tb_screen_contains(" Doorkite Error: FOSSIL Initialization Failed"));
    EXPECT_FALSE(line_is_open());
    EXPECT_EQ(tb_line_output(), "");
  }
}

TEST_F(StartupTest, CallerLineOpensAndGetsTheFirstLine) {
  WriteFile("DORINFO1.DEF", JoinLines(DorinfoLines(), "\r\n"));
  ASSERT_EQ(Init({"-H5"}), TB_RETURNED) << tb_stuck_reason();
  EXPECT_EQ(DoorSettings.ComPort, 1);
  // FossilPort counts from zero: COM1 is port 0.
  EXPECT_EQ(DoorSettings.FossilPort, 0);
  EXPECT_FALSE(DoorIsLocal());
  EXPECT_TRUE(line_is_open());
  // " " and CR LF, then the plain grey colour: the drop file said no ANSI.
  line_flush();
  EXPECT_EQ(tb_line_output(), " \r\n");
  EXPECT_EQ(con_attr(), 7);

  // With ANSI the caller's colour is set to grey on black as well.
  Reset(TodayOptions());
  auto lines = DorinfoLines();
  // The tenth line of a DORINFO file is the graphics flag; "1" turns ANSI on.
  lines[9] = "1";
  WriteFile("DORINFO1.DEF", JoinLines(lines, "\r\n"));
  // Starting from another colour proves that the 7 checked below is set by start-up and not left
  // over.
  con_set_attr(0x1E);
  ASSERT_EQ(Init({"-H5"}), TB_RETURNED) << tb_stuck_reason();
  line_flush();
  EXPECT_EQ(tb_line_output(), std::string(" \r\n") + ANSI_LIGHT_GREY + ANSI_ON_BLACK);
  EXPECT_EQ(con_attr(), 7);
}

TEST_F(StartupTest, LocalModeScreenAndNames) {
  tb_keys_at(0, "sam sysop\r");
  // The second prompt already holds the SysOp's name. Ctrl-Y (0x19) clears it, so the typed name
  // replaces it and is not added to it.
  tb_keys_at(1, "\x19mary ann smith\r");
  ASSERT_EQ(Init({"-L"}), TB_RETURNED) << tb_stuck_reason();
  EXPECT_TRUE(RowStarts(1, " Local Mode "));
  EXPECT_EQ(con_cell_attr(2, 1), 9);
  EXPECT_TRUE(RowStarts(2, kRule));
  EXPECT_TRUE(RowStarts(5, kRule));
  // The answer's field is 40 columns wide from column 35: 9 typed characters and 31 blanks. The
  // user's field starts at column 28, with 14 and 26. The screen keeps the names as typed; only
  // the settings are capitalised.
  EXPECT_TRUE(RowStarts(3, " \xFE Please enter the SysOp's name: sam sysop" + std::string(31, ' ')));
  EXPECT_TRUE(RowStarts(4, " \xFE Please enter your name: mary ann smith" + std::string(26, ' ')));
  EXPECT_EQ(con_cell_attr(35, 3), 15);  // rewritten in white on black
  EXPECT_EQ(con_cell_attr(28, 4), 15);
  EXPECT_EQ(con_cell_attr(4, 4), 15);
  EXPECT_EQ(con_cell_attr(2, 4), 9);
  EXPECT_EQ(DoorSettings.SysopFirstName, "Sam");
  EXPECT_EQ(DoorSettings.SysopLastName, "Sysop");
  EXPECT_EQ(DoorSettings.SysopName, "Sam Sysop");
  // The first word is the first name, and everything after it is the last name.
  EXPECT_EQ(DoorSettings.UserFirstName, "Mary");
  EXPECT_EQ(DoorSettings.UserLastName, "Ann Smith");
  EXPECT_EQ(DoorSettings.UserName, "Mary Ann Smith");
  EXPECT_EQ(DoorSettings.BaudRate, 0u);
  EXPECT_TRUE(DoorSettings.AnsiEnabled);
  EXPECT_DOUBLE_EQ(DoorSettings.TimeAllowed, 3600);
  EXPECT_EQ(tb_line_output(), "");
}

TEST_F(StartupTest, LocalModeEnterKeepsTheSysopsName) {
  tb_keys_at(0, "Pat\r\r");
  ASSERT_EQ(Init({"-L"}), TB_RETURNED) << tb_stuck_reason();
  // The full name is the first name, a space and the last name, so a single word leaves a trailing
  // space.
  EXPECT_EQ(DoorSettings.SysopName, "Pat ");
  EXPECT_EQ(DoorSettings.UserFirstName, "Pat");
  EXPECT_EQ(DoorSettings.UserLastName, "");
  EXPECT_EQ(DoorSettings.UserName, "Pat ");
}

}  // namespace

namespace {

TEST_F(StartupTest, LocalModeWithoutALocalTerminalSaysWhyAndEnds) {
  TbOptions o = TodayOptions();
  o.local_terminal = false;
  Reset(o);
  // No keys are scripted, so the stop has to come without an answer to a prompt. With no terminal
  // to draw on, the reason is looked for in the notes.
  EXPECT_EQ(Init({"-L"}), 0);
  EXPECT_NE(tb_local_notes().find("Local mode needs the local terminal"), std::string::npos);
}

}  // namespace

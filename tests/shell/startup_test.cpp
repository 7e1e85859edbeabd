// The door game's start-up: the refusals of the node flag, the configuration,
// the ANSI question and the baud rate, and the starts that go on.
#include <chrono>
#include <functional>

#include "platform/files.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

const char* const kNodeFile = "PLGRUSE.FLG";

// What each refusal shows, and where.
struct Refusal {
  const char* what;
  std::function<void()> setup;
  std::vector<std::string> args;
  std::string caller_input;  // sent at second 10, after the ANSI probe
  std::vector<std::string> texts;
  bool local_only;     // the caller sees none of the texts
  bool keeps_flag;     // the node file was another node's and stays
  // Texts of the later checks, which a refusal never reaches.
  std::vector<std::string> absent = {};
};

class StartupTest : public ShellTest {};

TEST_F(StartupTest, RefusalsEndWithZeroAndLeaveNoNodeFileOfTheirOwn) {
  const std::string other_node = "Pelgrim is in use on node 3.\r\nx\r\nx\r\nx\r\nx\r\n3\r\n";
  // The flag as a running door on another node holds it.
  HeldFile other_door;
  auto running_door = [&] {
    WriteFile(kNodeFile, other_node);
    ASSERT_EQ(held_open(other_door, kNodeFile), 0);
  };
  const Refusal rows[] = {
      {"flag in the current directory",
       [&] {
         WriteDorinfo();
         WriteConfig("Cfg Sysop", "Cfg BBS");
         running_door();
       },
       {},
       "",
       {"Pelgrim Error 002", " Sorry, but Pelgrim is currently being used on another node",
        " Please try again later!"},
       false,
       true},
      {"flag of yesterday in the current directory: its age does not count",
       [&] {
         WriteDorinfo();
         WriteConfig("Cfg Sysop", "Cfg BBS");
         running_door();
         fs::last_write_time(kNodeFile,
                             fs::file_time_type::clock::now() - std::chrono::hours(48));
       },
       {},
       "",
       {"Pelgrim Error 002", " Please try again later!"},
       false,
       true},
      // A flag that no running door holds was left by one killed outright:
      // no refusal, the start goes on to the next check.
      {"flag nobody holds, then no configuration",
       [&] {
         WriteDorinfo();
         WriteFile(kNodeFile, other_node);
       },
       {},
       "",
       {"Pelgrim Error 005", " No config file found!  Please run PGSETUP.EXE"},
       true,
       false,
       {"Pelgrim Error 002"}},
      {"no configuration",
       [] { WriteDorinfo(); },
       {},
       "",
       {"Pelgrim Error 005", " No config file found!  Please run PGSETUP.EXE", " Exiting..."},
       true,
       false},
      {"DOOR.SYS and no SysOp name in the configuration",
       [] {
         WriteDoorSys();
         WriteConfig("", "Cfg BBS");
       },
       {"-!"},
       "",
       {"Pelgrim Error 005", " Configuration file is invalid!  Please run PGSETUP.EXE"},
       true,
       false},
      {"no ANSI, the probe silent, Enter ignored, then N",
       [] {
         WriteDorinfo("38400", "0");
         WriteConfig("Cfg Sysop", "Cfg BBS");
       },
       {},
       "\rn",
       {"ANSI was not found, do you wish to force it (y/N) ? "},
       false,
       false},
      {"2400 baud",
       [] {
         WriteDorinfo("2400");
         WriteConfig("Cfg Sysop", "Cfg BBS");
       },
       {},
       "",
       {"Pelgrim Error 002", "Pelgrim will not work with baudrates lower than 9600",
        "Returning to The Door BBS..."},
       false,
       false},
      {"2400 baud with DOOR.SYS: the BBS name comes from the configuration",
       [] {
         WriteDoorSys("2400");
         WriteConfig("Cfg Sysop", "Cfg BBS");
       },
       {"-!"},
       "",
       {"Returning to Cfg BBS..."},
       false,
       false},
      // The checks run in their order: node flag, configuration, ANSI, baud
      // rate; the first that refuses ends the start.
      {"flag and no configuration",
       [&] {
         WriteDorinfo("2400", "0");
         running_door();
       },
       {},
       "",
       {"Pelgrim Error 002", " Please try again later!"},
       false,
       true,
       {"Pelgrim Error 005", "ANSI was not found"}},
      {"no configuration and no ANSI at 2400 baud",
       [] { WriteDorinfo("2400", "0"); },
       {},
       "",
       {" No config file found!  Please run PGSETUP.EXE"},
       true,
       false,
       {"ANSI was not found", "baudrates"}},
      {"no ANSI at 2400 baud: asked first, then refused for the rate",
       [] {
         WriteDorinfo("2400", "0");
         WriteConfig("Cfg Sysop", "Cfg BBS");
       },
       {},
       "y",
       {"ANSI was not found, do you wish to force it (y/N) ? ",
        "Pelgrim will not work with baudrates lower than 9600"},
       false,
       false},
  };
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.what);
    held_release(other_door);
    for (auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    Reset(TodayOptions());
    row.setup();
    if (!row.caller_input.empty()) tb_caller_at(10, row.caller_input);
    EXPECT_EQ(RunGame(row.args), 0);
    const std::string sent = Output();
    for (const std::string& text : row.texts) {
      EXPECT_TRUE(tb_screen_contains(text)) << text << "\n" << tb_screen_text();
      EXPECT_EQ(sent.find(text) == std::string::npos, row.local_only) << text;
    }
    for (const std::string& text : row.absent) {
      EXPECT_FALSE(tb_screen_contains(text)) << text;
      EXPECT_EQ(sent.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(sent.find("Initializing Pelgrim files"), std::string::npos);
    EXPECT_FALSE(fs::exists("PLGRHIGH.DAT"));
    if (row.keeps_flag)
      EXPECT_EQ(ReadFile(kNodeFile), other_node);
    else
      EXPECT_FALSE(fs::exists(kNodeFile));
  }
}

// The fixed colours of the refusals: the configuration's error block is
// written in the console's own attributes.
TEST_F(StartupTest, ConfigurationErrorBlockColours) {
  WriteDorinfo();
  EXPECT_EQ(RunGame({}), 0);
  int row = 0;
  for (int y = 1; y <= 25 && !row; y++)
    if (tb_screen_row(y).find("[Pelgrim Error 005]") != std::string::npos) row = y;
  ASSERT_GT(row, 0) << tb_screen_text();
  EXPECT_EQ(con_cell_attr(1, row), 4);    // the rule
  EXPECT_EQ(con_cell_attr(6, row), 12);   // "["
  EXPECT_EQ(con_cell_attr(7, row), 15);   // the title
  EXPECT_EQ(con_cell_attr(2, row + 1), 12);  // the square
  EXPECT_EQ(con_cell_attr(4, row + 1), 15);  // the message
  EXPECT_EQ(con_cell_attr(1, row + 3), 4);
  EXPECT_NE(tb_local_notes().find(" No config file found!  Please run PGSETUP.EXE"),
            std::string::npos);
  // And for the SysOp only, which file, where, and why.
  EXPECT_NE(tb_local_notes().find("PLGR.CFG: " + fs::current_path().string() + "/PLGR.CFG: No such file or directory"),
            std::string::npos)
      << tb_local_notes();
}

// A configuration cut short is a run-time read error: the error report logs
// it, and the program still ends with 0 and without its node file.
TEST_F(StartupTest, ShortConfigurationIsAReadErrorThroughTheReport) {
  WriteDorinfo();
  WriteConfig("Cfg Sysop", "Cfg BBS");
  const std::string cut = ReadFile(CONFIG_FILE_NAME).substr(0, 113);
  WriteFile(CONFIG_FILE_NAME, cut);
  EXPECT_EQ(RunGame({}), 0);
  EXPECT_FALSE(tb_run_error_shown());
  EXPECT_NE(ReadFile("ERRORS.LOG").find("Error Code: 100"), std::string::npos);
  EXPECT_TRUE(tb_screen_contains("Disk read error"));
  EXPECT_EQ(ReadFile(CONFIG_FILE_NAME), cut);
  EXPECT_FALSE(fs::exists(kNodeFile));
}

// Starts that go on to the menu; a lone Esc from the caller then quits. The
// title screen shows the names the start ended with.
TEST_F(StartupTest, StartsThatGoOn) {
  struct Row {
    const char* what;
    std::function<void()> setup;
    std::vector<std::string> args;
    std::string probe_reply;  // sent at once; empty: none
    std::string answer;       // sent at second 10
    bool asked;
    std::string sysop, bbs;   // as the title screen shows them
  };
  const Row rows[] = {
      {"9600 baud", [] { WriteDorinfo("9600"); WriteConfig("Cfg Sysop", "Cfg BBS"); }, {}, "", "",
       false, "Admin ", "The Door BBS"},
      // The floor compares the whole rate: 65600's low 16 bits would be 64.
      {"65600 baud", [] { WriteDorinfo("65600"); WriteConfig("Cfg Sysop", "Cfg BBS"); }, {}, "", "",
       false, "Admin ", "The Door BBS"},
      {"no ANSI in the drop file, but the probe answers",
       [] { WriteDorinfo("38400", "0"); WriteConfig("Cfg Sysop", "Cfg BBS"); }, {},
       "\x1b[12;40R", "", false, "Admin ", "The Door BBS"},
      {"no ANSI, forced with y", [] { WriteDorinfo("38400", "0"); WriteConfig("Cfg Sysop", "Cfg BBS"); },
       {}, "", " y", true, "Admin ", "The Door BBS"},
      {"DORINFO with empty SysOp lines: a name of one space, the configuration's is not needed",
       [] { WriteDorinfo("38400", "1", "THE DOOR BBS", "", ""); WriteConfig("", "Cfg BBS"); }, {},
       "", "", false, " ", "The Door BBS"},
      {"DOOR.SYS with a SysOp name but no BBS name",
       [] { WriteDoorSys(); WriteConfig("Cfg Sysop", ""); }, {"-!"}, "", "", false, "Cfg Sysop",
       ""},
  };
  auto name_line = [](const std::string& label, const std::string& value) {
    return label + Fg(1) + "[" + Fg(9) + value + Fg(1) + "]\r\n";
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    Reset(TodayOptions());
    row.setup();
    if (!row.probe_reply.empty()) tb_caller_at(0.5, row.probe_reply);
    if (!row.answer.empty()) tb_caller_at(10, row.answer);
    tb_caller_at(20, "\x1b");
    EXPECT_EQ(RunGame(row.args), 0);
    const std::string sent = Output();
    EXPECT_EQ(sent.find("ANSI was not found") != std::string::npos, row.asked);
    EXPECT_NE(sent.find("Initializing Pelgrim files..."), std::string::npos);
    EXPECT_NE(sent.find(name_line("SysOp Name    : ", row.sysop)), std::string::npos);
    EXPECT_NE(sent.find(name_line("BBS Name      : ", row.bbs)), std::string::npos);
    EXPECT_NE(sent.find(" Returning to BBS "), std::string::npos);
    EXPECT_EQ(fs::file_size("PLGRHIGH.DAT"), 3960u);
    EXPECT_FALSE(fs::exists(kNodeFile));
    EXPECT_TRUE(DoorSettings.AnsiEnabled);
  }
  // The SysOp name came from the configuration; the BBS name stayed empty.
  EXPECT_EQ(DoorSettings.SysopName, "Cfg Sysop");
  EXPECT_EQ(DoorSettings.BbsName, "");
}

// Local mode: both names typed, the title screen with them, the menu, and a
// lone Esc on the local keyboard that quits. The baud rate 0 never refuses.
TEST_F(StartupTest, LocalModeTitleAndMenu) {
  WriteConfig("Cfg Sysop", "Cfg BBS", 14, 3, 10, 9);
  tb_keys_at(0, "sam sysop\r");
  tb_keys_at(1, "\x19mary smith\r");
  tb_keys_at(30, "\x1b");
  EXPECT_EQ(RunGame({"-L"}), 0);
  EXPECT_EQ(DoorSettings.ProgramName, "Pelgrim v1.20b");
  EXPECT_EQ(DoorSettings.SysopName, "Sam Sysop");
  EXPECT_EQ(DoorSettings.BbsName, "Local Mode");
  EXPECT_EQ(GameColors.BarColor, 1);  // 9 from the file, a background colour
  EXPECT_EQ(GameColors.HighliteColor, 14);
  EXPECT_FALSE(DoorSettings.FlushAfterWrite);
  EXPECT_TRUE(DoorSettings.LocalArrowsAsAnsi);
  // The menu's top rows stay under the quit screen.
  EXPECT_TRUE(RowHasAt(1, 2, "\xDA" + std::string(76, '\xC4') + "\xBF"));
  EXPECT_TRUE(RowHasAt(8, 68, "[v1.20b]"));
  EXPECT_TRUE(RowHasAt(11, 28, "\xAE\xAE\xAE Returning to BBS \xAF\xAF\xAF"));
  EXPECT_FALSE(fs::exists(kNodeFile));
  EXPECT_EQ(fs::file_size("PLGRHIGH.DAT"), 3960u);
}

// The title screen as it stands before the menu replaces it.
TEST_F(StartupTest, TitleScreen) {
  RemoteCaller();
  ASSERT_EQ(tb_run([] { ShowTitleScreen(); }), TB_RETURNED);
  EXPECT_TRUE(RowHasAt(1, 1, " Pelgrim v1.20b"));
  EXPECT_EQ(tb_screen_row(2), std::string(79, '\xC4') + " ");
  EXPECT_TRUE(RowHasAt(3, 1, " \xFE Initializing Pelgrim files... "));
  EXPECT_TRUE(RowHasAt(4, 1, " \xFE SysOp Name    : [Sam Sysop]"));
  EXPECT_TRUE(RowHasAt(5, 1, " \xFE BBS Name      : [The Door BBS]"));
  EXPECT_EQ(con_cell_attr(20, 4), 1);   // "[" in the Bar colour
  EXPECT_EQ(con_cell_attr(21, 4), 9);   // the name in the Prompt colour
  EXPECT_NEAR(tb_now(), 0.9, 0.01);
  EXPECT_EQ(fs::file_size("PLGRHIGH.DAT"), 3960u);
}

// The exact bytes of the title screen and of the two refusals sent to the
// caller, with colours that tell the settings apart.
TEST_F(StartupTest, TitleAndRefusalBytes) {
  const std::string nl = "\r\n";
  auto L = [](int n) { return std::string(static_cast<size_t>(n), '\xC4'); };
  auto heading = [&](int tail) {
    return Fg(4) + L(5) + Fg(12) + "[" + Fg(15) + "Pelgrim Error 002" + Fg(12) + "]" + Fg(4) +
           L(tail) + nl;
  };
  struct Row {
    const char* what;
    std::function<void()> body;
    std::string bytes;
    double pause;
    std::string input = "";  // from the caller, one byte a second from second 1
  };
  const std::string B = Fg(4), P = Fg(10), H = Fg(14);
  const Row rows[] = {
      {"title",
       [] { ShowTitleScreen(); },
       "\x1b[2J\x1b[H" + H + " Pelgrim v1.20b" + nl + B + L(79) + nl + P + " \xFE " + H +
           "Initializing Pelgrim files..." + " " + nl + P + " \xFE " + H + "SysOp Name    : " + B +
           "[" + P + "Sam Sysop" + B + "]" + nl + P + " \xFE " + H + "BBS Name      : " + B + "[" +
           P + "The Door BBS" + B + "]" + nl + B + L(79) + nl,
       0.9},
      {"node in use",
       [] {
         WriteFile("PLGRUSE.FLG", "x");
         HeldFile other_door;
         ASSERT_EQ(held_open(other_door, "PLGRUSE.FLG"), 0);
         CheckNodeInUse();
       },
       "\x1b[2J\x1b[H" + heading(53) + Fg(12) + " \xFE" + Fg(15) +
           " Sorry, but Pelgrim is currently being used on another node" + nl + Fg(12) + " \xFE" +
           Fg(15) + " Please try again later!" + nl + Fg(4) + L(78) + nl + Fg(7) + nl,
       1.5},
      {"baud rate",
       [] { CheckBaudRate("The Door BBS"); },
       nl + nl + heading(54) + Fg(12) + " \xFE " + Fg(15) +
           "Pelgrim will not work with baudrates lower than 9600" + nl + Fg(12) + " \xFE " +
           Fg(15) + "Returning to The Door BBS..." + nl + Fg(4) + L(79) + "\x1b[0m" + nl + nl,
       1.0},
      // The local screen alone is cleared; Enter and other keys are no answer.
      {"ANSI question, answered n",
       [] {
         DoorSettings.AnsiEnabled = false;
         AskForceAnsi();
       },
       "ANSI was not found, do you wish to force it (y/N) ? " + nl + nl, 3.0, "\rxn"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    Reset(TodayOptions());
    RemoteCaller();
    for (size_t i = 0; i < row.input.size(); i++)
      tb_caller_at(1.0 + static_cast<double>(i), row.input.substr(i, 1));
    GameColors.HighliteColor = 14;
    GameColors.TextColor = 3;
    GameColors.PromptColor = 10;
    GameColors.BarColor = 4;
    tb_run(row.body);
    EXPECT_EQ(Output(), row.bytes);
    EXPECT_NEAR(tb_now(), row.pause, 0.01);
  }
}

// Names from a hand-made configuration lose their control bytes; a SysOp
// name of nothing else is no name.
TEST_F(StartupTest, ConfigurationNamesWithoutControlBytes) {
  WriteConfig("Cfg\x1b[2J\rSysop", "A\bBBS\n");
  DoorSettings.SysopName.clear();
  DoorSettings.BbsName.clear();
  ASSERT_EQ(tb_run([] { ReadConfig(); }), TB_RETURNED);
  EXPECT_EQ(DoorSettings.SysopName, "Cfg[2JSysop");
  EXPECT_EQ(DoorSettings.BbsName, "ABBS");
  Reset(TodayOptions());
  WriteConfig("\r\n\x1b", "Cfg BBS");
  DoorSettings.SysopName.clear();
  EXPECT_EQ(tb_run([] { ReadConfig(); }), 0);
  EXPECT_TRUE(tb_screen_contains(" Configuration file is invalid!  Please run PGSETUP.EXE"));
}

// Colours from a hand-made configuration: the Bar colour is a background,
// the others keep their low four bits.
TEST_F(StartupTest, ConfigurationColours) {
  struct Row {
    int hi, text, prompt, bar;
    int want_hi, want_text, want_prompt, want_bar;
  };
  const Row rows[] = {
      {15, 11, 9, 1, 15, 11, 9, 1},  {15, 11, 9, 9, 15, 11, 9, 1},
      {15, 11, 9, 7, 15, 11, 9, 7},  {15, 11, 9, 15, 15, 11, 9, 7},
      {16, 27, 300, 8, 0, 11, 12, 0}, {-1, 0, 0, 20, 15, 0, 0, 4},
      {0, 0, 0, -3, 0, 0, 0, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.hi << " " << r.text << " " << r.prompt << " " << r.bar);
    Reset(TodayOptions());
    WriteConfig("Cfg Sysop", "Cfg BBS", r.hi, r.text, r.prompt, r.bar);
    DoorSettings.SysopName = "Drop Sysop";
    DoorSettings.BbsName.clear();
    ASSERT_EQ(tb_run([] { ReadConfig(); }), TB_RETURNED);
    EXPECT_EQ(GameColors.HighliteColor, r.want_hi);
    EXPECT_EQ(GameColors.TextColor, r.want_text);
    EXPECT_EQ(GameColors.PromptColor, r.want_prompt);
    EXPECT_EQ(GameColors.BarColor, r.want_bar);
    EXPECT_EQ(DoorSettings.SysopName, "Drop Sysop");  // the drop file's name wins
    EXPECT_EQ(DoorSettings.BbsName, "Cfg BBS");
  }
}

}  // namespace

// The BBS ending a visit at every screen of the door: the caller's line
// closing, SIGHUP and SIGTERM at the title, the menu, each prompt, in play,
// in the level and game end boxes, the high score screens, the instructions,
// the SysOp's chat and shell. Each time the door is gone within its usual
// time (the two-second carrier pause after a lost line, at once after
// SIGTERM) with exit code 0 and the terminal back, its node file removed and
// every data file whole.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/caller_line.h"
#include "support/door_dir.h"
#include "support/pty_session.h"
#include "support/tempdir.h"

namespace {

// One level, done after two moves right: finishing it ends the game.
const std::vector<std::string> kOneLevel = {"#####", "#S.!#", "#####", "##G##", "#####"};

const char* const kPressSpace = "Press space bar to continue";

// One step towards a screen: bytes the caller types or a key the SysOp
// presses, then a text to wait for on the caller's line or on the SysOp's
// screen.
struct Step {
  std::string caller_keys;
  std::string local_key;  // a tmux key name
  std::string caller_waits;
  std::string local_waits;
};

struct Screen {
  const char* name;
  std::vector<Step> steps;  // from the first menu on (the title waits for nothing)
  bool saved_game = false;  // a saved game for the caller in PLGRSAVE.DAT
  bool title = false;       // the fault comes before the menu
  bool in_shell = false;    // the SysOp's shell runs: only the BBS's SIGTERM cuts it off
};

Step Caller(const std::string& keys, const std::string& waits) { return {keys, "", waits, ""}; }
Step Local(const std::string& key, const std::string& waits) { return {"", key, "", waits}; }

const std::vector<Step> kToPlay = {Caller("2\r", "CodeWord : "), Caller("\r", kPressSpace),
                                   Caller(" ", "\x1b[2;2H")};
std::vector<Step> ToPlayThen(std::vector<Step> more) {
  std::vector<Step> all = kToPlay;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

const std::vector<Screen> kScreens = {
    {"Title", {}, false, true},
    {"Menu", {}},
    {"Difficulty", {Caller("\r", "Expert")}},
    {"Codeword", {Caller("2\r", "CodeWord : ")}},
    {"SavedGameQuestion", {Caller("2\r", "Load saved game")}, true},
    {"LevelStart", {Caller("2\r", "CodeWord : "), Caller("\r", kPressSpace)}},
    {"Play", ToPlayThen({})},
    {"SaveQuestion", ToPlayThen({Caller("s", "(Y/n)? ")})},
    {"AbortQuestion", ToPlayThen({Caller("\x1b", "Do you wish to abort this game")})},
    {"PauseBox", ToPlayThen({Caller("p", "Game paused")})},
    {"LevelEndBox", ToPlayThen({Caller("66", kPressSpace)})},
    {"GameEndBox", ToPlayThen({Caller("66", kPressSpace), Caller(" ", "Completed!"), Caller("", kPressSpace)})},
    {"HighScoreSelect", {Caller("222\r", "   Select : ")}},
    {"HighScoreTable", {Caller("222\r", "   Select : "), Caller("2", "Press any key to continue ")}},
    {"Instructions", {Caller("22\r", "Pelgrim is an online arcade-type door")}},
    {"SysopChat", {Local("F10", ""), Step{"", "", "SysOp breaking in for chat", ""}}},
    {"SysopShell", {Local("F8", "sysop-shell>")}, false, false, true},
};

// Named in the test's parameters instead of dumped as bytes.
void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.name; }

enum Fault { LINE_CLOSED, HANGUP, TERMINATE };
const char* const kFaultNames[] = {"LineClosed", "Sighup", "Sigterm"};

// The door's process id goes to "door.pid" (the command execs it), its exit
// code to "rc", the terminal's modes before and after to "stty.*".
std::string Framed(const std::string& command) {
  return "stty -g > stty.before; sh -c " + pty_quote("echo $$ > door.pid; exec " + command) +
         "; echo $? > rc; stty -g > stty.after";
}

// PLGRHIGH.DAT is six tables of eleven 60-byte rows; PLGRSAVE.DAT holds
// 104-byte records; ERRORS.LOG entries are seven CR LF lines each.
void ExpectDataFilesWhole(const std::string& context) {
  if (file_exists("PLGRHIGH.DAT")) {
    EXPECT_EQ(file_text("PLGRHIGH.DAT").size(), 66u * 60u) << context;
  }
  if (file_exists("PLGRSAVE.DAT")) {
    EXPECT_EQ(file_text("PLGRSAVE.DAT").size() % 104, 0u) << context;
  }
  const std::string log = file_text("ERRORS.LOG");
  size_t lines = 0;
  for (size_t at = 0; (at = log.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_TRUE(log.empty() || (log.size() >= 2 && log.compare(log.size() - 2, 2, "\r\n") == 0)) << context;
  EXPECT_EQ(lines % 7, 0u) << context << "\n" << log;
}

class BbsEndsTheVisit : public ::testing::TestWithParam<std::tuple<Screen, Fault>> {
 protected:
  void SetUp() override {
    if (!pty_available()) GTEST_SKIP() << "tmux is not installed";
    PrepareDoorDir({kOneLevel});
  }
  TempDir dir;
  PtySession sysop;
  CallerLine caller;
};

TEST_P(BbsEndsTheVisit, TheDoorEndsCleanly) {
  if (HasFatalFailure()) return;
  const Screen& screen = std::get<0>(GetParam());
  const Fault fault = std::get<1>(GetParam());
  if (screen.saved_game) {
    ASSERT_EQ(file_replace("PLGRSAVE.DAT", SavedGameBytes("JOHN SMITH", 1, 5, 2)), 0);
  }

  ASSERT_TRUE(caller_listen(caller.socket));
  ASSERT_TRUE(pty_start(sysop, "export COMSPEC=/bin/sh PS1='sysop-shell> '; " +
                                   Framed(pty_on_socket_command(caller.socket, 5, "./pelgrim", "-P."))));
  ASSERT_TRUE(caller_accept(caller.socket, 10));
  if (screen.title) {
    ASSERT_NE(caller.Until("Initializing Pelgrim files"), "");
  } else {
    ASSERT_NE(caller.Until("Quit Game"), "");
    ASSERT_TRUE(pty_wait_for_text(sysop, "[F3=Help] Time:", 10)) << pty_screen(sysop);
  }
  for (const Step& step : screen.steps) {
    if (!step.caller_keys.empty()) caller.Type(step.caller_keys);
    if (!step.local_key.empty()) pty_send_keys(sysop, {step.local_key});
    if (!step.caller_waits.empty()) {
      ASSERT_NE(caller.Until(step.caller_waits), "") << step.caller_waits;
    }
    if (!step.local_waits.empty()) {
      ASSERT_TRUE(pty_wait_for_text(sysop, step.local_waits, 10)) << pty_screen(sysop);
    }
  }
  ASSERT_TRUE(file_exists("PLGRUSE.FLG"));
  const pid_t door = std::atoi(file_text("door.pid").c_str());
  ASSERT_GT(door, 0);
  const std::string saved_before = file_text("PLGRSAVE.DAT");

  auto start = std::chrono::steady_clock::now();
  if (fault == LINE_CLOSED) caller_close(caller.socket);
  if (fault == HANGUP) kill(door, SIGHUP);
  if (fault == TERMINATE) kill(door, SIGTERM);
  if (screen.in_shell && fault != TERMINATE) {
    // The SysOp is still in the shell: the door waits for him until the BBS
    // insists with SIGTERM.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(kill(door, 0), 0) << "the shell is not cut off by a lost line";
    start = std::chrono::steady_clock::now();
    kill(door, SIGTERM);
  }
  EXPECT_EQ(framed_exit(sysop), 0);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A lost line ends the door after its two-second carrier pause; SIGTERM at
  // once. Both stay well before the BBS's next signal five seconds later.
  const bool carrier = fault != TERMINATE && !screen.in_shell;
  EXPECT_LT(took, carrier ? 5.0 : 2.0) << screen.name;
  EXPECT_FALSE(file_exists("PLGRUSE.FLG"));
  expect_terminal_restored();
  ExpectDataFilesWhole(screen.name);
  EXPECT_EQ(file_text("PLGRSAVE.DAT"), saved_before) << "no save was asked for";
  EXPECT_FALSE(file_exists("ERRORS.LOG")) << "an ended visit is no run-time error";
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, BbsEndsTheVisit,
    ::testing::Combine(::testing::ValuesIn(kScreens), ::testing::Values(LINE_CLOSED, HANGUP, TERMINATE)),
    [](const ::testing::TestParamInfo<std::tuple<Screen, Fault>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + kFaultNames[std::get<1>(info.param)];
    });

}  // namespace

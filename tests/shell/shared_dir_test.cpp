// One game directory for many nodes: "PLGR.INI" read at start-up (its notes
// for the SysOp) and, with sharing on, a node file per node number.
#include <algorithm>
#include <functional>

#include "platform/files.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

class SharedDirTest : public ShellTest {};

// What the SysOp is told of each settings file, and what the door takes.
TEST_F(SharedDirTest, SettingsFileNotesAndValues) {
  struct Row {
    const char* what;
    std::function<void()> setup;
    bool shared;
    std::vector<std::string> notes;  // "" for none at all
  };
  const Row rows[] = {
      {"no file", [] {}, false, {""}},
      {"sharing on", [] { WriteFile("PLGR.INI", "# one game\nshared = yes\n"); }, true, {""}},
      {"unknown names, noted once",
       [] { WriteFile("PLGR.INI", "shared = on\nnews = 1\nNews = 2\nladder = x\n"); },
       true,
       {"PLGR.INI: ", "not known to this version, kept as they are: news, ladder"}},
      {"damaged: the defaults",
       [] { WriteFile("PLGR.INI", "shared = yes\nshared = perhaps\n"); },
       false,
       {"PLGR.INI: ", "line 2: shared = perhaps: not yes or no; every setting is at its default"}},
      {"a directory at the name", [] { fs::create_directory("PLGR.INI"); }, false, {"PLGR.INI: ", "a directory"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all("PLGR.INI");
    Reset(TodayOptions());
    row.setup();
    ASSERT_EQ(tb_run([] { ReadSettings(); }), TB_RETURNED);
    EXPECT_EQ(ShellState.Settings.shared, row.shared);
    const std::string notes = tb_local_notes();
    for (const std::string& n : row.notes) {
      if (n.empty()) {
        EXPECT_EQ(notes, "");
      } else {
        EXPECT_NE(notes.find(n), std::string::npos) << notes;
      }
    }
    // One note, however many lines gave cause.
    EXPECT_LE(std::count(notes.begin(), notes.end(), '\n'), 1) << notes;
  }
}

TEST(SharedNodeFile, NamedByTheNodeInFourDigitsAtLeast) {
  EXPECT_EQ(SharedNodeFileName(1), "PLGR0001.FLG");
  EXPECT_EQ(SharedNodeFileName(12), "PLGR0012.FLG");
  EXPECT_EQ(SharedNodeFileName(9999), "PLGR9999.FLG");
  EXPECT_EQ(SharedNodeFileName(65535), "PLGR65535.FLG");
}

// The whole start with another door running: with sharing on only that
// door's own node is refused, with it off every node is. A start that passes
// the check goes on to the next one (no PLGR.CFG here) and leaves no node
// file of its own.
TEST_F(SharedDirTest, ADoorIsRefusedOnlyForANodeInUse) {
  struct Row {
    const char* what;
    const char* settings;  // nullptr: no file
    const char* held;      // the other door's node file
    std::vector<std::string> args;
    bool refused;
  };
  const Row rows[] = {
      {"shared, the same node", "shared = yes\n", "PLGR0012.FLG", {"-N12", "-1"}, true},
      {"shared, another node", "shared = yes\n", "PLGR0012.FLG", {"-N3", "-1"}, false},
      {"shared, node 65535 beside node 12", "shared = yes\n", "PLGR0012.FLG", {"-N65535", "-1"}, false},
      {"not shared: any node", nullptr, "PLGRUSE.FLG", {"-N3", "-1"}, true},
      {"sharing off in the file", "shared = no\n", "PLGRUSE.FLG", {"-N3", "-1"}, true},
      {"a damaged file is as none", "shared = yes\nbroken\n", "PLGRUSE.FLG", {"-N3", "-1"}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    Reset(TodayOptions());
    WriteDorinfo();
    if (row.settings) WriteFile("PLGR.INI", row.settings);
    HeldFile other_door;
    ASSERT_EQ(held_open(other_door, row.held), 0);
    ASSERT_EQ(held_write(other_door, "Pelgrim is in use on node 12.\r\nx\r\nx\r\nx\r\nx\r\n12\r\n"), 0);
    EXPECT_EQ(RunGame(row.args), 0);
    EXPECT_EQ(Output().find("Pelgrim Error 002") != std::string::npos, row.refused);
    EXPECT_EQ(tb_screen_contains("No config file found!"), !row.refused);
    EXPECT_TRUE(file_held(row.held));
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(".")) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {"DORINFO1.DEF", row.held};
    if (row.settings) expected.push_back("PLGR.INI");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
  }
}

// While it plays, the door holds its own node's file, six lines naming it.
TEST_F(SharedDirTest, APlayingDoorHoldsItsNodesFile) {
  RemoteCaller();
  ShellState.Settings.shared = true;
  DoorSettings.NodeNumber = 12;
  DoorSettings.ProgramName = "Pelgrim v1.20b";
  ASSERT_EQ(tb_run([] { CheckNodeInUse(); }), TB_RETURNED);
  EXPECT_TRUE(file_held("PLGR0012.FLG"));
  EXPECT_FALSE(fs::exists("PLGRUSE.FLG"));
  EXPECT_EQ(ReadFile("PLGR0012.FLG").substr(0, 36), "Pelgrim v1.20b is in use on node 12.");
  ASSERT_EQ(tb_run([] { EraseNodeFile(); }), TB_RETURNED);
  EXPECT_FALSE(fs::exists("PLGR0012.FLG"));
}

}  // namespace

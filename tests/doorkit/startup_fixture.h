#pragma once
// Shared by the start-up, drop-file, line and error tests: a fresh temporary
// directory per test (TempDir: the current directory while it runs), the test
// backend and the kit fresh with the game's ParamsRequired, InitDoorkite run
// on a command line given as a list of options, and the files it reads
// (support/files.h, support/dorinfo.h).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "doorkit/doorkit.h"
#include "platform/testbackend.h"
#include "support/command_line.h"
#include "support/dorinfo.h"
#include "support/files.h"
#include "support/remote_caller.h"
#include "support/tempdir.h"
#include "support/today.h"

namespace startup_test {

namespace fs = std::filesystem;

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(TodayOptions()); }

  // The backend and the kit fresh; the flag a host program sets before start-up.
  void Reset(const TbOptions& o) {
    FreshDoorKit(o);
    DoorHost.ParamsRequired = true;
  }

  // InitDoorkite on "pelgrim" + args; the exit code, or TB_RETURNED.
  int Init(const std::vector<std::string>& args) {
    CommandLine line("pelgrim", args);
    return tb_run([&] { InitDoorkite(line.argc(), line.argv()); });
  }

  TempDir temp_;  // the current directory while the test runs
};

// True when screen row y starts with `text`.
inline bool RowStarts(int y, const std::string& text) {
  return tb_screen_row(y).compare(0, text.size(), text) == 0;
}

// A DORINFO file for a caller on COM1 (or `com`), without ANSI.
inline std::vector<std::string> DorinfoLines(const std::string& com = "COM1") {
  return DorinfoFileLines({.bbs = "THE DOOR BBS",
                           .sysop_first = "ADMIN",
                           .sysop_last = "",
                           .com = com,
                           .user_first = "JOHN",
                           .user_last = "SMITH",
                           .location = "SPRINGFIELD, IL",
                           .graphics = "0"});
}

}  // namespace startup_test

#pragma once
// Shared by the start-up, drop-file, line and error tests: a fresh temporary
// directory per test (TempDir: the current directory while it runs), the test
// backend and the kit fresh with the game's ParamsRequired, and InitDoorkite run
// on a command line given as a list of options.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "doorkit/doorkit.h"
#include "platform/testbackend.h"
#include "support/remote_caller.h"
#include "support/tempdir.h"

namespace startup_test {

namespace fs = std::filesystem;

// The real local date, so that files written now count as today's.
inline TbOptions TodayOptions() {
  TbOptions o;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  o.year = tm.tm_year + 1900;
  o.month = tm.tm_mon + 1;
  o.day = tm.tm_mday;
  return o;
}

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
    args_.assign(1, "pelgrim");
    args_.insert(args_.end(), args.begin(), args.end());
    argv_.clear();
    for (auto& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    return tb_run([&] { InitDoorkite(static_cast<int>(args_.size()), argv_.data()); });
  }

  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Lines joined with `eol`, each line ended by it.
  static std::string Lines(const std::vector<std::string>& lines, const std::string& eol) {
    std::string s;
    for (auto& l : lines) s += l + eol;
    return s;
  }

  TempDir temp_;  // the current directory while the test runs

 private:
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

// True when screen row y starts with `text`.
inline bool RowStarts(int y, const std::string& text) {
  return tb_screen_row(y).compare(0, text.size(), text) == 0;
}

// A DORINFO file for a caller on COM1 (or `com`), CR LF line ends.
inline std::vector<std::string> DorinfoLines(const std::string& com = "COM1") {
  return {"THE DOOR BBS", "ADMIN", "",   com, "38400 BAUD,N,8,1", " 0",
          "JOHN",         "SMITH", "SPRINGFIELD, IL", "0", "10", "30"};
}

}  // namespace startup_test

#pragma once
// Shared by the shell's tests: a fresh temporary directory per test, the test
// backend reset, the door kit and the shell's state put back, small writers of
// the game's files, and the whole door game run on a command line.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/shell/entry.h"
#include "game/shell/shell.h"
#include "platform/console.h"
#include "platform/line.h"
#include "platform/testbackend.h"
#include "records/config_record.h"
#include "support/remote_caller.h"
#include "support/tempdir.h"

namespace shell_test {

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

inline void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}
inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "PLGR.CFG" with the given names and colours.
inline void WriteConfig(const std::string& sysop, const std::string& bbs, int hi = 15,
                        int text = 11, int prompt = 9, int bar = 1) {
  ConfigRecord rec;
  rec.sysop_name = sysop;
  rec.bbs_name = bbs;
  rec.highlite_color = static_cast<int16_t>(hi);
  rec.text_color = static_cast<int16_t>(text);
  rec.prompt_color = static_cast<int16_t>(prompt);
  rec.bar_color = static_cast<int16_t>(bar);
  const ConfigBytes bytes = EncodeConfigRecord(rec);
  WriteFile(CONFIG_FILE_NAME, std::string(bytes.begin(), bytes.end()));
}

// A DORINFO1.DEF for a caller on COM1 at `baud`, ANSI per `graphics`, with
// the SysOp's first and last name lines.
inline void WriteDorinfo(const std::string& baud = "38400", const std::string& graphics = "1",
                         const std::string& bbs = "THE DOOR BBS",
                         const std::string& sysop_first = "ADMIN",
                         const std::string& sysop_last = "") {
  const std::vector<std::string> lines = {bbs,    sysop_first, sysop_last,        "COM1",
                                          baud + " BAUD,N,8,1", " 0", "JOHN", "SMITH",
                                          "SPRINGFIELD, IL",    graphics, "10", "30"};
  std::string s;
  for (auto& l : lines) s += l + "\r\n";
  WriteFile("DORINFO1.DEF", s);
}

// A DOOR.SYS for a caller on COM1 (it carries no SysOp or BBS name).
inline void WriteDoorSys(const std::string& baud = "38400") {
  std::vector<std::string> lines(20, "");
  lines[0] = "COM1:";
  lines[1] = baud;
  lines[9] = "JOHN SMITH";
  lines[10] = "SPRINGFIELD, IL";
  lines[14] = "10";
  lines[17] = "30";
  lines[19] = "GR";
  std::string s;
  for (auto& l : lines) s += l + "\r\n";
  WriteFile("DOOR.SYS", s);
}

// A high score row as the test wants it, for writing fixtures.
inline ScoreRow MakeRow(const std::string& name, int32_t score, const std::string& diff = "Normal",
                    uint16_t month = 1, uint16_t year = 2025) {
  ScoreRow r;
  r.name = name;
  r.score = score;
  r.level = 1;
  r.difficulty = diff;
  r.month = month;
  r.year = year;
  return r;
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(TodayOptions()); }

  // Backend, door kit and the shell's state as a fresh process has them.
  void Reset(const TbOptions& o) {
    FreshDoorKit(o);
    MenuSelection = 1;
    QuitRequested = false;
    MonthName.clear();
    Today = ShellDate{static_cast<uint16_t>(o.year), static_cast<uint16_t>(o.month),
                      static_cast<uint16_t>(o.day), 0};
    GameStateStart();
    DifficultyName = "Normal";
    HighliteColor = 15;
    TextColor = 11;
    PromptColor = 9;
    BarColor = 1;
  }

  // As InitDoorkite leaves things for one remote ANSI caller, for tests that
  // drive a screen or the menu loop directly.
  void RemoteCaller() {
    DoorKitForRemoteCaller("John Smith");
    DoorSettings.BaudRate = 38400;
    DoorSettings.SysopName = "Sam Sysop";
    DoorSettings.BbsName = "The Door BBS";
  }

  // The whole door game on "pelgrim" + args; the exit code, or TB_STUCK.
  int RunGame(const std::vector<std::string>& args) {
    args_.assign(1, "pelgrim");
    args_.insert(args_.end(), args.begin(), args.end());
    argv_.clear();
    for (auto& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    return tb_run([&] { PelgrimMain(static_cast<int>(args_.size()), argv_.data()); });
  }

  // Bytes sent to the caller so far (the transmit buffer drained first).
  static std::string Output() {
    line_flush();
    return tb_line_output();
  }
  static std::string Take() {
    line_flush();
    return tb_line_take();
  }

  TempDir temp_;

 private:
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

// Screen row y from column x (1-based) on.
inline std::string RowFrom(int y, int x) { return tb_screen_row(y).substr(static_cast<size_t>(x - 1)); }
inline bool RowHasAt(int y, int x, const std::string& text) {
  return RowFrom(y, x).compare(0, text.size(), text) == 0;
}

}  // namespace shell_test

#pragma once
// Shared by the shell's tests: a fresh temporary directory per test, the test
// backend reset, the door kit and the shell's state put back, small writers of
// the game's files, and the whole door game run on a command line.
#include <gtest/gtest.h>

#include <filesystem>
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
#include "support/command_line.h"
#include "support/dorinfo.h"
#include "support/files.h"
#include "support/fresh_game.h"
#include "support/score_rows.h"
#include "support/tempdir.h"
#include "support/today.h"

namespace shell_test {

namespace fs = std::filesystem;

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
  WriteFile("DORINFO1.DEF", DorinfoText({.bbs = bbs,
                                         .sysop_first = sysop_first,
                                         .sysop_last = sysop_last,
                                         .baud = baud,
                                         .user_first = "JOHN",
                                         .user_last = "SMITH",
                                         .location = "SPRINGFIELD, IL",
                                         .graphics = graphics}));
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
  WriteFile("DOOR.SYS", JoinLines(lines, "\r\n"));
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(TodayOptions()); }

  // Backend, door kit and game as a fresh process has them, with the date
  // that start-up reads.
  void Reset(const TbOptions& o) {
    FreshGame(o);
    ShellState.Today = ShellDate{static_cast<uint16_t>(o.year), static_cast<uint16_t>(o.month),
                                 static_cast<uint16_t>(o.day), 0};
  }

  // A fresh high score file with `rows` written at the given records.
  static void Fixture(const std::vector<std::pair<int, ScoreRow>>& rows) {
    ASSERT_EQ(tb_run([&] {
                RecFile f;
                CreateHighScoreFile(f);
                for (auto& [n, row] : rows) WriteScoreRow(f, n, row);
                rec_close(f);
              }),
              TB_RETURNED);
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
    CommandLine line("pelgrim", args);
    return tb_run([&] { PelgrimMain(line.argc(), line.argv()); });
  }

  // The main menu drawn, then its loop run on the caller's bytes: each entry
  // of `keys` one second after the one before; a lone Esc after them quits.
  static int RunMenuOn(const std::vector<std::string>& keys) {
    double t = 1;
    for (const std::string& k : keys) tb_caller_at(t++, k);
    tb_caller_at(t + 10, "\x1b");
    return tb_run([] {
      DrawMainMenu("2", "Normal");
      MenuLoop();
    });
  }

  // Bytes sent to the caller so far (the transmit buffer drained first).
  static std::string Output() { return CallerOutput(); }
  static std::string Take() { return CallerTake(); }

  TempDir temp_;
};

// Screen row y from column x (1-based) on.
inline std::string RowFrom(int y, int x) { return tb_screen_row(y).substr(static_cast<size_t>(x - 1)); }
inline bool RowHasAt(int y, int x, const std::string& text) {
  return RowFrom(y, x).compare(0, text.size(), text) == 0;
}

}  // namespace shell_test

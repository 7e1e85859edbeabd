#pragma once
// What the editor's tests share: a fresh platform and editor state in a fresh
// directory, key scripts with extended keys, and user level files built in
// memory (written and read with support/files.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/common.h"
#include "editor/keys.h"
#include "editor/level.h"
#include "editor/user_file.h"
#include "records/user_level.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/testbackend.h"
#include "support/files.h"
#include "support/tempdir.h"

inline std::string Ext(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }
inline const std::string F1 = Ext(KBD_F1), F2 = Ext(KBD_F1 + 1), F3 = Ext(KBD_F1 + 2),
                         F4 = Ext(KBD_F1 + 3), F5 = Ext(KBD_F1 + 4), F6 = Ext(KBD_F1 + 5),
                         LEFT = Ext(KBD_LEFT), RIGHT = Ext(KBD_RIGHT), UP = Ext(KBD_UP),
                         DOWN = Ext(KBD_DOWN), HOME = Ext(KBD_HOME), END = Ext(KBD_END),
                         PGUP = Ext(KBD_PGUP), PGDN = Ext(KBD_PGDN);
inline const std::string ESC = "\x1b", ENTER = "\r", BS = "\b";

class EditorTest : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    ASSERT_FALSE(dir.path.empty());
    Restart();
  }
  // The platform and the editor as at program start (also for a fresh start
  // inside one test, for tables of cases): a run left waiting inside a dialog
  // or the help kept its screen slot full.
  void Restart() {
    tb_reset();
    Reset_Editor_State();
  }
  // Runs the editor on `keys`, followed by Esc and, for the question about
  // unsaved changes, Y: the program must end with 0.
  void Run(const std::string& keys) {
    tb_keys_at(0, keys + ESC + "Y");
    ASSERT_EQ(tb_run([] { Editor_Run(); }), 0) << tb_stuck_reason();
  }
  // Runs the editor on `keys` and leaves it waiting for the next key, so that
  // the screen can be read as it stands then.
  void Run_Until_Waiting(const std::string& keys) {
    tb_keys_at(0, keys);
    ASSERT_EQ(tb_run([] { Editor_Run(); }), TB_STUCK);
  }
  // Row y of the screen from column x, n characters.
  static std::string Screen_At(int x, int y, int n) { return tb_screen_row(y).substr(x - 1, n); }
};

// A level whose name, author and every grid byte tell it apart from others.
inline UserLevel Sample_Level(int k) {
  UserLevel l;
  l.name = "Level " + std::to_string(k);
  l.author = "Author " + std::to_string(k);
  for (int y = 0; y < LEVEL_ROWS; ++y)
    for (int x = 0; x < LEVEL_COLS; ++x) l.grid[y][x] = static_cast<uint8_t>((x + y + k) % 21);
  return l;
}

inline std::string Record_Bytes(const UserLevel& l) {
  const UserLevelBytes buf = EncodeUserLevel(l);
  return std::string(buf.begin(), buf.end());
}

// A user level file of the sample levels 1..n.
inline std::string Sample_File(int n) {
  std::string bytes;
  for (int k = 1; k <= n; ++k) bytes += Record_Bytes(Sample_Level(k));
  return bytes;
}

#pragma once
// The game directory of a door visit, made in the current directory: a link
// to the built program (the node file lives beside the program as started,
// so parallel runs keep apart), the default PLGR.CFG from the built setup
// program, the level file and a DORINFO1.DEF (by default John Smith's on
// COM1, dorinfo.h; an empty text writes none). Header only, for the test
// programs that run the built door; saved games are saved_game_bytes.h's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/dorinfo.h"
#include "support/maze_text.h"
#include "support/pty_session.h"
#include "support/saved_game_bytes.h"

// PLGR.LVL made of these levels.
inline void WriteLevelFile(const std::vector<LevelRows>& levels) {
  ASSERT_EQ(file_replace("PLGR.LVL", LevelFileBytes(levels)), 0);
}

// The program's link, the configuration and the drop file; no level file.
inline void PrepareDoorDirWithoutLevels(const std::string& dorinfo = DorinfoText()) {
  std::filesystem::create_symlink(pg_build_path("pelgrim"), "pelgrim");
  ASSERT_EQ(std::system((pty_quote(pg_build_path("pgsetup")) + " --defaults > /dev/null 2>&1").c_str()), 0);
  if (!dorinfo.empty()) {
    ASSERT_EQ(file_replace("DORINFO1.DEF", dorinfo), 0);
  }
}

// ... with these levels as PLGR.LVL.
inline void PrepareDoorDir(const std::vector<LevelRows>& levels,
                           const std::string& dorinfo = DorinfoText()) {
  PrepareDoorDirWithoutLevels(dorinfo);
  WriteLevelFile(levels);
}

// ... with the shipped levels: PLGR.LVL a link to the built level file.
inline void PrepareDoorDirShipped(const std::string& dorinfo = DorinfoText()) {
  ASSERT_TRUE(std::filesystem::exists(pg_build_path("PLGR.LVL")))
      << "the shipped level file is not built";
  std::filesystem::create_symlink(pg_build_path("PLGR.LVL"), "PLGR.LVL");
  PrepareDoorDirWithoutLevels(dorinfo);
}

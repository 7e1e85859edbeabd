#pragma once
// The files a door visit needs in the test's directory: the default
// PLGR.CFG, a DORINFO1.DEF for a remote caller (John Smith on COM1), the
// given levels as PLGR.LVL and a link to the built program (the node file
// lives beside the program as started, so parallel runs keep apart).
// Header only, for test programs that link the engine's test fixture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/play_fixture.h"
#include "platform/files.h"
#include "support/pty_session.h"

inline void PrepareDoorDir(const std::vector<std::vector<std::string>>& levels) {
  std::filesystem::create_symlink(pg_build_path("pelgrim"), "pelgrim");
  ASSERT_EQ(std::system((pty_quote(pg_build_path("pgsetup")) + " --defaults > /dev/null 2>&1").c_str()), 0);
  ASSERT_EQ(file_replace("DORINFO1.DEF",
                         "The Door BBS\r\nAdmin\r\nSysop\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJohn\r\n"
                         "Smith\r\nSpringfield\r\n1\r\n10\r\n30\r\n"),
            0);
  std::string bytes;
  for (const auto& rows : levels) bytes += play_test::LevelRecordBytes(play_test::MakeGrid(rows));
  ASSERT_EQ(file_replace("PLGR.LVL", bytes), 0);
}

// A saved game for John Smith: level, lives, difficulty (1..3).
inline std::string SavedGameRecord(int level, int lives, int difficulty) {
  std::string record(104, '\0');
  record.replace(0, 11, "\x0A" "JOHN SMITH");
  record[101] = static_cast<char>(level);
  record[102] = static_cast<char>(lives);
  record[103] = static_cast<char>(difficulty);
  return record;
}

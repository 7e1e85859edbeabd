// The level editor on a full disk, end to end: the built editor runs under a
// cap on the size of the files it writes (pg_file_limit), so that saving or
// erasing a level fails part way as on a full disk. The editor says so in its
// status area and goes on with the working level still in memory;
// USERLVL.PLG afterwards is byte for byte the old file, and no temporary file
// is left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/pty_session.h"
#include "support/pty_test.h"
#include "support/tempdir.h"

namespace {

constexpr size_t kRecord = 2789;

// Level `k`: its name, and every grid byte tile code `k`, so that a record
// torn between two levels shows in the bytes.
std::string LevelRecord(int k) {
  std::string record(kRecord, static_cast<char>(k));
  const std::string name = "Level " + std::to_string(k);
  record[0] = static_cast<char>(name.size());
  std::fill(record.begin() + 1, record.begin() + 92, '\0');
  name.copy(record.data() + 1, name.size());
  return record;
}

std::string Levels(int n) {
  std::string bytes;
  for (int k = 1; k <= n; ++k) bytes += LevelRecord(k);
  return bytes;
}

struct Case {
  const char* name;
  int levels;          // in USERLVL.PLG before; 0: no file
  long limit;          // bytes a file may grow to
  const char* command; // the function key
  std::vector<std::string> number;  // keys at the level number prompt; none: no prompt
  const char* message;
};

// The first level in a new file; a level appended to two; level 3 of 3
// written over with the limit inside it (a file that has grown past the
// room left); level 2 of 3 erased, the rewritten file larger than the room.
const Case kCases[] = {
    {"NewFile", 0, 2000, "F2", {}, "Cannot write USERLVL.PLG!"},
    {"Append", 2, 6000, "F2", {"Enter"}, "Cannot write USERLVL.PLG!"},
    {"OverwriteLast", 3, 7000, "F2", {"BSpace", "3", "Enter"},
     "Cannot write USERLVL.PLG!"},
    {"Erase", 3, 4000, "F4", {"BSpace", "2", "Enter", "y"},
     "Erase failed! USERLVL.PLG is unchanged"},
};

class EditorWriteFaults : public PtyTest<::testing::TestWithParam<Case>> {};

TEST_P(EditorWriteFaults, SaysSoAndLeavesTheOldFile) {
  const Case& c = GetParam();
  const std::string old_bytes = Levels(c.levels);
  if (c.levels > 0) {
    ASSERT_EQ(file_replace("USERLVL.PLG", old_bytes), 0);
  }
  ASSERT_TRUE(pty_start(s, pty_quote(pg_build_path("e2e_helpers/pg_file_limit")) + " " + std::to_string(c.limit) +
                               " " + pty_quote(pg_build_path("peledit")) + "; echo $? > rc"));
  ASSERT_TRUE(pty_wait_for_text(s, "F1 for Help", 10)) << pty_screen(s);

  pty_send_keys(s, {c.command});
  if (!c.number.empty()) {
    ASSERT_TRUE(pty_wait_for_text(s, "Level Number: ", 5)) << pty_screen(s);
    pty_send_keys(s, c.number);
  }
  ASSERT_TRUE(pty_wait_for_text(s, c.message, 5)) << pty_screen(s);

  // The editor is still there; its working level (the fresh one, never
  // changed) lets Esc quit without a question.
  pty_send_keys(s, {"Escape"});
  EXPECT_EQ(framed_exit(s), 0) << pty_screen(s);
  // The message once more after the end, with the system's reason.
  const std::string after_end = pty_screen(s, false, 30);
  EXPECT_NE(after_end.find("peledit: " + std::string(c.message)), std::string::npos) << after_end;
  EXPECT_NE(after_end.find("/USERLVL.PLG: File too large)"), std::string::npos) << after_end;

  if (c.levels == 0) {
    EXPECT_FALSE(file_exists("USERLVL.PLG")) << file_text("USERLVL.PLG").size() << " bytes left";
  } else {
    const std::string after = file_text("USERLVL.PLG");
    EXPECT_EQ(after.size(), old_bytes.size());
    EXPECT_TRUE(after == old_bytes) << "USERLVL.PLG changed by the failed write";
  }
  EXPECT_FALSE(file_exists("$~PLGR.TMP"));
}

INSTANTIATE_TEST_SUITE_P(FullDisk, EditorWriteFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

// Writes that fail or are cut off, end to end with the built door: a full
// disk (a file-size limit, so that a write past it fails) while the saved
// game, the high score file and the error log are written, and SIGKILL at
// every write of a saved game or high score update, where a test hook in the
// file layer (PG_TEST_STOP_BEFORE_WRITE=N) stops the program before its N-th
// file write. Afterwards each file is its old or its new self, never a mix,
// never a torn or shortened record.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/door_dir.h"
#include "support/door_process.h"
#include "support/tempdir.h"

namespace {

// One level, done after two moves right (10 points): finishing it ends the game.
const std::vector<std::string> kOneLevel = {"#####", "#S.!#", "#####", "##G##", "#####"};
const char* const kPressSpace = "Press space bar to continue";

// A high score file whose every table holds these scores, so that the game's
// 10 points go in at row 7 and the rows below move down. Month 0: no
// roll-over of the monthly table at start.
std::string HighScoreFile() {
  static const int32_t kScores[11] = {1000, 500, 200, 100, 50, 20, 9, 8, 4, 2, 1};
  std::string bytes(66 * 60, '\0');
  for (int r = 0; r < 66; ++r) {
    char* row = bytes.data() + r * 60;
    const std::string name = "Caller " + std::to_string(r);
    row[0] = static_cast<char>(name.size());
    name.copy(row + 1, name.size());
    const uint32_t score = static_cast<uint32_t>(kScores[r % 11]);
    for (int b = 0; b < 4; ++b) row[41 + b] = static_cast<char>(score >> (8 * b));
    row[45] = 1;
    row[49] = 6;
    std::string("Normal").copy(row + 50, 6);
  }
  return bytes;
}

// Another caller's saved game, `n` of them.
std::string OtherCallersRecords(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    bytes += SavedGameBytes("CALLER " + std::to_string(i), 3, 2, 2);
  }
  return bytes;
}

// From the first menu into play at level 1.
bool IntoPlay(DoorProcess& d) {
  if (!d.Await("Quit Game")) return false;
  d.caller.Type("2\r");
  if (!d.Await("CodeWord : ")) return false;
  d.caller.Type("\r");
  if (!d.Await(kPressSpace)) return false;
  d.caller.Type(" ");
  return d.Await("\x1b[2;2H");
}

// Plays the one level through to the menu after the game (the high score
// update lies between the last box and the menu).
bool PlayWholeGame(DoorProcess& d) {
  if (!IntoPlay(d)) return false;
  d.caller.Type("66");
  if (!d.Await(kPressSpace)) return false;
  d.caller.Type(" ");
  if (!d.Await("Completed!") || !d.Await(kPressSpace)) return false;
  d.caller.Type(" ");
  return d.Await("Quit Game");
}

// Saves the game in play; `overwrite` answers the question about the
// caller's existing record. Done when the play loop has repainted the maze.
bool SaveInPlay(DoorProcess& d, bool overwrite) {
  d.caller.Type("s");
  if (!d.Await("(Y/n)? ")) return false;
  d.caller.Type("y");
  if (overwrite) {
    if (!d.Await("overwrite your existing save game")) return false;
    d.caller.Type("y");
  }
  return d.Await("\x1b[2;2H");
}

class WriteFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDoorDir({kOneLevel});
    ASSERT_EQ(file_replace("PLGRHIGH.DAT", HighScoreFile()), 0);
  }
  // The run-time error codes logged in ERRORS.LOG.
  static std::vector<std::string> LoggedCodes() {
    std::vector<std::string> codes;
    const std::string log = file_text("ERRORS.LOG");
    for (size_t at = 0; (at = log.find("Error Code: ", at)) != std::string::npos; at += 12)
      codes.push_back(log.substr(at + 12, log.find("\r\n", at) - at - 12));
    return codes;
  }
  TempDir dir;
};

// Killed at each of its writes in turn, the door leaves `name` as it was
// (`old_bytes`) or as the whole update makes it, never anything between.
// `drive` takes the door through the update; the first N at which the door no
// longer stops before the update is done ends the search.
template <typename Drive>
void KillAtEveryWrite(const std::string& name, const std::string& old_bytes, const std::string& other_file,
                      const std::string& other_bytes, Drive drive) {
  auto reset = [&] {
    ASSERT_EQ(file_replace(name, old_bytes), 0);
    if (!other_file.empty()) {
      ASSERT_EQ(file_replace(other_file, other_bytes), 0);
    }
    file_remove("PLGRUSE.FLG");
  };
  reset();
  std::string new_bytes;
  {
    DoorProcess d;
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(drive(d)) << "the update runs through without the hook";
    new_bytes = file_text(name);
  }
  ASSERT_NE(new_bytes, old_bytes) << "the update changes the file";
  for (int n = 1; n < 200; ++n) {
    reset();
    DoorProcess d;
    ASSERT_TRUE(d.Start(0, {{"PG_TEST_STOP_BEFORE_WRITE", std::to_string(n)}}));
    const bool done = drive(d);
    if (!d.stopped) {
      ASSERT_TRUE(done) << "write " << n << ": the door neither stopped nor finished the update";
      EXPECT_EQ(file_text(name), new_bytes);
      return;
    }
    d.Kill();
    const std::string after = file_text(name);
    EXPECT_TRUE(after == old_bytes || after == new_bytes)
        << name << " killed before write " << n << " is neither the old nor the new file (" << after.size()
        << " bytes)";
    if (after != old_bytes && after != new_bytes) return;  // one mix shows the fault
  }
  FAIL() << "the door stopped before every one of 200 writes";
}

TEST_F(WriteFaults, KilledDuringASaveTheSavedGamesAreOldOrNew) {
  // A record added at the end, then the caller's own record written over.
  KillAtEveryWrite("PLGRSAVE.DAT", OtherCallersRecords(3), "", "",
                   [](DoorProcess& d) { return IntoPlay(d) && SaveInPlay(d, false); });
  if (HasFatalFailure()) return;
  // The caller's record under his name in lower case, so that the save
  // (in upper case, with the same level and lives) changes it.
  std::string own = SavedGameBytes("JOHN SMITH", 1, 2, 2);
  own.replace(1, 10, "john smith");
  KillAtEveryWrite("PLGRSAVE.DAT", OtherCallersRecords(2) + own + OtherCallersRecords(1),
                   "", "", [](DoorProcess& d) {
                     if (!d.Await("Quit Game")) return false;
                     d.caller.Type("2\r");
                     if (!d.Await("Load saved game")) return false;
                     d.caller.Type("y");
                     if (!d.Await(kPressSpace)) return false;
                     d.caller.Type(" ");
                     return d.Await("\x1b[2;2H") && SaveInPlay(d, true);
                   });
}

// The update is made in memory and put in place in one step: a kill before
// it leaves the old file, one after it the new.
TEST_F(WriteFaults, KilledDuringAHighScoreUpdateTheFileIsOldOrNew) {
  KillAtEveryWrite("PLGRHIGH.DAT", HighScoreFile(), "", "", [](DoorProcess& d) { return PlayWholeGame(d); });
}

// A full disk while a saved game is added: the write past the limit fails,
// the record is cut off again and the program ends with run-time error 101.
TEST_F(WriteFaults, AFullDiskDuringASaveIsError101AndTheFileIsUnchanged) {
  const std::string old_bytes = OtherCallersRecords(19);  // 1976 bytes; the next ends at 2080
  ASSERT_EQ(file_replace("PLGRSAVE.DAT", old_bytes), 0);
  DoorProcess d;
  ASSERT_TRUE(d.Start(2000));
  ASSERT_TRUE(IntoPlay(d)) << file_text("door.err");
  d.caller.Type("s");
  ASSERT_TRUE(d.Await("(Y/n)? "));
  d.caller.Type("y");
  EXPECT_EQ(d.WaitExit(), 0);
  EXPECT_EQ(file_text("PLGRSAVE.DAT"), old_bytes);
  EXPECT_EQ(LoggedCodes(), std::vector<std::string>{"101"}) << file_text("ERRORS.LOG");
  EXPECT_EQ(file_text("ERRORS.DAT").size() % 4000, 0u) << "no screen image cut off";
  EXPECT_EQ(file_text("PLGRHIGH.DAT"), HighScoreFile());
  EXPECT_FALSE(file_exists("PLGRUSE.FLG"));
}

// A full disk while the high score file is made anew at start: error 101,
// and no shortened file left behind that every later visit would refuse.
TEST_F(WriteFaults, AFullDiskWhileTheHighScoreFileIsMadeLeavesNoShortFile) {
  file_remove("PLGRHIGH.DAT");
  DoorProcess d;
  ASSERT_TRUE(d.Start(2000));
  EXPECT_EQ(d.WaitExit(), 0);
  EXPECT_EQ(LoggedCodes(), std::vector<std::string>{"101"}) << file_text("ERRORS.LOG");
  EXPECT_TRUE(!file_exists("PLGRHIGH.DAT") || file_text("PLGRHIGH.DAT").size() == 66u * 60u)
      << file_text("PLGRHIGH.DAT").size() << " bytes left";
  EXPECT_FALSE(file_exists("PLGRUSE.FLG"));
}

// A full disk while a run-time error is logged: the log keeps its old
// entries whole and gets the new one whole or not at all.
TEST_F(WriteFaults, AFullDiskWhileAnErrorIsLoggedLeavesNoTornEntry) {
  ASSERT_EQ(file_replace("PLGRHIGH.DAT", std::string(100, '\0')), 0);  // damaged: error 100 at start
  std::string old_log;
  for (int i = 0; i < 9; ++i)
    old_log += "Error Date: 01/01/24\r\nError Time: 10:00:00\r\nError Code: 100\r\nError Addr: 0000:0000\r\n"
               "Error FPtr: 0\r\nError Data: CX@\r\n" + std::string(80, '-') + "\r\n";
  ASSERT_EQ(file_replace("ERRORS.LOG", old_log), 0);
  ASSERT_LT(old_log.size(), 2000u);
  DoorProcess d;
  ASSERT_TRUE(d.Start(static_cast<long>(old_log.size()) + 100));  // room for part of an entry
  EXPECT_EQ(d.WaitExit(), 0);
  const std::string log = file_text("ERRORS.LOG");
  ASSERT_EQ(log.substr(0, old_log.size()), old_log);
  EXPECT_EQ(log.size(), old_log.size()) << "the entry that did not fit is cut off again:\n"
                                        << log.substr(old_log.size());
  EXPECT_FALSE(file_exists("PLGRUSE.FLG"));
}

}  // namespace

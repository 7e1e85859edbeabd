// The saved game: finding the caller's record, loading, deleting and declining
// it, saving over it, and records that cannot be played.
#include <functional>

#include "common/common.h"
#include "platform/console.h"
#include "play_fixture.h"
#include "support/saved_game_bytes.h"

namespace play_test {
namespace {

// Drives the saved-game menu, the record search and the save prompt against a real file, then
// compares that file byte for byte. A test writes PLGRSAVE.DAT from records built by
// SavedGameBytes, queues timed keys, and runs the code under test inside RunBody. It then checks
// the screen, the bytes sent, GameState and the file. The keys must be queued before RunBody,
// because the prompts read them while the body runs. Tests that loop over cases and prompt the
// caller call Reset() and set the user name again, so one case's state does not reach the next.
const char* const kSave = "PLGRSAVE.DAT";

class SavedGameTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    // Mixed case on purpose: the records hold "ABC CALLER", so a match depends on the search
    // ignoring case.
    DoorSettings.UserName = "Abc Caller";
  }
  // A key for each prompt, a second apart.
  static void Keys(const std::string& keys) {
    // "dy" sends 'd' at 0.5 s and 'y' at 1.5 s, so a second prompt gets its own key.
    for (size_t i = 0; i < keys.size(); i++) tb_caller_at(0.5 + double(i), keys.substr(i, 1));
  }
  // The numbers are level, lives and difficulty. The two records of this caller differ in all
  // three, so a loaded value shows which record it came from.
  const std::string mine2_ = SavedGameBytes("ABC CALLER", 2, 3, 1);
  const std::string mine4_ = SavedGameBytes("ABC CALLER", 4, 2, 3);
  const std::string other_ = SavedGameBytes("SOMEONE ELSE", 7, 5, 2);
};

TEST_F(SavedGameTest, FindingTheCallersRecord) {
  struct Case {
    const char* what;
    std::string file;
    int index;
  };
  // Indexes count whole records from 0. In the third case the caller matches at 0 and again at 2,
  // and the later one wins. In the last case only 60 bytes of the second record are there, so the
  // match at 0 stands.
  const Case cases[] = {
      {"none", "", -1},
      {"after another caller's", other_ + mine2_, 1},
      {"the later of two counts", mine2_ + other_ + mine4_, 2},
      {"stored in lower case", other_ + SavedGameBytes("abc caller", 1, 1, 1), 1},
      {"a name length above the field is nobody's", SavedGameBytes("ABC CALLER", 2, 3, 1, 200), -1},
      {"a cut-off last record is not read", mine2_ + mine4_.substr(0, 60), 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WriteFile(kSave, k.file);
    // -2 is neither an index nor the "not found" answer -1, so a body that never assigned it
    // cannot pass.
    int index = -2;
    RunBody([&] { index = FindSavedGame(); });
    EXPECT_EQ(index, k.index);
    // Searching must not repair or trim the file, not even the cut-off tail.
    EXPECT_EQ(ReadFile(kSave), k.file);
  }
}

TEST_F(SavedGameTest, AMissingFileIsCreatedEmpty) {
  int index = -2;
  RunBody([&] { index = FindSavedGame(); });
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(file_exists(kSave));
  EXPECT_EQ(ReadFile(kSave), "");
}

TEST_F(SavedGameTest, LoadingTakesTheLaterRecordAndKeepsIt) {
  // Enter must act as the capital letter in (Y/n/d), so both keys expect the same result.
  for (const char* key : {"y", "\r"}) {
    SCOPED_TRACE(key[0] == '\r' ? "Enter" : key);
    Reset();
    DoorSettings.UserName = "Abc Caller";
    WriteFile(kSave, mine2_ + other_ + mine4_);
    Keys(key);
    RunBody([] { SavedGameMenu(); });
    EXPECT_TRUE(tb_screen_contains(" Level : [04]    "));
    EXPECT_TRUE(tb_screen_contains(" Lives : [02]    "));
    EXPECT_TRUE(tb_screen_contains(" Difficulty : [Expert]"));
    EXPECT_TRUE(tb_screen_contains("   Load saved game (Y/n/d)?"));
    EXPECT_EQ(GameState.Level, 4);
    EXPECT_EQ(GameState.Lives, 2);
    EXPECT_EQ(GameState.Difficulty, 3);
    // The step time, pellet seconds and name are not passed to SavedGameBytes. They have to follow
    // from difficulty 3, so loading must apply the difficulty and not just store its number.
    EXPECT_EQ(GameState.GhostStepTenths, 2.25);
    EXPECT_EQ(GameState.PowerPelletSeconds, 9);
    EXPECT_EQ(GameState.DifficultyName, "Expert");
    EXPECT_EQ(ReadFile(kSave), mine2_ + other_ + mine4_);
  }
}

TEST_F(SavedGameTest, DeletingMovesTheLastRecordOverTheCallers) {
  struct Case {
    const char* what;
    std::string before, after;
  };
  // Deletion does not keep the order. In the third case the caller is at 0 of three records: THIRD
  // is copied from 2 to 0 and the file is cut to two, giving THIRD, other. When the caller's
  // record is itself the last, cutting the file is enough.
  const Case cases[] = {
      {"the only record: an empty file", mine2_, ""},
      {"the later of two is deleted", mine2_ + other_ + mine4_, mine2_ + other_},
      {"the last record takes its place", mine4_ + other_ + SavedGameBytes("THIRD", 1, 1, 1),
       SavedGameBytes("THIRD", 1, 1, 1) + other_},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Reset();
    DoorSettings.UserName = "Abc Caller";
    WriteFile(kSave, k.before);
    Keys("dy");
    RunBody([] { SavedGameMenu(); });
    EXPECT_TRUE(tb_screen_contains("Delete saved game (y/N)?"));
    EXPECT_EQ(ReadFile(kSave), k.after);
    // The game starts at level 1 even in the second case, where an older record of this caller is
    // still in the file.
    EXPECT_EQ(GameState.Level, 1);
    EXPECT_FALSE(tb_screen_contains("CodeWord"));
  }
}

TEST_F(SavedGameTest, DeleteDeclinedKeepsTheRecordAndStartsAtLevelOne) {
  WriteFile(kSave, mine4_);
  Keys("dn");
  RunBody([] { SavedGameMenu(); });
  EXPECT_EQ(ReadFile(kSave), mine4_);
  EXPECT_EQ(GameState.Level, 1);
  // Still the starting difficulty, not the 3 held in the record.
  EXPECT_EQ(GameState.Difficulty, 2);
  EXPECT_FALSE(tb_screen_contains("CodeWord"));
}

TEST_F(SavedGameTest, DecliningLeadsToCodewordEntry) {
  WriteFile(kSave, mine4_);
  WriteFile(LEVEL_FILE_NAME, std::string(3 * LEVEL_RECORD_BYTES, '\0'));
  // Codeword entry needs the level file open, so the test stops here if that fails.
  ASSERT_TRUE(OpenLevelFile());
  Keys("n");
  // Level 2 and difficulty 1 differ both from the record (4 and 3) and from the starting values (1
  // and 2), so the checks below can pass only if the codeword was applied.
  tb_caller_at(3.0, MakeCodeword(2, 1) + "\r");
  RunBody([] { SavedGameMenu(); });
  CloseLevelFile();
  EXPECT_TRUE(tb_screen_contains("     CodeWord : "));
  // The shown values are blanked before the codeword prompt.
  EXPECT_FALSE(tb_screen_contains("Level :"));
  EXPECT_FALSE(tb_screen_contains("Difficulty :"));
  EXPECT_EQ(GameState.Level, 2);
  EXPECT_EQ(GameState.Difficulty, 1);
  EXPECT_EQ(ReadFile(kSave), mine4_);
}

// A record that cannot start a game is not offered: codeword entry instead,
// and a save overwrites it.
TEST_F(SavedGameTest, UnplayableRecordsAreNotOffered) {
  // One value is out of range in each: level 0, difficulty 0, difficulty 7.
  const std::string cases[] = {SavedGameBytes("ABC CALLER", 0, 3, 2),
                               SavedGameBytes("ABC CALLER", 3, 3, 0),
                               SavedGameBytes("ABC CALLER", 3, 3, 7)};
  for (const std::string& bad : cases) {
    // The loop variable is a reference into the array, so the subtraction gives the case's index.
    SCOPED_TRACE(&bad - cases);
    Reset();
    DoorSettings.UserName = "Abc Caller";
    WriteFile(kSave, bad);
    // A bare Enter leaves the codeword empty, and the game keeps level 1 and difficulty 2.
    tb_caller_at(0.5, "\r");
    RunBody([] { SavedGameMenu(); });
    EXPECT_FALSE(tb_screen_contains("Load saved game"));
    EXPECT_TRUE(tb_screen_contains("CodeWord : "));
    EXPECT_EQ(GameState.Level, 1);
    EXPECT_EQ(GameState.Difficulty, 2);

    GameState.Level = 5;
    // Two answers are needed: the unplayable record still counts as the caller's, so the save asks
    // before replacing it.
    Keys("yy");
    RunBody([] { SaveGamePrompt(); });
    EXPECT_EQ(ReadFile(kSave), SavedGameBytes("ABC CALLER", 5, 5, 2));
  }
}

TEST_F(SavedGameTest, SavingAsksBeforeOverwriting) {
  struct Case {
    const char* what;
    std::string before;
    std::string keys;
    bool asked_overwrite;
    std::string after;
  };
  // Matches the level and lives set in the loop below; difficulty 2 is what Reset() leaves.
  const std::string now = SavedGameBytes("ABC CALLER", 6, 4, 2);
  // The second question comes only when the caller has a record and said yes to the first. In the
  // last case the file is 104 + 50 bytes; the new record goes to offset 104, over the stray bytes,
  // and the file ends at 208.
  const Case cases[] = {
      {"a first save is appended", other_, "y", false, other_ + now},
      {"declined", other_, "n", false, other_},
      {"the later record is overwritten", mine2_ + other_ + mine4_, "yy", true,
       mine2_ + other_ + now},
      {"overwriting declined", mine2_ + other_ + mine4_, "yn", true, mine2_ + other_ + mine4_},
      {"Enter answers yes twice", mine4_, "\r\r", true, now},
      {"a cut-off tail is written over", other_ + std::string(50, 'x'), "y", false, other_ + now},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Reset();
    DoorSettings.UserName = "Abc Caller";
    WriteFile(kSave, k.before);
    GameState.Level = 6;
    GameState.Lives = 4;
    Keys(k.keys);
    RunBody([] { SaveGamePrompt(); });
    line_flush();
    // Looked for in the bytes sent, not on the screen, because the overwrite box is drawn over
    // this one.
    EXPECT_NE(tb_line_take().find("Do you wish to save this game? (Y/n)? "), std::string::npos);
    EXPECT_EQ(tb_screen_contains("This will overwrite your existing save game! (Y/n)? "),
              k.asked_overwrite);
    EXPECT_EQ(ReadFile(kSave), k.after);
  }
}

// Another node changes the file while this caller answers (its delete moves
// his record): the save and the delete act on his record where it is now,
// found again under the update lock, which is never held while the caller
// is waited for.
TEST_F(SavedGameTest, AnotherNodesChangeWhileTheCallerAnswersIsKept) {
  const std::string third = SavedGameBytes("THIRD CALLER", 3, 3, 1);
  const std::string now = SavedGameBytes("ABC CALLER", 6, 4, 2);
  struct Case {
    const char* what;
    std::function<void()> body;
    std::string keys, question, before, meanwhile, after;
  };
  // The caller's record moves from index 0 to 1 while the question is open. Writing at the
  // remembered index 0 would destroy the other caller's record. The delete must likewise act on
  // index 1, which the third record then fills.
  const Case cases[] = {
      {"save over his record", [] { SaveGamePrompt(); }, "yy", "This will overwrite", mine4_ + other_,
       other_ + mine4_ + third, other_ + now + third},
      {"delete his record", [] { SavedGameMenu(); }, "dy", "Delete saved game", mine2_ + other_,
       other_ + mine2_ + third, other_ + third},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Reset();
    DoorSettings.UserName = "Abc Caller";
    GameState.Level = 6;
    GameState.Lives = 4;
    WriteFile(kSave, k.before);
    Keys(k.keys);
    bool changed = false, waited_under_lock = false;
    // The file is swapped once, when the question is already on the screen and the first search is
    // therefore over.
    tb_before_wait([&](unsigned) {
      if (file_update_held()) waited_under_lock = true;
      if (!changed && tb_screen_contains(k.question)) {
        WriteFile(kSave, k.meanwhile);
        changed = true;
      }
    });
    RunBody(k.body);
    // The callback holds references to this iteration's locals, so it is removed before they go
    // out of scope.
    tb_before_wait(nullptr);
    // Tells a question that never appeared from a save or delete that went wrong.
    EXPECT_TRUE(changed);
    EXPECT_FALSE(waited_under_lock);
    EXPECT_EQ(ReadFile(kSave), k.after);
  }
}

// A file of more than 65,536 records: the records past them are neither
// found nor changed (a 2 GB file would take minutes to scan), and the SysOp
// is told. A delete inside the limit makes the caller's record nobody's in
// place; a new save finds no room.
TEST_F(SavedGameTest, RecordsPastTheLimitAreNeitherFoundNorChanged) {
  const size_t limit = 65536;
  std::string nobody(104, '\0');
  // The same bytes a delete inside the limit must leave behind: 0xFF, then 103 zeros. The last
  // check of this test relies on that.
  nobody[0] = static_cast<char>(0xFF);
  std::string many;
  many.reserve((limit + 2) * 104);
  for (size_t i = 0; i < limit + 2; ++i) many += nobody;
  // The record must be exactly 104 bytes, or the ones after it would shift.
  const auto with_at = [&](size_t index, const std::string& record) {
    std::string file = many;
    file.replace(index * 104, 104, record);
    return file;
  };

  // Valid indexes run from 0 to 65535, so this is the first record past the limit.
  const std::string past = with_at(limit, mine2_);
  WriteFile(kSave, past);
  int index = -2;
  RunBody([&] { index = FindSavedGame(); });
  EXPECT_EQ(index, -1);
  EXPECT_NE(tb_local_notes().find("PLGRSAVE.DAT: 65538 saved games; only the first 65536"), std::string::npos)
      << tb_local_notes();
  GameState.Level = 5;
  // One key is enough: his record is not found, so there is no overwrite question.
  Keys("y");
  RunBody([] { SaveGamePrompt(); });
  // Compared inside EXPECT_TRUE so that a failure prints the message and not megabytes of records.
  EXPECT_TRUE(ReadFile(kSave) == past) << "no room for a new save";
  EXPECT_NE(tb_local_notes().find("PLGRSAVE.DAT: full (65536 saved games); ABC CALLER's game was not saved"),
            std::string::npos);

  Reset();
  DoorSettings.UserName = "Abc Caller";
  // The last index that is still searched, 65535.
  const std::string inside = with_at(limit - 1, mine2_);
  WriteFile(kSave, inside);
  RunBody([&] { index = FindSavedGame(); });
  EXPECT_EQ(index, static_cast<int>(limit - 1));
  Keys("dy");
  RunBody([] { SavedGameMenu(); });
  EXPECT_TRUE(ReadFile(kSave) == many) << "the record made nobody's, nothing moved";
}

TEST_F(SavedGameTest, SaveDialogBoxes) {
  WriteFile(kSave, mine2_);
  Keys("yn");
  RunBody([] { SaveGamePrompt(); });
  // The overwrite box, indented 11 columns, 57 wide, over the save box.
  EXPECT_EQ(tb_screen_row(10).substr(11, 57), "\xDD" + std::string(55, '\xDF') + "\xDE");
  EXPECT_EQ(tb_screen_row(12).substr(11, 57), "\xDD" + std::string(55, '\xDC') + "\xDE");
  EXPECT_EQ(con_cell_attr(12, 10), 0x4C);  // light red on red
}

// The bytes of the load prompt with the record's values, the delete prompt,
// the blanking before codeword entry and the save box, colours and positions
// included.
TEST_F(SavedGameTest, PromptBytes) {
  const std::string hi = ANSI_WHITE, bar = ANSI_BLUE, pr = ANSI_LIGHT_BLUE;
  const std::string blank17(17, ' ');
  // Level and lives are padded to two digits. The prompt ends with six blanks and a move six
  // columns left, which clears old text and puts the cursor right after the question mark.
  const std::string shown =
      At(11, 12) + blank17 + At(11, 13) + hi + " Level : " + bar + "[" + pr + "04" + bar +
      "]    " + At(11, 14) + hi + " Lives : " + bar + "[" + pr + "02" + bar + "]    " +
      At(6, 15) + hi + " Difficulty : " + bar + "[" + pr + "Expert" + bar + "]" + At(11, 16) +
      blank17 + At(45, 12) + hi + "   Load saved game " + bar + "(" + pr + "Y" + bar + "/" + pr +
      "n" + bar + "/" + pr + "d" + bar + ")" + hi + "?" + std::string(6, ' ') + "\x1b[6D";
  struct Case {
    const char* keys;
    std::string after;  // what follows the load prompt
  };
  // 'x' stands for a key the prompt does not list; it leads to codeword entry as 'n' does. The
  // difficulty line is 22 wide from column 6 and starts with a blank, so 21 spaces from column 7
  // clear it.
  const Case cases[] = {
      {"dn", At(48, 12) + hi + "Delete saved game " + bar + "(" + pr + "y" + bar + "/" + pr + "N" +
                 bar + ")" + hi + "?"},
      {"x", At(11, 12) + blank17 + At(11, 13) + blank17 + At(11, 14) + blank17 + At(11, 16) +
                blank17 + At(7, 15) + std::string(21, ' ') + At(45, 12) + hi +
                "     CodeWord : "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    Reset();
    DoorSettings.UserName = "Abc Caller";
    WriteFile(kSave, mine4_);
    WriteFile(LEVEL_FILE_NAME, std::string(LEVEL_RECORD_BYTES, '\0'));
    ASSERT_TRUE(OpenLevelFile());
    Keys(k.keys);
    tb_caller_at(5, "\r");
    RunBody([] { SavedGameMenu(); });
    CloseLevelFile();
    line_flush();
    // Position 0 means the output begins with these bytes; what comes after them is not compared.
    EXPECT_EQ(tb_line_take().find(shown + k.after), 0u);
  }

  Reset();
  DoorSettings.UserName = "Abc Caller";
  // Declining ends the dialog after the first box, so the whole output can be compared.
  Keys("n");
  RunBody([] { SaveGamePrompt(); });
  line_flush();
  // Moves the cursor 18 columns right, so the box starts at column 19. Its rows are 43 wide: 1 +
  // 41 + 1 for the edges, 3 + 38 + 2 for the question.
  const std::string ind = "\x1b[18C";
  EXPECT_EQ(tb_line_take(), At(1, 10) + ind + ANSI_ON_BLUE + pr + "\xDD" + std::string(41, '\xDF') +
                                "\xDE\r\n" + ind + "\xDD\xDD " + hi +
                                "Do you wish to save this game? (Y/n)? " + pr + "\xDE\xDE\r\n" +
                                ind + "\xDD" + std::string(41, '\xDC') + "\xDE\r\n");
}

TEST_F(SavedGameTest, SaveAtLevelThreeWithTwoLivesThenLoad) {
  GameState.Level = 3;
  GameState.Lives = 2;
  // The score is not part of the saved game: after loading it must still be the 0 set below, not
  // 4321.
  GameState.Score = 4321;
  SetDifficulty(1);
  Keys("y");
  RunBody([] { SaveGamePrompt(); });
  EXPECT_EQ(ReadFile(kSave), SavedGameBytes("ABC CALLER", 3, 2, 1));

  // A new game: the menu zeroed the score, EndGame reset the rest.
  EndGame();
  GameState.Score = 0;
  // Differs from the saved difficulty 1, so the final checks show that loading changed it.
  SetDifficulty(2);
  Keys("y");
  RunBody([] { SavedGameMenu(); });
  EXPECT_EQ(GameState.Level, 3);
  EXPECT_EQ(GameState.Lives, 2);
  EXPECT_EQ(GameState.Score, 0);
  EXPECT_EQ(GameState.Difficulty, 1);
  EXPECT_EQ(GameState.DifficultyName, "Granny");
}

}  // namespace
}  // namespace play_test

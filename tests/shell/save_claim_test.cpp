// The caller's claim on his saved game: while another visit of his holds it,
// a game neither offers nor writes his saved game and tells him why; once
// that visit has gone, the next game is his as ever. A claims file that cannot
// be used leaves the SysOp a note, and saved games work as without claims.
#include <sys/stat.h>

#include <algorithm>

#include "support/ansi_bytes.h"
#include "support/maze_text.h"
#include "support/saved_game_bytes.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

const std::vector<std::string> kLevel = {"#########", "#S.....!#", "#########", "####G####", "#########"};
const std::string kSaved = SavedGameBytes("JOHN SMITH", 1, 4, 3);  // level 1, 4 lives, Expert

class SaveClaimTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    RemoteCaller();
    WriteFile("PLGR.LVL", LevelRecordBytes(MakeGrid(kLevel)));
    WriteFile("PLGRSAVE.DAT", kSaved);
  }
  // "Play Game", Enter; the answers to the prompts at the start; start, a
  // move, "S" and yes (twice: to save over a saved game), a move, then abort
  // the game.
  static std::vector<std::string> GameWithSave(std::vector<std::string> answers) {
    std::vector<std::string> keys = {"2", "\r"};
    keys.insert(keys.end(), answers.begin(), answers.end());
    for (const char* k : {" ", "6", "s", "y", "y", "6", "\x1b", "y"}) keys.push_back(k);
    return keys;
  }
};

TEST_F(SaveClaimTest, AnotherVisitOfTheCallerKeepsHisSavedGame) {
  ClaimFile other;  // his visit on another node; names compare upper-cased
  ASSERT_EQ(claim_take(other, SAVE_CLAIM_FILE, CallerClaimKey("JOHN SMITH")), 0);
  ASSERT_EQ(RunMenuOn(GameWithSave({"\r"})), TB_RETURNED) << tb_stuck_reason();
  const std::string sent = Output();
  // At the start: the warning of a refused start, then a new game from the
  // codeword prompt.
  const std::string start = At(1, 20) + ANSI_RED + " [" + ANSI_LIGHT_RED + "WARNING" + ANSI_RED + "]" + ANSI_WHITE +
                            " You are playing on another node too: this game cannot be saved";
  const size_t warned = sent.find(start);
  ASSERT_NE(warned, std::string::npos) << testing::PrintToString(sent);
  EXPECT_EQ(sent.find("Load saved game"), std::string::npos);
  EXPECT_NE(sent.find("CodeWord :", warned), std::string::npos);
  // The "S" key: the play message of row 22 instead of the save prompt.
  const std::string save = At(22, 22) + ANSI_RED + "[" + ANSI_LIGHT_RED + "WARNING" + ANSI_RED + "]" + ANSI_WHITE +
                           " Not saved: you are playing on another node too";
  EXPECT_NE(sent.find(save, warned), std::string::npos) << testing::PrintToString(sent);
  EXPECT_EQ(sent.find("Do you wish to save this game?"), std::string::npos);
  EXPECT_EQ(ReadFile("PLGRSAVE.DAT"), kSaved);

  // That visit has ended: the next game offers the saved game, and the "S"
  // key saves over it (declined, then no codeword: level 1 at Normal).
  claim_release(other);
  Reset(TodayOptions());
  RemoteCaller();
  ASSERT_EQ(RunMenuOn(GameWithSave({"n", "\r"})), TB_RETURNED) << tb_stuck_reason();
  const std::string again = Output();
  EXPECT_EQ(again.find("WARNING"), std::string::npos);
  EXPECT_NE(again.find("Load saved game"), std::string::npos);
  EXPECT_NE(again.find("This will overwrite your existing save game!"), std::string::npos);
  EXPECT_EQ(ReadFile("PLGRSAVE.DAT"), SavedGameBytes("JOHN SMITH", 1, 5, 2));
}

TEST_F(SaveClaimTest, AnotherCallersClaimChangesNothing) {
  ClaimFile other;
  ASSERT_EQ(claim_take(other, SAVE_CLAIM_FILE, CallerClaimKey("Jane Smith")), 0);
  ASSERT_EQ(RunMenuOn({"2", "\r", "n", "\r", " ", "\x1b", "y"}), TB_RETURNED) << tb_stuck_reason();
  const std::string sent = Output();
  EXPECT_EQ(sent.find("WARNING"), std::string::npos);
  EXPECT_NE(sent.find("Load saved game"), std::string::npos);
}

// A claims file planted as a FIFO or a link: named in a note once, and the
// visit plays as it would alone.
TEST_F(SaveClaimTest, AnUnusableClaimsFileIsNotedAndTheGamePlaysAsEver) {
  const struct {
    const char* what;
    int (*plant)();
    const char* reason;
  } cases[] = {
      {"a FIFO", [] { return ::mkfifo(SAVE_CLAIM_FILE, 0600); }, "a FIFO, not a file"},
      {"a link", [] { return ::symlink("elsewhere", SAVE_CLAIM_FILE); }, "a symbolic link; not followed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset(TodayOptions());
    RemoteCaller();
    fs::remove(SAVE_CLAIM_FILE);
    WriteFile("PLGRSAVE.DAT", kSaved);
    ASSERT_EQ(c.plant(), 0);
    // Two games: the note comes once.
    ASSERT_EQ(RunMenuOn({"2", "\r", "y", " ", "\x1b", "y", "\r", "y", " ", "\x1b", "y"}), TB_RETURNED)
        << tb_stuck_reason();
    const std::string sent = Output();
    const size_t first = sent.find("Load saved game");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(sent.find("Load saved game", first + 1), std::string::npos);
    const std::string notes = tb_local_notes();
    const std::string note = std::string(SAVE_CLAIM_FILE) + ": ";
    ASSERT_NE(notes.find(note), std::string::npos) << notes;
    EXPECT_NE(notes.find(c.reason), std::string::npos) << notes;
    EXPECT_EQ(std::count(notes.begin(), notes.end(), '\n'), 1) << notes;
    EXPECT_FALSE(fs::exists("elsewhere"));
  }
}

}  // namespace

// The saved game: one record per caller in "PLGRSAVE.DAT" (where to restart:
// level, lives, difficulty), offered at the start of a game, written with the
// "S" key during play. A caller without one is offered codeword entry.
//
// The record's bytes are records/saved_game.h's. When several records carry
// the caller's name, the last one counts. A record without a name belongs to
// nobody; one that cannot be played is not offered (the caller gets codeword
// entry instead), but it is still his: a save overwrites it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "platform/console.h"
#include "platform/files.h"
#include "records/saved_game.h"

namespace {

constexpr const char* kSaveFile = SAVED_GAME_FILE;
constexpr int kRecordBytes = SAVED_GAME_BYTES;
// The file a delete writes before it replaces the saved games, under the
// update lock; one left by a program killed in between is written over by the
// next delete.
constexpr const char* kSaveTemp = "PLGRSAVE.TMP";
constexpr uint8_t kEnter = 13;
// The records looked at: a file that holds more (a 2 GB file would take a
// scan of minutes, deaf to a hang-up) keeps those past them as they are,
// neither found nor changed. Record indexes stay well inside an int.
constexpr long kMaxRecords = 65536;
// Records read at once while looking for the caller's.
constexpr long kScanRecords = 512;

// Opens the file for reading and writing, creating it empty when missing
// (under the update lock, and only when still missing then: a create cuts the
// file, and another door may have saved a game since the look). Any other
// failure is a run-time error.
void OpenSaveFile(RecFile& f) {
  if (!file_exists(kSaveFile)) {
    FileUpdate update;
    if (!file_exists(kSaveFile)) {
      rec_check(rec_create(f, kSaveFile));
      return;
    }
  }
  rec_check(rec_open(f, kSaveFile, REC_READ_WRITE));
}

// Whole records only: a cut-off tail is not a record and is written over by
// the next save.
long AllRecords(RecFile& f) { return rec_size(f) / kRecordBytes; }

// The records the game uses: at most kMaxRecords. The search for the
// caller's record leaves the SysOp a note when the file holds more.
long RecordCount(RecFile& f, bool note = false) {
  const long all = AllRecords(f);
  if (all <= kMaxRecords) return all;
  if (note)
    con_sysop_note(std::string(kSaveFile) + ": " + std::to_string(all) + " saved games; only the first " +
                   std::to_string(kMaxRecords) + " are looked at, the others are left as they are");
  return kMaxRecords;
}

void ReadRecordAt(RecFile& f, long index, uint8_t* buf) {
  rec_check(rec_seek(f, index * kRecordBytes));
  rec_check(rec_read(f, buf, kRecordBytes));
}

bool ReadCallerRecord(int index, SavedGameRecord& r) {
  RecFile f;
  OpenSaveFile(f);
  bool found = index >= 0 && index < RecordCount(f);
  if (found) {
    uint8_t buf[kRecordBytes];
    ReadRecordAt(f, index, buf);
    r = *DecodeSavedGame(buf);
  }
  rec_check(rec_close(f));
  return found;
}

// Moves the last record over the caller's and cuts the file by one record,
// both in one step: the new file is made beside the old one and put in its
// place. Done as two writes, a program killed between them would leave the
// last caller's record twice, and once he deleted his own game later the
// stale copy would become his saved game again.
void DeleteCallerRecord() {
  // The caller's record is looked for again under the update lock: while he
  // answered, another node may have moved it (its own delete moves the last
  // record) or added one.
  FileUpdate update;
  const int index = FindSavedGame();
  RecFile f;
  OpenSaveFile(f);
  const long count = RecordCount(f);
  if (index < 0 || index >= count) {
    rec_check(rec_close(f));
    return;
  }
  if (AllRecords(f) > count) {
    // The records past the limit stay where they are: the caller's record is
    // made one that belongs to nobody, in one write that cannot be torn.
    uint8_t nobody[kRecordBytes] = {};
    nobody[0] = 0xFF;
    rec_check(rec_seek(f, index * kRecordBytes));
    rec_check(rec_write(f, nobody, sizeof nobody));
    rec_check(rec_close(f));
    return;
  }
  std::string bytes(static_cast<size_t>(count - 1) * kRecordBytes, '\0');
  if (!bytes.empty()) {
    rec_check(rec_seek(f, 0));
    rec_check(rec_read(f, bytes.data(), bytes.size()));
  }
  if (index < count - 1) {
    uint8_t buf[kRecordBytes];
    ReadRecordAt(f, count - 1, buf);
    bytes.replace(static_cast<size_t>(index) * kRecordBytes, kRecordBytes, reinterpret_cast<const char*>(buf),
                  kRecordBytes);
  }
  rec_check(rec_close(f));
  rec_check(file_replace(kSaveFile, bytes, kSaveTemp));
}

uint8_t ReadUpperKey() {
  uint8_t k = DoorReadKey();
  return (k >= 'a' && k <= 'z') ? uint8_t(k - 'a' + 'A') : k;
}

void SendAt(int x, int y, const std::string& text) {
  DoorGotoXY(x, y);
  DoorSend(text);
}

std::string Bracketed(const std::string& label, const std::string& value) {
  return Fg(GameColors.HighliteColor) + label + Fg(GameColors.BarColor) + "[" +
         Fg(GameColors.PromptColor) + value + Fg(GameColors.BarColor) + "]";
}

// A key read after a yes/no prompt whose default is yes.
bool IsYes(uint8_t k) { return k == 'Y' || k == kEnter; }

// A one-line dialog box of three lines at (1,10), indented and `width` wide.
void DialogBox(int indent, const std::string& colours, int width, const std::string& inner,
               const std::string& edge_colour) {
  const std::string ind = "\x1b[" + Long_To_Str(indent) + "C";
  DoorGotoXY(1, 10);
  DoorSendLn(ind + colours + CP_LEFT_HALF + std::string(width, char(CPB_UPPER_HALF)) +
             CP_RIGHT_HALF);
  DoorSendLn(ind + CP_LEFT_HALF CP_LEFT_HALF " " + Fg(GameColors.HighliteColor) + inner +
             edge_colour + CP_RIGHT_HALF CP_RIGHT_HALF);
  DoorSendLn(ind + CP_LEFT_HALF + std::string(width, char(CPB_LOWER_HALF)) + CP_RIGHT_HALF);
}

}  // namespace

int FindSavedGame() {
  RecFile f;
  OpenSaveFile(f);
  const std::string caller = Upper_Str(DoorSettings.UserName);
  int index = -1;
  const long count = RecordCount(f, true);
  std::vector<uint8_t> block;
  for (long first = 0; first < count; first += kScanRecords) {
    const long n = count - first < kScanRecords ? count - first : kScanRecords;
    block.resize(static_cast<size_t>(n * kRecordBytes));
    rec_check(rec_seek(f, first * kRecordBytes));
    rec_check(rec_read(f, block.data(), block.size()));
    for (long i = 0; i < n; i++) {
      const SavedGameRecord r =
          *DecodeSavedGame(std::span<const uint8_t>(block).subspan(static_cast<size_t>(i * kRecordBytes)));
      if (r.named && Upper_Str(r.name) == caller) index = static_cast<int>(first + i);
    }
  }
  rec_check(rec_close(f));
  return index;
}

void SavedGameMenu() {
  SavedGameRecord r;
  bool found;
  {
    // Found and read in one hold of the update lock: another node's delete
    // in between would move another caller's record to the place found.
    FileUpdate update;
    found = ReadCallerRecord(FindSavedGame(), r);
  }
  if (!found || !SavedGamePlayable(r)) {
    // Nothing that could be played: as for a caller without a saved game.
    EnterCodeword();
    return;
  }
  const int d = r.difficulty;
  const std::string blank17(17, ' ');
  SendAt(11, 12, blank17);
  SendAt(11, 13, Bracketed(" Level : ", Zero_Pad(r.level, 2)) + "    ");
  SendAt(11, 14, Bracketed(" Lives : ", Zero_Pad(r.lives, 2)) + "    ");
  SendAt(6, 15, Bracketed(" Difficulty : ", DifficultyTable[d].name));
  SendAt(11, 16, blank17);
  const std::string sep = Fg(GameColors.BarColor) + "/" + Fg(GameColors.PromptColor);
  SendAt(45, 12,
         Fg(GameColors.HighliteColor) + "   Load saved game " + Fg(GameColors.BarColor) + "(" +
             Fg(GameColors.PromptColor) + "Y" + sep + "n" + sep + "d" + Fg(GameColors.BarColor) +
             ")" + Fg(GameColors.HighliteColor) + "?" + std::string(6, ' ') + "\x1b[6D");
  const uint8_t key = ReadUpperKey();
  if (IsYes(key)) {
    // The saved level restarts from its beginning; the record stays.
    GameState.Level = r.level;
    GameState.Lives = r.lives;
    SetDifficulty(d);
    UpdateDifficultyName();
  } else if (key == 'D') {
    SendAt(48, 12,
           Fg(GameColors.HighliteColor) + "Delete saved game " + Fg(GameColors.BarColor) + "(" +
               Fg(GameColors.PromptColor) + "y" + sep + "N" + Fg(GameColors.BarColor) + ")" +
               Fg(GameColors.HighliteColor) + "?");
    if (ReadUpperKey() == 'Y') DeleteCallerRecord();
    // Either way the game starts at level 1, without a codeword.
  } else {
    SendAt(11, 12, blank17);
    SendAt(11, 13, blank17);
    SendAt(11, 14, blank17);
    SendAt(11, 16, blank17);
    SendAt(7, 15, std::string(21, ' '));
    EnterCodeword();
  }
}

// No confirmation follows; the play loop repaints the rows under the box.
void SaveGamePrompt() {
  if (!SaveClaimHeld()) {
    // His visit on another node owns his saved game.
    DoorGotoXY(22, 22);
    DoorSend(WarningText(CLAIMED_ELSEWHERE_SAVE));
    DoorDelay(1250);
    DrawStatusRule();
    return;
  }
  DialogBox(18, Bg(GameColors.BarColor) + Fg(GameColors.PromptColor), 41,
            "Do you wish to save this game? (Y/n)? ", Fg(GameColors.PromptColor));
  if (!IsYes(ReadUpperKey())) return;
  const int index = FindSavedGame();
  if (index >= 0) {
    DialogBox(11, Bg(4) + Fg(12), 55, "This will overwrite your existing save game! (Y/n)? ",
              Fg(12));
    if (!IsYes(ReadUpperKey())) return;
  }
  // The record's place is found again under the update lock, after the
  // caller's answers: meanwhile another node may have moved his record or
  // added one of its own.
  FileUpdate update;
  const int now_at = FindSavedGame();
  SavedGameRecord save;
  save.name = Upper_Str(DoorSettings.UserName);
  save.named = true;
  save.level = GameState.Level;
  save.lives = static_cast<uint8_t>(GameState.Lives & 0xFF);
  save.difficulty = GameState.Difficulty;
  const SavedGameBytes buf = EncodeSavedGame(save);
  RecFile f;
  OpenSaveFile(f);
  if (now_at < 0 && AllRecords(f) >= kMaxRecords) {
    // No room for a new record inside the part of the file the game uses.
    rec_check(rec_close(f));
    con_sysop_note(std::string(kSaveFile) + ": full (" + std::to_string(kMaxRecords) + " saved games); " +
                   Upper_Str(DoorSettings.UserName) + "'s game was not saved");
    return;
  }
  const long at = now_at >= 0 ? now_at : AllRecords(f);
  rec_check(rec_seek(f, at * kRecordBytes));
  rec_check(rec_write(f, buf.data(), buf.size()));
  rec_check(rec_close(f));
}

#include "editor/user_file.h"

#include <cstdint>
#include <string>

#include "common/common.h"
#include "editor/level.h"
#include "editor/screen.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/waiting.h"
#include "records/user_level.h"

namespace {

constexpr long RECORD = static_cast<long>(USER_RECORD_BYTES);

// Whole records only: a partial record at the end is never a level.
long User_Level_Count_Of(RecFile& f) {
  long size = rec_size(f);
  return size < 0 ? 0 : size / RECORD;
}

// "Level Number: " over the start of the status area, then the number entry
// from column 52.
int32_t Ask_Level_Number(int32_t max, int32_t initial) {
  con_set_attr(0x1F);
  con_gotoxy(38, 25);
  con_write("Level Number: ");
  int32_t v = -1;
  Number_Input(v, max, initial);
  return v;
}

void Flash_Status(const std::string& message) {
  Show_Status(message);
  Wait_Ms(1500);
  Show_Status("");
}

// Where the commands that touch the grid start writing: top-left, attribute 7.
void Home_Grid_Cursor() {
  con_gotoxy(1, 1);
  con_set_attr(7);
}

// The failure of the last file operation that failed, with the file's path
// and the system's reason, kept for the SysOp's note: the closes and clean-ups
// after a failure are operations of their own.
std::string Failure;
int Kept(int code) {
  if (code != 0) Failure = file_failure_text();
  return code;
}

// 0 or the file error that stopped the write (a failed write changes nothing).
int Write_Working_Level(RecFile& f, long record) {
  const UserLevelBytes buf = EncodeUserLevel(Editor_State.Work_Level);
  if (int code = Kept(rec_seek(f, record * RECORD))) return code;
  return Kept(rec_write(f, buf.data(), buf.size()));
}

// A file error ends no command with the program: the working level, perhaps
// hours of drawing, is still only in memory. The message stays in the status
// area until the next command shows its own; with the system's reason, which
// the status area has no room for, it is written on standard error when the
// editor ends.
void Show_File_Error(const char* message) {
  Show_Status(message);
  prog_note_at_end(std::string("peledit: ") + message + (Failure.empty() ? "" : " (" + Failure + ")"));
  Failure.clear();
}

constexpr const char* SAVE_FAILED = "Cannot write USERLVL.PLG! Level not saved";
constexpr const char* LOAD_FAILED = "Cannot read USERLVL.PLG! Nothing loaded";
constexpr const char* ERASE_FAILED = "Erase failed! USERLVL.PLG is unchanged";

// Y confirms; N and Enter refuse; every other key (an extended key whole) is
// ignored until one of them arrives.
bool Confirm_Erase() {
  Show_Status("Permanently delete level? (y/N)");
  bool yes = false;
  for (;;) {
    uint8_t k = kbd_read();
    if (k == 0) {
      kbd_read();
      continue;
    }
    if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 'a' + 'A');
    if (k == 13 || k == 'N') break;
    if (k == 'Y') {
      yes = true;
      break;
    }
  }
  Show_Status("");
  return yes;
}

// The file's bytes without record `skip`: every other whole record, then the
// bytes after the last whole record as they are. Returns 0 or the read error.
int Bytes_Without(RecFile& from, long skip, std::string& bytes) {
  const long size = rec_size(from);
  bytes.assign(static_cast<size_t>(size < 0 ? 0 : size), '\0');
  int code = rec_seek(from, 0);
  if (code == 0 && !bytes.empty()) code = rec_read(from, bytes.data(), bytes.size());
  if (code == 0 && skip >= 0 && (skip + 1) * RECORD <= size)
    bytes.erase(static_cast<size_t>(skip * RECORD), static_cast<size_t>(RECORD));
  return code;
}

}  // namespace

void Save_Level() {
  RecFile f;
  int code = Kept(rec_open(f, USER_LEVEL_FILE, REC_READ_WRITE));
  if (code != 0) {
    // Only a missing file starts a new one; a file that is there but cannot be
    // opened is never truncated.
    if (file_exists(USER_LEVEL_FILE) || Kept(rec_create(f, USER_LEVEL_FILE)) != 0) {
      Show_File_Error(SAVE_FAILED);
      return;
    }
    code = Write_Working_Level(f, 0);
    const int closed = Kept(rec_close(f));
    if (code != 0 || closed != 0) {
      file_remove(USER_LEVEL_FILE);  // the file this save began holds no level
      Show_File_Error(SAVE_FAILED);
      return;
    }
    Keep_Working_Level();
    Flash_Status("Level saved");
    return;
  }
  long n = User_Level_Count_Of(f);
  int32_t v = Ask_Level_Number(static_cast<int32_t>(n + 1), static_cast<int32_t>(n + 1));
  if (v >= 1) {
    Home_Grid_Cursor();
    code = Write_Working_Level(f, v - 1);
    Redraw_Grid();
    const int closed = Kept(rec_close(f));
    if (code != 0 || closed != 0) {
      Show_File_Error(SAVE_FAILED);
    } else {
      Keep_Working_Level();
      Flash_Status("Level saved");
    }
    return;
  }
  Show_Status("");
  rec_close(f);
}

void Load_Level() {
  RecFile f;
  if (rec_open(f, USER_LEVEL_FILE, REC_READ) != 0) {
    Flash_Status("No levels available to load!");
    return;
  }
  long n = User_Level_Count_Of(f);
  int32_t v = Ask_Level_Number(static_cast<int32_t>(n), 0);
  Show_Status("");
  if (v <= 0) {
    rec_close(f);
    return;
  }
  Home_Grid_Cursor();
  uint8_t buf[USER_RECORD_BYTES];
  int code = Kept(rec_seek(f, (v - 1) * RECORD));
  if (code == 0) code = Kept(rec_read(f, buf, sizeof buf));
  rec_close(f);
  if (code != 0) {
    Show_File_Error(LOAD_FAILED);  // the working level stays as it was
    return;
  }
  Editor_State.Work_Level = *DecodeUserLevel(buf);
  Redraw_Grid();
  Keep_Working_Level();
}

void Erase_Level() {
  RecFile f;
  if (rec_open(f, USER_LEVEL_FILE, REC_READ_WRITE) != 0) {
    Flash_Status("No levels available to erase!");
    return;
  }
  long n = User_Level_Count_Of(f);
  int32_t v = Ask_Level_Number(static_cast<int32_t>(n), 0);
  Show_Status("");
  if (v <= 0 || !Confirm_Erase()) {
    rec_close(f);
    return;
  }
  Home_Grid_Cursor();
  std::string bytes;
  int code = Kept(Bytes_Without(f, v - 1, bytes));
  rec_close(f);
  // One step through "$~PLGR.TMP": until the rename the old file stands
  // whole, afterwards the new, synced first so that a power cut right after
  // it finds the new file whole. It keeps the old file's mode and owner, and
  // a symbolic link keeps leading to it.
  if (code == 0) code = Kept(file_replace(USER_LEVEL_FILE, bytes, USER_LEVEL_TEMP));
  if (code != 0) {
    Show_File_Error(ERASE_FAILED);
    return;
  }
  Flash_Status("Level erased");
  Redraw_Grid();
}

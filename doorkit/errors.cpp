// The door's end of life: the exit procedure, the error report (ERRORS.LOG,
// ERRORS.DAT and the box on the local screen) and the node file that keeps a
// second node from running the door at the same time.
#include <optional>
#include <span>
#include <string>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/line.h"
#include "platform/program.h"
#include "records/node_file.h"

DoorErrorState DoorErrors;

namespace {

// The node file is six short lines; no more than this of it is read.
constexpr size_t kNodeFileMaxBytes = 4096;

struct ErrorText {
  int code;
  const char* text;
};

// DOS error numbers and the run time's own error numbers.
const ErrorText kErrorTexts[] = {
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {18, "No more files"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Bad drive request struct length"},
    {152, "Drive not ready"},
    {154, "CRC error in data"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector Not Found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay manager not installed"},
    {209, "Overlay file read error"},
    {210, "Object not initialized"},
    {211, "Call to abstract method"},
    {212, "Stream registration error"},
    {213, "Collection index out of range"},
    {214, "Collection overflow error"},
    {215, "Arithmetic overflow error"},
    {216, "General Protection fault"},
};

std::string Hex4(unsigned v) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s(4, '0');
  for (int i = 3; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 15];
  return s;
}

// Two characters: a leading zero for one digit, the first two of more
// (attribute 112 shows as "11").
std::string TwoChars(long n) {
  std::string s = Long_To_Str(static_cast<int32_t>(n));
  if (s.size() == 1) s = "0" + s;
  return s.substr(0, 2);
}

// The screen dump goes to the end of ERRORS.DAT; the result is the file's
// size afterwards, 0 when it could not be written.
long AppendScreenDump() {
  uint8_t image[CON_IMAGE_BYTES];
  con_get_image(image);
  RecFile f;
  int err = file_exists(DoorErrors.ErrorDataName)
                ? rec_open(f, DoorErrors.ErrorDataName, REC_READ_WRITE)
                : rec_create(f, DoorErrors.ErrorDataName);
  if (err) {
    file_note_failure();
    return 0;
  }
  long size = rec_size(f);
  if (size >= 0 && rec_seek(f, size) == 0 && rec_write(f, image, sizeof image) != 0) file_note_failure();
  size = rec_size(f);
  rec_close(f);
  return size < 0 ? 0 : size;
}

void BoxLine(const std::string& text) { con_local_note(text); }

void BoxWrite(uint8_t attr, const std::string& text) {
  con_set_attr(attr);
  con_write(text);
}

}  // namespace

const char* ErrorTextOf(int code) {
  for (const ErrorText& e : kErrorTexts) {
    if (e.code == code) return e.text;
  }
  return "Unknown error";
}

void DoorExitProc() {
  if (DoorErrors.LogErrors) ErrorReport();
  if (!DoorIsLocal() && line_is_open()) {
    line_flush();
    line_close();
  }
  if (DoorErrors.NodeFileCreated) {
    EraseNodeFile();
    DoorErrors.NodeFileCreated = false;
  }
  // The exit procedure that was in force before this one runs next.
}

void ErrorReport() {
  // The run time's error is taken over: the program ends with 0, and no
  // further message comes from the run time.
  ExitState& st = prog_exit_state();
  const int code = st.code;
  const unsigned seg = st.has_error_addr ? st.error_seg : 0;
  const unsigned ofs = st.has_error_addr ? st.error_ofs : 0;
  st.has_error_addr = false;
  st.error_seg = st.error_ofs = 0;
  st.code = 0;
  if (code == 0) return;

  const std::string text = ErrorTextOf(code);
  const DosDate date = clock_date();
  DosTime time = clock_time();
  time.second &= ~1;  // the DOS packed time counts two-second steps

  // File errors only leave the SysOp a note: the box below is shown regardless.
  // The dump and the log's entry that counts it are added under the update
  // lock, so that another door's report cannot come between the two.
  file_update_begin();
  const long dump_size = AppendScreenDump();
  int cx = 0, cy = 0;
  con_cursor_abs(cx, cy);
  const std::string addr = Hex4(seg) + ":" + Hex4(ofs);
  const std::string entry =
      "Error Date: " + TwoChars(date.month) + "/" + TwoChars(date.day) + "/" +
      TwoChars(date.year % 100) + "\r\n" + "Error Time: " + TwoChars(time.hour) + ":" +
      TwoChars(time.minute) + ":" + TwoChars(time.second) + "\r\n" +
      "Error Code: " + Zero_Pad(code, 3) + "\r\n" + "Error Addr: " + addr + "\r\n" +
      "Error FPtr: " + Long_To_Str(static_cast<int32_t>(dump_size / CON_IMAGE_BYTES - 1)) +
      "\r\n" + "Error Data: CX@" + TwoChars(cx) + "/CY@" + TwoChars(cy) +
      "/TA=" + TwoChars(con_attr()) + "\r\n" + std::string(80, '-') + "\r\n";
  if (file_append(DoorErrors.ErrorLogName, entry) != 0) file_note_failure();
  file_update_end();

  // The box, on the local screen only.
  const std::string marker = " " CP_SMALL_SQUARE " ";
  const std::string message =
      "Error #" + Zero_Pad(code, 3) + " at " + addr + " - " + text;
  const std::string please = "Please report this to the author!";
  con_clrscr();
  BoxWrite(1, CP_HLINE_S CP_HLINE_S);
  BoxWrite(9, "[");
  BoxWrite(15, "Runtime Error");
  BoxWrite(9, "]");
  BoxWrite(1, std::string(61, '\xC4') + "\r\n");
  BoxLine(CP_HLINE_S CP_HLINE_S "[Runtime Error]" + std::string(61, '\xC4'));
  BoxWrite(9, marker);
  BoxWrite(15, message + "\r\n");
  BoxLine(marker + message);
  BoxWrite(9, marker);
  BoxWrite(15, please + "\r\n");
  BoxLine(marker + please);
  BoxWrite(1, std::string(78, '\xC4') + "\r\n");
  BoxLine(std::string(78, '\xC4'));
}

int NodeFileCheck(const std::string& name, bool in_game_dir) {
  // The path is kept whole: a cut path would name another file.
  DoorErrors.NodeFilePath = in_game_dir ? name : prog_dir() + name;
  HeldFile held;
  int err = held_open(held, DoorErrors.NodeFilePath);
  if (err == HELD_ELSEWHERE) {
    // A running door holds it, whatever its date: the sixth line names the
    // node (255 when it cannot, as while that door is still writing it).
    std::string bytes;
    if (file_read_all(DoorErrors.NodeFilePath, bytes, kNodeFileMaxBytes) != 0) bytes.clear();
    const std::optional<std::string> line = DecodeNodeFileNodeLine(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    int node = line ? Str_To_Int_Low16(*line) : -1;
    return node > 0 ? node : 255;
  }
  if (err != 0) {
    file_note_failure();
    prog_run_error(err);
  }
  // Held now: a file left over by a door that died is written anew.
  err = held_write(held, EncodeNodeFile(DoorSettings.ProgramName, DoorSettings.NodeNumber));
  if (err != 0) {
    file_note_failure();
    held_remove(held);
    prog_run_error(err);
  }
  DoorErrors.NodeFileHeld = std::move(held);
  DoorErrors.NodeFileCreated = true;
  return 0;
}

void EraseNodeFile() {
  // Only the file this door holds: one that another door holds is never
  // touched.
  held_remove(DoorErrors.NodeFileHeld);
}

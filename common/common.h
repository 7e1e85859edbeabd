#pragma once
// The common unit: text, number, time and CRC-32 routines, the screen slots,
// cursor shapes and the local field entry, linked into all five programs.
//
// Texts are byte strings of code page 437 holding at most TEXT_MAX (255)
// characters, the limit of a length-prefixed text: routines that lengthen a
// text (padding, field entry) stop there. None of the text, number, time or
// CRC routines talks to the caller or to the screen.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

inline constexpr int TEXT_MAX = 255;

// ---- Files (fileexists.cpp) -----------------------------------------------
// The file-open mode that File_Exists opens with: read/write unless a program
// changes it (then REC_READ).
extern RecMode File_Mode;
// True when `name` is not empty and opening it as a regular file in File_Mode
// succeeds (a read-only file is missing while the mode is read/write). Never
// reports an error.
bool File_Exists(const std::string& name);

// ---- Texts (text.cpp) -----------------------------------------------------
// Word capitalisation: after a letter or apostrophe a letter is lower-cased,
// after anything else upper-cased; the first "BBS" (any case) becomes "BBS";
// the first character is upper-cased.
std::string Proper_Name(const std::string& s);
std::string Upper_Str(const std::string& s);
char Lower_Char(char c);
// Spaces appended / prepended until the length reaches width (at most 255);
// a longer text is unchanged.
std::string Pad_Right(const std::string& s, int width);
std::string Pad_Left(const std::string& s, int width);
// Decimal text of n with "0" prepended up to width (a minus sign is not
// treated specially: -5 to width 3 is "0-5").
std::string Zero_Pad(int32_t n, int width);
std::string Zero_Pad_Str(const std::string& s, int width);
// Decimal text with a leading zero for one digit: 5 -> "05", 123 -> "123".
std::string Two_Digits(uint16_t n);

// ---- Numbers (numbers.cpp) -------------------------------------------------
// r above the type's maximum gives the maximum; otherwise r truncated toward
// zero (below the minimum gives the minimum, NaN gives 0).
int16_t Real_To_Int(double r);
int32_t Real_To_Long(double r);
int16_t Word_To_Int(uint16_t w);
std::string Long_To_Str(int32_t n);
// Decimal after optional leading spaces and an optional sign; "$" starts
// hexadecimal digits. Any error (empty, stray or trailing character, a value
// outside the result type) gives -1.
int16_t Str_To_Int(const std::string& s);
int32_t Str_To_Long(const std::string& s);
// Str_To_Long's value cut to its low 16 bits, as the door kit reads its
// numbers (the node, the sleep value, the node file's sixth line): "70000"
// gives 4464 where Str_To_Int gives -1; an error is still -1.
int16_t Str_To_Int_Low16(const std::string& s);

// ---- Time (timing.cpp) -----------------------------------------------------
// Seconds since midnight from the clock's hours, minutes, seconds and
// hundredths: 0 <= t < 86400.
double Time_Of_Day();
// Waits ms milliseconds in the platform's blocking wait, measured on the
// monotonic clock (midnight neither cuts nor stretches it). Keys stay queued.
// The delay of the programs without the door kit (the level editor); the door
// game waits in DoorDelay, which releases its time slices.
void Wait_Ms(uint16_t ms);

// ---- CRC-32 (crc32.cpp) ----------------------------------------------------
// Reflected table of the polynomial 0xEDB88320; start value all ones and no
// final inversion (Crc32_Str("123456789") is 0x340BC6D9).
extern const uint32_t Crc32_Table[256];
uint32_t Crc32_Update(uint8_t b, uint32_t crc);
uint32_t Crc32_Str(const std::string& s);

// ---- Screen slots (screenslots.cpp) ---------------------------------------
// A slot record: cursor column and row (relative to the window), attribute,
// window corners (low byte column - 1, high byte row - 1), the screen image.
inline constexpr int SCREEN_SLOT_BYTES = 7 + 4000;
inline constexpr int SCREEN_SLOTS = 11;
// Slots 1..10. A slot number outside 1..10, a save into a full slot or a
// restore of an empty one writes its message at row 12 and ends the program
// with exit code 0.
void Save_Screen(int slot);
void Restore_Screen(int slot);
// The eleventh slot: the save needs it empty, the restore full.
void Save_Screen_11();
void Restore_Screen_11();
// Empties every slot without restoring anything: a fresh start for a test
// whose previous run ended between a save and its restore.
void Screen_Slots_Clear();

// ---- Cursor shapes (cursor.cpp) -------------------------------------------
void Cursor_Normal();     // scan lines 6..7
void Cursor_Hide();       // 14..0, no visible cursor
void Cursor_Insert();     // 4..5
void Cursor_Overwrite();  // 1..5

// ---- Field entry on the local keyboard (fieldinput.cpp) --------------------
// Edits a one-line field of `width` characters starting at the cursor, in the
// current attribute: insert/overwrite (Ins), Home, End, Left, Right, Del,
// Backspace, Ctrl-Y clears; Enter stores the text in s and moves to the next
// line. Blocks in the keyboard read. Control bytes of the initial text show as
// their glyphs, so that they never move the writing out of the field.
void Line_Input(std::string& s, int width, const std::string& initial);
// Line_Input with `blank` in every free position of the field instead of a
// space (the setup program marks its fields with the light shade).
void Line_Input_Blank(std::string& s, int width, const std::string& initial, uint8_t blank);
// Writes text at the cursor in the current attribute, one column per byte,
// with control bytes shown as their glyphs instead of acted on.
void Write_Glyphs(std::string_view text);
// Reads a non-negative decimal number not above max, starting from the text of
// initial: digits only, no second leading zero, Backspace, Ctrl-Y clears; Enter
// stores the value in v, Esc or an empty entry stores -1.
void Number_Input(int32_t& v, int32_t max, int32_t initial);

// ---- The options every program answers (options.cpp) -----------------------
// "--help" (the usage on standard output, exit 0) and "--version" (exit 0),
// looked for in the order given, and the refusal of an argument the program
// does not take: a short message on standard error and exit status 2.
// `takes(arg)` says whether the program takes `arg` itself.
struct OptionAnswer {
  bool answered = false;  // the program ends with exit_code, having printed out and err
  int exit_code = 0;
  std::string out, err;
};
using ArgumentFilter = bool (*)(const std::string& arg);
// `args` without the program's name.
OptionAnswer Standard_Options(const std::vector<std::string>& args, const std::string& program,
                              const std::string& usage, ArgumentFilter takes);
// The same, then prints the answer and ends the program when there is one;
// returns when the program goes on.
void Answer_Standard_Options(int argc, char** argv, const std::string& program, const std::string& usage,
                             ArgumentFilter takes);

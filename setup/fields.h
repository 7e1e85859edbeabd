#pragma once
// The setup screen's field entry: the common unit's Line_Input and
// Number_Input in the setup program's colours, with the light-shade fill
// character marking the free positions of a field. A field ends before the
// screen's last column (the cursor is read back from the console).
#include <cstdint>
#include <string>

inline constexpr uint8_t SETUP_FIELD_ATTR = 0x3F;  // white on cyan
inline constexpr uint8_t SETUP_FILL = 0xB0;        // light shade

// Edits a one-line text field of `width` characters at the cursor, starting
// from `initial`: the common unit's Line_Input in white on cyan, with the
// fill character in every free position of the field (also where a key
// frees one). Enter stores the text in s and moves the cursor to the start
// of the next line. Blocks in the keyboard read.
void Setup_Text_Field(std::string& s, int width, const std::string& initial);

// Reads a non-negative decimal number not above max at the cursor, starting
// from the text of initial, in a field of `width` columns: digits only (no
// second leading zero, nothing that Str_To_Long refuses, nothing past the
// field), Backspace, Ctrl-Y gives "0". Enter stores the value in v; Esc or an
// empty entry stores -1. Blocks in the keyboard read.
void Setup_Number_Field(int32_t& v, int32_t max, int32_t initial, int width);

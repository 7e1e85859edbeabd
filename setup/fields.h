#pragma once
// The setup screen's field entry: the common unit's Line_Input and
// Number_Input in the setup program's colours, with the light-shade fill
// character marking the free positions of a field. A field ends before the
// screen's last column (the cursor is read back from the console).
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr uint8_t SETUP_FIELD_ATTR = 0x3F;  // white on cyan
inline constexpr uint8_t SETUP_FILL = 0xB0;        // light shade

// Writes text at the cursor in the current attribute with every byte shown as
// its glyph: a name from a damaged or hand-made file may hold control bytes,
// and a carriage return, line feed, backspace, tab or bell there must not move
// the writing out of its field (or scroll the screen). The cursor advances one
// column per byte.
void Setup_Write_Glyphs(std::string_view text);

// Edits a one-line text field of `width` characters at the cursor, starting
// from `initial`: Home, End, Left, Right, Ins (insert/overwrite), Del,
// Backspace, Ctrl-Y clears; every free position shows the fill character.
// Enter stores the text in s and moves the cursor to the start of the next
// line. Esc and other control keys are ignored. Blocks in the keyboard read.
void Setup_Text_Field(std::string& s, int width, const std::string& initial);

// Reads a non-negative decimal number not above max at the cursor, starting
// from the text of initial, in a field of `width` columns: digits only (no
// second leading zero, nothing that Str_To_Long refuses, nothing past the
// field), Backspace, Ctrl-Y gives "0". Enter stores the value in v; Esc or an
// empty entry stores -1. Blocks in the keyboard read.
void Setup_Number_Field(int32_t& v, int32_t max, int32_t initial, int width);

#pragma once
// The door kit's own text and number routines. The kit is self-contained, so
// it keeps its own copies of the few it needs instead of reaching into the
// common unit; they live in namespace dk so that a program linking both never
// sees two definitions of one name. Texts are code-page-437 byte strings of at
// most 255 characters: padding stops there.
#include <cstdint>
#include <string>

namespace dk {

inline constexpr int TEXT_MAX = 255;

// Decimal digits, a leading minus sign for negative values, nothing else.
std::string Long_To_Str(int32_t n);
// Spaces appended / prepended until the length reaches width; a text already
// that long is unchanged.
std::string Pad_Right(const std::string& s, int width);
std::string Pad_Left(const std::string& s, int width);
// Long_To_Str(n) with "0" prepended until the length reaches width (a minus
// sign is not treated specially: -5 to width 3 is "0-5").
std::string Zero_Pad(int32_t n, int width);
// Word capitalisation: after a letter or an apostrophe a letter is
// lower-cased, after anything else upper-cased; the first "BBS" in any case
// becomes "BBS"; the first character is upper-cased.
std::string Proper_Name(const std::string& s);
std::string Upper_Str(const std::string& s);
// Decimal after optional leading spaces and an optional sign; "$" starts
// hexadecimal digits. Any error (empty text, a stray or trailing character, a
// value beyond 32 bits) gives -1. Str_To_Int keeps the low 16 bits.
int32_t Str_To_Long(const std::string& s);
int16_t Str_To_Int(const std::string& s);

}  // namespace dk

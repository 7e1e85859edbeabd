#pragma once
// The door's code page 437 stream as the caller's terminal must receive it:
// a pure machine on the byte path (bytes in, bytes out) that follows the
// cursor of an 80 x 25 PC terminal through the door's own sequences and puts
// the cursor explicitly where that terminal has it whenever a VT-style
// terminal would part from it, and that writes each glyph in the caller's
// character set. The byte path owns one.
//
// Where the two terminals part:
//   - a glyph written in column 80 wraps at once on a PC terminal; a VT-style
//     terminal holds its cursor there (deferred wrap), so the glyph is
//     followed by ESC[row;1H, or by CR LF on the last row, where the PC
//     terminal scrolls;
//   - ESC[2J homes the cursor on a PC terminal; unless an ESC[H or ESC[f
//     comes next anyway, ESC[H goes before the next output.
// In code page 437 as it is (the default stream, which PC terminals get as
// well) only moves that change nothing on a PC terminal are added: ESC[row;1H
// once the door has placed the cursor (a clear or an absolute move), so that
// the row followed is the terminal's, and nothing on the last row (a CR LF
// would scroll a PC terminal a second time). The other character sets go to
// VT-style terminals only and get every move.
//
// Every byte the PC screen shows as a glyph goes out in the character set;
// BEL, BS, TAB, LF, FF, CR and ESC with its whole sequence pass as they are
// (an ESC that starts no ESC [ sequence is shown as its glyph, as on the PC
// screen). Cursor moves follow ANSI terminals: parameters default to 1 and
// moves stop at the screen's edges.
#include <cstdint>
#include <string>
#include <string_view>

enum class CallerCharset : uint8_t {
  Cp437,  // the door's bytes as they are
  Vt437,  // code page 437 on a terminal that draws nothing below 32 (-V)
  Ascii,  // printable ASCII only (-7)
  Utf8,   // each glyph as the UTF-8 of its Unicode character (-U)
};

struct CallerEncoder {
  CallerCharset charset = CallerCharset::Cp437;
  int row = 1, col = 1;  // the PC terminal's cursor, 1-based
  int saved_row = 1, saved_col = 1;
  // The door has placed the cursor (a clear or an absolute move), so the row
  // followed is the terminal's own; before that the terminal may be anywhere.
  bool placed = false, saved_placed = false;
  enum class Parse : uint8_t { Text, Escape, Csi } parse = Parse::Text;
  std::string params;      // of the CSI sequence being read
  bool home_owed = false;  // an ESC[2J was passed; the VT-style cursor is not home yet
};

void CallerEncoderReset(CallerEncoder& e);

// The glyph a PC screen shows for a code page 437 byte (0x01 is U+263A).
char32_t CallerGlyph(uint8_t b);

// Appends the caller's bytes for `cp437` to `out`, in e.charset.
void CallerEncode(CallerEncoder& e, std::string_view cp437, std::string& out);

// The byte a glyph becomes in the two code page 437 character sets other
// than the door's own: Vt437 changes only the glyphs below 32 and 0x7F,
// Ascii every byte outside printable ASCII.
uint8_t CallerVt437Glyph(uint8_t b);
char CallerAsciiGlyph(uint8_t b);

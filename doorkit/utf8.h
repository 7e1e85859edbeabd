#pragma once
// The caller in UTF-8: code page 437 to UTF-8 on the way out, UTF-8 to code
// page 437 keys on the way in, and the logon probe that tells the two apart.
// Pure machines: bytes in, bytes out; the byte path owns one of each.
#include <cstdint>
#include <string>
#include <string_view>

// The glyph a PC screen shows for a code page 437 byte (0x01 is U+263A).
char32_t CallerGlyph(uint8_t b);

// ---- Encoder (door to caller) ---------------------------------------------
// Every byte the PC screen shows as a glyph goes out as the UTF-8 of that
// glyph; BEL, BS, TAB, LF, FF, CR and ESC with its whole sequence pass as they
// are (an ESC that starts no ESC [ sequence is shown as its glyph, as on the
// PC screen). Such terminals are VT-style, so the encoder follows the caller's
// cursor as an 80 x 25 PC terminal would move it through the same stream, and
// puts the cursor explicitly where the PC terminal has it whenever the two
// part:
//   - a glyph written in column 80 wraps at once on a PC terminal; a VT-style
//     terminal holds its cursor there (deferred wrap), so the encoder follows
//     the glyph with ESC[row;1H, or with CR LF on the last row, where the PC
//     terminal scrolls;
//   - ESC[2J homes the cursor on a PC terminal; unless an ESC[H or ESC[f
//     comes next anyway, the encoder sends ESC[H before the next output.
// Cursor moves follow ANSI terminals: parameters default to 1 and moves stop
// at the screen's edges.
struct Utf8Encoder {
  int row = 1, col = 1;  // the PC terminal's cursor, 1-based
  int saved_row = 1, saved_col = 1;
  enum class Parse : uint8_t { Text, Escape, Csi } parse = Parse::Text;
  std::string params;     // of the CSI sequence being read
  bool home_owed = false;  // an ESC[2J was passed; the VT-style cursor is not home yet
};

void Utf8EncoderReset(Utf8Encoder& e);

// Appends the caller's bytes for `cp437` to `out`.
void Utf8Encode(Utf8Encoder& e, std::string_view cp437, std::string& out);

// ---- Decoder (caller to door) ---------------------------------------------
// UTF-8 from the caller to single code page 437 keys: ASCII passes, any other
// character becomes the byte 0x80-0xFF that shows it (é is 0x82), or is
// dropped when code page 437 has no such glyph above 0x7F (a glyph of the
// control range would arrive as a control). A malformed sequence (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate,
// beyond U+10FFFF) is dropped without eating the byte that cut it short.
struct Utf8Decoder {
  char32_t code = 0;  // bits gathered so far
  int need = 0;       // continuation bytes still to come
  char32_t least = 0; // the smallest code point this length may carry
};

void Utf8DecoderReset(Utf8Decoder& d);

void Utf8Decode(Utf8Decoder& d, std::string_view utf8, std::string& keys);

// ---- The logon probe ------------------------------------------------------
// The probe: CR, two characters of three UTF-8 bytes each, a request for the
// cursor position (ESC[6n, ECMA-48 device status report), then CR (twice),
// spaces over what was drawn and CR again. The bytes go to the caller as they are
// (past the encoder). The reply ESC[row;colR, collected through the caller's
// input with probe_waiting set, says how far the cursor moved from column 1.
std::string Utf8ProbeBytes();

enum class CallerCharset : uint8_t { Cp437, Utf8 };

// Decides from the reply: answered=false (no reply within the probe's time)
// is code page 437. The cursor moved one column per character (or two, on a
// terminal that draws them wide) is UTF-8; one per byte is code page 437.
CallerCharset Utf8ProbeDecide(bool answered, int report_col);

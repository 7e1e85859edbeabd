#pragma once
// The caller in UTF-8: UTF-8 to code page 437 keys on the way in (the way
// out is the encoder's, encoder.h), and the logon probe that tells the
// terminals apart. Pure machines: bytes in,
// bytes out; the byte path owns one of each.
#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/encoder.h"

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
// The probe: CR, the primary device attributes request (ESC[c, ECMA-48
// 8.3.24), two characters of three UTF-8 bytes each, a request for the cursor
// position (ESC[6n, ECMA-48 device status report), then CR (twice), spaces
// over what was drawn and CR again. The bytes go to the caller as they are
// (past the encoder). The replies come through the caller's input
// (callerinput.h): ESC[row;colR says how far the cursor moved from column 1,
// ESC[?...c that the terminal is a VT-style one.
std::string Utf8ProbeBytes();

// Decides from the reply: answered=false (no reply within the probe's time)
// is code page 437. The cursor moved one column per character (or two, on a
// terminal that draws them wide) is UTF-8; one per byte is code page 437.
CallerCharset Utf8ProbeDecide(bool answered, int report_col);

// The terminal's family from both replies: UTF-8 as above; else a VT-style
// terminal (`attributes` came, of the VT form: `vt`) cannot be assumed to
// show code page 437 and gets plain ASCII; else (a PC-ANSI terminal's
// answer, or none) code page 437.
CallerCharset CallerFamilyDecide(bool answered, int report_col, bool attributes, bool vt);

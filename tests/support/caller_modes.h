#pragma once
// The caller's character sets as the tests run them: the kit's settings for
// each, the VT-style terminal that shows it, and what that terminal shows of
// a byte the PC terminal shows (for VtDifferenceFromConsole). Header only:
// its users link the door kit.
#include "doorkit/doorkit.h"
#include "doorkit/encoder.h"
#include "support/vt_screen.h"

struct CallerMode {
  const char* name;
  CallerCharset charset;
  uint8_t (*shown)(uint8_t);  // nullptr: each glyph as it is (UTF-8)
};

inline uint8_t CallerVt437Shown(uint8_t b) { return CallerVt437Glyph(b); }
inline uint8_t CallerAsciiShown(uint8_t b) { return static_cast<uint8_t>(CallerAsciiGlyph(b)); }

inline const CallerMode kCallerModes[] = {
    {"code page 437", CallerCharset::Cp437, VtCp437Shown},
    {"-V", CallerCharset::Vt437, CallerVt437Shown},
    {"-7", CallerCharset::Ascii, CallerAsciiShown},
    {"UTF-8", CallerCharset::Utf8, nullptr},
};

// The settings the mode's option gives.
inline void SetCallerMode(const CallerMode& m) {
  DoorSettings.LineUtf8 = m.charset == CallerCharset::Utf8;
  DoorSettings.LineVt437 = m.charset == CallerCharset::Vt437;
  DoorSettings.LineAscii = m.charset == CallerCharset::Ascii;
}

inline VtScreen VtFor(const CallerMode& m) {
  VtScreen vt;
  vt.cp437 = m.charset != CallerCharset::Utf8;
  return vt;
}

// Terminal pictures of levels.
#include "tools/picture.h"

#include "platform/cp437_unicode.h"
#include "records/tiles.h"

namespace {
// Builds terminal strings from level text and maze grids. TerminalText walks its input by
// position, copying printable ASCII and the sequences utf8_printable accepts, and escaping other
// bytes. LevelPicture goes row by row, joining tile glyphs with the colour sequences from sgr.
std::string hex_byte(uint8_t b) {
  static const char hex[] = "0123456789ABCDEF";
  return std::string("\\x") + hex[b >> 4] + hex[b & 15];
}

// The length of the valid UTF-8 sequence at s[i] of a printable character
// (U+00A0 and above, no surrogates), or 0.
size_t utf8_printable(const std::string& s, size_t i) {
  uint8_t b = uint8_t(s[i]);
  size_t len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  uint32_t cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (size_t k = 1; k < len; ++k) {
    uint8_t c = uint8_t(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Refuses overlong forms: E0 80 9B decodes to 0x1B, below 0x800, so it cannot pass as an escape.
  static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  // C2 9B decodes to the control 0x9B and gives 0; the caller then escapes both bytes singly.
  return cp >= 0xA0 ? len : 0;
}
}  // namespace

std::string TerminalText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    uint8_t b = uint8_t(text[i]);
    if (b >= 0x20 && b < 0x7F) {
      out += char(b);
      ++i;
    } else if (b < 0x20) {
      out += '^';
      // Escape, 0x1B, becomes 0x5B, '['.
      out += char(b + 0x40);
      ++i;
    } else if (b == 0x7F) {
      out += "^?";
      ++i;
    } else if (size_t len = utf8_printable(text, i)) {
      out.append(text, i, len);
      i += len;
    } else {
      out += hex_byte(b);
      ++i;
    }
  }
  return out;
}

namespace {
// PC colour 0..15 as an SGR sequence: PC and ANSI order the primaries apart.
std::string sgr(uint8_t pc) {
  static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // The 0 clears the bold left by an earlier bright colour. PC 12 gives 0;1;31, PC 4 gives 0;31.
  std::string s = "\x1b[0;";
  if (pc >= 8) s += "1;";
  return s + std::to_string(30 + ansi[pc & 7]) + "m";
}
}  // namespace

std::string LevelPicture(const MazeGrid& grid, bool colour) {
  std::string out;
  for (int r = 1; r <= MAZE_ROWS; ++r) {
    // Starts afresh per row, since the reset ending the previous row dropped its colour.
    int last = -1;
    for (int c = 1; c <= MAZE_COLS; ++c) {
      uint8_t t = MazeAt(grid, c, r);
      if (colour && TileColour(t) != last) {
        last = TileColour(t);
        out += sgr(uint8_t(last));
      }
      out += cp437_utf8(TileGlyph(t));
    }
    if (colour) out += "\x1b[0m";
    out += "\n";
  }
  return out;
}

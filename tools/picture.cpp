// Terminal pictures of levels.
#include "tools/picture.h"

#include "game/engine/tiles.h"

std::string GlyphUtf8(uint8_t b) {
  switch (b) {
    case 0xDB: return "\u2588";
    case 0xDF: return "\u2580";
    case 0xDC: return "\u2584";
    case 0xEF: return "\u2229";
    case 0xFE: return "\u25A0";
    case 0xF9: return "\u2219";
    case 0xE9: return "\u0398";
    case 0xF4: return "\u2320";
    case 0xF5: return "\u2321";
    case 0xB2: return "\u2593";
    case 0xB1: return "\u2592";
    case 0x1E: return "\u25B2";
    case 0x1F: return "\u25BC";
    case 0xAF: return "\u00BB";
    case 0xAE: return "\u00AB";
    case 0xF0: return "\u2261";
    case 0xA8: return "\u00BF";
    default: return b >= 32 && b < 127 ? std::string(1, char(b)) : std::string("?");
  }
}

namespace {
// PC colour 0..15 as an SGR sequence: PC and ANSI order the primaries apart.
std::string sgr(uint8_t pc) {
  static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string s = "\x1b[0;";
  if (pc >= 8) s += "1;";
  return s + std::to_string(30 + ansi[pc & 7]) + "m";
}
}  // namespace

std::string LevelPicture(const MazeGrid& grid, bool colour) {
  std::string out;
  for (int r = 1; r <= MAZE_ROWS; ++r) {
    int last = -1;
    for (int c = 1; c <= MAZE_COLS; ++c) {
      uint8_t t = MazeAt(grid, c, r);
      if (colour && TileColour(t) != last) {
        last = TileColour(t);
        out += sgr(uint8_t(last));
      }
      out += GlyphUtf8(TileGlyph(t));
    }
    if (colour) out += "\x1b[0m";
    out += "\n";
  }
  return out;
}

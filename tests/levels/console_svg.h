#pragma once
// The 80 x 25 console model as an SVG picture: each cell's background in its
// PC colour, its glyph in the foreground colour (code page 437 shown as
// Unicode), the full and half blocks drawn as filled boxes so that walls join
// up whatever the font.
#include <string>

#include "platform/console.h"
#include "platform/cp437_unicode.h"

namespace console_svg {

inline constexpr int kCellW = 9, kCellH = 16;

inline const char* PcColour(int c) {
  static const char* const kPalette[16] = {
      "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
      "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};
  return kPalette[c & 15];
}

inline std::string Utf8(char32_t u) {
  std::string s;
  if (u < 0x80) {
    s += char(u);
  } else if (u < 0x800) {
    s += char(0xC0 | (u >> 6));
    s += char(0x80 | (u & 0x3F));
  } else {
    s += char(0xE0 | (u >> 12));
    s += char(0x80 | ((u >> 6) & 0x3F));
    s += char(0x80 | (u & 0x3F));
  }
  return s;
}

inline std::string Glyph(uint8_t ch) {
  switch (ch) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return Utf8(CP437_UNICODE[ch]);
  }
}

inline std::string Rect(int x, int y, int w, int h, const char* fill) {
  return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
         std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" + fill + "\"/>\n";
}

// The whole screen as it stands in the console model.
inline std::string ScreenSvg(const std::string& title) {
  const int w = 80 * kCellW, h = 25 * kCellH;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
                    "\" height=\"" + std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) +
                    " " + std::to_string(h) +
                    "\" font-family=\"'DejaVu Sans Mono', 'Liberation Mono', monospace\" "
                    "font-size=\"14\">\n<title>" + title + "</title>\n" +
                    Rect(0, 0, w, h, PcColour(0));
  for (int y = 1; y <= 25; ++y) {
    const int top = (y - 1) * kCellH;
    // Backgrounds and blocks first, then the glyphs of the row, each its own
    // text element at its own cell: a run of glyphs would be laid out with the
    // font's own advance by renderers that take only the first of several x
    // positions, and drift off the grid.
    std::string text;
    for (int x = 1; x <= 80; ++x) {
      const uint8_t ch = con_cell_char(x, y), attr = con_cell_attr(x, y);
      const int fg = attr & 15, bg = (attr >> 4) & 7, left = (x - 1) * kCellW;
      if (bg != 0) svg += Rect(left, top, kCellW, kCellH, PcColour(bg));
      if (ch == 0xDB) {
        svg += Rect(left, top, kCellW, kCellH, PcColour(fg));
      } else if (ch == 0xDF) {
        svg += Rect(left, top, kCellW, kCellH / 2, PcColour(fg));
      } else if (ch == 0xDC) {
        svg += Rect(left, top + kCellH / 2, kCellW, kCellH / 2, PcColour(fg));
      } else if (ch != ' ' && ch != 0) {
        text += "<text x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top + 12) +
                "\" fill=\"" + PcColour(fg) + "\">" + Glyph(ch) + "</text>\n";
      }
    }
    svg += text;
  }
  return svg + "</svg>\n";
}

}  // namespace console_svg

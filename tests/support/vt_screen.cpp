// The VT-style test terminal (see vt_screen.h).
#include "support/vt_screen.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/cp437_unicode.h"

namespace {

// Turns a byte stream into a grid of cells that can be compared with the console model. VtFeed
// makes code points of the bytes, CodePoint runs them through the escape parser, and Print,
// Control and Csi then change the cells, cursor and pen. All state lives in VtScreen, so a
// character or a sequence may be split between two calls of VtFeed. Positions are 1-based in that
// state and 0-based in the array.
constexpr uint8_t kNormal[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI colour to PC colour
constexpr uint8_t kBright[8] = {8, 12, 10, 14, 9, 13, 11, 15};

// Bold picks the bright half of the PC colours: bold with fg 1 and bg 4 gives 12 | (1 << 4), which
// is 0x1C.
uint8_t PenAttr(const VtScreen& vt) {
  int fg = (vt.bold ? kBright : kNormal)[vt.fg];
  return static_cast<uint8_t>(fg | (kNormal[vt.bg] << 4) | (vt.blink ? 0x80 : 0));
}

void Blank(VtScreen& vt, int row, int from, int to) {
  for (int c = from; c <= to; ++c) vt.cells[row - 1][c - 1] = {U' ', PenAttr(vt)};
}

void LineFeed(VtScreen& vt) {
  vt.wrap_pending = false;
  if (vt.row < VtScreen::kRows) {
    ++vt.row;
    return;
  }
  // The rotation brings the old top row to the bottom, where it must be blanked; the blanks take
  // the pen's current background.
  std::rotate(vt.cells.begin(), vt.cells.begin() + 1, vt.cells.end());
  Blank(vt, VtScreen::kRows, 1, VtScreen::kCols);
}

void Print(VtScreen& vt, char32_t u) {
  if (vt.wrap_pending) {
    vt.col = 1;
    LineFeed(vt);
  }
  vt.cells[vt.row - 1][vt.col - 1] = {u, PenAttr(vt)};
  // The column never passes 80; the flag alone records a full row, so a glyph in the last cell of
  // the screen does not scroll it yet.
  if (vt.col < VtScreen::kCols) ++vt.col;
  else vt.wrap_pending = true;
}

// Parameter n counts from 0; a missing, empty or zero one gives the fallback. In "5;10", n = 1
// skips past the semicolon and reads 10. The cap at 9999 keeps long digit runs from overflowing.
int Param(const std::string& p, int n, int fallback) {
  size_t i = 0;
  for (int k = 0; k < n; ++k) {
    i = p.find(';', i);
    if (i == std::string::npos) return fallback;
    ++i;
  }
  int v = 0;
  for (; i < p.size() && p[i] >= '0' && p[i] <= '9'; ++i) v = std::min(v * 10 + (p[i] - '0'), 9999);
  return v == 0 ? fallback : v;
}

void Sgr(VtScreen& vt) {
  // The added semicolon closes the last field, so empty parameters still make one field, which
  // reads as 0 and resets the pen.
  std::string p = vt.params + ";";
  size_t start = 0;
  for (size_t semi; (semi = p.find(';', start)) != std::string::npos; start = semi + 1) {
    int n = std::atoi(p.substr(start, semi - start).c_str());
    if (n == 0) { vt.fg = 7; vt.bg = 0; vt.bold = vt.blink = false; }
    else if (n == 1) vt.bold = true;
    else if (n == 5) vt.blink = true;
    else if (n == 22) vt.bold = false;
    else if (n == 25) vt.blink = false;
    else if (n >= 30 && n <= 37) vt.fg = n - 30;
    else if (n == 39) vt.fg = 7;
    else if (n >= 40 && n <= 47) vt.bg = n - 40;
    else if (n == 49) vt.bg = 0;
  }
}

void Csi(VtScreen& vt, char final) {
  const std::string& p = vt.params;
  constexpr int R = VtScreen::kRows, C = VtScreen::kCols;
  vt.wrap_pending = false;
  switch (final) {
    case 'H':
    case 'f':
      vt.row = std::min(Param(p, 0, 1), R);
      vt.col = std::min(Param(p, 1, 1), C);
      break;
    case 'A': vt.row = std::max(vt.row - Param(p, 0, 1), 1); break;
    case 'B': vt.row = std::min(vt.row + Param(p, 0, 1), R); break;
    case 'C': vt.col = std::min(vt.col + Param(p, 0, 1), C); break;
    case 'D': vt.col = std::max(vt.col - Param(p, 0, 1), 1); break;
    case 'J':
      if (p == "2")
        for (int r = 1; r <= R; ++r) Blank(vt, r, 1, C);
      break;
    case 'K': Blank(vt, vt.row, vt.col, C); break;
    case 'm': Sgr(vt); break;
    case 's':
      vt.saved_row = vt.row;
      vt.saved_col = vt.col;
      break;
    case 'u':
      vt.row = vt.saved_row;
      vt.col = vt.saved_col;
      break;
    default: break;
  }
}

void Control(VtScreen& vt, char32_t c) {
  switch (c) {
    case '\r':
      vt.col = 1;
      vt.wrap_pending = false;
      break;
    case '\n':
    case '\f': LineFeed(vt); break;
    case '\b':
      if (vt.col > 1) --vt.col;
      vt.wrap_pending = false;
      break;
    case '\t':
      // Columns 1 to 8 go to 9, column 9 to 17; from 73 on the sum is 81 and is held at 80.
      vt.col = std::min(VtScreen::kCols, (vt.col - 1) / 8 * 8 + 9);
      vt.wrap_pending = false;
      break;
    case 27: vt.parse = VtScreen::Parse::Escape; break;
    default: break;  // BEL and every other control draw nothing
  }
}

void CodePoint(VtScreen& vt, char32_t u) {
  using Parse = VtScreen::Parse;
  switch (vt.parse) {
    case Parse::Escape:
      vt.parse = Parse::Text;
      if (u == '[') {
        vt.parse = Parse::Csi;
        vt.params.clear();
      }
      return;
    case Parse::Csi:
      if (u >= 0x40 && u <= 0x7E) {
        vt.parse = Parse::Text;
        Csi(vt, static_cast<char>(u));
      } else if (u >= 0x20 && u <= 0x3F) {
        vt.params += static_cast<char>(u);
      } else {
        vt.parse = Parse::Text;  // a broken sequence is dropped
      }
      return;
    case Parse::Text:
      if (u < 0x20 || u == 0x7F) Control(vt, u);
      else Print(vt, u);
      return;
  }
}

std::string Hex(unsigned v) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  // Testing after the first digit makes zero come out as 0x0.
  do {
    s.insert(s.begin(), kDigits[v & 15]);
    v >>= 4;
  } while (v);
  return "0x" + s;
}

}  // namespace

void VtFeed(VtScreen& vt, std::string_view utf8) {
  for (char ch : utf8) {
    auto b = static_cast<uint8_t>(ch);
    if (vt.cp437) {
      // Control bytes skip the table so that CR, LF and ESC still reach Control and the parser.
      CodePoint(vt, b < 0x20 || b == 0x7F ? b : CP437_UNICODE[b]);
      continue;
    }
    if (vt.need > 0 && (b & 0xC0) == 0x80) {
      // Each continuation byte adds six bits: E2 94 80 starts as 2, becomes 0x94, then 0x2500, and
      // is drawn when need reaches 0.
      vt.code = (vt.code << 6) | (b & 0x3F);
      if (--vt.need == 0) CodePoint(vt, vt.code);
      continue;
    }
    if (vt.need > 0) {
      // A character cut short draws one U+FFFD; the byte that broke it is then handled afresh
      // below.
      vt.need = 0;
      CodePoint(vt, U'\uFFFD');
    }
    if (b < 0x80) CodePoint(vt, b);
    else if (b >= 0xC0 && b < 0xE0) { vt.code = b & 0x1F; vt.need = 1; }
    else if (b >= 0xE0 && b < 0xF0) { vt.code = b & 0x0F; vt.need = 2; }
    else if (b >= 0xF0 && b < 0xF8) { vt.code = b & 0x07; vt.need = 3; }
    else CodePoint(vt, U'\uFFFD');
  }
}

// Nothing checks the range: col must be 1 to 80 and row 1 to 25.
const VtCell& VtAt(const VtScreen& vt, int col, int row) { return vt.cells[row - 1][col - 1]; }

uint8_t VtCp437Shown(uint8_t b) { return b < 0x20 || b == 0x7F ? 0 : b; }

std::string VtDifferenceFromConsole(const VtScreen& vt, uint8_t (*shown)(uint8_t)) {
  for (int r = 1; r <= VtScreen::kRows; ++r)
    for (int c = 1; c <= VtScreen::kCols; ++c) {
      const VtCell& v = VtAt(vt, c, r);
      const uint8_t b = shown ? shown(con_cell_char(c, r)) : con_cell_char(c, r);
      if (shown && b == 0) continue;
      char32_t pc = CP437_UNICODE[b];
      uint8_t attr = con_cell_attr(c, r);
      bool blank = pc == U' ';
      // For a blank, background and blink still count: 0x17 and 0x1F match, 0x07 and 0x17 do not.
      uint8_t mask = blank ? 0xF0 : 0xFF;
      if (v.glyph != pc || (v.attr & mask) != (attr & mask))
        return "(" + std::to_string(c) + "," + std::to_string(r) + "): PC " + Hex(pc) + " attr " +
               Hex(attr) + ", VT " + Hex(v.glyph) + " attr " + Hex(v.attr);
    }
  return "";
}

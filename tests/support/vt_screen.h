#pragma once
// A VT-style terminal for tests, the kind today's callers run: an 80 x 25 grid
// of cells fed the caller's bytes as UTF-8. It differs from the PC terminal
// (the local renderer on the console model) exactly where callers' screens
// went wrong:
//   - deferred wrap: after a glyph in column 80 the cursor stays there, and
//     only the next glyph goes on to column 1 of the next row;
//   - ESC[2J erases the screen and leaves the cursor where it was;
//   - bytes below 32 other than the controls it acts on draw nothing.
// Sequences: CSI H f A B C D (ECMA-48 8.3.21, 8.3.22, 8.3.20, 8.3.19, 8.3.14,
// 8.3.18), J with 2, K, m (0 1 5 22 25 30-37 39 40-47 49), s and u; CR, LF,
// BS, TAB (stops every 8 columns), FF as LF. Malformed UTF-8 draws U+FFFD.
// Set to code page 437 (cp437), it takes each byte as one character: the
// glyph of code page 437 from 32 up, except DEL, which draws nothing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct VtCell {
  char32_t glyph = U' ';
  uint8_t attr = 7;  // as on the PC: foreground 0-15, background bits 4-6, blink bit 7
};

struct VtScreen {
  static constexpr int kCols = 80, kRows = 25;
  std::array<std::array<VtCell, kCols>, kRows> cells{};
  int row = 1, col = 1;  // 1-based
  bool wrap_pending = false;
  int saved_row = 1, saved_col = 1;
  // The pen in ANSI colour numbers.
  int fg = 7, bg = 0;
  bool bold = false, blink = false;
  // Parsing.
  enum class Parse : uint8_t { Text, Escape, Csi } parse = Parse::Text;
  std::string params;
  char32_t code = 0;
  int need = 0;
  bool cp437 = false;  // fed code page 437 instead of UTF-8
};

void VtFeed(VtScreen& vt, std::string_view utf8);

// The cell at a 1-based position.
const VtCell& VtAt(const VtScreen& vt, int col, int row);

// Compares the grid with the console model's cells (each byte as the glyph a
// PC shows for it; a blank's foreground is not compared, nobody sees it).
// Returns "" when they hold the same, else where and how they first differ.
// With `shown`, each console byte counts as the byte it gives (the caller's
// character set's substitute); a cell whose byte gives 0 is not compared
// (the terminal draws nothing there and leaves what was in the cell).
std::string VtDifferenceFromConsole(const VtScreen& vt, uint8_t (*shown)(uint8_t) = nullptr);

// What a terminal set to code page 437 shows of a byte: nothing (0) for the
// glyphs below 32 and DEL, the byte itself otherwise.
uint8_t VtCp437Shown(uint8_t b);

// The caller's terminal on the way out (see encoder.h): the PC terminal's
// cursor followed through the door's stream, and the glyphs in the caller's
// character set.
#include "doorkit/encoder.h"

#include <algorithm>
#include <array>

#include "platform/cp437_unicode.h"

namespace {

constexpr char ESC = 27;
constexpr int kCols = 80, kRows = 25;
constexpr size_t kParamsMax = 64;  // a longer "sequence" is passed on as it came

struct Substitute {
  uint8_t byte;
  char glyph;
};

// The stand-ins start from the common table (box drawing + - |, blocks and
// shades #, letters without their accents). Where that table would make two
// of the game's figures or tiles look alike on the maze, the caller gets a
// sign of its own: each says why.
constexpr Substitute kAsciiOwn[] = {
    {0x01, '@'},  // the player: 'o' would pass for the power pellet's 'O'
    {0x02, '@'},
    {0xDF, '"'},  // top wall: a mark in the upper half of the cell, not a whole wall
    {0xDC, '_'},  // bottom wall: the lower half
    {0xB2, '%'},  // first key wall: not a wall that never opens
    {0xB1, '&'},  // second key wall: nor the first one
    {0xFE, '*'},  // ghost start (and the screens' bullets): not a wall
    {0xEA, 'G'},  // a ghost: 'O' would pass for the power pellet
    {0xF4, 'f'},  // key one: the upper half of the integral sign, as the letter shows it
    {0xF5, 'j'},  // key two: the lower half; '|' would pass for an arrow in flight
    {0xAF, '}'},  // transporter one: '>' is the one-way wall to the right
    {0xAE, '{'},  // transporter two: '<' is the one-way wall to the left
    {0xA8, '$'},  // random bonus: '?' is the bonus
};

// Code page 437 has no face, triangle or arrow at 32 or above: the glyphs of
// the control range become the common stand-ins (all of them printable, so
// glyphs of the same code page), except where a glyph above 0x7F is nearer.
constexpr Substitute kVt437Own[] = {
    {0x01, '@'},  // the player: round, and no tile of the maze uses it
    {0x02, '@'},
    {0x1C, '\xC0'},  // the right angle is the box corner
};

constexpr std::array<char, 256> AsciiTable() {
  std::array<char, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = CP437_ASCII[b];
  for (const Substitute& s : kAsciiOwn) t[s.byte] = s.glyph;
  return t;
}

constexpr std::array<char, 256> Vt437Table() {
  std::array<char, 256> t{};
  for (int b = 0; b < 256; ++b)
    t[b] = b < 0x20 || b == 0x7F ? CP437_ASCII[b] : static_cast<char>(b);
  for (const Substitute& s : kVt437Own) t[s.byte] = s.glyph;
  return t;
}

constexpr std::array<char, 256> kAscii = AsciiTable();
constexpr std::array<char, 256> kVt437 = Vt437Table();

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// The n-th (0-based) numeric parameter of a CSI sequence, `fallback` when it
// is missing or 0.
int Param(const std::string& params, int n, int fallback) {
  size_t i = 0;
  for (int k = 0; k < n; ++k) {
    i = params.find(';', i);
    if (i == std::string::npos) return fallback;
    ++i;
  }
  int v = 0;
  for (; i < params.size() && params[i] >= '0' && params[i] <= '9'; ++i)
    v = std::min(v * 10 + (params[i] - '0'), 9999);
  return v == 0 ? fallback : v;
}

// Only a VT-style terminal listens: every move it needs may be sent.
bool VtOnly(const CallerEncoder& e) { return e.charset != CallerCharset::Cp437; }

void PayHome(CallerEncoder& e, std::string& out) {
  if (!e.home_owed) return;
  out += "\x1b[H";
  e.home_owed = false;
}

void PutGlyph(const CallerEncoder& e, uint8_t b, std::string& out) {
  switch (e.charset) {
    case CallerCharset::Cp437: out += static_cast<char>(b); break;
    case CallerCharset::Vt437: out += kVt437[b]; break;
    case CallerCharset::Ascii: out += kAscii[b]; break;
    case CallerCharset::Utf8: AppendUtf8(out, CallerGlyph(b)); break;
  }
}

void Glyph(CallerEncoder& e, uint8_t b, std::string& out) {
  PayHome(e, out);
  PutGlyph(e, b, out);
  if (e.col < kCols) {
    ++e.col;
    return;
  }
  // The PC terminal has wrapped already.
  e.col = 1;
  if (e.row < kRows) {
    ++e.row;
    if (VtOnly(e) || e.placed) out += "\x1b[" + std::to_string(e.row) + ";1H";
  } else if (VtOnly(e)) {
    out += "\r\n";  // it scrolled: so must the caller's screen
  }
}

void Control(CallerEncoder& e, uint8_t b, std::string& out) {
  PayHome(e, out);
  out += static_cast<char>(b);
  switch (b) {
    case '\r': e.col = 1; break;
    case '\n': e.row = std::min(e.row + 1, kRows); break;
    case '\b': e.col = std::max(e.col - 1, 1); break;
    case '\t': e.col = std::min(kCols, (e.col - 1) / 8 * 8 + 9); break;
    case '\f': e.row = e.col = 1; break;
    default: break;  // BEL
  }
}

bool IsControl(uint8_t b) {
  return b == 7 || b == 8 || b == 9 || b == 10 || b == 12 || b == 13;
}

void Text(CallerEncoder& e, uint8_t b, std::string& out) {
  if (b == ESC) {
    e.parse = CallerEncoder::Parse::Escape;
  } else if (IsControl(b)) {
    Control(e, b, out);
  } else {
    Glyph(e, b, out);
  }
}

// A whole CSI sequence (ECMA-48 5.4) has arrived: the cursor as the PC
// terminal moves it, then the sequence itself.
void Sequence(CallerEncoder& e, char final, std::string& out) {
  const std::string& p = e.params;
  bool absolute = final == 'H' || final == 'f';
  if (absolute) e.home_owed = false;
  else if (!(final == 'J' && p == "2")) PayHome(e, out);
  switch (final) {
    case 'H':
    case 'f':
      e.row = std::min(Param(p, 0, 1), kRows);
      e.col = std::min(Param(p, 1, 1), kCols);
      e.placed = true;
      break;
    case 'A': e.row = std::max(e.row - Param(p, 0, 1), 1); break;
    case 'B': e.row = std::min(e.row + Param(p, 0, 1), kRows); break;
    case 'C': e.col = std::min(e.col + Param(p, 0, 1), kCols); break;
    case 'D': e.col = std::max(e.col - Param(p, 0, 1), 1); break;
    case 's':
      e.saved_row = e.row;
      e.saved_col = e.col;
      e.saved_placed = e.placed;
      break;
    case 'u':
      e.row = e.saved_row;
      e.col = e.saved_col;
      e.placed = e.saved_placed;
      break;
    case 'J':
      if (p == "2") {
        e.row = e.col = 1;
        e.placed = true;
        e.home_owed = true;
      }
      break;
    default: break;  // K, m and the rest leave the cursor where it is
  }
  out += ESC;
  out += '[';
  out += p;
  out += final;
}

}  // namespace

// The one place the encoder reads the code page 437 glyphs of the common unit.
char32_t CallerGlyph(uint8_t b) { return CP437_UNICODE[b]; }

uint8_t CallerVt437Glyph(uint8_t b) { return static_cast<uint8_t>(kVt437[b]); }
char CallerAsciiGlyph(uint8_t b) { return kAscii[b]; }

void CallerEncoderReset(CallerEncoder& e) { e = CallerEncoder(); }

void CallerEncode(CallerEncoder& e, std::string_view cp437, std::string& out) {
  using Parse = CallerEncoder::Parse;
  for (char ch : cp437) {
    auto b = static_cast<uint8_t>(ch);
    switch (e.parse) {
      case Parse::Text: Text(e, b, out); break;
      case Parse::Escape:
        if (b == '[') {
          e.parse = Parse::Csi;
          e.params.clear();
          break;
        }
        // Not a control sequence: the PC screen shows the ESC as its glyph,
        // and a VT-style terminal must not take it as a command of its own.
        e.parse = Parse::Text;
        Glyph(e, ESC, out);
        Text(e, b, out);
        break;
      case Parse::Csi:
        if (b >= 0x40 && b <= 0x7E) {
          e.parse = Parse::Text;
          Sequence(e, static_cast<char>(b), out);
        } else if (b >= 0x20 && b <= 0x3F && e.params.size() < kParamsMax) {
          e.params += static_cast<char>(b);
        } else {
          // Broken off: what was held goes on unchanged, the byte afresh.
          e.parse = Parse::Text;
          PayHome(e, out);
          out += "\x1b[" + e.params;
          Text(e, b, out);
        }
        break;
    }
  }
}

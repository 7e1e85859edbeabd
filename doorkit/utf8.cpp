// The caller in UTF-8 (see utf8.h): the encoder with its model of the PC
// terminal's cursor, the decoder of the caller's keys, and the logon probe.
#include "doorkit/utf8.h"

#include <algorithm>

#include "platform/cp437_unicode.h"

namespace {

constexpr char ESC = 27;
constexpr int kCols = 80, kRows = 25;
constexpr size_t kParamsMax = 64;  // a longer "sequence" is passed on as it came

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

void PayHome(Utf8Encoder& e, std::string& out) {
  if (!e.home_owed) return;
  out += "\x1b[H";
  e.home_owed = false;
}

void Glyph(Utf8Encoder& e, uint8_t b, std::string& out) {
  PayHome(e, out);
  AppendUtf8(out, CallerGlyph(b));
  if (e.col < kCols) {
    ++e.col;
    return;
  }
  // The PC terminal has wrapped already.
  e.col = 1;
  if (e.row < kRows) {
    ++e.row;
    out += "\x1b[" + std::to_string(e.row) + ";1H";
  } else {
    out += "\r\n";  // it scrolled: so must the caller's screen
  }
}

void Control(Utf8Encoder& e, uint8_t b, std::string& out) {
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

void Text(Utf8Encoder& e, uint8_t b, std::string& out) {
  if (b == ESC) {
    e.parse = Utf8Encoder::Parse::Escape;
  } else if (IsControl(b)) {
    Control(e, b, out);
  } else {
    Glyph(e, b, out);
  }
}

// A whole CSI sequence (ECMA-48 5.4) has arrived: the cursor as the PC
// terminal moves it, then the sequence itself.
void Sequence(Utf8Encoder& e, char final, std::string& out) {
  const std::string& p = e.params;
  bool absolute = final == 'H' || final == 'f';
  if (absolute) e.home_owed = false;
  else if (!(final == 'J' && p == "2")) PayHome(e, out);
  switch (final) {
    case 'H':
    case 'f':
      e.row = std::min(Param(p, 0, 1), kRows);
      e.col = std::min(Param(p, 1, 1), kCols);
      break;
    case 'A': e.row = std::max(e.row - Param(p, 0, 1), 1); break;
    case 'B': e.row = std::min(e.row + Param(p, 0, 1), kRows); break;
    case 'C': e.col = std::min(e.col + Param(p, 0, 1), kCols); break;
    case 'D': e.col = std::max(e.col - Param(p, 0, 1), 1); break;
    case 's':
      e.saved_row = e.row;
      e.saved_col = e.col;
      break;
    case 'u':
      e.row = e.saved_row;
      e.col = e.saved_col;
      break;
    case 'J':
      if (p == "2") {
        e.row = e.col = 1;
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

// The one place the encoder reads the code page 437 table of the common unit.
char32_t CallerGlyph(uint8_t b) { return CP437_UNICODE[b]; }

void Utf8EncoderReset(Utf8Encoder& e) { e = Utf8Encoder(); }

void Utf8Encode(Utf8Encoder& e, std::string_view cp437, std::string& out) {
  using Parse = Utf8Encoder::Parse;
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

void Utf8DecoderReset(Utf8Decoder& d) { d = Utf8Decoder(); }

void Utf8Decode(Utf8Decoder& d, std::string_view utf8, std::string& keys) {
  for (char ch : utf8) {
    auto b = static_cast<uint8_t>(ch);
    if (d.need > 0) {
      if ((b & 0xC0) == 0x80) {
        d.code = (d.code << 6) | (b & 0x3F);
        if (--d.need > 0) continue;
        char32_t u = d.code;
        bool valid = u >= d.least && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
        if (valid) {
          // A glyph of the control range would arrive as a control: only
          // the bytes above 0x7F stand for characters beyond ASCII.
          int k = u < 0x80 ? static_cast<int>(u) : cp437_from_unicode(u);
          if (u < 0x80 || k >= 0x80) keys += static_cast<char>(k);
        }
        continue;
      }
      d.need = 0;  // cut short: dropped, and this byte starts afresh
    }
    if (b < 0x80) {
      keys += static_cast<char>(b);
    } else if (b >= 0xC2 && b <= 0xDF) {
      d = {static_cast<char32_t>(b & 0x1F), 1, 0x80};
    } else if (b >= 0xE0 && b <= 0xEF) {
      d = {static_cast<char32_t>(b & 0x0F), 2, 0x800};
    } else if (b >= 0xF0 && b <= 0xF4) {
      d = {static_cast<char32_t>(b & 0x07), 3, 0x10000};
    }
    // Anything else (a stray continuation byte, C0, C1, F5-FF) is dropped.
  }
}

namespace {
// U+2820 twice: three bytes each, none of them in 0x80-0x9F, so a terminal
// that takes those as controls still draws one column per byte.
constexpr char kProbeText[] = "\xE2\xA0\xA0\xE2\xA0\xA0";
constexpr int kProbeChars = 2, kProbeBytes = 6;
}  // namespace

std::string Utf8ProbeBytes() {
  // The second CR is for a terminal that does not know the request and takes
  // the first CR as the end of a broken sequence.
  return std::string("\r") + kProbeText + "\x1b[6n\r\r" + std::string(kProbeBytes, ' ') + "\r";
}

CallerCharset Utf8ProbeDecide(bool answered, int report_col) {
  if (!answered) return CallerCharset::Cp437;
  int moved = report_col - 1;
  return moved >= kProbeChars && moved < kProbeBytes ? CallerCharset::Utf8 : CallerCharset::Cp437;
}

// The caller in UTF-8 (see utf8.h): the decoder of the caller's keys and the
// logon probe.
#include "doorkit/utf8.h"

#include "platform/cp437_unicode.h"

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
  // The device attributes request goes first: a terminal answers in order,
  // so its reply has come once the cursor report has. The second CR is for a
  // terminal that does not know a request and takes the first CR as the end
  // of a broken sequence.
  return std::string("\r\x1b[c") + kProbeText + "\x1b[6n\r\r" + std::string(kProbeBytes, ' ') +
         "\r";
}

CallerCharset Utf8ProbeDecide(bool answered, int report_col) {
  if (!answered) return CallerCharset::Cp437;
  int moved = report_col - 1;
  return moved >= kProbeChars && moved < kProbeBytes ? CallerCharset::Utf8 : CallerCharset::Cp437;
}

CallerCharset CallerFamilyDecide(bool answered, int report_col, bool attributes, bool vt) {
  if (Utf8ProbeDecide(answered, report_col) == CallerCharset::Utf8) return CallerCharset::Utf8;
  return attributes && vt ? CallerCharset::Ascii : CallerCharset::Cp437;
}

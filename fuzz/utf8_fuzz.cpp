// The caller in UTF-8, both machines. The first byte chooses where the rest is
// cut. The decoder takes the rest as the caller's bytes, whole and in pieces:
// the same keys either way, never more keys than bytes, every ASCII byte
// passing as itself in order, and every other key a code page 437 byte above
// 0x7F that shows a glyph. The encoder takes the rest as the door's code page
// 437 stream, whole and in pieces: the same output either way, valid UTF-8,
// its cursor model inside the 80 x 25 screen; and a stream of glyphs alone
// (no control bytes) comes back through the decoder as itself once the
// encoder's own cursor moves are taken out.
#include <cstdlib>
#include <string>
#include <string_view>

#include "doorkit/utf8.h"
#include "fuzz/pieces.h"
#include "platform/cp437_unicode.h"

namespace {

std::string Ascii(std::string_view s) {
  std::string a;
  for (char c : s)
    if (static_cast<uint8_t>(c) < 0x80) a += c;
  return a;
}

// Strict UTF-8: no stray or missing continuation byte, no overlong form, no
// surrogate, nothing beyond U+10FFFF.
bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    int need;
    char32_t u, least;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      need = 1, u = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      need = 2, u = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      need = 3, u = b & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (i + need >= s.size()) return false;
    for (int k = 1; k <= need; ++k) {
      const auto c = static_cast<uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      u = (u << 6) | (c & 0x3F);
    }
    if (u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
    i += need + 1;
  }
  return true;
}

void CheckDecoder(std::string_view bytes, uint8_t pattern) {
  Utf8Decoder d;
  std::string whole, split;
  Utf8Decode(d, bytes, whole);
  Utf8DecoderReset(d);
  for (std::string_view piece : FuzzPieces(bytes, pattern)) Utf8Decode(d, piece, split);
  if (whole != split || whole.size() > bytes.size()) std::abort();
  if (Ascii(whole) != Ascii(bytes)) std::abort();
  for (char c : whole) {
    const auto k = static_cast<uint8_t>(c);
    if (k >= 0x80 && cp437_from_unicode(CallerGlyph(k)) != k) std::abort();
  }
}

bool InScreen(const CallerEncoder& e) {
  return e.row >= 1 && e.row <= 25 && e.col >= 1 && e.col <= 80 && e.saved_row >= 1 &&
         e.saved_row <= 25 && e.saved_col >= 1 && e.saved_col <= 80;
}

// The decoded text of a glyph stream without the encoder's cursor moves
// (ESC [ digits ; digits H) and its CR LF on the last row.
std::string WithoutMoves(std::string_view keys) {
  std::string text;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '\x1b') {
      while (i < keys.size() && keys[i] != 'H') ++i;
    } else if (keys[i] != '\r' && keys[i] != '\n') {
      text += keys[i];
    }
  }
  return text;
}

void CheckEncoder(std::string_view cp437, uint8_t pattern) {
  CallerEncoder e;
  e.charset = CallerCharset::Utf8;
  std::string whole, split;
  CallerEncode(e, cp437, whole);
  if (!InScreen(e)) std::abort();
  CallerEncoderReset(e);
  e.charset = CallerCharset::Utf8;
  for (std::string_view piece : FuzzPieces(cp437, pattern)) {
    CallerEncode(e, piece, split);
    if (!InScreen(e)) std::abort();
  }
  if (whole != split || !ValidUtf8(whole)) std::abort();

  // The glyphs alone: printable ASCII and the bytes above 0x7F whose glyph
  // the decoder maps back (every one of them does on a PC).
  std::string glyphs;
  for (char c : cp437) {
    const auto b = static_cast<uint8_t>(c);
    if ((b >= 0x20 && b < 0x7F) || (b >= 0x80 && cp437_from_unicode(CallerGlyph(b)) == b))
      glyphs += c;
  }
  std::string out, keys;
  CallerEncoderReset(e);
  e.charset = CallerCharset::Utf8;
  CallerEncode(e, glyphs, out);
  Utf8Decoder d;
  Utf8Decode(d, out, keys);
  if (WithoutMoves(keys) != glyphs) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = FuzzView(data + 1, size - 1);
  CheckDecoder(bytes, data[0]);
  CheckEncoder(bytes, data[0]);
  return 0;
}

// The caller's encoder in the code page 437 character sets (UTF-8 is the
// utf8 target's). The first byte chooses the set (its low two bits: the
// door's own, -V, -7) and where the rest is cut; the rest is the door's
// stream, encoded whole and in pieces: the same output either way, the
// cursor model inside the 80 x 25 screen; in the door's own set the stream
// itself with moves added (nothing taken out or changed), in -V no glyph
// below 32 or DEL, in -7 nothing outside printable ASCII but the controls.
#include <cstdlib>
#include <string>
#include <string_view>

#include "doorkit/encoder.h"
#include "fuzz/pieces.h"

namespace {

bool InScreen(const CallerEncoder& e) {
  return e.row >= 1 && e.row <= 25 && e.col >= 1 && e.col <= 80 && e.saved_row >= 1 &&
         e.saved_row <= 25 && e.saved_col >= 1 && e.saved_col <= 80;
}

bool IsControl(uint8_t b) { return b == 7 || b == 8 || b == 9 || b == 10 || b == 12 || b == 13 || b == 27; }

// True when `part` can be had from `whole` by leaving bytes out.
bool Within(std::string_view part, std::string_view whole) {
  size_t at = 0;
  for (char c : whole)
    if (at < part.size() && part[at] == c) ++at;
  return at == part.size();
}

// The bytes the encoder still holds for a sequence not yet ended.
size_t Held(const CallerEncoder& e) {
  switch (e.parse) {
    case CallerEncoder::Parse::Escape: return 1;
    case CallerEncoder::Parse::Csi: return 2 + e.params.size();
    default: return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const CallerCharset kSets[4] = {CallerCharset::Cp437, CallerCharset::Vt437,
                                         CallerCharset::Ascii, CallerCharset::Cp437};
  const CallerCharset charset = kSets[data[0] & 3];
  const std::string_view door = FuzzView(data + 1, size - 1);
  CallerEncoder e;
  e.charset = charset;
  std::string whole, split;
  CallerEncode(e, door, whole);
  if (!InScreen(e)) std::abort();
  const size_t held = Held(e);
  CallerEncoderReset(e);
  e.charset = charset;
  for (std::string_view piece : FuzzPieces(door, data[0])) {
    CallerEncode(e, piece, split);
    if (!InScreen(e)) std::abort();
  }
  if (whole != split) std::abort();
  for (char ch : whole) {
    const auto b = static_cast<uint8_t>(ch);
    if (charset == CallerCharset::Vt437 && (b == 0x7F || (b < 0x20 && !IsControl(b)))) std::abort();
    if (charset == CallerCharset::Ascii && (b >= 0x7F || (b < 0x20 && !IsControl(b)))) std::abort();
  }
  if (charset == CallerCharset::Cp437 && held <= door.size() &&
      !Within(door.substr(0, door.size() - held), whole))
    std::abort();
  return 0;
}

// The caller's input machine on its own (the door's whole input path is the
// doorinput target). The first byte chooses where the rest is cut and whether
// a probe waits for the cursor position (bit 7) and the device attributes
// (bit 6); the rest are the caller's bytes, fed once whole and once in
// pieces, each run ended by the quiet time's release: the same keys and the
// same replies either way, never more keys than bytes nor more escapes than
// the caller sent, and a reply only for a probe waiting for it.
#include <cstdlib>
#include <string>
#include <string_view>

#include "doorkit/callerinput.h"
#include "fuzz/pieces.h"

namespace {

struct Run {
  std::string keys;
  bool report = false;
  int row = 0, col = 0;
  bool attributes = false, vt = false;
};

size_t Escapes(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += c == '\x1b';
  return n;
}

void Finish(CallerInput& m, Run& r) {
  CallerInputRelease(m, r.keys);
  if (CallerInputHolding(m)) std::abort();
  r.report = CallerInputTakeReport(m, r.row, r.col);
  r.attributes = CallerInputTakeAttributes(m, r.vt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = FuzzView(data + 1, size - 1);
  const bool probe = data[0] & 0x80, attributes = data[0] & 0x40;
  CallerInput m;
  Run whole, split;

  CallerInputAwait(m, probe, attributes);
  CallerInputFeed(m, bytes, whole.keys);
  Finish(m, whole);

  CallerInputReset(m);
  CallerInputAwait(m, probe, attributes);
  for (std::string_view piece : FuzzPieces(bytes, data[0])) CallerInputFeed(m, piece, split.keys);
  Finish(m, split);

  if (whole.keys != split.keys || whole.report != split.report || whole.row != split.row ||
      whole.col != split.col || whole.attributes != split.attributes || whole.vt != split.vt)
    std::abort();
  if (whole.keys.size() > bytes.size() || Escapes(whole.keys) > Escapes(bytes)) std::abort();
  if ((whole.report && !probe) || (whole.attributes && !attributes)) std::abort();
  return 0;
}

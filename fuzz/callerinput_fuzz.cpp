// The caller's input machine on its own (the door's whole input path is the
// doorinput target). The first byte chooses where the rest is cut and whether
// a probe waits for the cursor position; the rest are the caller's bytes, fed
// once whole and once in pieces, each run ended by the quiet time's release:
// the same keys and the same report either way, never more keys than bytes
// nor more escapes than the caller sent, and a report only for a waiting probe.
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = FuzzView(data + 1, size - 1);
  const bool probe = data[0] & 0x80;
  CallerInput m;
  Run whole, split;

  m.probe_waiting = probe;
  CallerInputFeed(m, bytes, whole.keys);
  Finish(m, whole);

  CallerInputReset(m);
  m.probe_waiting = probe;
  for (std::string_view piece : FuzzPieces(bytes, data[0])) CallerInputFeed(m, piece, split.keys);
  Finish(m, split);

  if (whole.keys != split.keys || whole.report != split.report || whole.row != split.row ||
      whole.col != split.col)
    std::abort();
  if (whole.keys.size() > bytes.size() || Escapes(whole.keys) > Escapes(bytes)) std::abort();
  if (whole.report && !probe) std::abort();
  return 0;
}

// The local key decoder fed terminal input with times. The fuzz bytes are
// read as a little script: 0xFD n is curses key code 257 + n, 0xFE n lets n
// milliseconds pass (and the escape delay expire), 0xFC n is the plain byte n,
// and every other byte is itself. The decoder must keep the PC's framing: an
// extended key is a 0 followed by a nonzero scan code, never a lone 0, and
// nothing stays pending once the escape delay has passed (a NUL from the
// terminal is the PC's 0 and scan code 3).
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/posix_keys.h"

namespace {

void CheckFraming(KeyDecoder& d) {
  for (int k; (k = keydec_pop(d)) != -1;) {
    if (k != 0) continue;
    int scan = keydec_pop(d);
    if (scan <= 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static KeyDecoder d;
  keydec_reset(d);
  double now = 0;
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    bool has_next = i + 1 < size;
    if (b == 0xFE && has_next) {
      now += data[++i] / 1000.0;
      keydec_expire(d, now);
    } else if (b == 0xFD && has_next) {
      keydec_feed(d, 257 + data[++i], now);
    } else {
      if (b == 0xFC && has_next) b = data[++i];
      keydec_feed(d, b, now);
    }
    if (d.pending_len < 0 || d.pending_len > 16) std::abort();
    if ((d.pending_len > 0) != std::isfinite(keydec_deadline(d))) std::abort();
    if (d.out.size() > 2 * (i + 1) + 32) std::abort();
  }
  now += 2 * KEYDEC_ESC_DELAY;
  keydec_expire(d, now);
  if (d.pending_len != 0) std::abort();
  CheckFraming(d);
  return 0;
}

// The logon probe on the byte path: the fuzz bytes are the caller's while the
// door waits for its answers, through the real door kit on the test backend's
// line, in pieces (the first byte their size, one piece every 20 ms). The
// probe ends within its time, chooses one character set, and the keys typed
// meanwhile are put back: read afterwards, they hold every letter the caller
// sent, in order, when the bytes held no ESC that could have started a reply.
#include <cstdlib>
#include <string>

#include "doorkit/doorkit.h"
#include "fuzz/door.h"
#include "platform/clock.h"

namespace {

std::string Letters(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c >= 'a' && c <= 'z') out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzDoorStart();
  DoorSettings.LineUtf8Detect = true;
  const size_t piece = data[0] % 16 + 1;
  const std::string bytes = FuzzBytes(data + 1, size - 1);
  double t = 0.02;
  for (size_t at = 0; at < bytes.size(); at += piece, t += 0.02)
    tb_caller_at(t, bytes.substr(at, piece));
  std::string keys;
  const int code = tb_run([&] {
    const double start = clock_mono();
    DoorDetectUtf8();
    if (clock_mono() - start > UTF8_PROBE_TIME + 1e-6) std::abort();
    if (DoorSettings.LineUtf8 && DoorSettings.LineAscii) std::abort();
    const double end = start + UTF8_PROBE_TIME + t + 0.5;
    while (DoorWaitForInput(end))
      for (int c; (c = DoorLineReceive()) >= 0;) keys += static_cast<char>(c);
  });
  if (code == TB_STUCK) std::abort();
  if (code == TB_RETURNED && bytes.find('\x1b') == std::string::npos && Letters(keys) != Letters(bytes))
    std::abort();
  if (keys.size() > bytes.size()) std::abort();
  return 0;
}

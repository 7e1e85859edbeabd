// The probes of the caller's terminal, stages of the byte path: each sends
// its request through the line, and its replies come back through the line's
// input stages, which take them out of the caller's keys (callerinput.h).
// Both do nothing in local mode.
#include <string>

#include "doorkit/doorkit.h"
#include "doorkit/encoder.h"
#include "doorkit/utf8.h"
#include "platform/clock.h"
#include "platform/line.h"
#include "platform/waiting.h"

// Asks the terminal for its cursor position (ESC "[6n", the device status
// report of ECMA-48 8.3.35); an ANSI terminal answers ESC "[" row ";" col "R".
// Two attempts a second apart; what arrives is collected across both, and
// whatever the caller typed meanwhile is purged with it. The report itself
// comes through the caller's input stage, which keeps it for the probe while
// the probe waits and drops a late one; a reply broken up (ESC "[" in one
// attempt, the rest in the next) is found in the collected bytes.
bool DoorDetectAnsi() {
  if (DoorIsLocal()) return true;
  std::string reply;
  bool detected = false;
  DoorLineAwait(true, false);
  for (int attempt = 1; attempt <= 2 && !detected; ++attempt) {
    DoorLinePurgeInput();
    DoorSendRemote("\x1b[6n");
    line_flush();
    DoorDelay(1000);
    // The probe's wait is over: whatever is held for a sequence counts now.
    DoorLineRelease();
    while (DoorCharWaiting()) {
      int c = DoorLineReceive();
      if (c < 0) break;
      if (reply.size() < 255) reply += static_cast<char>(c);
    }
    int row = 0, col = 0;
    detected = DoorLineTakeReport(row, col) || (reply.find('\x1b') != std::string::npos &&
                                                reply.find('[') != std::string::npos &&
                                                reply.find('R') != std::string::npos);
    DoorLinePurgeInput();
    line_flush();
    if (!detected && attempt == 1) DoorDelay(1000);
  }
  DoorLineAwait(false, false);
  return detected;
}

// The logon probe (utf8.h): its bytes go out past the encoder, and the
// answers are waited for until the cursor report comes (the attributes reply,
// asked first, has come by then if it comes at all) or UTF8_PROBE_TIME has
// passed. Keys typed meanwhile are set aside, so that the wait blocks, and
// are ready for the game afterwards; a reply after the wait is dropped.
void DoorDetectUtf8() {
  if (DoorIsLocal() || !DoorSettings.LineUtf8Detect || DoorSettings.LineUtf8 || DoorSettings.LineVt437 ||
      DoorSettings.LineAscii)
    return;
  DoorLineAwait(true, true);
  DoorLineSetAside(true);
  DoorLineSendPlain(Utf8ProbeBytes());
  line_flush();
  const double end = clock_mono() + UTF8_PROBE_TIME;
  int row = 0, col = 0;
  bool answered = false, attributes = false, vt = false;
  for (;;) {
    DoorLineWaiting();  // takes what has come into the stages
    attributes = DoorLineTakeAttributes(vt) || attributes;
    answered = DoorLineTakeReport(row, col);
    if (answered || clock_mono() >= end) break;
    DoorWait(WAIT_LINE, end, true);
  }
  DoorLineAwait(false, false);
  DoorLineSetAside(false);
  const CallerCharset charset = CallerFamilyDecide(answered, col, attributes, vt);
  DoorSettings.LineUtf8 = charset == CallerCharset::Utf8;
  DoorSettings.LineAscii = charset == CallerCharset::Ascii;
}

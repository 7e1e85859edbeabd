// The caller's line, where a DOS door had its FOSSIL driver: local-mode test,
// carrier, hang-up, buffer control and the ANSI probe, over platform/line.h.
// Everything here does nothing, or answers true, in local mode.
#include <string>

#include "doorkit/doorkit.h"
#include "doorkit/utf8.h"
#include "platform/display.h"
#include "platform/clock.h"
#include "platform/line.h"
#include "platform/waiting.h"

namespace {

// The speed a line-parameter code selects (its bits 7-5).
long CodeSpeed(int code) {
  static const long kSpeeds[8] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};
  return kSpeeds[(code >> 5) & 7];
}

}  // namespace

bool DoorIsLocal() { return DoorSettings.ComPort == 0; }

bool DoorCarrier() { return DoorIsLocal() || line_carrier(); }

void DoorHangUp() {
  DoorCheckIfDue();
  if (DoorIsLocal()) return;
  DoorDelay(400);
  line_set_dtr(false);
  DoorDelay(400);
  line_set_dtr(true);
  DoorDelay(400);
}

void DoorFossilControl(int what) {
  if (DoorIsLocal()) return;
  switch (what) {
    case 1:
      line_flush();
      break;
    case 2:
      DoorLinePurgeInput();
      break;
    case 3:
      line_purge_output();
      break;
    case 4:
      line_set_dtr(false);
      DoorDelay(2000);
      line_set_dtr(true);
      break;
    default:
      break;
  }
}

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
  DoorLineProbeWaiting(true);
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
  DoorLineProbeWaiting(false);
  return detected;
}

// The UTF-8 probe (utf8.h): its bytes go out past the encoder, the answer is
// waited for until UTF8_PROBE_TIME has passed. Keys typed meanwhile are set
// aside, so that the wait blocks, and are ready for the game afterwards.
void DoorDetectUtf8() {
  if (DoorIsLocal() || !DoorSettings.LineUtf8Detect || DoorSettings.LineUtf8) return;
  DoorLineProbeWaiting(true);
  DoorLineSendPlain(Utf8ProbeBytes());
  line_flush();
  const double end = clock_mono() + UTF8_PROBE_TIME;
  std::string typed;
  int row = 0, col = 0;
  bool answered = false;
  for (;;) {
    for (int c; (c = DoorLineReceive()) >= 0;) typed += static_cast<char>(c);
    answered = DoorLineTakeReport(row, col);
    if (answered || clock_mono() >= end) break;
    DoorWait(WAIT_LINE, end, true);
  }
  DoorLineProbeWaiting(false);
  DoorLinePutBack(typed);
  DoorSettings.LineUtf8 = Utf8ProbeDecide(answered, col) == CallerCharset::Utf8;
}

// Opens the caller's line: the descriptor of "-H", else the device of "-D",
// else standard input and output. A line that is not stdio leaves the local
// terminal to the SysOp, whose screen comes up here if it is not up yet.
// Then the line parameters of BaudRate are applied (a serial device's speed).
bool DoorLineInit() {
  bool ok;
  if (DoorSettings.LineHandle == LINE_OPTION_BAD) {
    ok = false;
  } else if (DoorSettings.LineHandle >= 0) {
    ok = line_open_fd(DoorSettings.LineHandle);
  } else if (!DoorSettings.LineDevice.empty()) {
    ok = line_open_device(DoorSettings.LineDevice, DoorSettings.BaudRate);
  } else {
    ok = line_open_stdio();
  }
  if (!ok) return false;
  if (!line_is_stdio()) display_start();
  // A rate outside the code table (14400, 57600, ...) falls back to code 63h;
  // its 600 baud would garble a faster link, so the device keeps the rate it
  // was opened at instead.
  int code = LineParamCode(DoorSettings.BaudRate);
  if (CodeSpeed(code) == static_cast<long>(DoorSettings.BaudRate)) line_set_speed(CodeSpeed(code));
  return true;
}

// The FOSSIL line-parameter code for a rate: baud bits 7-5, then 8N1 (00011b).
int LineParamCode(unsigned baud) {
  switch (baud) {
    case 300:
      return 0x43;
    case 600:
      return 0x63;
    case 1200:
      return 0x83;
    case 2400:
      return 0xA3;
    case 4800:
      return 0xC3;
    case 9600:
      return 0xE3;
    case 19200:
      return 0x03;
    case 38400:
      return 0x23;
    default:
      return 0x63;
  }
}

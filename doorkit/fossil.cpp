// The caller's line, where a DOS door had its FOSSIL driver: local-mode test,
// carrier, hang-up and buffer control, over platform/line.h.
// Everything here does nothing, or answers true, in local mode.
#include <string>

#include "doorkit/doorkit.h"
#include "platform/display.h"
#include "platform/line.h"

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
  // The DTR pulse keeps its length whatever the line does meanwhile: a modem
  // needs it to hang up.
  DoorDelay(400, false);
  line_set_dtr(false);
  DoorDelay(400, false);
  line_set_dtr(true);
  DoorDelay(400, false);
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
      DoorDelay(2000, false);  // as DoorHangUp's pulse
      line_set_dtr(true);
      break;
    default:
      break;
  }
}

// Opens the caller's line: the descriptor of "-H", else the connection of
// "-C", else the device of "-D", else standard input and output. A line that
// is not stdio leaves the local terminal to the SysOp, whose screen comes up
// here if it is not up yet.
// Then the line parameters of BaudRate are applied (a serial device's speed).
bool DoorLineInit() {
  bool ok;
  if (DoorSettings.LineHandle == LINE_OPTION_BAD) {
    ok = false;
  } else if (DoorSettings.LineHandle >= 0) {
    ok = line_open_fd(DoorSettings.LineHandle);
  } else if (DoorSettings.LineConnectPort > 0) {
    ok = line_open_loopback(DoorSettings.LineConnectPort);
    const std::string port = std::to_string(DoorSettings.LineConnectPort);
    if (!ok) DoorSettings.LineRefusal = "-C" + port + ": no connection to 127.0.0.1:" + port;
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

// The caller's bytes, both ways. Every byte the kit sends to the caller's line
// leaves through DoorLineSend, and every byte from the caller enters through
// DoorLineReceive; the stages between the door and the line sit here.
//
// Out, in this order: ESC[H after each ESC[2J (on every line: a PC-style
// terminal homes on the clear already and takes it without change); the
// encoder, on every line, in the character set the settings choose;
// telnet's escaping with LineTelnet.
// In, in this order: telnet's receiver with LineTelnet, whose answers go back
// to the client as they are (past the encoder and the escaping); the UTF-8
// decoder with LineUtf8; the normalisation of what terminals send, on every
// line. Without the options the bytes pass as they are, apart from that
// ESC[H, the encoder's cursor placements after column 80 (nothing a PC
// terminal sees) and the normalisation. A probe's replies are taken out by
// the normalisation, and keys typed while it waits are set aside. The local
// screen never sees these bytes: it is drawn from the door's own code page
// 437 text by the renderer.
#include <cmath>
#include <string_view>

#include "doorkit/callerinput.h"
#include "doorkit/doorkit.h"
#include "doorkit/encoder.h"
#include "doorkit/telnet.h"
#include "doorkit/utf8.h"
#include "platform/clock.h"
#include "platform/line.h"

namespace {

// The stages' state: the machines of both directions and the keys they have
// ready for DoorLineReceive.
struct DoorLineState {
  size_t clear_matched = 0;  // bytes of ESC[2J seen so far on the way out
  CallerEncoder encoder;
  TelnetState telnet;
  Utf8Decoder decoder;
  CallerInput input;
  std::string keys;    // ready for DoorLineReceive, from keys_at on
  size_t keys_at = 0;
  bool setting_aside = false;  // a probe waits: new keys go to `aside`
  std::string aside;
  double release_due = INFINITY;  // monotonic time to release held bytes
};
DoorLineState DoorLine;

constexpr std::string_view kClear = "\x1b[2J";
constexpr size_t kReadMax = 512;  // bytes taken from the line at a time

// The last stage out: telnet's escaping, then the line.
void ToLine(std::string_view bytes) {
  if (bytes.empty()) return;
  if (DoorSettings.LineTelnet) {
    std::string out;
    TelnetSend(DoorLine.telnet, bytes, out);
    line_send(out);
  } else {
    line_send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}

// Follows the clear through the door's bytes; true when `c` completes one.
bool ClearEnds(uint8_t c) {
  size_t& m = DoorLine.clear_matched;
  if (c == static_cast<uint8_t>(kClear[m])) {
    if (++m < kClear.size()) return false;
    m = 0;
    return true;
  }
  m = c == 0x1B ? 1 : 0;
  return false;
}

// Where the input stages put keys: the ready keys, or aside while a probe waits.
std::string& KeysOut() { return DoorLine.setting_aside ? DoorLine.aside : DoorLine.keys; }

// The character set the settings choose; a choice by hand wins over the
// probe's, and UTF-8 over the rest.
CallerCharset LineCharset() {
  if (DoorSettings.LineUtf8) return CallerCharset::Utf8;
  if (DoorSettings.LineAscii) return CallerCharset::Ascii;
  if (DoorSettings.LineVt437) return CallerCharset::Vt437;
  return CallerCharset::Cp437;
}

// The keys of `bytes` from the line, through the input stages.
void Take(std::string_view bytes) {
  std::string data, reply;
  if (DoorSettings.LineTelnet) {
    TelnetReceive(DoorLine.telnet, bytes, data, reply);
    line_send(reply);  // answers to the client, as they are
    bytes = data;
  }
  std::string decoded;
  if (DoorSettings.LineUtf8) {
    Utf8Decode(DoorLine.decoder, bytes, decoded);
    bytes = decoded;
  }
  CallerInputFeed(DoorLine.input, bytes, KeysOut());
}

// Ready keys are kept from keys_at on; the used part goes once all is used.
bool KeysReady() {
  if (DoorLine.keys_at < DoorLine.keys.size()) return true;
  DoorLine.keys.clear();
  DoorLine.keys_at = 0;
  return false;
}

// Takes what the line has into the stages; releases held bytes once the
// line has been quiet for CALLER_INPUT_QUIET since the last byte came.
void Pump() {
  std::string bytes;
  int c;
  while (bytes.size() < kReadMax && (c = line_receive()) >= 0) bytes += static_cast<char>(c);
  double now = clock_mono();
  if (!bytes.empty()) {
    Take(bytes);
    DoorLine.release_due = now + CALLER_INPUT_QUIET;
  } else if (now >= DoorLine.release_due) {
    CallerInputRelease(DoorLine.input, KeysOut());
  }
  if (!CallerInputHolding(DoorLine.input)) DoorLine.release_due = INFINITY;
}

}  // namespace

void DoorLineSend(const uint8_t* bytes, size_t n) {
  if (DoorIsLocal()) return;
  std::string door;
  door.reserve(n + 3);
  for (size_t i = 0; i < n; ++i) {
    door += static_cast<char>(bytes[i]);
    if (ClearEnds(bytes[i])) door += "\x1b[H";
  }
  DoorLine.encoder.charset = LineCharset();
  std::string out;
  out.reserve(door.size() + 8);
  CallerEncode(DoorLine.encoder, door, out);
  ToLine(out);
}

void DoorLineSend(const std::string& bytes) {
  DoorLineSend(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void DoorLineSendPlain(const std::string& bytes) {
  if (DoorIsLocal()) return;
  ToLine(bytes);
}

bool DoorLineWaiting() {
  if (DoorIsLocal()) return false;
  if (KeysReady()) return true;
  Pump();
  return KeysReady();
}

int DoorLineReceive() {
  if (!DoorLineWaiting()) return -1;
  return static_cast<uint8_t>(DoorLine.keys[DoorLine.keys_at++]);
}

void DoorLineStart() {
  if (DoorIsLocal() || !DoorSettings.LineTelnet) return;
  line_send(TelnetStart(DoorLine.telnet));
}

void DoorLinePurgeInput() {
  if (DoorIsLocal()) return;
  line_purge_input();
  DoorLine.keys.clear();
  DoorLine.keys_at = 0;
  DoorLine.aside.clear();
  CallerInputPurge(DoorLine.input);
  DoorLine.release_due = INFINITY;
}

void DoorLineAwait(bool report, bool attributes) {
  CallerInputAwait(DoorLine.input, report, attributes);
}

bool DoorLineTakeReport(int& row, int& col) {
  return CallerInputTakeReport(DoorLine.input, row, col);
}

bool DoorLineTakeAttributes(bool& vt) { return CallerInputTakeAttributes(DoorLine.input, vt); }

void DoorLineSetAside(bool on) {
  if (on == DoorLine.setting_aside) return;
  DoorLine.setting_aside = on;
  if (on) {
    // Keys ready already are the oldest: they go aside first.
    DoorLine.aside.assign(DoorLine.keys, DoorLine.keys_at);
    DoorLine.keys.clear();
  } else {
    DoorLine.keys.erase(0, DoorLine.keys_at);
    DoorLine.keys.insert(0, DoorLine.aside);
    DoorLine.aside.clear();
  }
  DoorLine.keys_at = 0;
}

void DoorLineRelease() {
  if (DoorIsLocal()) return;
  Pump();
  CallerInputRelease(DoorLine.input, KeysOut());
  DoorLine.release_due = INFINITY;
}

void DoorLineReset() { DoorLine = {}; }

double DoorLineReleaseDue() { return DoorIsLocal() ? INFINITY : DoorLine.release_due; }

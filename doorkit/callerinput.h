#pragma once
// What callers' terminals send, spelled the way the door reads keys: a pure
// machine between the caller's line and the game, bytes in, keys out. It runs
// on every line, telnet or not, after the telnet stage and the UTF-8 decoder.
//
//   CR NUL, CR LF     one Enter (CR); the CR goes out at once and the byte
//                     after it, when it is NUL or LF, is dropped
//   LF (lone)         Enter (CR)
//   DEL (0x7F)        Backspace (8)
//   ESC O A/B/C/D     ESC [ A/B/C/D (application cursor keys)
//   ESC O H, ESC O F  ESC [ H, ESC [ K (Home and End as the door spells them)
//   ESC [ n ; m R     a cursor-position report: handed to a waiting probe,
//                     otherwise dropped, never delivered as keys
//   ESC [ ? n ; ... c a device attributes reply (ECMA-48 8.3.24; the '?' of
//   ESC [ = n ; ... c a VT-style terminal, '=' or none another kind): the
//   ESC [ n ; ... c   same as a report
//   NUL + scan code   unchanged (no scan code is a byte this machine rewrites)
// Every other byte passes unchanged.
//
// Timing. Bytes arrive split anywhere. To tell ESC O A or a cursor report
// from keys, an ESC and what follows it is held until the sequence is decided
// (at most ESC plus a few digits, or a device attributes reply). Nothing waits by itself: when
// CallerInputHolding is true, the byte path calls CallerInputRelease once the
// line has been quiet for CALLER_INPUT_QUIET seconds, and the held bytes go to
// the game unchanged. A lone Esc thus reaches the game that much later, and
// the game's own wait for the rest of a sequence (125 ms after the ESC) then
// runs as on a line without this machine; CALLER_INPUT_QUIET stays well below
// it. The pairing of a CR with a following NUL or LF ends the same way, so a
// NUL typed on its own after a pause keeps its meaning.
#include <cstdint>
#include <string>
#include <string_view>

// Quiet time after which held bytes are released (seconds).
inline constexpr double CALLER_INPUT_QUIET = 0.05;

struct CallerInput {
  // Set by the caller before it asks for the cursor position (or the device
  // attributes); cleared by the machine when the reply arrives.
  bool probe_waiting = false, attributes_waiting = false;
  // The last report handed to the probe (1-based), valid while has_report.
  bool has_report = false;
  int report_row = 0, report_col = 0;
  // The last device attributes reply handed to the probe, and whether it had
  // the VT form.
  bool has_attributes = false, attributes_vt = false;

  // Parser state: the held bytes of an undecided ESC sequence, and whether
  // the last byte delivered was a CR that a NUL or LF may still follow.
  std::string held;
  bool after_cr = false;
};

void CallerInputReset(CallerInput& m);

// Feeds bytes from the line; appends what the game sees to `keys`.
void CallerInputFeed(CallerInput& m, std::string_view bytes, std::string& keys);

// True while bytes are held or a CR's pairing is open: the byte path then
// arms the quiet timer.
bool CallerInputHolding(const CallerInput& m);

// The line has been quiet: held bytes go out unchanged, the CR pairing ends.
void CallerInputRelease(CallerInput& m, std::string& keys);

// The probe asks for a report and for the device attributes, or for either:
// from now on that reply is kept for it (any kept before is dropped), and a
// kind not asked for is dropped when it comes.
void CallerInputAwait(CallerInput& m, bool report, bool attributes);

// Takes the report handed to the probe, if one has arrived since the probe
// began waiting: true with row and column set, false otherwise.
bool CallerInputTakeReport(CallerInput& m, int& row, int& col);
// The same for the device attributes: true with `vt` set by the reply's form.
bool CallerInputTakeAttributes(CallerInput& m, bool& vt);

// Drops what is held and every reply not taken (the caller's input was
// purged); what the probe waits for stays asked.
void CallerInputPurge(CallerInput& m);

#pragma once
// The one blocking wait. Every waiting loop of every program blocks here: until a
// local key, a byte from the caller, a hang-up, or the deadline. Before it blocks
// it drains the caller's transmit buffer (as far as the line takes it now), then
// brings the display up to date.
// SIGTERM noticed here ends the program through its exit procedures (code 0).
#include <cmath>
#include <cstdint>

enum WaitEvent : unsigned {
  WAIT_KEY = 1,       // a local key can be read
  WAIT_LINE = 2,      // a byte from the caller is waiting
  WAIT_HANGUP = 4,    // the caller's line lost carrier (or SIGHUP)
  WAIT_TIMEOUT = 8,   // the deadline was reached
  WAIT_DIR = 16,      // the watched game directory changed (dirwatch.h)
};

inline constexpr double WAIT_FOREVER = INFINITY;

// WAIT_DIR wakes on the directory watch's change (or its fallback's look
// once a second); without a watch it never comes.
// Blocks until one of the events in `events` is true or clock_mono() reaches
// `deadline` (WAIT_FOREVER: no deadline). Returns the events that are true
// (WAIT_TIMEOUT when the deadline passed). Returns at once when one already is.
// Under the test backend the virtual clock jumps to the earliest of the deadline
// and the next scripted input; a wait that could never end is a test failure.
// WAIT_HANGUP stays true once the carrier is lost: after acting on it, leave it
// out of `events`, or the wait returns at once every time.
unsigned wait_for(unsigned events, double deadline);

// Reads one local key byte (keyboard.h's PC keys); blocks in wait_for until
// one arrives. The second byte of an extended key is always available right
// after its 0.
uint8_t kbd_read();

#pragma once
// Clocks. The wall clock gives the time of day (what the system shows and
// stores); every wait and deadline is measured on the monotonic clock, so that
// midnight never stretches or cuts a wait. Under the test backend both are
// virtual and only move when the program waits (waiting.h).

// Local wall clock, seconds since midnight (fraction included), 0 <= t < 86400.
double clock_time_of_day();
// Monotonic seconds from an arbitrary origin.
double clock_mono();
// The time of day carried by the monotonic clock: the wall clock as it stood
// at the program's first read (a test's reset), plus the monotonic seconds
// since, as seconds since midnight (0 <= t < 86400, restarting at each
// midnight). The door's clock ticks on it, so that a step of the system's
// clock (a time server, a SysOp's date command) neither stretches nor cuts
// the door's timers.
double clock_mono_time_of_day();

struct DosDate {
  int year, month, day, dow;  // dow 0 = Sunday
};
struct DosTime {
  int hour, minute, second, hundredths;
};
DosDate clock_date();
DosTime clock_time();

// The real machine's wall clock as whole seconds since 1970-01-01 UTC, for
// stamps in files that travel between machines (the league's packets). Real
// under the test backend too: nothing waits on it.
#include <cstdint>
int64_t clock_unix_seconds();

// The kit's clock: 18.2065 ticks a second, restarting from 0 at midnight,
// as the door's timers (the periodic check, the time slices, the time left,
// the SysOp's confirmations) count them. The ticks fall on the time of day
// that the monotonic clock carries (platform/clock.h), so that a step of the
// system's clock never moves them; the wall clock itself serves the dates and
// the random seed only.
#include <algorithm>
#include <cmath>

#include "doorkit/doorkit.h"
#include "platform/clock.h"

namespace {

constexpr double kDay = 86400;

}  // namespace

double DoorClock() {
  return std::floor(clock_mono_time_of_day() * DOOR_TICKS_PER_SECOND) / DOOR_TICKS_PER_SECOND;
}

double ClockElapsed(double now, double base) {
  double e = now - base;
  if (now < base) e += kDay;
  return e;
}

double ClockSecondsUntil(double base, double interval) {
  const double f = DOOR_TICKS_PER_SECOND;
  double tod = clock_mono_time_of_day();
  double now = std::floor(tod * f) / f;
  if (ClockElapsed(now, base) >= interval) return 0;
  if (interval >= kDay) return INFINITY;  // the clock never runs a whole day from base
  // Find the first tick whose clock value has run the interval, on the day it
  // falls on, by the same arithmetic as ClockElapsed so the wait never wakes a
  // tick early and spins.
  double target = base + interval;
  double off = 0;      // added to a tick's clock value to count from base's day
  double ahead = 0;    // seconds from today's midnight to the tick's day
  if (now < base) {    // midnight has passed since base
    target -= kDay;
    off = kDay;
  } else if (target >= kDay) {  // falls after the coming midnight
    target -= kDay;
    off = kDay;
    ahead = kDay;
  }
  auto k = static_cast<long>(std::max(0.0, std::floor(target * f) - 1));
  for (int tries = 0; tries < 8 && (k / f - base) + off < interval; ++tries) ++k;
  // A little past the tick, so that the clock read on waking is surely on it.
  return std::max(0.0, ahead + k / f - tod + 1e-6);
}

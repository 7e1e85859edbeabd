// The kit's waits: when the periodic check is next due, the one record of a
// hang-up on the caller's line, the one blocking wait every wait of the kit
// goes through, DoorWaitForInput, the blocking counterpart of polling
// DoorKeyPressed and DoorCharWaiting for callers that must also act on their
// own timers (the play loop), the wait after an Esc, and DoorDelay, the one
// delay of the door. Nothing here spins.
#include <algorithm>

#include "doorkit/doorkit.h"
#include "platform/clock.h"
#include "platform/waiting.h"

DoorWatchState DoorWatch;

bool DoorCheckDue() {
  return !DoorSettings.DoorInitialized ||
         ClockElapsed(DoorClock(), DoorWatch.LastCheck) >= DoorHost.StatusInterval;
}

void DoorCheckIfDue() {
  if (DoorCheckDue()) DoorCheck();
}

double DoorCheckDeadline(double now) {
  // Due at LastCheck + StatusInterval on the door clock (a tick counter),
  // measured from now so that midnight cannot stretch it.
  return now + ClockSecondsUntil(DoorWatch.LastCheck,
                                 std::max(DoorHost.StatusInterval, 0.5 / DOOR_TICKS_PER_SECOND));
}

unsigned DoorWait(unsigned events, double deadline, bool watch_hangup) {
  // The platform reports a lost carrier for as long as it lasts: once acted
  // on, it is left out, or every later wait would return at once.
  bool watch = watch_hangup && !DoorWatch.HangupSeen;
  if (watch) events |= WAIT_HANGUP;
  for (;;) {
    // The line's stages may have keys ready that the line no longer shows,
    // or hold bytes that go on as keys once the line has been quiet: the
    // wait then wakes at the release and goes on to its deadline if the
    // release gave no key.
    bool line = (events & WAIT_LINE) != 0;
    if (line && DoorLineWaiting()) return WAIT_LINE;
    double release = line ? DoorLineReleaseDue() : WAIT_FOREVER;
    bool for_release = release < deadline;
    unsigned got = wait_for(events, for_release ? release : deadline);
    if (watch && (got & WAIT_HANGUP)) {
      DoorWatch.HangupSeen = true;
      DoorCheck();  // ends the program while the carrier is watched
    }
    if (got == WAIT_TIMEOUT && for_release) continue;
    return got;
  }
}

bool DoorWaitForInput(double mono_deadline) {
  for (;;) {
    // These two run the periodic check when it is due.
    if (DoorKeyPressed() || DoorCharWaiting()) return true;
    double now = clock_mono();
    if (now >= mono_deadline) return false;
    double deadline = std::min(mono_deadline, DoorCheckDeadline(now));
    unsigned events = WAIT_KEY;
    if (!DoorIsLocal()) events |= WAIT_LINE;
    // A hang-up is watched for whether or not the carrier is: with the watch
    // off the check does not end the program, and the wait goes on.
    unsigned got = DoorWait(events, deadline, true);
    if ((got & WAIT_TIMEOUT) && deadline >= mono_deadline) {
      return DoorKeyPressed() || DoorCharWaiting();
    }
  }
}

bool DoorKeyFollowsEsc() {
  auto waiting = [] { return DoorKeyPressed() || DoorCharWaiting(); };
  if (waiting()) return true;
  DoorDelay(kEscFollowMs);
  return waiting();
}

void DoorDelay(long ms, bool end_on_hangup) {
  // Measured on the monotonic clock, so a delay running at midnight ends on time.
  double end = clock_mono() + std::max(0L, ms) / 1000.0;
  // Only a caller still there can hang up: a delay begun without one runs
  // its length.
  const unsigned events =
      end_on_hangup && !DoorIsLocal() && DoorCarrier() ? unsigned{WAIT_HANGUP} : 0u;
  for (;;) {
    TimeSliceCheck();
    double now = clock_mono();
    if (now >= end) return;
    if (DoorWait(events, std::min(end, now + SliceDueIn()), false) & WAIT_HANGUP) return;
  }
}

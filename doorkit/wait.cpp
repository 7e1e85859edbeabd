// The door's wait for a key with a deadline: the blocking counterpart of
// polling DoorKeyPressed and DoorCharWaiting, for callers that must also act
// on their own timers (the play loop). Never spins.
#include <algorithm>

#include "doorkit/doorkit.h"
#include "platform/clock.h"
#include "platform/waiting.h"

namespace {
// Set once a hang-up was seen while WatchCarrier was clear, so that the
// wait stops returning at once for it.
bool hangup_seen = false;
}  // namespace

bool DoorWaitForInput(double mono_deadline) {
  for (;;) {
    // These two run the periodic check when it is due.
    if (DoorKeyPressed() || DoorCharWaiting()) return true;
    double now = clock_mono();
    if (now >= mono_deadline) return false;
    // The periodic check is due at LastCheck + StatusInterval on the door
    // clock (a tick counter); measured from now so that midnight cannot
    // stretch it. An interval of 0 or less checks at every turn, and the wait
    // still sleeps until the next tick in between instead of spinning.
    double check_in =
        ClockSecondsUntil(LastCheck, std::max(StatusInterval, 0.5 / DOOR_TICKS_PER_SECOND));
    double deadline = std::min(mono_deadline, now + check_in);
    unsigned events = WAIT_KEY;
    if (!DoorIsLocal()) events |= WAIT_LINE;
    if (!hangup_seen) events |= WAIT_HANGUP;
    unsigned got = wait_for(events, deadline);
    if (got & WAIT_HANGUP) {
      DoorCheck();  // ends the program while the carrier is watched
      hangup_seen = true;
    }
    if ((got & WAIT_TIMEOUT) && deadline >= mono_deadline) {
      return DoorKeyPressed() || DoorCharWaiting();
    }
  }
}

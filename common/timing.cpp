// Time of day and the millisecond wait.
#include "common/common.h"
#include "platform/clock.h"
#include "platform/waiting.h"

double Time_Of_Day() {
  DosTime t = clock_time();
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.hundredths / 100.0;
}

// The wait blocks in the platform's wait on the monotonic clock: no spinning,
// and the time of day (which jumps back at midnight) plays no part. Events are
// not waited for, so keys stay in the keyboard buffer for the caller.
void Wait_Ms(uint16_t ms) {
  double deadline = clock_mono() + ms / 1000.0;
  while (clock_mono() < deadline) wait_for(0, deadline);
}

// Multitasker detection and time slices. On this system none of the DOS
// multitaskers exists: detection finds none ("DOS") unless a type is forced,
// and a forced type's release is a plain yield of the processor. The waits of
// the kit block in the platform's wait, which is where the processor really
// goes back; the release here keeps the once-per-interval rhythm and the
// state the SysOp's tasker screen shows.
#include <algorithm>
#include <cmath>

#include "doorkit/doorkit.h"
#include "platform/program.h"

namespace {

const char* const kTaskerNames[6] = {"DOS", "DESQview", "DoubleDOS", "Windows", "OS/2", "NetWare"};

// The probes of the DOS multitaskers (OS/2 virtual machine, DoubleDOS, Windows
// enhanced mode, DESQview, IPX), in that order; none answers here.
int ProbeTaskers() { return 0; }

}  // namespace

DoorTaskerState DoorTasker;

void DetectTasker() {
  switch (DoorTasker.TaskerForce) {
    case 'D': DoorTasker.TaskerType = 1; break;
    case '2': DoorTasker.TaskerType = 2; break;
    case 'W': DoorTasker.TaskerType = 3; break;
    case 'O': DoorTasker.TaskerType = 4; break;
    case 'N': DoorTasker.TaskerType = 5; break;
    case 'X': DoorTasker.TaskerType = 0; break;
    default: DoorTasker.TaskerType = ProbeTaskers(); break;
  }
  DoorTasker.SliceEnabled = DoorTasker.TaskerType != 0;
  DoorTasker.TaskerName = kTaskerNames[DoorTasker.TaskerType];
}

void TimeSliceCheck() {
  double now = DoorClock();
  if (ClockElapsed(now, DoorTasker.LastSlice) >= DoorTasker.SliceInterval) {
    DoorTasker.LastSlice = now;
    if (DoorTasker.SliceEnabled) ReleaseTimeSlice();
  }
}

void ReleaseTimeSlice() {
  if (DoorTasker.TaskerType >= 1 && DoorTasker.TaskerType <= 5) {
    ++DoorTasker.SliceReleases;
    prog_yield();
  }
}

double SliceDueIn() {
  if (!DoorTasker.SliceEnabled) return INFINITY;
  // An interval of 0 or less releases at every check; a wait still sleeps
  // until the next clock tick between two releases instead of spinning.
  return ClockSecondsUntil(DoorTasker.LastSlice,
                           std::max(DoorTasker.SliceInterval, 0.5 / DOOR_TICKS_PER_SECOND));
}

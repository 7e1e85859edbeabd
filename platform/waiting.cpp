// The one blocking wait. The backend blocks until something may have changed;
// this loop decides what is true, so the real and the test backend agree.
#include "platform/waiting.h"

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/dirwatch.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/program.h"

static unsigned ready_now(unsigned events, double deadline) {
  unsigned ready = 0;
  if ((events & WAIT_KEY) && kbd_pressed()) ready |= WAIT_KEY;
  if ((events & WAIT_LINE) && line_is_open() && line_data_waiting()) ready |= WAIT_LINE;
  if (events & WAIT_HANGUP) {
    if (prog_hangup_signalled()) line_note_hangup();
    if (line_is_open() && !line_carrier()) ready |= WAIT_HANGUP;
  }
  if ((events & WAIT_DIR) && watch_pending()) ready |= WAIT_DIR;
  if (clock_mono() >= deadline) ready |= WAIT_TIMEOUT;
  return ready;
}

unsigned wait_for(unsigned events, double deadline) {
  for (;;) {
    if (prog_take_term()) prog_halt(0);
    // A hang-up with no caller's line is the local terminal going away: the
    // keys waited for can never come, so the program ends. The terminal may
    // also go without a SIGHUP reaching this program (it hung up while the
    // SysOp's shell held the foreground): its input's hang-up counts the same.
    if ((prog_hangup_signalled() || display_terminal_lost()) && !line_is_open()) prog_halt(0);
    if (unsigned ready = ready_now(events, deadline)) return ready;
    // The caller's bytes go first: the SysOp's mirror can take a while to
    // draw on a slow terminal, and the caller must not wait for it.
    line_drain_for_wait();
    display_refresh();
    // The watch's fallback looks once a second: the wait wakes for it.
    backend().wait(events, (events & WAIT_DIR) ? std::fmin(deadline, watch_next_look()) : deadline);
  }
}

uint8_t kbd_read() {
  for (;;) {
    if (int k = kbd_take(); k >= 0) return static_cast<uint8_t>(k);
    wait_for(WAIT_KEY, WAIT_FOREVER);
  }
}

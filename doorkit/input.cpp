// Input and the watchdog: the key read from either side with the inactivity
// warning and disconnection, the SysOp's cursor keys fed back as the ANSI
// sequences a caller's terminal sends, line input, the time left and the
// periodic check (time limit, carrier, status bar).
//
// Every wait blocks in the platform's wait until a key, a byte from the
// caller, a hang-up or the next thing due (idle warning, idle disconnection,
// periodic check, time slice); what is checked and shown, and in which order,
// is the same as if the loop polled.
#include <algorithm>
#include <cmath>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/program.h"
#include "platform/waiting.h"

namespace {

constexpr double kIdleGrace = 20;  // seconds from the warning to the disconnection

// The ANSI final letter of a local cursor key, 0 for other scan codes.
char CursorLetter(uint8_t scan) {
  switch (scan) {
    case KBD_UP: return 'A';
    case KBD_DOWN: return 'B';
    case KBD_RIGHT: return 'C';
    case KBD_LEFT: return 'D';
    case KBD_HOME: return 'H';
    case KBD_END: return 'K';
    case KBD_PGUP: return 'r';
    case KBD_PGDN: return 'q';
    default: return 0;
  }
}

// Blocks until a key from either side could be waiting, or the next check of
// DoorReadKey's loop is due (periodic check, time slice, inactivity). A
// dropped line is acted on at once, not at the next periodic check. One of the
// host's wake events runs its WakeProc.
void WaitForKey(double idle_due) {
  double now = clock_mono();
  double due = std::min({DoorCheckDeadline(now), now + SliceDueIn(), idle_due});
  bool remote = !DoorIsLocal();
  unsigned events = WAIT_KEY | (remote ? unsigned{WAIT_LINE} : 0u);
  const unsigned wake = DoorHost.WakeProc ? DoorHost.WakeEvents : 0u;
  const unsigned got =
      DoorWait(events | wake, due, remote && DoorSettings.WatchCarrier && DoorCarrier());
  if (got & wake) DoorHost.WakeProc();
}

}  // namespace

DoorInputState DoorKeys;

void DoorIdleStart(DoorIdleWatch& w) {
  w.Start = clock_mono();  // monotonic: midnight never stretches it
  w.Warned = false;
}

double DoorIdleCheck(DoorIdleWatch& w, void (*place)(bool warning)) {
  if (!DoorSettings.IdleCheck) return WAIT_FOREVER;
  const double now = clock_mono();
  const std::string start = place ? "\x07" : "\r\x07";
  if (!w.Warned && now >= w.Start + DoorSettings.IdleTimeout) {
    if (place) place(true);
    if (DoorSettings.AnsiEnabled) DoorSend("\x1b[0m\x1b[1;31m");
    DoorSend(start + DoorHost.MsgIdleWarn);
    w.Warned = true;
  }
  if (now >= w.Start + DoorSettings.IdleTimeout + kIdleGrace) {
    if (place) place(false);
    DoorSend(start + DoorHost.MsgIdle);
    DoorHangUp();
    prog_halt(0);
  }
  return w.Start + DoorSettings.IdleTimeout + (w.Warned ? kIdleGrace : 0);
}

uint8_t DoorReadKey() {
  for (;;) {
    DoorIdleWatch idle;
    DoorIdleStart(idle);
    for (;;) {
      TimeSliceCheck();
      DoorCheckIfDue();
      const double idle_due = DoorIdleCheck(idle);
      if (DoorCharWaiting() || DoorKeyPressed()) break;
      WaitForKey(idle_due);
    }
    // What the last key drew goes out before the next key is taken: with
    // type-ahead no wait comes between keys to drain the line.
    line_drain();
    // The caller's key wins when both sides have one.
    if (DoorCharWaiting()) {
      int c = DoorLineReceive();
      if (c < 0) continue;
      DoorKeys.LastKeyRemote = true;
      DoorKeys.LastKeyLocal = false;
      return static_cast<uint8_t>(c);
    }
    uint8_t c = kbd_read();
    DoorKeys.LastKeyRemote = false;
    DoorKeys.LastKeyLocal = true;
    if (c != 0) return c;
    uint8_t scan = kbd_read();
    if (char letter = CursorLetter(scan)) {
      if (DoorSettings.LocalArrowsAsAnsi) {
        // Read back one by one as ordinary local keys; a full buffer drops them.
        kbd_stuff(27);
        kbd_stuff('[');
        kbd_stuff(static_cast<uint8_t>(letter));
      }
    } else if (scan >= KBD_F1 && scan <= KBD_F10) {
      DoorSysopKey(scan);
    }
    // After any extended key the wait starts afresh, idle time included.
  }
}

bool DoorCharWaiting() {
  DoorCheckIfDue();
  return DoorLineWaiting();
}

bool DoorKeyPressed() {
  DoorCheckIfDue();
  return kbd_pressed();
}

void DoorInput(std::string& text, int max, const std::string& initial) {
  max = std::clamp(max, 1, TEXT_MAX);
  DoorCheckIfDue();
  DoorSaveColor();
  // An initial text longer than the field is cut to it, so that the text
  // never holds more than max characters.
  text = initial.substr(0, static_cast<size_t>(max));
  if (DoorSettings.ProperCaseInput) text = Proper_Name(text);
  if (DoorSettings.AnsiEnabled) {
    DoorSetColor(DoorHost.InputFg, DoorHost.InputBg);
    DoorSend(std::string(static_cast<size_t>(max), ' ') + "\x1b[" + Long_To_Str(max) + "D");
  }
  DoorSend(text);
  for (;;) {
    uint8_t c = DoorReadKey();
    if (c == 13) break;
    if (c >= 32 && c <= 126) {
      if (DoorSettings.ProperCaseInput && (text.empty() || text.back() == ' ') && c >= 'a' &&
          c <= 'z')
        c = static_cast<uint8_t>(c - 32);
      if (static_cast<int>(text.size()) < max) {
        text += static_cast<char>(c);
        DoorSend(std::string(1, static_cast<char>(c)));
      }
    } else if (c == 8) {
      if (!text.empty()) {
        text.pop_back();
        DoorSend("\b \b");
      }
    } else if (c == 25) {  // Ctrl-Y empties the field
      for (size_t i = 0; i < text.size(); ++i) DoorSend("\b \b");
      text.clear();
    }
  }
  DoorSendLn("");
  DoorRestoreColor();
}

double DoorTimeLeft() {
  double now = DoorClock();
  if (now < DoorSettings.StartTime)
    DoorSettings.StartTime -= 86400;  // midnight has passed since start-up
  return DoorSettings.TimeAllowed - (now - DoorSettings.StartTime);
}

void DoorCheck(int) {
  if (!DoorSettings.DoorInitialized) {
    static const char* const kLines[] = {
        "",
        "Doorkite Error:",
        "",
        "Please initialize program using InitDoorkite procedure.",
        "Doorkite functions cannot be used until this procedure is called.",
        ""};
    for (const char* line : kLines) {
      con_write(line);
      con_write("\r\n");
      con_local_note(line);
    }
    prog_halt(0);
  }
  if (DoorTimeLeft() <= 0) {
    std::string text = std::string(DoorSettings.AnsiEnabled ? "\x1b[0m\x1b[1;31m" : "") + "\r\n" +
                       DoorHost.MsgTimeLimit + "\r\n";
    if (text.size() > 50) text.resize(50);
    DoorLineSend(text);
    DoorShowLocal(text);
    prog_halt(0);
  }
  if (DoorSettings.WatchCarrier && !DoorCarrier()) {
    TimeSliceCheck();
    if (DoorHost.OneLineStatusBar) {
      DoorStatusLine(1, DoorHost.MsgCarrierLost + ", exiting...");
    } else {
      DoorStatusLine(1, DoorHost.MsgCarrierLost);
      DoorStatusLine(2, " " CP_SMALL_SQUARE " Exiting...");
    }
    DoorDelay(2000);
    prog_halt(0);
  }
  if (!DoorSettings.StatusBarOff) DrawStatusBar();
  DoorWatch.LastCheck = DoorClock();
  TimeSliceCheck();
}

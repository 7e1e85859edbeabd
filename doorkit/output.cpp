// The output layer: every character for the caller goes to the line
// (DoorLineSend) and, at the same moment, through the local ANSI renderer
// onto the SysOp's screen, so the local screen mirrors the caller's. Also the
// colour sequence table, cursor and clear commands, the millisecond delay and
// the kit's clock.
#include <algorithm>
#include <cmath>

#include "doorkit/doorkit.h"
#include "doorkit/text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/line.h"
#include "platform/waiting.h"

// Foreground entries 0-15 by PC colour, background entries 40-47 by PC colour
// 0-7 (ANSI numbers them differently: blue is 44, red 41). Entry 0 is the
// plain reset, not a black foreground.
const char* const ColorSeq[48] = {
    "\x1b[0m",    "\x1b[0;34m", "\x1b[0;32m", "\x1b[0;36m", "\x1b[0;31m", "\x1b[0;35m",
    "\x1b[0;33m", "\x1b[0;37m", "\x1b[1;30m", "\x1b[1;34m", "\x1b[1;32m", "\x1b[1;36m",
    "\x1b[1;31m", "\x1b[1;35m", "\x1b[1;33m", "\x1b[1;37m", "",           "",
    "",           "",           "",           "",           "",           "",
    "",           "",           "",           "",           "",           "",
    "",           "",           "",           "",           "",           "",
    "",           "",           "",           "",           "\x1b[40m",   "\x1b[44m",
    "\x1b[42m",   "\x1b[46m",   "\x1b[41m",   "\x1b[45m",   "\x1b[43m",   "\x1b[47m",
};

DoorOutputState DoorOutput;

namespace {

constexpr double kDay = 86400;

}  // namespace

double DoorClock() {
  return std::floor(clock_time_of_day() * DOOR_TICKS_PER_SECOND) / DOOR_TICKS_PER_SECOND;
}

double ClockElapsed(double now, double base) {
  double e = now - base;
  if (now < base) e += kDay;
  return e;
}

double ClockSecondsUntil(double base, double interval) {
  const double f = DOOR_TICKS_PER_SECOND;
  double tod = clock_time_of_day();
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

void DoorSendChar(uint8_t c) {
  DoorLineSend(&c, 1);
  // The caller's terminal rings; the SysOp's speaker stays quiet.
  if (c != 7) RenderLocal(c);
}

void DoorSend(const std::string& text) {
  // The text goes to the line whole, so that the line's stages see a CR with
  // what follows it; the local echo is as DoorSendChar's.
  DoorLineSend(text);
  for (char c : text)
    if (c != 7) RenderLocal(static_cast<uint8_t>(c));
  TimeSliceCheck();
  if (DoorSettings.FlushAfterWrite && DoorSettings.ComPort != 0) line_flush();
}

void DoorSendLn(const std::string& text) {
  DoorCheckIfDue();
  DoorSend(text + "\r\n");
}

void DoorSendRemote(const std::string& text) {
  DoorCheckIfDue();
  DoorLineSend(text);
}

void DoorShowLocal(const std::string& text) {
  for (char c : text) RenderLocal(static_cast<uint8_t>(c));
}

void DoorGotoXY(int x, int y) {
  DoorCheckIfDue();
  con_gotoxy(x, y);
  // Sent whether or not the caller has ANSI: the screens position text with it.
  DoorSendRemote("\x1b[" + dk::Long_To_Str(y) + ";" + dk::Long_To_Str(x) + "H");
}

void DoorClrEol() {
  DoorCheckIfDue();
  con_clreol();
  DoorSendRemote("\x1b[K");
}

void DoorClrScr() {
  DoorCheckIfDue();
  // Either form also clears the local window, through the renderer.
  DoorSend(DoorSettings.AnsiEnabled ? "\x1b[2J" : "\x0c");
}

void DoorSetFg(int c) {
  if (!DoorSettings.AnsiEnabled || c < 0 || c > 15) return;
  // Every foreground entry resets the caller's attributes, background
  // included, so the background in force before it is sent again after it.
  int bg = (con_attr() >> 4) & 7;
  DoorSend(ColorSeq[c]);
  if (bg != 0) DoorSend(ColorSeq[40 + bg]);
}

void DoorSetBg(int b) {
  if (!DoorSettings.AnsiEnabled || b < 0 || b > 7) return;
  DoorSend(ColorSeq[40 + b]);
}

void DoorSetColor(int fg, int bg) {
  DoorSetFg(fg);
  DoorSetBg(bg);
}

void DoorSaveColor() {
  DoorCheckIfDue();
  DoorOutput.SavedFg = con_attr() & 15;
  DoorOutput.SavedBg = (con_attr() >> 4) & 7;
}

void DoorRestoreColor() {
  DoorCheckIfDue();
  if (DoorSettings.AnsiEnabled)
    DoorSend(std::string(ColorSeq[DoorOutput.SavedFg]) + ColorSeq[40 + DoorOutput.SavedBg]);
}

void DoorDelay(long ms) {
  // Measured on the monotonic clock, so a delay running at midnight ends on time.
  double end = clock_mono() + std::max(0L, ms) / 1000.0;
  for (;;) {
    TimeSliceCheck();
    double now = clock_mono();
    if (now >= end) return;
    DoorWait(0, std::min(end, now + SliceDueIn()), false);
  }
}

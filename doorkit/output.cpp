// The output layer: every character for the caller goes to the line
// (DoorLineSend) and, at the same moment, through the local ANSI renderer
// onto the SysOp's screen, so the local screen mirrors the caller's. Also the
// colour sequence table, cursor and clear commands.
#include "common/common.h"
#include "doorkit/doorkit.h"
#include "platform/console.h"
#include "platform/line.h"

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
  DoorSendRemote("\x1b[" + Long_To_Str(y) + ";" + Long_To_Str(x) + "H");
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

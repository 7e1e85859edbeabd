#pragma once
// The SysOp's display: the local terminal as a mirror of the console model.
// Each routine passes to the backend in force: on the real machine the
// terminal through ncursesw (posix_display.cpp); under the test backend there
// is no display (display_start fails, the rest does nothing), so that a test
// program never touches the terminal it was started from.
//
// display_start is called once by a program that wants the SysOp's screen and
// keyboard: it succeeds only when stdin and stdout are a terminal and neither
// is the caller's line, and the terminal type is usable; otherwise the program
// runs headless (no local keys, model in memory only). It never exits.
// The display is brought up to date by the platform's wait (waiting.h), never
// per character, and once more when the program ends, so the last screen stays
// readable after the terminal is restored.

// Returns true when the display is up. Safe to call twice.
bool display_start();
bool display_active();
// The terminal hung up under the program (its input reported a hang-up):
// it is never taken again, and no local key can come any more.
bool display_terminal_lost();
// Bring the terminal up to date with the model now (the wait does this itself).
void display_refresh();
// Restore the terminal (normal mode, cursor shown). Called by the end of the
// program and around the SysOp's shell; display_resume brings it back.
void display_suspend();
void display_resume();

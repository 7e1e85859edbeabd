#pragma once
// The PC text screen: an in-memory model of the 80 x 25 colour text console,
// mirrored onto the local terminal by the display (display.h) when one is up.
//
// Positions are 1-based. The cursor is relative to the current text window,
// as on the PC console; cell access (con_cell_*) is absolute. Every routine
// here is pure model work: nothing blocks, nothing fails.
#include <cstdint>
#include <string_view>

inline constexpr int CON_COLS = 80;
inline constexpr int CON_ROWS = 25;
inline constexpr int CON_IMAGE_BYTES = CON_COLS * CON_ROWS * 2;  // 4000

// Back to the power-on state: blank screen in attribute 7, whole-screen window,
// cursor at 1,1, cursor shape normal. Called by the platform at start and by the
// test backend between tests.
void con_reset();

// Text window (absolute corners, inclusive). An invalid window is ignored; a
// valid one homes the cursor to its top-left.
void con_window(int x1, int y1, int x2, int y2);
void con_window_get(int& x1, int& y1, int& x2, int& y2);

// Cursor relative to the window. A position outside the window is ignored.
void con_gotoxy(int x, int y);
int con_wherex();
int con_wherey();
// The cursor's absolute screen position (for the display and the error log).
void con_cursor_abs(int& x, int& y);

// The current text attribute: fg bits 0-3, bg bits 4-6, blink bit 7.
void con_set_attr(uint8_t attr);
uint8_t con_attr();

// Write one byte with the PC console's rules: CR to column 1; LF one row down,
// scrolling the window at its bottom; BS one column left (not past the window's
// left edge, nothing erased); BEL rings the bell (con_beep); TAB moves to the
// next multiple-of-8 column; any other byte is stored at the cursor in the
// current attribute and the cursor advances, wrapping to the next line at once
// when the last column of the window was written (scrolling at the bottom).
void con_write(uint8_t c);
void con_write(std::string_view bytes);

// Clear the window in the current attribute and home the cursor.
void con_clrscr();
// Clear from the cursor to the window's right edge in the current attribute.
void con_clreol();
// Scroll the window's rows [y..bottom] down (insert) or up (delete) one line.
void con_insline();
void con_delline();

// The 4000-byte screen image: row by row from the top-left, char then attribute.
void con_get_image(uint8_t out[CON_IMAGE_BYTES]);
void con_put_image(const uint8_t in[CON_IMAGE_BYTES]);
// Row y (1-based) of the image: char then attribute, left to right.
void con_get_row(int y, uint8_t out[CON_COLS * 2]);
// The rows written since the last call (bit y-1 for row y; at first every
// row), for the display, which compares only those with what it shows.
uint32_t con_take_changed_rows();
uint8_t con_cell_char(int x, int y);  // absolute, 1-based
uint8_t con_cell_attr(int x, int y);
// Writes one cell directly (absolute position), cursor and window untouched.
void con_put_cell(int x, int y, uint8_t ch, uint8_t attr);

// Cursor shape as BIOS scan lines. Start 14 / end 0 (start above end) hides it.
void con_set_cursor_shape(int start, int end);
bool con_cursor_visible();

// The bell: counted (tests read con_beep_count) and passed to the display.
void con_beep();
int con_beep_count();

// Speaker tone on (frequency in Hz) and off. No tone exists on Linux; the last
// request is kept so that tests can see it.
void con_sound(int hz);
void con_nosound();
int con_sound_hz();  // 0 when off

// Text that was written to the local screen only (a start-up refusal, the
// run-time error box): when no display is up and the program is not under the
// test backend, it also goes to stderr as a plain line, so that a SysOp running
// a door headless still sees why it stopped. Bytes are code page 437.
void con_local_note(std::string_view text);
// A note for the SysOp only, never shown to the caller: a failure that names
// a file's path and the system's reason, or a file the program would not
// use. Goes where the local-only texts go: the test backend's notes; with no
// display, standard error (or "PELGRIM.LOG" when standard error is the
// caller's line); with the SysOp's display up, "PELGRIM.LOG", since the
// screen belongs to the program. When none of these can be written, the
// system log. Never blocks on a file (a FIFO at the log is refused).
void con_sysop_note(std::string_view text);

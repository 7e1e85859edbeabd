#pragma once
// Inside the platform only: how the real machine's pieces (posix_*.cpp) reach
// each other. Nothing outside platform/ and its tests includes this header.
#include <cstdint>
#include <string>

// ---- Signals (posix_signals.cpp) -----------------------------------------
// The read end of the self-pipe the handlers write to; -1 before installation.
int posix_signal_fd();
// Empties the self-pipe after the wait woke; returns what arrived since the
// last call that the display acts on (posix_display_take_signals).
enum PosixSeen : unsigned { POSIX_SEEN_RESIZE = 1, POSIX_SEEN_STOP = 2 };
unsigned posix_signal_drain();
// Job control's stop (SIGTSTP) becomes a flag like the others, unless it is
// ignored: once, before curses takes the terminal, which then leaves the
// signal alone instead of setting and restoring it around every refresh.
void posix_take_stop_signal();
// Stops the program as SIGTSTP's default action does; returns once it is
// continued (SIGCONT).
void posix_stop_now();
// The terminal state at start-up, put back by a crash inside the crash path
// (async-signal-safe; nothing else is restored there).
void posix_emergency_restore();

// ---- The caller's line (posix_line.cpp) ----------------------------------
int posix_line_read_fd();   // -1 when no line is open
int posix_line_write_fd();  // differs from the read side only for stdio
// What the wait found on the line: true when it was not looked at for
// input or has bytes or an end to read, false when it had nothing.
void posix_line_note_input(bool may);
// Puts the line's terminal mode and blocking mode back as they came, leaving
// the descriptor open. Idempotent and async-signal-safe (the end of the
// program and the crash path call it).
void posix_line_restore();
struct PlatformBackend;
// Fills in the line's hooks of the real machine's backend table, but for
// line_writable: the flush's wait for room is the one poll's (posix_backend.cpp).
void posix_line_hooks(PlatformBackend& b);

// ---- Notes for the SysOp without a display (posix_notes.cpp) ------------
// Writes one finished line of text meant for the SysOp only: to standard
// error, or, when standard error is the caller's connection or terminal (an
// inetd-style start), to the log NOTES_LOG_NAME in the current directory, so
// that the caller never reads it.
// The log is appended by the rules of every written file (files.h: trusted
// links only, a regular file only, never blocking); when neither it nor
// standard error can take the line, it goes to the system log.
inline constexpr const char* NOTES_LOG_NAME = "PELGRIM.LOG";
void posix_note_out(const std::string& line);
// The same line to the log (or the system log), wherever standard error is:
// for notes while the SysOp's display holds the terminal.
void posix_note_log(const std::string& line);

// ---- The display (posix_display.cpp) -------------------------------------
// The real machine's side of display.h, as the backend table holds it.
bool posix_display_start();
bool posix_display_active();
bool posix_display_terminal_lost();
void posix_display_refresh();
void posix_display_suspend();
void posix_display_resume();
int posix_display_input_fd();  // the terminal's input while the display is up, else -1
// Reads every byte the terminal has ready and feeds the key decoder.
void posix_display_pump_keys();
// The same, unless a wait has just found the terminal without keys (or the
// keys were just read to the end): the key poll between waits.
void posix_display_poll_keys();
// What the wait found on the terminal: true when it was not looked at or
// may have keys, false when it had none.
void posix_display_note_keys(bool may);
// When the key decoder holds a partial sequence: the time (monotonic) at
// which it stands for itself; INFINITY otherwise.
double posix_display_key_deadline();
// Delivers a partial sequence whose escape delay has passed.
void posix_display_expire_keys();
int posix_display_key_pop();  // next PC key byte or -1
void posix_display_key_flush();
// The terminal changed size: take the new size and redraw everything.
void posix_display_note_resize();
// After the signal pipe woke a wait: empties it, follows a resize, and for a
// stop hands the terminal back, stops, and takes it again when continued.
void posix_display_take_signals();
// The terminal went away (hang-up on its input): stop using it.
void posix_display_lost();
// The end of the program: last screen brought up to date and left readable.
void posix_display_end();
// The line has become standard input/output: the terminal is the caller's.
void posix_display_yield_to_line();

// ---- The wait (posix_backend.cpp) ------------------------------------------
// A wait that looked at the line or the terminal and found nothing to read
// answers for the turn it woke the program for: for this long after it
// (seconds), neither is asked again, and a read that emptied the line
// counts the same. Work that runs longer without waiting looks again.
inline constexpr double POSIX_WAIT_ANSWER_HOLDS = 0.005;
struct timespec;
// The time from `now` to `until` (monotonic seconds) as ppoll's timeout, to
// the nanosecond, rounded up: false when `until` is infinite (no deadline),
// zero when it has passed.
bool posix_timeout_left(double until, double now, struct timespec& left);

// ---- Terminal capabilities (posix_terminfo.cpp) --------------------------
// True when the current terminal can address the cursor and clear the screen.
bool terminfo_usable();
// A private directory holding a copy of the description of terminal `term`
// without the switch to the alternate screen, for TERMINFO while newterm
// reads it; "" when none could be made (curses then uses the real one).
std::string terminfo_normal_screen_copy(const char* term);
void terminfo_remove_copy(const std::string& dir);

// ---- The program's directory (posix_program.cpp) -------------------------
// The directory of a program started as `argv0`, with a trailing '/': the
// part before the last '/' ("./pelgrim", a full path, a link's own
// directory), else "./": a bare name found on PATH. Symbolic links are not
// followed.
std::string posix_program_dir(const std::string& argv0);

#pragma once
// The test backend: replaces the terminal, the keyboard, the caller's line, the
// clock and the end of the program, so that tests drive whole screens and games
// through the real code with scripted input and a virtual clock.
//
//   tb_reset();                        // before each test: fresh model, t = 0
//   tb_keys_at(0.5, "Y");              // local keys at virtual second 0.5
//   tb_caller_at(2.0, "\x1b[A");      // bytes from the caller at second 2
//   int code = tb_run([] { PlayLevel(); });
//   tb_line_output();                  // every byte sent to the caller
//
// Virtual time only moves when the program waits: wait_for jumps to the earliest
// of its deadline and the next scripted event, delivering everything due.
#include <cstdint>
#include <functional>
#include <string>

struct TbOptions {
  // Wall clock at virtual time 0.
  int year = 2025, month = 1, day = 15;  // a Wednesday
  double time_of_day = 12 * 3600.0;      // seconds since midnight
  // Whether a local terminal (display and keyboard) exists; F8 and the like
  // look at it. Keys are scripted either way.
  bool local_terminal = true;
  // Whether line_open_* succeed.
  bool line_available = true;
};

// Installs the test backend (once) and resets every platform state: console
// model, keyboard and its queue, line and its script, clocks, exit procedures,
// exit state, signals seen, the hook before each wait, the directory watch
// (stopped, inotify allowed again). The test backend has
// no display: display_start() fails and nothing is ever drawn on, read from
// or set on the terminal the test program runs from.
void tb_reset(const TbOptions& options = TbOptions());
// For the tests of the real machine's own services (its clocks, its poll()
// wait, its line on real descriptors): resets as tb_reset does, then puts the
// real machine's backend in force, and its signal handlers when `signals`.
// The next tb_reset puts the test backend back.
void tb_reset_real_machine(bool signals = false);

// ---- Scripted input (times are virtual seconds since tb_reset) -----------
void tb_key_at(double t, uint8_t ch);
void tb_keys_at(double t, const std::string& bytes);      // each byte a key
void tb_ext_key_at(double t, uint8_t scan);               // 0 + scan code
void tb_caller_at(double t, const std::string& bytes);    // bytes from the caller
void tb_hangup_at(double t);                              // caller drops carrier
void tb_signal_term_at(double t);                         // SIGTERM arrives
void tb_signal_hangup_at(double t);                       // SIGHUP arrives
// Runs `action` at virtual second t, as something outside the program would
// (another door writing the game directory's files): the program's wait then
// finds what it did.
void tb_call_at(double t, std::function<void()> action);
// A caller who stops reading (true) or reads again (false): while stalled the
// line takes no bytes, and a wait for it to take more lasts to its deadline.
void tb_caller_stalls(bool stalled);
// A caller who takes at most `bytes` of each write, and nothing on the write
// after one that took some, as a socket whose buffer is nearly full (0: every
// write is taken whole, as after tb_reset).
void tb_caller_takes(size_t bytes);
// The system's clock set forward (or back) by `seconds` at once, as a time
// server or the SysOp may set it: the time of day and the date jump, the
// monotonic clock and the time of day it carries (clock.h) do not.
void tb_step_wall_clock(double seconds);
// Result of the SysOp shell (prog_run_shell); counts calls. The hook, when
// set, runs inside each call, while the shell would be running (to read what
// the caller has received by then).
void tb_set_shell_result(int error);
int tb_shell_calls();
void tb_on_shell(const std::function<void()>& hook);

// ---- Running program code ------------------------------------------------
// Runs `body`. Returns the exit code when the program ended (prog_halt,
// prog_run_error), TB_RETURNED when `body` returned normally, TB_STUCK when it
// waited with no deadline and nothing left in the script (tb_stuck_reason()).
inline constexpr int TB_RETURNED = -1000;
inline constexpr int TB_STUCK = -2000;
int tb_run(const std::function<void()>& body);
std::string tb_stuck_reason();
// Called at the start of every wait of the program, before anything due is
// delivered or virtual time moves, with the events waited for (waiting.h): a
// scripted caller that looks at the screen and answers uses it. Empty: none.
void tb_before_wait(std::function<void(unsigned events)> hook);
// The last run's exit state as the exit procedures left it.
int tb_exit_code();
bool tb_run_error_shown();  // the "Runtime error" message would have been shown

// ---- Reading back -------------------------------------------------------
double tb_now();              // virtual seconds since tb_reset
// Every byte sent to the caller since the last tb_line_take (or reset).
std::string tb_line_output();
std::string tb_line_take();
bool tb_line_hung_up();        // the program lowered DTR
bool tb_line_closed();         // the program closed the line normally
// The screen: row y (1..25) as 80 bytes; the whole screen as 25 lines joined by '\n'.
std::string tb_screen_row(int y);
std::string tb_screen_text();
// True when the screen holds `text` anywhere on one row.
bool tb_screen_contains(const std::string& text);
// Text written through con_local_note.
std::string tb_local_notes();

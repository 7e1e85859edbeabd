// The test backend: a virtual clock, scripted keys and caller, and a program
// end that returns to the test instead of leaving the process.
#include "platform/testbackend.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/dirwatch.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/program.h"

namespace {

// tb_mono starts here instead of at 0. Deadlines come in on that scale, so each wait subtracts it
// again: deadline 1002.5 is virtual time 2.5.
constexpr double MONO_ORIGIN = 1000.0;

enum EventKind { EV_KEY, EV_CALLER, EV_HANGUP, EV_TERM, EV_SIGHUP, EV_CALL };
// One scripted happening. `seq` rises with each event added, so events set for the same time are
// delivered in the order the test wrote them.
struct Event {
  double t;
  long seq;
  EventKind kind;
  std::string bytes;
  std::function<void()> call;  // EV_CALL
};

// Thrown by tb_finish to unwind out of the program's code to tb_run, which returns the code.
struct ProgramEnded {
  int code;
};
struct ProgramStuck {};

TbOptions opts;
double vt = 0;
double wall_step = 0;  // seconds the system's clock was set by (tb_step_wall_clock)
long next_seq = 0;
std::vector<Event> script;  // not yet delivered, kept sorted by (t, seq)
std::deque<uint8_t> keys;
std::deque<uint8_t> caller_rx;
// The caller's end of the line is down. The program's own hang-up is program_hung_up, and the two
// differ for reads: see tb_line_read.
bool caller_gone = false;
bool caller_stalled = false;
size_t caller_takes = 0;       // bytes a write may give at most, 0 all
bool caller_took = false;      // the last write gave some: the next takes none
bool program_hung_up = false;
bool program_closed = false;
std::string sent;
std::string notes;
std::string stuck_reason;
int shell_result = 0, shell_calls = 0;
std::function<void()> shell_hook;
int last_exit_code = 0;
bool last_runtime_message = false;
std::function<void(unsigned)> before_wait;

// The new event carries the highest seq so far, so upper_bound puts it behind those of equal time.
// With events at 1.0 and 2.0 in the script, another for 1.0 lands between them.
void add_event(double t, EventKind k, std::string bytes, std::function<void()> call = nullptr) {
  Event e{t, next_seq++, k, std::move(bytes), std::move(call)};
  auto at = std::upper_bound(script.begin(), script.end(), e, [](const Event& a, const Event& b) {
    return a.t < b.t || (a.t == b.t && a.seq < b.seq);
  });
  script.insert(at, std::move(e));
}

void deliver_due() {
  while (!script.empty() && script.front().t <= vt) {
    Event e = std::move(script.front());
    // Taken out before it is acted on: an EV_CALL action may add events, which shifts the vector.
    // The loop looks at the front afresh each time, so an event added for now is still delivered
    // in this pass.
    script.erase(script.begin());
    switch (e.kind) {
      case EV_KEY:
        for (char c : e.bytes) keys.push_back(static_cast<uint8_t>(c));
        break;
      case EV_CALLER:
        for (char c : e.bytes) caller_rx.push_back(static_cast<uint8_t>(c));
        break;
      case EV_HANGUP:
        caller_gone = true;
        break;
      case EV_TERM:
        prog_note_signal(SIGTERM);
        break;
      case EV_SIGHUP:
        prog_note_signal(SIGHUP);
        break;
      case EV_CALL:
        e.call();
        break;
    }
  }
}

// Days since 1970-01-01 for a civil date, and back (proleptic Gregorian).
long days_from_civil(int y, int m, int d) {
  // The year is counted from March, which puts the leap day at its end. 1970-01-01 becomes year
  // 1969: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civil_from_days(long z, int& y, int& m, int& d) {
  z += 719468;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  // The divisions take out the leap days before dividing by 365. On an era's last day, doe 146096,
  // that gives (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months run from March as 0, so 10 and 11 are January and February, which belong to the next
  // civil year; hence the 1 added to y below.
  long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Seconds since midnight of the starting date, not wrapped: tb_date needs the whole days in it. A
// start at 86390 with 20 virtual seconds gone gives 86410, which is ten seconds past midnight on
// the next day.
double wall_seconds() { return opts.time_of_day + vt + wall_step; }

// ---- Backend hooks ---------------------------------------------------------

double tb_mono() { return MONO_ORIGIN + vt; }

double tb_time_of_day() { return std::fmod(wall_seconds(), 86400.0); }
// Virtual time is the monotonic clock here, and the wall clock at the reset
// its origin: the same seconds as the time of day, since a test never steps
// the wall clock on its own.
double tb_mono_time_of_day() { return std::fmod(opts.time_of_day + vt, 86400.0); }

DosDate tb_date() {
  long day = days_from_civil(opts.year, opts.month, opts.day) +
             static_cast<long>(std::floor(wall_seconds() / 86400.0));
  DosDate d{};
  civil_from_days(day, d.year, d.month, d.day);
  // Sunday is 0. The added 7 keeps the sum positive for days before 1970: day -1 gives (-1 + 7 +
  // 4) % 7 = 3, a Wednesday.
  d.dow = static_cast<int>(((day % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  return d;
}

DosTime tb_time() {
  double t = tb_time_of_day();
  // The small addend makes up for binary fractions: 0.29 * 100 comes out just under 29 and would
  // be floored to 28.
  long hs = static_cast<long>(std::floor(t * 100.0 + 1e-6));
  DosTime r{};
  r.hundredths = static_cast<int>(hs % 100);
  long s = hs / 100;
  r.second = static_cast<int>(s % 60);
  r.minute = static_cast<int>((s / 60) % 60);
  r.hour = static_cast<int>(s / 3600);
  return r;
}

// No real time passes: the clock jumps to the deadline or to the next event, whichever is earlier.
// With deadline 1005 and an event at 3, it stops at 3 and delivers that event. The result is 0
// whatever ended the wait, so the event shows only in the queues and flags.
unsigned tb_wait(unsigned events, double deadline) {
  if (before_wait) before_wait(events);
  deliver_due();
  double target = deadline - MONO_ORIGIN;
  if (!script.empty()) target = std::min(target, script.front().t);
  // No deadline and no event left: a real program would block for good, so the test is told
  // instead.
  if (std::isinf(target)) {
    stuck_reason = "the program waited for input with nothing left in the script (virtual t=" +
                   std::to_string(vt) + ")";
    throw ProgramStuck{};
  }
  // A deadline already past must not turn the clock back: at virtual time 5, deadline 1003 leaves
  // it at 5.
  vt = std::max(vt, target);
  deliver_due();
  return 0;
}

int tb_key_poll() {
  // Lets a key due at the present moment be read without a wait in between.
  deliver_due();
  if (keys.empty()) return -1;
  int k = keys.front();
  keys.pop_front();
  return k;
}

void tb_key_flush() { keys.clear(); }
bool tb_local_terminal() { return opts.local_terminal; }
void tb_beep() {}

bool tb_line_open(int, int, const std::string&, long) { return opts.line_available; }

ssize_t tb_line_read(uint8_t* buf, size_t cap) {
  deliver_due();
  // After its own hang-up the program reads nothing more, even bytes still queued. When the caller
  // hangs up, what he sent before is handed out first, and only an empty queue gives -1.
  if (program_hung_up) return -1;
  size_t n = 0;
  while (n < cap && !caller_rx.empty()) {
    buf[n++] = caller_rx.front();
    caller_rx.pop_front();
  }
  if (n == 0 && caller_gone) return -1;
  return static_cast<ssize_t>(n);
}

ssize_t tb_line_write(const uint8_t* buf, size_t n) {
  if (caller_gone || program_hung_up) return -1;
  if (caller_stalled) return 0;
  if (caller_takes != 0) {
    // Every other write takes nothing, so the program meets both short and refused writes. With a
    // limit of 10, sending 25 bytes goes 10, 0, 10, 0, 5.
    caller_took = !caller_took;
    if (!caller_took) return 0;
    n = std::min(n, caller_takes);
  }
  sent.append(reinterpret_cast<const char*>(buf), n);
  return static_cast<ssize_t>(n);
}

bool tb_line_writable(double deadline) {
  if (!caller_stalled) return true;
  // A stalled line uses up the whole wait in virtual time. If an event delivered here ends the
  // stall, the next call reports it.
  vt = std::max(vt, deadline - MONO_ORIGIN);
  deliver_due();
  return false;
}
bool tb_line_dcd() { return true; }
void tb_line_set_speed(long) {}
void tb_line_dtr(bool up) {
  // Raising the signal again does not undo this; only tb_reset does.
  if (!up) program_hung_up = true;
}
void tb_line_close() { program_closed = true; }

// Reached from end_program after the exit procedures have run. It must throw, since end_program
// aborts if finish comes back.
[[noreturn]] void tb_finish(int code, const std::string& message) {
  last_exit_code = code;
  last_runtime_message = !message.empty();
  throw ProgramEnded{code};
}

int tb_run_shell() {
  // Counted before the hook runs, so the hook already sees this call in tb_shell_calls.
  ++shell_calls;
  if (shell_hook) shell_hook();
  return shell_result;
}

void tb_local_note(const std::string& text) { notes += text + "\n"; }

// No display: the screen is the console model alone, read back by the tests.
bool tb_display_start() { return false; }
bool tb_display_off() { return false; }
void tb_display_nothing() {}

PlatformBackend make_backend() {
  PlatformBackend b{};
  b.mono = tb_mono;
  b.time_of_day = tb_time_of_day;
  b.mono_time_of_day = tb_mono_time_of_day;
  b.date = tb_date;
  b.time = tb_time;
  b.wait = tb_wait;
  b.key_poll = tb_key_poll;
  b.key_flush = tb_key_flush;
  b.local_terminal = tb_local_terminal;
  b.beep = tb_beep;
  b.line_open = tb_line_open;
  b.line_read = tb_line_read;
  b.line_write = tb_line_write;
  b.line_writable = tb_line_writable;
  b.line_dcd = tb_line_dcd;
  b.line_set_speed = tb_line_set_speed;
  b.line_dtr = tb_line_dtr;
  b.line_close = tb_line_close;
  // Also the mark of the test backend: posix_program.cpp compares this pointer with the real
  // backend's to choose its answers for descriptors and the program's directory.
  b.finish = tb_finish;
  b.run_shell = tb_run_shell;
  b.local_note = tb_local_note;
  b.line_poll_fd = nullptr;
  b.display_start = tb_display_start;
  b.display_active = tb_display_off;
  b.display_terminal_lost = tb_display_off;
  b.display_refresh = tb_display_nothing;
  b.display_suspend = tb_display_nothing;
  b.display_resume = tb_display_nothing;
  return b;
}

}  // namespace

// The state above outlives a test, so any variable added there needs its reset here.
void tb_reset(const TbOptions& options) {
  backend_install(make_backend());
  opts = options;
  vt = 0;
  wall_step = 0;
  next_seq = 0;
  script.clear();
  keys.clear();
  caller_rx.clear();
  caller_gone = caller_stalled = program_hung_up = program_closed = false;
  caller_takes = 0;
  caller_took = false;
  sent.clear();
  notes.clear();
  stuck_reason.clear();
  shell_result = shell_calls = 0;
  shell_hook = nullptr;
  last_exit_code = 0;
  last_runtime_message = false;
  before_wait = nullptr;
  prog_reset_for_test();
  line_reset_for_test();
  watch_refuse_inotify(false);
  watch_stop();
  kbd_flush();
  con_reset();
}

void tb_reset_real_machine(bool signals) {
  tb_reset();
  // Has to follow tb_reset, which installs the test backend.
  backend_install(posix_backend());
  // tb_reset leaves the program marked as started, so prog_start will not install the handlers; a
  // test that wants them gets them here.
  if (signals) posix_install_signals();
}

// Steps add up and move only the date and time of day; tb_mono and the deadlines stay as they
// were.
void tb_step_wall_clock(double seconds) { wall_step += seconds; }

// Runs at the start of each tb_wait, before due events are delivered, so an event it adds for the
// present time arrives in that same wait.
void tb_before_wait(std::function<void(unsigned events)> hook) { before_wait = std::move(hook); }

void tb_key_at(double t, uint8_t ch) { add_event(t, EV_KEY, std::string(1, static_cast<char>(ch))); }
void tb_keys_at(double t, const std::string& bytes) { add_event(t, EV_KEY, bytes); }
void tb_ext_key_at(double t, uint8_t scan) {
  // Zero and scan code travel in one event, so no other scripted key can come between them; the
  // program reads them in two polls.
  add_event(t, EV_KEY, std::string{'\0', static_cast<char>(scan)});
}
void tb_caller_at(double t, const std::string& bytes) { add_event(t, EV_CALLER, bytes); }
void tb_hangup_at(double t) { add_event(t, EV_HANGUP, ""); }
void tb_signal_term_at(double t) { add_event(t, EV_TERM, ""); }
void tb_signal_hangup_at(double t) { add_event(t, EV_SIGHUP, ""); }
void tb_call_at(double t, std::function<void()> action) { add_event(t, EV_CALL, "", std::move(action)); }
// Takes effect at once, like tb_caller_takes; to change it at a set time, call it from a
// tb_call_at action.
void tb_caller_stalls(bool stalled) { caller_stalled = stalled; }
void tb_caller_takes(size_t bytes) { caller_takes = bytes; }
void tb_set_shell_result(int error) { shell_result = error; }
int tb_shell_calls() { return shell_calls; }
void tb_on_shell(const std::function<void()>& hook) { shell_hook = hook; }

// Only the two ends thrown here are caught; any other exception passes on to the test. A body that
// returns or gets stuck has not gone through end_program, so its exit procedures have not run.
int tb_run(const std::function<void()>& body) {
  try {
    body();
    return TB_RETURNED;
  } catch (const ProgramEnded& e) {
    return e.code;
  } catch (const ProgramStuck&) {
    return TB_STUCK;
  }
}

std::string tb_stuck_reason() { return stuck_reason; }
int tb_exit_code() { return last_exit_code; }
bool tb_run_error_shown() { return last_runtime_message; }
double tb_now() { return vt; }
std::string tb_line_output() { return sent; }
std::string tb_line_take() {
  std::string s;
  // Empties the record, so the next call gives only what was sent since; tb_line_output leaves it
  // in place.
  s.swap(sent);
  return s;
}
bool tb_line_hung_up() { return program_hung_up; }
bool tb_line_closed() { return program_closed; }

std::string tb_screen_row(int y) {
  std::string row;
  for (int x = 1; x <= CON_COLS; ++x) row += static_cast<char>(con_cell_char(x, y));
  return row;
}

std::string tb_screen_text() {
  std::string all;
  for (int y = 1; y <= CON_ROWS; ++y) {
    if (y > 1) all += '\n';
    all += tb_screen_row(y);
  }
  return all;
}

// Looks at one row at a time, so text that wraps onto the next row is not found.
bool tb_screen_contains(const std::string& text) {
  for (int y = 1; y <= CON_ROWS; ++y)
    if (tb_screen_row(y).find(text) != std::string::npos) return true;
  return false;
}

std::string tb_local_notes() { return notes; }

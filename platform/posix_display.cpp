// The real machine's display: the local terminal as a mirror of the console
// model, over ncursesw. The portable front doors (display.cpp) reach it
// through the backend table.
//
// The terminal is taken with newterm (never initscr, which exits on an
// unusable terminal type) and only when stdin and stdout are a terminal that
// is not the caller's line. Code page 437 is shown as its Unicode glyphs in a
// UTF-8 locale and as ASCII stand-ins otherwise. PC colours map onto the
// terminal's: 16 foregrounds where it has 16 colours, else the 8 colours with
// bold for the bright half; backgrounds 0-7; bit 7 blinks.
//
// The display never uses the alternate screen (posix_terminfo.cpp), so that
// the last screen, a usage text or a refusal stays readable after the end.
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/cp437_unicode.h"
#include "platform/line.h"
#include "platform/posix.h"
#include "platform/posix_keys.h"
#include "platform/program.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace {

enum ColourMode { MONO, COLOURS_8, COLOURS_16 };

SCREEN* term_screen = nullptr;
bool active = false;
bool suspended = false;
bool gone = false;  // the terminal hung up: never taken again
bool utf8 = false;
ColourMode colours = MONO;
uint8_t shown[CON_IMAGE_BYTES];  // what the terminal shows, as a screen image
bool shown_valid = false;
int shown_cx = -1, shown_cy = -1;
int shown_cursor = -1;  // curs_set state last set
KeyDecoder keys;
double no_keys_at = -INFINITY;  // when the terminal was last found without keys

// PC colour 0-7 (black, blue, green, cyan, red, magenta, brown, grey) as a
// curses colour.
constexpr short PC_TO_CURSES[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

double now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void setup_colours() {
  colours = MONO;
  if (!has_colors() || start_color() != OK) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 129) {
    colours = COLOURS_16;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg)
        init_pair(static_cast<short>(1 + bg * 16 + fg),
                  static_cast<short>(PC_TO_CURSES[fg & 7] + (fg & 8)), PC_TO_CURSES[bg]);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    // Pair 0 cannot be changed; numbering the pairs so that it is grey on
    // black makes it the PC's ordinary attribute.
    colours = COLOURS_8;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg)
        if (int pair = bg * 8 + (7 - fg)) init_pair(static_cast<short>(pair), PC_TO_CURSES[fg], PC_TO_CURSES[bg]);
  }
}

void style_of(uint8_t attr, attr_t& a, short& pair) {
  int fg = attr & 15, bg = (attr >> 4) & 7;
  a = (attr & 0x80) ? A_BLINK : A_NORMAL;
  switch (colours) {
    case COLOURS_16:
      pair = static_cast<short>(1 + bg * 16 + fg);
      break;
    case COLOURS_8:
      pair = static_cast<short>(bg * 8 + (7 - (fg & 7)));
      if (fg & 8) a |= A_BOLD;
      break;
    case MONO:
      pair = 0;
      if (fg & 8) a |= A_BOLD;
      if (bg != 0) a |= A_REVERSE;
      break;
  }
}

void draw_cell(int x, int y, uint8_t ch, uint8_t attr) {
  attr_t a = 0;
  short pair = 0;
  style_of(attr, a, pair);
  wchar_t text[2] = {utf8 ? static_cast<wchar_t>(CP437_UNICODE[ch])
                          : static_cast<wchar_t>(static_cast<unsigned char>(CP437_ASCII[ch])),
                     0};
  cchar_t cc;
  setcchar(&cc, text, a, pair, nullptr);
  // The bottom-right cell reports ERR (the cursor cannot move on) but is drawn.
  mvwadd_wch(stdscr, y, x, &cc);
}

bool may_start() {
  if (gone || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  if (line_is_stdio()) return false;
  // A line on the terminal itself (any descriptor of it) is the caller's.
  int r = posix_line_read_fd(), w = posix_line_write_fd();
  if (prog_fd_is_own_terminal(r) || prog_fd_is_own_terminal(w)) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != 0 && std::strcmp(term, "dumb") != 0;
}

// Whether terminal row y (0-based) shows nothing: no character, no background.
bool row_blank(int y) {
  const int cols = std::min(getmaxx(stdscr), CON_COLS);
  for (int x = 0; x < cols; ++x) {
    const uint8_t ch = shown[(y * CON_COLS + x) * 2], attr = shown[(y * CON_COLS + x) * 2 + 1];
    if ((ch != ' ' && ch != 0 && ch != 0xFF) || (attr & 0x70) != 0) return false;
  }
  return true;
}

// The lowest terminal row (0-based) that shows a character or a background
// colour, -1 when the screen shown is blank.
int last_used_row() {
  if (!shown_valid) return -1;
  const int rows = std::min(getmaxy(stdscr), CON_ROWS);
  for (int y = rows - 1; y >= 0; --y)
    if (!row_blank(y)) return y;
  return -1;
}

// The row (0-based) of the program's cursor when that row is empty, -1
// otherwise.
int resume_row() {
  if (!shown_valid) return -1;
  int cx, cy;
  con_cursor_abs(cx, cy);
  const int rows = std::min(getmaxy(stdscr), CON_ROWS);
  if (cy < 1 || cy > rows) return -1;
  return row_blank(cy - 1) ? cy - 1 : -1;
}

void stop(bool restore) {
  if (!active) return;
  if (restore && !suspended) endwin();
  active = false;
  suspended = false;
  keydec_reset(keys);
}

}  // namespace

bool posix_display_start() {
  if (active) return true;
  if (!may_start()) return false;
  // The environment's character type only: numbers keep the C locale.
  std::setlocale(LC_CTYPE, "");
  utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // The description without the alternate screen, for newterm's reading only.
  std::string copy = terminfo_normal_screen_copy(std::getenv("TERM"));
  std::string old_terminfo = prog_getenv("TERMINFO");
  bool had_terminfo = std::getenv("TERMINFO") != nullptr;
  if (!copy.empty()) setenv("TERMINFO", copy.c_str(), 1);
  posix_take_stop_signal();
  term_screen = newterm(nullptr, stdout, stdin);
  if (!copy.empty()) {
    if (had_terminfo)
      setenv("TERMINFO", old_terminfo.c_str(), 1);
    else
      unsetenv("TERMINFO");
    terminfo_remove_copy(copy);
  }
  if (term_screen == nullptr) return false;
  set_term(term_screen);
  if (!terminfo_usable()) {
    endwin();
    delscreen(term_screen);
    term_screen = nullptr;
    return false;
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  // A refresh runs to its end: the keys are read by the wait, not looked for
  // between the rows of an update.
  typeahead(-1);
  set_escdelay(static_cast<int>(KEYDEC_ESC_DELAY * 1000));
  setup_colours();
  keydec_reset(keys);
  active = true;
  suspended = false;
  shown_valid = false;
  shown_cursor = -1;
  // Until curses has once come back from endwin it sends every cursor
  // movement of an update on its own; taken back before the first drawing,
  // it collects each refresh into one write to the terminal.
  endwin();
  clearok(curscr, TRUE);
  posix_display_refresh();
  return true;
}

bool posix_display_active() { return active; }
bool posix_display_terminal_lost() { return gone; }

void posix_display_refresh() {
  if (!active || suspended) return;
  // Only the rows the program has written since the last refresh can differ
  // from what the terminal shows; with none, and the cursor where it was,
  // there is nothing to do.
  const uint32_t written = con_take_changed_rows();
  const uint32_t look = shown_valid ? written : ~0u;
  int rows = std::min(getmaxy(stdscr), CON_ROWS), cols = std::min(getmaxx(stdscr), CON_COLS);
  bool changed = !shown_valid;
  for (int y = 0; y < CON_ROWS; ++y) {
    if (!(look & (1u << y))) continue;
    uint8_t row[CON_COLS * 2];
    con_get_row(y + 1, row);
    uint8_t* was = shown + y * CON_COLS * 2;
    if (shown_valid && std::memcmp(row, was, sizeof row) == 0) continue;
    for (int x = 0; x < cols && y < rows; ++x) {
      const uint8_t ch = row[x * 2], attr = row[x * 2 + 1];
      if (shown_valid && ch == was[x * 2] && attr == was[x * 2 + 1]) continue;
      draw_cell(x, y, ch, attr);
      changed = true;
    }
    std::memcpy(was, row, sizeof row);
  }
  shown_valid = true;

  int cx, cy;
  con_cursor_abs(cx, cy);
  bool inside = cx >= 1 && cy >= 1 && cx <= cols && cy <= rows;
  int want = con_cursor_visible() && inside ? 1 : 0;
  if (!changed && want == shown_cursor && cx == shown_cx && cy == shown_cy) return;
  if (want != shown_cursor) curs_set(want);
  shown_cursor = want;
  shown_cx = cx;
  shown_cy = cy;
  if (inside) wmove(stdscr, cy - 1, cx - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void posix_display_suspend() {
  if (!active || suspended) return;
  endwin();
  suspended = true;
}

void posix_display_resume() {
  if (!active || !suspended) return;
  suspended = false;
  clearok(curscr, TRUE);
  shown_valid = false;
  shown_cursor = -1;
  posix_display_refresh();
}

// ---- For the rest of the real machine's backend ------------------------------

int posix_display_input_fd() { return active && !suspended ? STDIN_FILENO : -1; }

void posix_display_pump_keys() {
  if (!active || suspended) return;
  for (;;) {
    // Each code counts from before the read: curses itself holds a lone Esc
    // back for its escape delay before it returns it, and that time is the
    // decoder's delay as well, not a second one after it.
    const double before = now();
    wint_t ch;
    int r = wget_wch(stdscr, &ch);
    if (r == ERR) {
      no_keys_at = now();
      break;
    }
    if (r == KEY_CODE_YES) {
      if (ch == KEY_RESIZE)
        posix_display_note_resize();
      else
        keydec_feed(keys, static_cast<int>(ch), before);
      continue;
    }
    int b;
    if (ch < 0x80)
      b = static_cast<int>(ch);
    else if (utf8)
      b = cp437_from_unicode(static_cast<char32_t>(ch));
    else
      b = ch < 256 ? static_cast<int>(ch) : -1;
    if (b >= 0) keydec_feed(keys, b, before);
  }
}

void posix_display_poll_keys() {
  if (now() - no_keys_at >= POSIX_WAIT_ANSWER_HOLDS) posix_display_pump_keys();
}

void posix_display_note_keys(bool may) { no_keys_at = may ? -INFINITY : now(); }

double posix_display_key_deadline() { return active ? keydec_deadline(keys) : INFINITY; }
void posix_display_expire_keys() { keydec_expire(keys, now()); }
int posix_display_key_pop() { return keydec_pop(keys); }

void posix_display_key_flush() {
  if (active && !suspended) flushinp();
  keydec_reset(keys);
}

void posix_display_note_resize() {
  if (!active) return;
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resize_term(ws.ws_row, ws.ws_col);
  shown_valid = false;
  if (!suspended) clearok(curscr, TRUE);
}

void posix_display_take_signals() {
  const unsigned seen = posix_signal_drain();
  if (seen & POSIX_SEEN_RESIZE) posix_display_note_resize();
  if (!(seen & POSIX_SEEN_STOP)) return;
  // As after the SysOp's shell: the terminal as it was before the program,
  // and once continued the screen drawn anew and the keys typed meanwhile
  // dropped. A terminal already handed over (the shell runs) stays so.
  const bool shown = active && !suspended;
  if (shown) posix_display_suspend();
  posix_stop_now();
  if (!shown) return;
  posix_display_resume();
  posix_display_key_flush();
}

void posix_display_lost() {
  gone = true;
  stop(false);
}

void posix_display_end() {
  if (!active) return;
  if (suspended) posix_display_resume();
  posix_display_refresh();
  // endwin leaves the cursor on the bottom row, where the shell writes next.
  // Where the program's own cursor stands on an empty row (after a refusal,
  // the error box, the quit screen), the shell goes on from there instead, as
  // it would after a DOS program, and everything above stays. Otherwise,
  // when the bottom row shows something (the status bar), the screen is
  // scrolled up one line first, so that only the top row goes to the
  // scroll-back.
  const int bottom = getmaxy(stdscr) - 1;
  const int resume = resume_row();
  if (resume < 0 && last_used_row() >= bottom) {
    mvcur(-1, -1, bottom, 0);
    putp("\r\n");
  }
  stop(true);
  const char* cup = tigetstr("cup");
  if (resume >= 0 && resume < bottom && cup != nullptr && cup != reinterpret_cast<char*>(-1)) {
    putp(tparm(cup, resume, 0, 0, 0, 0, 0, 0, 0, 0));
    std::fflush(stdout);
  }
}

void posix_display_yield_to_line() { stop(true); }

// The console model: cells, text window, cursor, attribute and the PC's writing
// rules. The display (posix_display.cpp) only reads it.
#include "platform/console.h"

#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/cp437_unicode.h"
#include "platform/display.h"
#include "platform/posix.h"

namespace {

// Holds the text screen as a static grid of cells and applies every write to it in memory. The
// cursor and window corners are stored as absolute 1-based positions; con_gotoxy, con_wherex and
// con_wherey convert to and from window-relative ones. Code that changes cells also sets the row's
// bit in changed_rows, which con_take_changed_rows hands over and clears, so a new writer that
// skips the bit would leave its change unreported. Notes bypass the grid and go to the backend,
// standard error or the log.
struct Cell {
  uint8_t ch, attr;
};
static_assert(sizeof(Cell) == 2, "a row of cells is a row of the screen image");

Cell cells[CON_ROWS][CON_COLS];
int win_x1 = 1, win_y1 = 1, win_x2 = CON_COLS, win_y2 = CON_ROWS;
int cur_x = 1, cur_y = 1;  // absolute
uint8_t text_attr = 7;
int cursor_start = 6, cursor_end = 7;
int beeps = 0;
int sound_hz = 0;
// Starts with the low 25 bits set, one for each row; a uint32_t has room for at most 32 rows.
uint32_t changed_rows = (1u << CON_ROWS) - 1;  // bit y-1: row y written since the display last looked

void mark_rows(int y1, int y2) {
  for (int y = y1; y <= y2; ++y) changed_rows |= 1u << (y - 1);
}

void blank_rows(int y1, int y2, int x1, int x2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) cells[y - 1][x - 1] = {' ', text_attr};
  mark_rows(y1, y2);
}

// Moves the window's rows [from..win_y2] up one line, blanking the bottom.
void scroll_up_from(int from) {
  // Runs top down so that each row is read before it is overwritten.
  for (int y = from; y < win_y2; ++y)
    for (int x = win_x1; x <= win_x2; ++x) cells[y - 1][x - 1] = cells[y][x - 1];
  mark_rows(from, win_y2);
  blank_rows(win_y2, win_y2, win_x1, win_x2);
}

// The column stays as it is; only CR or a wrap returns it to the left edge.
void line_feed() {
  if (cur_y < win_y2)
    ++cur_y;
  else
    scroll_up_from(win_y1);
}

}  // namespace

void con_reset() {
  // Must precede blank_rows, which fills with the current attribute.
  text_attr = 7;
  win_x1 = 1, win_y1 = 1, win_x2 = CON_COLS, win_y2 = CON_ROWS;
  blank_rows(1, CON_ROWS, 1, CON_COLS);
  cur_x = cur_y = 1;
  cursor_start = 6, cursor_end = 7;
  beeps = 0;
  sound_hz = 0;
}

void con_window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > CON_COLS || y2 > CON_ROWS || x1 > x2 || y1 > y2) return;
  win_x1 = x1, win_y1 = y1, win_x2 = x2, win_y2 = y2;
  cur_x = x1, cur_y = y1;
}

void con_window_get(int& x1, int& y1, int& x2, int& y2) {
  x1 = win_x1, y1 = win_y1, x2 = win_x2, y2 = win_y2;
}

void con_gotoxy(int x, int y) {
  int ax = win_x1 + x - 1, ay = win_y1 + y - 1;
  // In a window spanning columns 11 to 20, x = 10 gives ax = 20 and is accepted, while x = 11
  // gives 21 and is ignored.
  if (x < 1 || y < 1 || ax > win_x2 || ay > win_y2) return;
  cur_x = ax, cur_y = ay;
}

int con_wherex() { return cur_x - win_x1 + 1; }
int con_wherey() { return cur_y - win_y1 + 1; }
void con_cursor_abs(int& x, int& y) { x = cur_x, y = cur_y; }

void con_set_attr(uint8_t attr) { text_attr = attr; }
uint8_t con_attr() { return text_attr; }

void con_write(uint8_t c) {
  switch (c) {
    case 13:
      cur_x = win_x1;
      return;
    case 10:
      line_feed();
      return;
    case 8:
      if (cur_x > win_x1) --cur_x;
      return;
    case 7:
      con_beep();
      return;
    case 9: {
      // Next tab stop (every 8 columns of the screen); stays in the window.
      int next = ((cur_x - 1) / 8 + 1) * 8 + 1;
      // From column 8 the stop is 9, from column 9 it is 17; from column 80 it would be 81, so it
      // is held at the window's edge.
      cur_x = next > win_x2 ? win_x2 : next;
      return;
    }
    default:
      break;
  }
  cells[cur_y - 1][cur_x - 1] = {c, text_attr};
  changed_rows |= 1u << (cur_y - 1);
  // Writing the window's bottom right cell therefore scrolls at once; con_put_cell can fill it
  // without scrolling.
  if (cur_x < win_x2) {
    ++cur_x;
  } else {
    cur_x = win_x1;
    line_feed();
  }
}

void con_write(std::string_view bytes) {
  for (char c : bytes) con_write(static_cast<uint8_t>(c));
}

void con_clrscr() {
  blank_rows(win_y1, win_y2, win_x1, win_x2);
  cur_x = win_x1, cur_y = win_y1;
}

void con_clreol() { blank_rows(cur_y, cur_y, cur_x, win_x2); }

void con_insline() {
  // Runs bottom up; going down instead would copy the cursor's row into every row below it.
  for (int y = win_y2; y > cur_y; --y)
    for (int x = win_x1; x <= win_x2; ++x) cells[y - 1][x - 1] = cells[y - 2][x - 1];
  mark_rows(cur_y, win_y2);
  blank_rows(cur_y, cur_y, win_x1, win_x2);
}

// On the window's last row nothing moves up and the row is just blanked.
void con_delline() { scroll_up_from(cur_y); }

void con_get_image(uint8_t out[CON_IMAGE_BYTES]) {
  for (int y = 0; y < CON_ROWS; ++y)
    for (int x = 0; x < CON_COLS; ++x) {
      // Column 1 of row 2 (x = 0, y = 1) lands at byte 160, its attribute at 161.
      out[(y * CON_COLS + x) * 2] = cells[y][x].ch;
      out[(y * CON_COLS + x) * 2 + 1] = cells[y][x].attr;
    }
}

void con_put_image(const uint8_t in[CON_IMAGE_BYTES]) {
  for (int y = 0; y < CON_ROWS; ++y)
    for (int x = 0; x < CON_COLS; ++x)
      cells[y][x] = {in[(y * CON_COLS + x) * 2], in[(y * CON_COLS + x) * 2 + 1]};
  mark_rows(1, CON_ROWS);
}

void con_get_row(int y, uint8_t out[CON_COLS * 2]) {
  // Precondition: y is 1 to 25, as it is not checked here.
  std::memcpy(out, cells[y - 1], CON_COLS * 2);
}

uint32_t con_take_changed_rows() {
  const uint32_t rows = changed_rows;
  // Each change is reported once, so the caller must act on the rows it receives.
  changed_rows = 0;
  return rows;
}

static bool on_screen(int x, int y) { return x >= 1 && y >= 1 && x <= CON_COLS && y <= CON_ROWS; }

uint8_t con_cell_char(int x, int y) { return on_screen(x, y) ? cells[y - 1][x - 1].ch : 0; }
uint8_t con_cell_attr(int x, int y) { return on_screen(x, y) ? cells[y - 1][x - 1].attr : 0; }

void con_put_cell(int x, int y, uint8_t ch, uint8_t attr) {
  if (!on_screen(x, y)) return;
  cells[y - 1][x - 1] = {ch, attr};
  changed_rows |= 1u << (y - 1);
}

void con_set_cursor_shape(int start, int end) { cursor_start = start, cursor_end = end; }
// Shape 6/7 is visible and 14/0 is not; bit 0x20 in the start hides the cursor whatever the end.
bool con_cursor_visible() { return cursor_start <= cursor_end && !(cursor_start & 0x20); }

void con_beep() {
  ++beeps;
  backend().beep();
}
int con_beep_count() { return beeps; }

void con_sound(int hz) { sound_hz = hz; }
void con_nosound() { sound_hz = 0; }
int con_sound_hz() { return sound_hz; }

void con_local_note(std::string_view text) {
  if (backend().local_note) {
    backend().local_note(std::string(text));
    return;
  }
  if (display_active()) return;
  // Headless: a plain line on stderr (or in the notes log when stderr is
  // the caller's line), code page 437 reduced to what any
  // terminal shows, with the same stand-ins as a screen without UTF-8 (box
  // drawing + - |, blocks #, letters without their accents).
  std::string line;
  // CR and LF are dropped to keep the note on one line. The unsigned cast keeps bytes above 127
  // from becoming negative table indexes.
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    if (c == 13 || c == 10) continue;
    line += c < 32 ? ' ' : CP437_ASCII[c];
  }
  line += '\n';
  posix_note_out(line);
}

void con_sysop_note(std::string_view text) {
  if (backend().local_note) {
    backend().local_note(std::string(text));
    return;
  }
  // Unlike con_local_note, the bytes go out unconverted, so a file name in the note keeps its
  // exact spelling.
  const std::string line = std::string(text) + "\n";
  if (display_active())
    posix_note_log(line);
  else
    posix_note_out(line);
}

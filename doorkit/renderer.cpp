// The local ANSI renderer: a byte-in, cells-out machine that interprets on the
// SysOp's screen the same sequences the caller's terminal interprets. It
// follows the subset of ECMA-48 / ANSI.SYS that doors send (cursor moves,
// erase, SGR colours, cursor save/restore) plus ANSI music, and departs from
// the standard where the door's screens have always relied on it:
//   - a parameter is one or two digits; a longer run is cut into pairs from
//     the left ("123" is 12 then 3);
//   - SGR 2 clears the window, so ESC[2m clears like ESC[2J, and "J" goes
//     through the SGR interpreter;
//   - a CR inside a sequence drops the sequence and the CR;
//   - the sequence buffer holds 255 characters; a sequence cut there is shown
//     as text.
#include <algorithm>
#include <cstdint>
#include <string>

#include "doorkit/renderer.h"

#include "doorkit/doorkit.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/waiting.h"

namespace {

// ANSI colour 0-7 to PC colour.
constexpr uint8_t kNormal[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t kBright[8] = {8, 12, 10, 14, 9, 13, 11, 15};

// Frequencies in Hz: entry 0 is a rest, 1-84 are seven octaves from C.
constexpr int kFreq[85] = {
    0,    65,   69,   73,   78,   82,   87,   92,   98,   104,  110,  116,  123,
    131,  139,  147,  156,  165,  175,  185,  196,  208,  220,  233,  247,
    262,  278,  294,  312,  330,  350,  370,  392,  416,  440,  466,  494,
    524,  556,  588,  624,  660,  700,  740,  784,  832,  880,  932,  988,
    1048, 1112, 1176, 1248, 1320, 1400, 1480, 1568, 1664, 1760, 1864, 1976,
    2096, 2224, 2352, 2496, 2640, 2800, 2960, 3136, 3328, 3520, 3728, 3952,
    4192, 4448, 4704, 4992, 5280, 5600, 5920, 6272, 6656, 7040, 7456, 7904};
// Semitone of the note letters A-G.
constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};

constexpr size_t kBufferMax = 255;
constexpr long kLongestMs = 2147483647;  // the longest note or pause, in ms

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void set_text_colour(int colour) {  // foreground bits and blink bit
  con_set_attr(static_cast<uint8_t>((con_attr() & 0x70) | (colour & 0x8F)));
}

void set_background(int colour) {
  con_set_attr(static_cast<uint8_t>((con_attr() & 0x8F) | ((colour & 7) << 4)));
}

// The one- or two-digit number at Buffer[i], or -1 when none starts there; i
// moves past it.
int read_number(const Renderer& r, size_t& i, size_t end) {
  if (i >= end || !is_digit(r.Buffer[i])) return -1;
  int n = r.Buffer[i++] - '0';
  if (i < end && is_digit(r.Buffer[i])) n = n * 10 + (r.Buffer[i++] - '0');
  return n;
}

int leading_number_or_1(const Renderer& r) {
  size_t i = 1;
  int n = read_number(r, i, r.Buffer.size());
  return n < 0 ? 1 : n;
}

void apply_attribute(Renderer& r, int n) {
  if (n == 0) {
    r.ResetSeen = r.OtherSeen = true;
    r.Bold = false;
  } else if (n == 1) {
    r.Bold = true;
  } else if (n == 2) {
    con_clrscr();
    r.OtherSeen = true;
  } else if (n == 5) {
    r.Blink = r.OtherSeen = true;
  } else if (n >= 30 && n <= 37) {
    r.OtherSeen = r.FgGiven = true;
    r.AnsiFg = n - 30;
    set_text_colour((r.Bold ? kBright : kNormal)[r.AnsiFg] + (r.Blink ? 128 : 0));
  } else if (n >= 40 && n <= 47) {
    r.OtherSeen = r.BgGiven = true;
    set_background(kNormal[n - 40]);
  }
}

void interpret_attributes(Renderer& r) {
  if (r.Buffer == "[0m") r.Blink = false;
  size_t end = r.Buffer.size() - 1;  // the numbers lie between "[" and the last character
  for (size_t i = 1; i < end;) {
    int n = read_number(r, i, end);
    if (n < 0)
      ++i;  // any other character separates numbers
    else
      apply_attribute(r, n);
  }
  if (r.ResetSeen) {
    if (!r.FgGiven && !r.BgGiven) {
      con_set_attr(7);
      r.AnsiFg = 7;
    }
    if (!r.FgGiven && r.BgGiven) {
      set_text_colour(7);
      r.AnsiFg = 7;
    }
    if (r.Bold && !r.BgGiven) set_text_colour(kBright[r.AnsiFg]);
    if (r.Blink && !r.FgGiven) set_text_colour(kNormal[r.AnsiFg] + 128);
    if (r.Blink && r.Bold && !r.FgGiven) set_text_colour(kBright[r.AnsiFg] + 128);
    if (r.FgGiven && !r.BgGiven) set_background(0);
  }
  if (!r.OtherSeen) set_text_colour(kBright[r.AnsiFg]);
  if (r.Bold && !r.FgGiven) set_text_colour(kBright[r.AnsiFg]);
  r.ResetSeen = r.OtherSeen = r.FgGiven = r.BgGiven = false;
}

void move_cursor_to(const Renderer& r) {
  size_t i = 1, end = r.Buffer.size();
  int row = read_number(r, i, end);
  if (row < 0) row = 1;
  ++i;  // one separator character
  int col = read_number(r, i, end);
  if (col < 0) col = 1;
  con_gotoxy(col, row);
}

void pause_ms(long ms) {
  if (ms > 0) DoorWait(0, clock_mono() + ms / 1000.0, false);
}

void play(const Renderer& r, int index, double whole_ms, int dots) {
  auto on = static_cast<long>(whole_ms * r.Articulation);
  auto off = static_cast<long>(whole_ms * (1 - r.Articulation));
  // Each dot lengthens the sounding part by half, truncated every time. A
  // run of dots in a long text stops growing it at the longest time a
  // millisecond count holds, so the arithmetic stays defined.
  for (int d = 0; d < dots && on < kLongestMs; ++d)
    on = static_cast<long>(std::min(on * 1.5, static_cast<double>(kLongestMs)));
  if (index >= 1 && index <= 84) con_sound(kFreq[index]);
  pause_ms(on);
  con_nosound();
  pause_ms(off);
}

// ANSI music: notes, octaves, lengths, tempo and articulation. Every sound
// and pause goes through the platform, which has no tone but keeps the time.
void play_music(Renderer& r, std::string text) {
  text += ' ';
  size_t i = 0;
  auto number = [&]() {
    long n = 0;
    while (i < text.size() && is_digit(text[i])) {
      if (n < 100000) n = n * 10 + (text[i] - '0');
      ++i;
    }
    return n;
  };
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  while (i < text.size()) {
    char c = upper(text[i++]);
    if (c >= 'A' && c <= 'G') {
      int index = r.Octave * 12 + kSemitone[c - 'A'] + 1;
      if (i < text.size() && (text[i] == '#' || text[i] == '+')) {
        ++index;
        ++i;
      } else if (i < text.size() && text[i] == '-') {
        --index;
        ++i;
      }
      long n = number();
      int dots = 0;
      while (i < text.size() && text[i] == '.') {
        ++dots;
        ++i;
      }
      double whole = n > 0 ? 4 * r.QuarterMs / n : 4 * r.NoteLength * r.QuarterMs;
      play(r, index, whole, dots);
    } else if (c == 'O') {
      int o = 4;
      if (i < text.size() && is_digit(text[i])) o = text[i++] - '0';
      r.Octave = (o >= 0 && o <= 6) ? o : 4;
    } else if (c == '<') {
      if (r.Octave > 0) --r.Octave;
    } else if (c == '>') {
      if (r.Octave < 6) ++r.Octave;
    } else if (c == 'L') {
      long n = number();
      if (n > 0) r.NoteLength = 1.0 / n;
    } else if (c == 'N') {
      long n = number();
      double whole = 4 * r.NoteLength * r.QuarterMs;
      if (n >= 1 && n <= 84)
        play(r, static_cast<int>(n), whole, 0);
      else if (n == 0)
        pause_ms(static_cast<long>(whole * r.Articulation));
    } else if (c == 'P') {
      long n = std::min(64L, std::max(1L, number()));
      pause_ms(static_cast<long>(4 * r.QuarterMs / n));
    } else if (c == 'T') {
      long n = number();
      if (n > 0) r.QuarterMs = 60.0 / n * 1000;
    } else if (c == 'M') {
      if (i < text.size()) {
        char m = upper(text[i++]);
        if (m == 'L') r.Articulation = 1;
        if (m == 'N') r.Articulation = 7.0 / 8;
        if (m == 'S') r.Articulation = 3.0 / 4;
      }
    }
  }
  con_nosound();
}

void execute_sequence(Renderer& r) {
  char last = r.Buffer.back();
  int x = con_wherex(), y = con_wherey();
  switch (last) {
    case 'K':
    case 'k': con_clreol(); break;
    case 's':
      r.SavedX = x;
      r.SavedY = y;
      break;
    case 'u': con_gotoxy(r.SavedX, r.SavedY); break;
    case 'm':
    case 'J': interpret_attributes(r); break;
    case 14:
      play_music(r, r.Buffer.size() > 3 ? r.Buffer.substr(2, r.Buffer.size() - 3) : "");
      break;
    case 'A': {
      int n = leading_number_or_1(r);
      if (y - n >= 1) con_gotoxy(x, y - n);
      break;
    }
    case 'B': {
      int n = leading_number_or_1(r);
      if (y + n <= CON_ROWS) con_gotoxy(x, y + n);
      break;
    }
    case 'C': {
      int n = leading_number_or_1(r);
      if (x + n <= CON_COLS) con_gotoxy(x + n, y);
      break;
    }
    case 'D': {
      int n = leading_number_or_1(r);
      if (x - n >= 1) con_gotoxy(x - n, y);
      break;
    }
    case 'H':
    case 'f': move_cursor_to(r); break;
    default:
      // Only a sequence cut at the buffer's end gets here: show it as text.
      con_write(r.Buffer);
      con_write("\r\n");
      break;
  }
}

bool is_terminator(uint8_t c) {
  switch (c) {
    case 14: case 'A': case 'B': case 'C': case 'D': case 'H': case 'J':
    case 'K': case 'f': case 'k': case 'm': case 's': case 'u': return true;
    default: return false;
  }
}

Renderer LocalRenderer;  // the kit's one, onto the SysOp's screen

}  // namespace

void RenderStart(Renderer& r) {
  r.InEscape = r.AfterEsc = false;
  r.Buffer.clear();
  r.Bold = r.Blink = false;
  r.Octave = 4;
  r.NoteLength = 0.25;
  r.Articulation = 7.0 / 8;
  r.QuarterMs = 500;
}

void InitRenderer() { RenderStart(LocalRenderer); }

void RenderLocal(uint8_t c) { RenderFeed(LocalRenderer, c); }

void RenderLocalReset() { LocalRenderer = {}; }

const Renderer& RenderLocalState() { return LocalRenderer; }

void RenderFeed(Renderer& r, uint8_t c) {
  if (c == 12) {
    con_clrscr();
  } else if (c == 9) {
    // To the next column that is a multiple of 8, at least one space.
    con_write(' ');
    while (con_wherex() % 8 != 0) con_write(' ');
  } else if (c == 27) {
    r.InEscape = r.AfterEsc = true;
  } else if (r.InEscape) {
    if (r.AfterEsc && c != '[') {
      // Not a sequence: show the ESC glyph and the character after it.
      r.InEscape = r.AfterEsc = false;
      r.Bold = r.Blink = false;
      r.Buffer.clear();
      con_write(27);
      con_write(c);
      return;
    }
    r.AfterEsc = false;
    if (r.Buffer.size() < kBufferMax) r.Buffer += static_cast<char>(c);
    if (c == 13) {
      r.InEscape = false;
      r.Buffer.clear();
    } else if (is_terminator(c)) {
      r.InEscape = false;
      execute_sequence(r);
      r.Buffer.clear();
    }
  } else {
    con_write(c);
  }
}

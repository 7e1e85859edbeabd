#pragma once
// Terminal input to PC keys: a byte-in, keys-out machine with no terminal of
// its own, so that tests drive it with byte sequences.
//
// Input codes are bytes (0..255, already in code page 437) or curses key codes
// (KEY_UP and the rest, 256 and above) as keypad() decodes them from the
// terminal's own key strings. On top of those the usual xterm forms are known
// in both cursor modes, so that a terminal which ignores the keypad mode still
// works: ESC [ A and ESC O A (cursor keys, also with modifiers ESC [ 1 ; 5 A),
// ESC [ H / ESC O H / ESC [ 1 ~ / ESC [ 7 ~ (Home), ESC [ F / ESC O F /
// ESC [ 4 ~ / ESC [ 8 ~ (End), ESC [ 2 ~ .. ESC [ 6 ~ (Ins, Del, PgUp, PgDn),
// F1-F4 as ESC O P..S, ESC [ 11 ~ .. 14 ~ or ESC [ [ A..E (with F5), and
// F5-F10 as ESC [ 15 ~, 17 ~ .. 21 ~. A complete escape sequence that is none
// of these is dropped, so that an unknown key never arrives as a lone Esc.
// Backspace (0x7F or ^H) gives 8, Enter (CR or LF) 13, a NUL (Ctrl-@) 0 and
// scan code 3 as on the PC. An Esc with nothing
// after it within KEYDEC_ESC_DELAY stands for itself (27).
#include <cstdint>
#include <deque>

inline constexpr double KEYDEC_ESC_DELAY = 0.025;

struct KeyDecoder {
  int pending[16] = {};  // an escape sequence read so far (bytes)
  int pending_len = 0;
  double since = 0;    // when its Esc arrived
  std::deque<uint8_t> out;  // PC key bytes: ch, or 0 and a scan code
};

void keydec_reset(KeyDecoder& d);
// Takes one input code that arrived at monotonic time `now`.
void keydec_feed(KeyDecoder& d, int code, double now);
// Delivers the pending bytes as they are once the escape delay has passed.
void keydec_expire(KeyDecoder& d, double now);
// When keydec_expire has something to do; INFINITY when nothing is pending.
double keydec_deadline(const KeyDecoder& d);
// Next key byte, or -1.
int keydec_pop(KeyDecoder& d);

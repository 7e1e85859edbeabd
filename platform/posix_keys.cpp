// Terminal input to PC keys (see posix_keys.h). Escape sequences follow the
// control-sequence syntax of ECMA-48 (5.4: CSI, parameter bytes 0x30-0x3F,
// intermediate bytes 0x20-0x2F, a final byte 0x40-0x7E) and the SS3 form
// (ESC O and one byte) that terminals use for keys in application mode.
//
#include "platform/posix_keys.h"

#include <cmath>

#include "platform/keyboard.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace {

constexpr int ESC = 27;

void emit_ext(KeyDecoder& d, uint8_t scan) {
  d.out.push_back(0);
  d.out.push_back(scan);
}

void emit(KeyDecoder& d, int ch) {
  // A NUL (Ctrl-@, Ctrl-Space) is the PC's extended key 0 and scan code 3,
  // never a lone 0, which would make the next key its scan code.
  if (ch == 0) return emit_ext(d, KBD_NUL);
  if (ch == 0x7F) ch = 8;  // the terminal's Backspace
  if (ch == 10) ch = 13;   // Enter, whichever line end the terminal sends
  d.out.push_back(static_cast<uint8_t>(ch));
}

// The scan code of a curses key; 0 when the PC keyboard has no such key.
uint8_t curses_scan(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(10)) return static_cast<uint8_t>(KBD_F1 + code - KEY_F(1));
  switch (code) {
    case KEY_UP: return KBD_UP;
    case KEY_DOWN: return KBD_DOWN;
    case KEY_LEFT: return KBD_LEFT;
    case KEY_RIGHT: return KBD_RIGHT;
    case KEY_HOME: case KEY_A1: return KBD_HOME;
    case KEY_END: case KEY_C1: case KEY_LL: return KBD_END;
    case KEY_PPAGE: case KEY_A3: return KBD_PGUP;
    case KEY_NPAGE: case KEY_C3: return KBD_PGDN;
    case KEY_IC: return KBD_INS;
    case KEY_DC: return KBD_DEL;
    default: return 0;
  }
}

// The key of a final byte that names a cursor key (CSI or SS3 alike).
uint8_t final_scan(int f) {
  switch (f) {
    case 'A': return KBD_UP;
    case 'B': return KBD_DOWN;
    case 'C': return KBD_RIGHT;
    case 'D': return KBD_LEFT;
    case 'H': return KBD_HOME;
    case 'F': return KBD_END;
    default: return 0;
  }
}

// ESC [ n ~ with the first parameter n.
uint8_t tilde_scan(int n) {
  switch (n) {
    case 1: case 7: return KBD_HOME;
    case 2: return KBD_INS;
    case 3: return KBD_DEL;
    case 4: case 8: return KBD_END;
    case 5: return KBD_PGUP;
    case 6: return KBD_PGDN;
    case 11: case 12: case 13: case 14: case 15:
      return static_cast<uint8_t>(KBD_F1 + n - 11);
    case 17: case 18: case 19: case 20: case 21:
      return static_cast<uint8_t>(KBD_F1 + 5 + n - 17);
    default: return 0;
  }
}

void deliver_pending(KeyDecoder& d) {
  for (int i = 0; i < d.pending_len; ++i) emit(d, d.pending[i]);
  d.pending_len = 0;
}

void finish_sequence(KeyDecoder& d, uint8_t scan) {
  d.pending_len = 0;
  if (scan) emit_ext(d, scan);  // an unknown complete sequence is dropped
}

// The first parameter of the CSI sequence held in pending (after ESC [).
int first_param(const KeyDecoder& d) {
  int n = 0;
  for (int i = 2; i < d.pending_len; ++i) {
    int c = d.pending[i];
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 1000) break;
  }
  return n;
}

// Looks at the pending sequence after a byte was added: complete, still
// open, or not a sequence at all. Returns false when the last byte has to be
// taken again on its own.
bool advance(KeyDecoder& d) {
  int n = d.pending_len;
  int c = d.pending[n - 1];
  if (n == 2) {
    if (c == '[' || c == 'O') return true;
    // Esc and another key (Alt+key on most terminals): both stand for themselves.
    d.pending_len = 1;
    deliver_pending(d);
    return false;
  }
  if (d.pending[1] == 'O') {
    if (c >= 'P' && c <= 'S')
      return finish_sequence(d, static_cast<uint8_t>(KBD_F1 + c - 'P')), true;
    if (c == 'M') {  // keypad Enter
      d.pending_len = 0;
      emit(d, 13);
      return true;
    }
    if (c >= '0' && c <= '9') return true;  // a modifier inside SS3 (ESC O 5 A)
    if (c >= 0x40 && c <= 0x7E) return finish_sequence(d, final_scan(c)), true;
    d.pending_len = n - 1;
    deliver_pending(d);
    return false;
  }
  // CSI. The Linux console's F1-F5 are ESC [ [ A..E.
  if (n == 3 && c == '[') return true;
  if (n == 4 && d.pending[2] == '[') {
    if (c >= 'A' && c <= 'E')
      return finish_sequence(d, static_cast<uint8_t>(KBD_F1 + c - 'A')), true;
    return finish_sequence(d, 0), true;
  }
  if (c >= 0x20 && c <= 0x3F) return true;  // parameter and intermediate bytes
  if (c >= 0x40 && c <= 0x7E) {
    uint8_t scan = c == '~' ? tilde_scan(first_param(d)) : final_scan(c);
    finish_sequence(d, scan);
    return true;
  }
  // A control byte inside the sequence: what came before was no key.
  d.pending_len = n - 1;
  deliver_pending(d);
  return false;
}

}  // namespace

void keydec_reset(KeyDecoder& d) {
  d.pending_len = 0;
  d.since = 0;
  d.out.clear();
}

void keydec_feed(KeyDecoder& d, int code, double now) {
  if (code >= 256) {
    deliver_pending(d);
    if (code == KEY_BACKSPACE) return emit(d, 8);
    if (code == KEY_ENTER) return emit(d, 13);
    if (uint8_t scan = curses_scan(code)) emit_ext(d, scan);
    return;
  }
  if (code < 0) return;
  if (d.pending_len == 0) {
    if (code == ESC) {
      d.pending[0] = ESC;
      d.pending_len = 1;
      d.since = now;
      return;
    }
    return emit(d, code);
  }
  if (d.pending_len == static_cast<int>(sizeof d.pending / sizeof d.pending[0])) {
    // Longer than any key: not a key.
    deliver_pending(d);
    return keydec_feed(d, code, now);
  }
  d.pending[d.pending_len++] = code;
  if (!advance(d)) keydec_feed(d, code, now);
}

void keydec_expire(KeyDecoder& d, double now) {
  if (d.pending_len > 0 && now >= keydec_deadline(d)) deliver_pending(d);
}

double keydec_deadline(const KeyDecoder& d) {
  return d.pending_len > 0 ? d.since + KEYDEC_ESC_DELAY : INFINITY;
}

int keydec_pop(KeyDecoder& d) {
  if (d.out.empty()) return -1;
  int k = d.out.front();
  d.out.pop_front();
  return k;
}

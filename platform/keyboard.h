#pragma once
// The local keyboard as a PC keyboard: bytes, with an extended key arriving as
// 0 followed by its scan code (NUL 3, F1-F10 59-68, Home 71, Up 72, PgUp 73,
// Left 75, Right 77, End 79, Down 80, PgDn 81, Ins 82, Del 83). Backspace is 8,
// Enter 13, a lone Esc 27. Headless: no keys ever arrive.
#include <cstdint>

// The scan codes, named with the unit's prefix (curses names its own key
// codes KEY_UP and so on, as macros).
inline constexpr uint8_t KBD_NUL = 3, KBD_F1 = 59, KBD_F10 = 68, KBD_HOME = 71, KBD_UP = 72,
                         KBD_PGUP = 73, KBD_LEFT = 75, KBD_RIGHT = 77, KBD_END = 79, KBD_DOWN = 80,
                         KBD_PGDN = 81, KBD_INS = 82, KBD_DEL = 83;

// True when a key byte can be read at once. Never blocks (polls the terminal).
bool kbd_pressed();
// Takes the next key byte, or -1 when none is there; never blocks. The
// blocking read, kbd_read, is one of the waits (waiting.h).
int kbd_take();
// The keyboard buffer that the door kit feeds: a ring of 16 entries (character
// and scan code) of which 15 can be full, as the PC's. Returns false, dropping
// the key, when it is full. kbd_pressed and kbd_take consult it first.
bool kbd_stuff(uint8_t ch, uint8_t scan = 0);
// Drops every key waiting (queue and terminal).
void kbd_flush();

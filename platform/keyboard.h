#pragma once
// The local keyboard as a PC keyboard: bytes, with an extended key arriving as
// 0 followed by its scan code (F1-F10 59-68, Home 71, Up 72, PgUp 73, Left 75,
// Right 77, End 79, Down 80, PgDn 81, Ins 82, Del 83). Backspace is 8, Enter 13,
// a lone Esc 27. Headless: no keys ever arrive.
#include <cstdint>

inline constexpr uint8_t KEY_F1 = 59, KEY_F10 = 68, KEY_HOME = 71, KEY_UP = 72, KEY_PGUP = 73,
                         KEY_LEFT = 75, KEY_RIGHT = 77, KEY_END = 79, KEY_DOWN = 80,
                         KEY_PGDN = 81, KEY_INS = 82, KEY_DEL = 83;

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

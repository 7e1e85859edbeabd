#pragma once
// The game's one pseudo-random generator: a 32-bit state stepped as
// S := S * 134775813 + 1 (mod 2^32); a draw below n is the high 16 bits of the
// 48-bit product S * n. The level file's scrambling uses the same generator,
// so reading a level sets its state.
#include <cstdint>

extern uint32_t RandSeed;

// Sets the state.
void SetRandSeed(uint32_t seed);
// Reseeds from the time of day: hours, minutes, seconds and hundredths packed
// into the four bytes, hours highest.
void Randomize();
// Steps the state and draws a number below n (n >= 1; for n = 256 the top byte).
uint16_t Random(uint16_t n);

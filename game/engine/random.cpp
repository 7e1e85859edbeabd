// The game's linear congruential generator (multiplier 0x08088405).
#include "game/engine/random.h"

#include "platform/clock.h"

// Each draw advances this one global state, so the same seed and the same calls give the same
// numbers.
uint32_t RandSeed = 0;

void SetRandSeed(uint32_t seed) { RandSeed = seed; }

void Randomize() {
  DosTime t = clock_time();
  RandSeed = (uint32_t(t.hour & 0xFF) << 24) | (uint32_t(t.minute & 0xFF) << 16) |
             (uint32_t(t.second & 0xFF) << 8) | uint32_t(t.hundredths & 0xFF);
}

uint16_t Random(uint16_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  // Widened to 64 bits so the product cannot wrap.
  return uint16_t((uint64_t(RandSeed) * n) >> 32);
}

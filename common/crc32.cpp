// CRC-32 of the IEEE 802.3 polynomial, reflected, as the level check value and
// the codewords use it: start value all ones, no final inversion.
#include "common/common.h"

namespace {
constexpr uint32_t table_entry(uint32_t n) {
  uint32_t c = n;
  for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  return c;
}
struct Table {
  uint32_t v[256];
};
constexpr Table make_table() {
  Table t{};
  for (uint32_t n = 0; n < 256; ++n) t.v[n] = table_entry(n);
  return t;
}
constexpr Table kTable = make_table();
static_assert(kTable.v[1] == 0x77073096u);
}  // namespace

const uint32_t Crc32_Table[256] = {
#define E(i) kTable.v[i]
#define E8(i) E(i), E(i + 1), E(i + 2), E(i + 3), E(i + 4), E(i + 5), E(i + 6), E(i + 7)
#define E64(i) E8(i), E8(i + 8), E8(i + 16), E8(i + 24), E8(i + 32), E8(i + 40), E8(i + 48), E8(i + 56)
    E64(0), E64(64), E64(128), E64(192)
#undef E64
#undef E8
#undef E
};

uint32_t Crc32_Update(uint8_t b, uint32_t crc) {
  return (crc >> 8) ^ Crc32_Table[(crc ^ b) & 0xFF];
}

uint32_t Crc32_Str(const std::string& s) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : s) crc = Crc32_Update(c, crc);
  return crc;
}

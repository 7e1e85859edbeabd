// Code page 437 and Unicode, both ways, as the display, the picture tool and
// the tests' screen pictures share them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/common.h"
#include "platform/cp437_unicode.h"

namespace {

// Every byte's glyph leads back to the byte; byte 0 shows as a blank and
// comes back as the space.
TEST(Cp437Unicode, EveryByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    const int want = b == 0 ? 0x20 : b;
    EXPECT_EQ(cp437_from_unicode(CP437_UNICODE[b]), want) << "byte " << b;
  }
  std::set<char32_t> glyphs(std::begin(CP437_UNICODE) + 1, std::end(CP437_UNICODE));
  EXPECT_EQ(glyphs.size(), 255u);  // no two bytes (beyond 0 and the space) share a glyph
}

TEST(Cp437Unicode, GlyphsAndRefusals) {
  struct Case {
    char32_t u;
    int byte;  // -1: not in the code page
  } cases[] = {
      {U'A', 'A'},     {U'~', '~'},     {0x263A, 0x01},  {0x2302, 0x7F},  {0x00C7, 0x80},
      {0x2500, 0xC4},  {0x2588, 0xDB},  {0x00A0, 0xFF},  {0x0000, -1},    {0x001B, -1},
      {0x007F, -1},    {0x0085, -1},    {0x20AC, -1},    {0x1F600, -1},   {0xFFFD, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437_from_unicode(c.u), c.byte) << std::hex << static_cast<uint32_t>(c.u);
  static_assert(cp437_from_unicode(0x2551) == 0xBA);  // usable where a constant is needed
}

TEST(Cp437Unicode, Utf8OfEachWidth) {
  EXPECT_EQ(cp437_utf8('A'), "A");
  EXPECT_EQ(cp437_utf8(0x00), " ");
  EXPECT_EQ(cp437_utf8(0x81), "\xC3\xBC");       // u with diaeresis
  EXPECT_EQ(cp437_utf8(0xDB), "\xE2\x96\x88");   // full block
  EXPECT_EQ(cp437_utf8(0xFF), "\xC2\xA0");       // no-break space
}

// The stand-ins keep printable ASCII as it is and replace everything else with
// printable ASCII; both tables stay what the screen has always shown (their
// CRC-32 as this program computes it).
TEST(Cp437Unicode, AsciiStandInsAndBothTablesUnchanged) {
  std::string ascii, unicode;
  for (int b = 0; b < 256; ++b) {
    const char a = CP437_ASCII[b];
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "byte " << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(a, static_cast<char>(b));
    }
    ascii += a;
    for (int k = 0; k < 4; ++k) unicode += static_cast<char>(CP437_UNICODE[b] >> (8 * k));
  }
  EXPECT_EQ(std::string(CP437_ASCII + 0xB3, 14), "|++++++|++++++");
  EXPECT_EQ(Crc32_Str(ascii), 0xC19D68DFu);
  EXPECT_EQ(Crc32_Str(unicode), 0xC04F97EEu);
}

}  // namespace

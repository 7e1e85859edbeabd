// Text, number and CRC-32 routines of the common unit.
#include <gtest/gtest.h>

#include "common/common.h"

namespace {

// A letter is raised at the start or after a character that is neither a letter nor an apostrophe,
// and other letters are lowered. So the hyphen in "mary-ann" starts a word, while "o'neil" becomes
// "O'neil".
TEST(ProperName, WordsAndTheBbsRule) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"x", "X"},
      {"joe's bbs", "Joe's BBS"},
      {"mary-ann o'neil", "Mary-Ann O'neil"},
      {"BIG DAVE", "Big Dave"},
      {"the bbs of bbs", "The BBS Of Bbs"},  // only the first occurrence
      {"  two  spaces", "  Two  Spaces"},
      {"1st place", "1St Place"},  // a digit is not a letter
  };
  for (const Case& c : cases) EXPECT_EQ(Proper_Name(c.in), c.out) << "input: " << c.in;
}

TEST(TextRoutines, CaseAndPadding) {
  // Only a to z change; the byte 0x81, outside ASCII, passes through.
  EXPECT_EQ(Upper_Str("abc-XYZ \x81"), "ABC-XYZ \x81");
  EXPECT_EQ(Lower_Char('Q'), 'q');
  // '[' comes directly after 'Z' in ASCII, so this guards the upper end of the range.
  EXPECT_EQ(Lower_Char('['), '[');
  EXPECT_EQ(Pad_Right("ab", 5), "ab   ");
  // The width is a minimum: a longer text is not cut to it.
  EXPECT_EQ(Pad_Right("abcdef", 3), "abcdef");
  EXPECT_EQ(Pad_Left("ab", 5), "   ab");
  EXPECT_EQ(Pad_Left("abcdef", 3), "abcdef");
  EXPECT_EQ(Zero_Pad_Str("7", 3), "007");
  // A text never grows past 255 characters.
  EXPECT_EQ(Pad_Right("x", 400).size(), 255u);
  // No padding is needed here, yet the result is still cut to 255, so the limit covers the input
  // text too.
  EXPECT_EQ(Pad_Left(std::string(300, 'a'), 10).size(), 255u);
}

TEST(TextRoutines, ZeroPadAndTwoDigits) {
  EXPECT_EQ(Zero_Pad(7, 3), "007");
  EXPECT_EQ(Zero_Pad(1234, 3), "1234");
  // The zeros go in front of the finished text, sign included: "-5" has two characters, so one
  // zero precedes the minus.
  EXPECT_EQ(Zero_Pad(-5, 3), "0-5");
  EXPECT_EQ(Zero_Pad(0, 0), "0");
  EXPECT_EQ(Two_Digits(0), "00");
  EXPECT_EQ(Two_Digits(5), "05");
  EXPECT_EQ(Two_Digits(100), "100");
  EXPECT_EQ(Long_To_Str(-2147483647 - 1), "-2147483648");
}

// -1 is both the error result and a possible value, so callers can't tell the two apart. Leading
// spaces are accepted and trailing ones refused. The two columns differ where a number fits 32
// bits but not 16, as with 40000.
TEST(Numbers, StrToIntAndLong) {
  struct Case {
    const char* in;
    int32_t as_long;
    int16_t as_int;
  } cases[] = {
      {"$1F", 31, 31},
      {"12 ", -1, -1},  // trailing space
      {"  12", 12, 12},
      {"", -1, -1},
      {"+7", 7, 7},
      {"-40", -40, -40},
      {"$ff", 255, 255},
      {"$", -1, -1},
      {"-", -1, -1},
      {"1x", -1, -1},
      {"$1G", -1, -1},
      {"2147483647", 2147483647, -1},
      {"2147483648", -1, -1},  // beyond 32 bits
      {"-2147483648", -2147483647 - 1, -1},
      {"$FFFFFFFF", -1, -1},
      {"$100000000", -1, -1},
      {"40000", 40000, -1},  // outside 16 bits: an error, not a wrapped value
      {"-32768", -32768, -32768},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str_To_Long(c.in), c.as_long) << "input: " << c.in;
    EXPECT_EQ(Str_To_Int(c.in), c.as_int) << "input: " << c.in;
  }
  // The largest hexadecimal value accepted; $FFFFFFFF in the table is refused rather than read as
  // a negative number.
  EXPECT_EQ(Str_To_Long("$7FFFFFFF"), 2147483647);
}

// The door kit's reading: what Str_To_Int refuses beyond 16 bits keeps its low
// 16 bits here; what Str_To_Long refuses is still -1.
TEST(Numbers, StrToIntLow16KeepsTheLowBits) {
  // Values past 16 bits wrap: 40000 - 65536 = -25536, 70000 - 65536 = 4464 and -40000 + 65536 =
  // 25536. $1FFFF keeps $FFFF, which reads as -1, the same as a refusal.
  struct Case {
    const char* in;
    int16_t want;
  } cases[] = {
      {"7", 7},         {"-32768", -32768}, {"40000", -25536},     {"70000", 4464},
      {"65536", 0},     {"$1FFFF", -1},     {"2147483647", -1},    {"-40000", 25536},
      {"12 ", -1},      {"", -1},           {"2147483648", -1},    {"$12345", 0x2345},
  };
  for (const Case& c : cases) EXPECT_EQ(Str_To_Int_Low16(c.in), c.want) << "input: " << c.in;
}

// Values above the range stop at the largest one instead of wrapping, so the word 65535 gives
// 32767 and not -1. Fractions are dropped, not rounded: 59.99 gives 59.
TEST(Numbers, Clamping) {
  EXPECT_EQ(Real_To_Int(40000.0), 32767);
  EXPECT_EQ(Real_To_Int(12.9), 12);
  EXPECT_EQ(Real_To_Int(32767.0), 32767);
  EXPECT_EQ(Real_To_Long(1e12), 2147483647);
  EXPECT_EQ(Real_To_Long(59.99), 59);
  EXPECT_EQ(Word_To_Int(65535), 32767);
  EXPECT_EQ(Word_To_Int(32767), 32767);
  EXPECT_EQ(Word_To_Int(12), 12);
}

TEST(Crc32, KnownValuesWithoutFinalInversion) {
  EXPECT_EQ(Crc32_Table[1], 0x77073096u);
  EXPECT_EQ(Crc32_Table[255], 0x2D02EF8Du);
  // The usual CRC-32 of this text is 0xCBF43926; without the final inversion its complement
  // remains. Code comparing with standard CRC-32 values must invert the result first.
  EXPECT_EQ(Crc32_Str("123456789"), 0x340BC6D9u);
  EXPECT_EQ(Crc32_Str("abc"), 0xCADBBE3Du);
  EXPECT_EQ(Crc32_Str(""), 0xFFFFFFFFu);
  uint32_t crc = 0xFFFFFFFFu;
  // Feeding the bytes one at a time from the same start value must match Crc32_Str, so a checksum
  // can be built up in pieces.
  for (char c : std::string("abc")) crc = Crc32_Update(uint8_t(c), crc);
  EXPECT_EQ(crc, Crc32_Str("abc"));
}

}  // namespace

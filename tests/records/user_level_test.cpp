// User level records: the fields at their offsets, the grid row by row,
// lengths cut to their fields and the refusal of a cut record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "records/user_level.h"

namespace {

UserLevel Sample() {
  UserLevel l;
  l.name = "Maze";
  l.author = "Me";
  for (int y = 0; y < LEVEL_ROWS; ++y)
    for (int x = 0; x < LEVEL_COLS; ++x) l.grid[y][x] = static_cast<uint8_t>((x + 3 * y) % 23);
  return l;
}

TEST(UserLevel, FieldsAtTheirOffsetsAndBack) {
  const UserLevel l = Sample();
  const UserLevelBytes b = EncodeUserLevel(l);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 5), "\x04Maze");
  EXPECT_EQ(b[5], 0);
  EXPECT_EQ(std::string(b.begin() + 51, b.begin() + 54), "\x02Me");
  EXPECT_EQ(b[92], l.grid[0][0]);
  EXPECT_EQ(b[92 + 1], l.grid[0][1]);  // row 1 first, column by column
  EXPECT_EQ(b[92 + 87], l.grid[1][0]);
  EXPECT_EQ(b[2788], l.grid[30][86]);
  const UserLevel back = *DecodeUserLevel(b);
  EXPECT_EQ(back.name, "Maze");
  EXPECT_EQ(back.author, "Me");
  EXPECT_EQ(std::memcmp(back.grid, l.grid, sizeof l.grid), 0);
}

// A length byte above its field never reads into the next field.
TEST(UserLevel, OverlongLengthsAreCut) {
  UserLevelBytes b = EncodeUserLevel(Sample());
  b[0] = 255;
  b[51] = 41;
  const UserLevel back = *DecodeUserLevel(b);
  EXPECT_EQ(back.name.size(), 50u);
  EXPECT_EQ(back.author.size(), 40u);
  EXPECT_EQ(back.author.substr(0, 2), "Me");
}

TEST(UserLevel, CutRecordIsRefused) {
  const UserLevelBytes b = EncodeUserLevel(Sample());
  EXPECT_FALSE(DecodeUserLevel(std::span<const uint8_t>(b.data(), USER_RECORD_BYTES - 1)));
  EXPECT_FALSE(DecodeUserLevel(std::span<const uint8_t>()));
}

}  // namespace

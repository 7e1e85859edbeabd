// The level record: scrambling, the check value, the tail's name and author,
// and the decoder's refusal of a cut record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/common.h"
#include "records/level_record.h"
#include "support/maze_text.h"

namespace {

// Tile codes as the game knows them; the record carries any byte.
constexpr uint8_t kWall = 1, kPellet = 6, kPowerPellet = 7, kGhostStart = 17, kPlayerStart = 18;

MazeGrid playable_grid() {
  MazeGrid g{};
  auto set = [&g](int c, int r, uint8_t t) { g.cells[MazeIndex(c, r)] = t; };
  for (int c = 1; c <= MAZE_COLS; ++c) {
    set(c, 1, kWall);
    set(c, MAZE_ROWS, kWall);
  }
  for (int r = 2; r < MAZE_ROWS; ++r)
    for (int c = 3; c <= 75; ++c) set(c, r, kPellet);
  set(10, 10, kPlayerStart);
  set(40, 10, kGhostStart);
  set(3, 2, kPowerPellet);
  return g;
}


std::span<const uint8_t> Span(const LevelRecord& rec, size_t n = LEVEL_RECORD_BYTES) {
  return std::span<const uint8_t>(rec.bytes, n);
}

// A record whose stored grid bytes are all zero: the unscrambled bytes follow
// from the seed and the constant alone.
TEST(LevelRecord, UnscrambleKnownBytes) {
  LevelRecord rec{};
  UnscrambleGrid(rec);
  const uint8_t* g = rec.bytes + LEVEL_GRID_OFFSET;
  EXPECT_EQ(g[0], 148);
  EXPECT_EQ(g[1], 173);
  EXPECT_EQ(g[2], 227);
  EXPECT_EQ(g[3], 7);
  EXPECT_EQ(g[1615], 120);
  EXPECT_EQ(g[1616], 151);
  EXPECT_EQ(rec.bytes[LEVEL_GRID_OFFSET - 1], 0);  // nothing outside the grid
  EXPECT_EQ(rec.bytes[LEVEL_TAIL_OFFSET], 0);
}

TEST(LevelRecord, ScrambleIsTheInverseOfUnscramble) {
  MazeGrid g = playable_grid();
  LevelRecord rec = SealedRecordAmidPattern(g);
  EXPECT_NE(std::memcmp(rec.bytes + LEVEL_GRID_OFFSET, g.cells, MAZE_CELLS), 0);
  UnscrambleGrid(rec);
  MazeGrid back;
  LevelGridOf(rec, back);
  EXPECT_EQ(std::memcmp(back.cells, g.cells, MAZE_CELLS), 0);
  EXPECT_EQ(GridCheckValue(rec), LevelStoredCheck(rec));
}

TEST(LevelRecord, CheckValueWalksRowsOverEightyColumns) {
  LevelRecord rec{};
  for (int i = 0; i < LEVEL_RECORD_BYTES; ++i) rec.bytes[i] = uint8_t(i * 13 + 5);
  uint32_t crc = 0xFFFFFFFFu;
  std::string walk;
  for (int r = 1; r <= 21; ++r)
    for (int c = 1; c <= 80; ++c) walk += char(rec.bytes[8 + (c - 1) * 21 + (r - 1)]);
  crc = Crc32_Str(walk);
  EXPECT_EQ(GridCheckValue(rec), crc);
}

// The bytes the check value covers: the check itself, the grid and the first
// 63 tail bytes; a change anywhere else leaves the record valid.
TEST(LevelRecord, DecodeComparesTheCheckValue) {
  const MazeGrid g = playable_grid();
  const LevelRecord good = SealedRecordAmidPattern(g);
  const int offsets_valid[][2] = {{0, 1},    {3, 1},    {4, 0},    {8, 0},    {1624, 0}, {1625, 0},
                                  {1660, 0}, {1687, 0}, {1688, 1}, {2000, 1}, {2648, 1}};
  for (const auto& [offset, valid] : offsets_valid) {
    LevelRecord rec = good;
    rec.bytes[offset] ^= 0x5A;
    const std::optional<LevelRead> read = DecodeLevelRecord(Span(rec));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->check_ok, valid == 1) << "byte " << offset;
  }
  const LevelRead read = *DecodeLevelRecord(Span(good));
  MazeGrid back;
  LevelGridOf(read.plain, back);
  EXPECT_EQ(std::memcmp(back.cells, g.cells, MAZE_CELLS), 0);
  EXPECT_EQ(std::memcmp(read.plain.bytes, good.bytes, LEVEL_GRID_OFFSET), 0);
  EXPECT_EQ(std::memcmp(read.plain.bytes + LEVEL_TAIL_OFFSET, good.bytes + LEVEL_TAIL_OFFSET,
                        LEVEL_RECORD_BYTES - LEVEL_TAIL_OFFSET),
            0);
}

TEST(LevelRecord, CutRecordIsRefusedAndALongerSpanReadsOneRecord) {
  const LevelRecord good = SealedRecordAmidPattern(playable_grid());
  EXPECT_FALSE(DecodeLevelRecord(Span(good, 0)));
  EXPECT_FALSE(DecodeLevelRecord(Span(good, LEVEL_RECORD_BYTES - 1)));
  uint8_t two[2 * LEVEL_RECORD_BYTES];
  std::memcpy(two, good.bytes, LEVEL_RECORD_BYTES);
  std::memset(two + LEVEL_RECORD_BYTES, 0xEE, LEVEL_RECORD_BYTES);
  const std::optional<LevelRead> read = DecodeLevelRecord(two);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->check_ok);
}

// Every build of the same map gives the same bytes: zero but for the check
// value, the scrambled grid and the two texts.
TEST(LevelRecord, MadeRecordsCarryNameAndAuthorAndZerosElsewhere) {
  const MazeGrid g = playable_grid();
  LevelRecord rec;
  MakeLevelRecord(g, "The Name", std::string(60, 'a'), rec);
  EXPECT_EQ(LevelRecordName(rec), "The Name");
  EXPECT_EQ(LevelRecordAuthor(rec), std::string(40, 'a'));  // cut to its field
  for (int i : {0, 3, LEVEL_TAIL_OFFSET, LEVEL_NAME_OFFSET - 1, LEVEL_AUTHOR_OFFSET + 41, 2648})
    EXPECT_EQ(rec.bytes[i], 0) << i;
  const LevelRead read = *DecodeLevelRecord(Span(rec));
  EXPECT_TRUE(read.check_ok);
  MazeGrid back;
  LevelGridOf(read.plain, back);
  EXPECT_EQ(std::memcmp(back.cells, g.cells, MAZE_CELLS), 0);
}

TEST(LevelRecord, TheScramblingEndsTheGeneratorAfterOneDrawPerCell) {
  uint32_t s = LEVEL_SCRAMBLE_SEED;
  for (int i = 0; i < 1617; ++i) s = s * 134775813u + 1u;
  EXPECT_EQ(LevelScrambleEndState(), s);
}

}  // namespace

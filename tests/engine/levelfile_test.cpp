// Tile tables, the generator and the level file as the game reads it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "common/common.h"
#include "game/engine/levelfile.h"
#include "game/engine/random.h"
#include "platform/testbackend.h"
#include "records/tiles.h"
#include "support/files.h"
#include "support/maze_text.h"
#include "support/fresh_game.h"
#include "support/tempdir.h"

namespace {

// Checks a few tiles by literal value, then runs through the codes from 0 to TILE_COUNT - 1 to
// show that code to key and key to code agree.
TEST(Tiles, TablesAndLookUps) {
  EXPECT_EQ(TileGlyph(TILE_FLOOR), 0x20);
  EXPECT_EQ(TileColour(TILE_FLOOR), 7);
  EXPECT_EQ(TileGlyph(TILE_PELLET), 0xF9);
  EXPECT_EQ(TileColour(TILE_PELLET), 14);
  EXPECT_EQ(TileGlyph(TILE_RANDOM_BONUS), 0xA8);
  EXPECT_EQ(TileColour(TILE_RANDOM_BONUS), 15);
  EXPECT_STREQ(TileName(TILE_SECOND_KEY_WALL), "Second Key Wall");
  EXPECT_EQ(TileKey(TILE_POWER_PELLET), '!');
  EXPECT_EQ(TileFromKey('w'), TILE_WALL);
  EXPECT_EQ(TileFromKey(0xA8), TILE_RANDOM_BONUS);
  // -1 means no tile has this key; it cannot be taken for a tile, as codes start at 0.
  EXPECT_EQ(TileFromKey('X'), -1);
  for (int t = 0; t < TILE_COUNT; ++t) {
    EXPECT_LE(std::strlen(TileNames[t]), size_t(TILE_NAME_MAX));
    EXPECT_EQ(TileFromKey(TileKeys[t]), t);  // editor keys are distinct
  }
  // A damaged file's code answers as Floor instead of reading past a table.
  EXPECT_EQ(TileGlyph(200), 0x20);
  // 21 is the first code past the last tile, so it catches a bound that is off by one, which 200
  // would not.
  EXPECT_STREQ(TileName(21), "Floor");
}

TEST(Maze, ColumnMajorCells) {
  MazeGrid g;
  MazeClear(g);
  MazeSet(g, 2, 1, TILE_WALL);
  MazeSet(g, 1, 2, TILE_PELLET);
  EXPECT_EQ(g.cells[21], TILE_WALL);  // (2,1): one column of 21 further
  EXPECT_EQ(g.cells[1], TILE_PELLET);
  // Columns and rows count from 1: (77 - 1) * 21 + (21 - 1) = 1616, the last of the 1617 cells.
  EXPECT_EQ(MazeIndex(77, 21), 1616);
  EXPECT_EQ(MazeAt(g, 0, 5), TILE_WALL);  // outside reads as Wall
  EXPECT_EQ(MazeAt(g, 78, 1), TILE_WALL);
  // Unchecked, row 22 of column 5 would give index 4 * 21 + 21 = 105, which is cell (6,1), not
  // memory outside the array.
  MazeSet(g, 5, 22, TILE_PELLET);  // outside: ignored
}

TEST(Random, StepAndDraw) {
  // S := S * 134775813 + 1; a draw below 256 is the state's top byte.
  SetRandSeed(LEVEL_SCRAMBLE_SEED);
  const uint16_t bytes[] = {0x41, 0x90, 0xEA, 0xEE, 0x95};
  for (uint16_t b : bytes) EXPECT_EQ(Random(256), b);
  SetRandSeed(12345);
  // A draw is the new state times the limit, divided by 2^32. The first step from 12345 gives
  // 1655067934; times 6 over 2^32 is 2.31, so the draw is 2.
  const uint16_t below6[] = {2, 1, 0, 3, 3};
  for (uint16_t v : below6) EXPECT_EQ(Random(6), v);
  EXPECT_EQ(RandSeed, 0xA23886DAu);
}

TEST(Random, ReseedPacksTheTimeOfDay) {
  TbOptions o;
  // 13:45:30.07, one byte for each part with the hour on top and hundredths of a second at the
  // bottom: 0x0D2D1E07.
  o.time_of_day = 13 * 3600 + 45 * 60 + 30.07;
  tb_reset(o);
  Randomize();
  EXPECT_EQ(RandSeed, (13u << 24) | (45u << 16) | (30u << 8) | 7u);
}

// The base grid for the tests below, whose expected counts depend on it. Pellets fill rows 2 to 20
// of columns 3 to 75, 19 * 73 = 1387 cells; the two starts replace two of them, leaving 1385. The
// Power Pellet counts as a pellet too.
MazeGrid playable_grid() {
  MazeGrid g;
  MazeClear(g);
  for (int c = 1; c <= MAZE_COLS; ++c) {
    MazeSet(g, c, 1, TILE_WALL);
    MazeSet(g, c, MAZE_ROWS, TILE_WALL);
  }
  for (int r = 2; r < MAZE_ROWS; ++r)
    for (int c = 3; c <= 75; ++c) MazeSet(g, c, r, TILE_PELLET);
  MazeSet(g, 10, 10, TILE_PLAYER_START);
  MazeSet(g, 40, 10, TILE_GHOST_START);
  MazeSet(g, 3, 2, TILE_POWER_PELLET);
  return g;
}


struct LevelFileTest : ::testing::Test {
  TempDir dir;
  void SetUp() override { FreshGame(); }
  // Runs even when an ASSERT has left a test early with the file open, and also after tests that
  // closed it themselves, so closing twice has to be harmless.
  void TearDown() override { CloseLevelFile(); }
  // Lays the records end to end as raw bytes, with extra after the last one. No records and no
  // extra give an empty file, not a missing one.
  void write(const std::vector<LevelRecord>& recs, const std::string& extra = "") {
    std::string bytes;
    for (const LevelRecord& r : recs)
      bytes.append(reinterpret_cast<const char*>(r.bytes), sizeof r.bytes);
    WriteFile(LEVEL_FILE_NAME, bytes + extra);
  }
};

// Damages one byte of the second record at a time. The pairs 3 and 4, and 1687 and 1688, mark the
// edges of what the check covers: bytes before 4 and from 1688 on may change unnoticed.
TEST_F(LevelFileTest, ChangedBytesAndTheCheckValue) {
  LevelRecord good = SealedRecordAmidPattern(playable_grid());
  struct Case {
    int offset;
    bool still_valid;
  } cases[] = {{0, true},     {3, true},     {4, false},    {8, false},    {1624, false},
               {1625, false}, {1660, false}, {1687, false}, {1688, true},  {2000, true},
               {2648, true}};
  for (const Case& c : cases) {
    LevelRecord rec = good;
    // XOR with a nonzero value changes the byte whatever it held, so no case passes by writing the
    // same value back.
    rec.bytes[c.offset] ^= 0x5A;
    write({good, rec});
    ASSERT_TRUE(OpenLevelFile());
    ASSERT_EQ(LevelCount(), 2);
    EXPECT_TRUE(ReadLevel(1));
    EXPECT_EQ(ReadLevel(2), c.still_valid) << "byte " << c.offset;
    CloseLevelFile();
  }
}

TEST_F(LevelFileTest, ReadLevelGivesTheGridAndRefusesNumbersOutsideTheFile) {
  MazeGrid g = playable_grid();
  write({SealedRecordAmidPattern(g)}, std::string(100, 'x'));  // a partial record is not a level
  ASSERT_TRUE(OpenLevelFile());
  EXPECT_EQ(LevelCount(), 1);
  EXPECT_FALSE(ReadLevel(0));
  // Levels count from 1, so 2 would begin in the 100 stray bytes.
  EXPECT_FALSE(ReadLevel(2));
  ASSERT_TRUE(ReadLevel(1));
  MazeGrid back;
  // ReadLevel leaves the record in LevelBuffer; the grid is taken from there, so this has to
  // follow a successful read.
  LevelGridOf(LevelBuffer, back);
  EXPECT_EQ(std::memcmp(back.cells, g.cells, MAZE_CELLS), 0);
  int pellets = 0;
  EXPECT_TRUE(ValidateGrid(back, pellets));
  EXPECT_EQ(pellets, 19 * 73 - 2);
}

// The scrambling draws from the game's generator: a read leaves it where the
// last of the grid's 1617 draws leaves it, whatever the record holds.
TEST_F(LevelFileTest, ReadLevelLeavesTheGeneratorAfterTheScrambling) {
  write({SealedRecordAmidPattern(playable_grid())});
  ASSERT_TRUE(OpenLevelFile());
  SetRandSeed(LEVEL_SCRAMBLE_SEED);
  for (int i = 0; i < MAZE_CELLS; ++i) Random(256);
  const uint32_t after_scrambling = RandSeed;
  // Moves the state away from the expected one, so the test passes only if ReadLevel sets the seed
  // itself.
  SetRandSeed(12345);
  ASSERT_TRUE(ReadLevel(1));
  EXPECT_EQ(RandSeed, after_scrambling);
}

TEST_F(LevelFileTest, EmptyMissingAndReadOnlyFiles) {
  EXPECT_FALSE(OpenLevelFile());
  EXPECT_EQ(LevelCount(), 0);
  write({});
  ASSERT_TRUE(OpenLevelFile());
  EXPECT_EQ(LevelCount(), 0);
  EXPECT_FALSE(ReadLevel(1));
  CloseLevelFile();
  // Only read: a file that may not be written is played all the same.
  ::chmod(LEVEL_FILE_NAME, 0444);
  EXPECT_TRUE(OpenLevelFile());
  CloseLevelFile();
  ::chmod(LEVEL_FILE_NAME, 0);
  // Permission bits do not stop the superuser, so only the last check is skipped; the ones above
  // have already run.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may read any file";
  EXPECT_FALSE(OpenLevelFile());
}

TEST_F(LevelFileTest, AtMost254LevelsCount) {
  LevelRecord rec = SealedRecordAmidPattern(playable_grid());
  // Two records more than the limit: level 255 is refused although its record is in the file. A
  // count kept in one byte would wrap to 0 here.
  write(std::vector<LevelRecord>(256, rec));
  ASSERT_TRUE(OpenLevelFile());
  EXPECT_EQ(LevelCount(), 254);
  EXPECT_TRUE(ReadLevel(254));
  EXPECT_FALSE(ReadLevel(255));
}

// Each case changes one fresh playable grid. The pellet count is expected for refused grids too,
// so ValidateGrid has to finish counting before it answers.
TEST(ValidateGrid, StartsPowerPelletsAndCodes) {
  struct Case {
    const char* what;
    void (*change)(MazeGrid&);
    bool valid;
    int pellets;
  } cases[] = {
      {"playable", [](MazeGrid&) {}, true, 1385},
      {"two Player Starts", [](MazeGrid& g) { MazeSet(g, 20, 5, TILE_PLAYER_START); }, false, 1384},
      {"no Player Start", [](MazeGrid& g) { MazeSet(g, 10, 10, TILE_FLOOR); }, false, 1385},
      {"two Ghost Starts", [](MazeGrid& g) { MazeSet(g, 20, 5, TILE_GHOST_START); }, false, 1384},
      {"no Power Pellet", [](MazeGrid& g) { MazeSet(g, 3, 2, TILE_PELLET); }, false, 1385},
      {"a tile code above 20", [](MazeGrid& g) { MazeSet(g, 20, 5, 21); }, false, 1384},
      // The maze drawing looks for the starts from column 2 on.
      {"Player Start in column 1", [](MazeGrid& g) {
         // The old start becomes a pellet again and the new one replaces a Wall, so the count
         // rises from 1385 to 1386.
         MazeSet(g, 10, 10, TILE_PELLET);
         MazeSet(g, 1, 21, TILE_PLAYER_START);
       }, false, 1386},
      {"Ghost Start in column 1", [](MazeGrid& g) {
         MazeSet(g, 40, 10, TILE_PELLET);
         MazeSet(g, 1, 1, TILE_GHOST_START);
       }, false, 1386},
      {"both starts in column 2", [](MazeGrid& g) {
         MazeSet(g, 10, 10, TILE_PELLET);
         MazeSet(g, 40, 10, TILE_PELLET);
         MazeSet(g, 2, 1, TILE_PLAYER_START);
         MazeSet(g, 2, 21, TILE_GHOST_START);
       }, true, 1387},
      {"power pellet only", [](MazeGrid& g) {
         // Only plain pellets go; the Power Pellet at (3,2) stays and is the one counted.
         for (int c = 3; c <= 75; ++c)
           for (int r = 2; r < MAZE_ROWS; ++r)
             if (MazeAt(g, c, r) == TILE_PELLET) MazeSet(g, c, r, TILE_FLOOR);
       }, true, 1},
      {"no pellets at all", [](MazeGrid& g) {
         // TileIsPellet also matches the Power Pellet, so nothing is left to count.
         for (int c = 3; c <= 75; ++c)
           for (int r = 2; r < MAZE_ROWS; ++r)
             if (TileIsPellet(MazeAt(g, c, r))) MazeSet(g, c, r, TILE_FLOOR);
       }, false, 0},
  };
  for (const Case& c : cases) {
    MazeGrid g = playable_grid();
    c.change(g);
    // No case expects -1, so a count that was never written shows up as a failure.
    int pellets = -1;
    EXPECT_EQ(ValidateGrid(g, pellets), c.valid) << c.what;
    EXPECT_EQ(pellets, c.pellets) << c.what;
  }
}

// A record with a right check value whose grid is not playable is refused
// by the validation after the read, not by the check.
TEST_F(LevelFileTest, CheckValueRightButGridInvalid) {
  MazeGrid g = playable_grid();
  MazeSet(g, 30, 15, TILE_PLAYER_START);
  // Sealing comes after the second start is set, so the check value fits the bad grid; a change
  // made after sealing would already fail in ReadLevel.
  write({SealedRecordAmidPattern(g)});
  ASSERT_TRUE(OpenLevelFile());
  ASSERT_TRUE(ReadLevel(1));
  MazeGrid back;
  LevelGridOf(LevelBuffer, back);
  int pellets;
  EXPECT_FALSE(ValidateGrid(back, pellets));
}

}  // namespace

#pragma once
// A record of the level file "PLGR.LVL": 2649 bytes, level n in record n - 1.
// A record holds a check value and the scrambled maze grid:
//   0..3        not read by the game; written as zero
//   4..7        check value, unsigned 32-bit little-endian
//   8..1624     the grid, column by column, scrambled
//   1625..1687  not read, but covered by the check value; written as zero
//   1688        level name, a text field of 50 characters (length byte first)
//   1739        author, a text field of 40 characters
//   1780..2648  not read; written as zero
// The name and author are this system's writer's choice: records that another
// writer made may hold anything there. The scrambling seed (0x52474C50) and the
// constant added to the last grid byte (0x3D) are settings of the file format:
// a file is readable only with the values it was written with.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "records/maze.h"

inline constexpr int LEVEL_RECORD_BYTES = 2649;
inline constexpr int LEVEL_CHECK_OFFSET = 4;
inline constexpr int LEVEL_GRID_OFFSET = 8;
inline constexpr int LEVEL_TAIL_OFFSET = LEVEL_GRID_OFFSET + MAZE_CELLS;  // 1625
inline constexpr int LEVEL_CHECKED_TAIL = 63;  // tail bytes the check value covers
inline constexpr int LEVEL_NAME_OFFSET = 1688;
inline constexpr int LEVEL_AUTHOR_OFFSET = 1739;
inline constexpr int LEVEL_RECORD_NAME_MAX = 50;
inline constexpr int LEVEL_RECORD_AUTHOR_MAX = 40;
inline constexpr int LEVEL_MAX_COUNT = 254;
inline constexpr uint32_t LEVEL_SCRAMBLE_SEED = 0x52474C50;
inline constexpr uint8_t LEVEL_SCRAMBLE_ADD = 0x3D;

// The scrambling draws one byte per grid cell from the game's generator
// (S := S * 134775813 + 1, the state's top byte), started at the seed; this is
// the generator's state after the last of them. The game's reader leaves its
// own generator there, as reading a level always has.
constexpr uint32_t LevelScrambleEndState() {
  uint32_t s = LEVEL_SCRAMBLE_SEED;
  for (int i = 0; i < MAZE_CELLS; ++i) s = s * 134775813u + 1u;
  return s;
}

// The levels a level file of `file_bytes` holds: whole records, at most
// LEVEL_MAX_COUNT (the level number is 8 bits wide and the number after the
// last level must still fit, so records beyond the 254th are never counted);
// 0 for a negative size.
int LevelRecordCount(long file_bytes);

struct LevelRecord {
  uint8_t bytes[LEVEL_RECORD_BYTES];
};

// A record read back: its bytes with the grid unscrambled, and whether the
// stored check value matches the one computed over them.
struct LevelRead {
  LevelRecord plain;
  bool check_ok = false;
};

// The first 2649 bytes as a level record, unscrambled and checked; bytes after
// them are not looked at. Fewer bytes are refused. A wrong check value is no
// refusal: the caller decides what it means.
std::optional<LevelRead> DecodeLevelRecord(std::span<const uint8_t> bytes);

// Builds a record from a grid: names in the tail, grid scrambled, check value
// computed over the unscrambled bytes, every other byte zero.
void MakeLevelRecord(const MazeGrid& grid, const std::string& name, const std::string& author,
                     LevelRecord& rec);
// MakeLevelRecord's last steps on a record whose other bytes are already in
// place and are kept: the grid put in, the check value computed over the
// plain record, the grid scrambled.
void SealLevelRecord(const MazeGrid& grid, LevelRecord& rec);

// The steps, on a record in memory. UnscrambleGrid and ScrambleGrid touch the
// grid bytes only and are each other's inverse.
void UnscrambleGrid(LevelRecord& rec);
void ScrambleGrid(LevelRecord& rec);
// CRC-32 register (start all ones, no final inversion) over record offsets
// 8 + (c - 1) * 21 + (r - 1), row 1..21 outer, column 1..80 inner.
uint32_t GridCheckValue(const LevelRecord& rec);
// The stored check value (offsets 4..7) and its setter.
uint32_t LevelStoredCheck(const LevelRecord& rec);
void LevelSetCheck(LevelRecord& rec, uint32_t check);
// The grid bytes of an unscrambled record, and back.
void LevelGridOf(const LevelRecord& rec, MazeGrid& grid);
void LevelSetGrid(LevelRecord& rec, const MazeGrid& grid);
// The name and author a record carries in its tail (empty for records that
// another writer made).
std::string LevelRecordName(const LevelRecord& rec);
std::string LevelRecordAuthor(const LevelRecord& rec);

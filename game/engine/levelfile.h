#pragma once
// The level file "PLGR.LVL": a plain sequence of 2649-byte level records, level
// n in record n - 1, at most 254 levels. A record holds a check value and the
// scrambled maze grid:
//   0..3       not read by the game
//   4..7       check value, unsigned 32-bit little-endian
//   8..1624    the grid, column by column, scrambled
//   1625..2648 not read; bytes 1625..1687 are covered by the check value
// The scrambling seed (0x52474C50) and the constant added to the last grid
// byte (0x3D) are settings of the file format: a file is readable only with
// the values it was written with.
#include <cstdint>
#include <string>

#include "game/engine/maze.h"
#include "platform/files.h"

inline constexpr const char* LEVEL_FILE_NAME = "PLGR.LVL";
inline constexpr int LEVEL_RECORD_BYTES = 2649;
inline constexpr int LEVEL_CHECK_OFFSET = 4;
inline constexpr int LEVEL_GRID_OFFSET = 8;
inline constexpr int LEVEL_TAIL_OFFSET = LEVEL_GRID_OFFSET + MAZE_CELLS;  // 1625
inline constexpr int LEVEL_CHECKED_TAIL = 63;  // tail bytes the check value covers
inline constexpr int LEVEL_MAX_COUNT = 254;
inline constexpr uint32_t LEVEL_SCRAMBLE_SEED = 0x52474C50;
inline constexpr uint8_t LEVEL_SCRAMBLE_ADD = 0x3D;

struct LevelRecord {
  uint8_t bytes[LEVEL_RECORD_BYTES];
};

// The open level file and the record ReadLevel filled.
extern RecFile LevelFile;
extern LevelRecord LevelBuffer;

// Opens "PLGR.LVL" in the current directory for reading and writing (a file
// that cannot be opened for writing counts as missing). False when it cannot.
bool OpenLevelFile();
// Opens another file the same way (tools and tests).
bool OpenLevelFileNamed(const std::string& name);
void CloseLevelFile();
// Records in the open file (file length / 2649, at most 254); 0 when closed.
int LevelCount();
// Reads record n - 1 (1 <= n <= LevelCount) into LevelBuffer, unscrambles its
// grid and compares the check value. False for a number outside the range or
// a wrong check value; a failing read of an existing record is a run-time
// error.
bool ReadLevel(int n);

// The two steps inside ReadLevel, on a record in memory.
void UnscrambleGrid(LevelRecord& rec);
// CRC-32 register (start all ones, no final inversion) over record offsets
// 8 + (c - 1) * 21 + (r - 1), row 1..21 outer, column 1..80 inner.
uint32_t GridCheckValue(const LevelRecord& rec);
// The inverse of UnscrambleGrid, for writers of level files.
void ScrambleGrid(LevelRecord& rec);
// The stored check value (offsets 4..7) and its setter.
uint32_t LevelStoredCheck(const LevelRecord& rec);
void LevelSetCheck(LevelRecord& rec, uint32_t check);
// The grid bytes of an unscrambled record, and back.
void LevelGridOf(const LevelRecord& rec, MazeGrid& grid);
void LevelSetGrid(LevelRecord& rec, const MazeGrid& grid);

// Structural check of a grid: at least one pellet (codes 6 and 7), at least one
// Power Pellet, exactly one Ghost Start and one Player Start, neither in
// column 1, and no code above 20. `pellets` is set to the pellet count either
// way.
bool ValidateGrid(const MazeGrid& grid, int& pellets);

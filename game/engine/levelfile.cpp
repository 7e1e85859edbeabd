// Reading the level file: records, unscrambling, the check value and the
// structural validation of a grid.
#include "game/engine/levelfile.h"

#include <cstring>

#include "common/common.h"
#include "game/engine/random.h"
#include "game/engine/tiles.h"

RecFile LevelFile;
LevelRecord LevelBuffer;

bool OpenLevelFileNamed(const std::string& name) {
  CloseLevelFile();
  return rec_open(LevelFile, name, REC_READ_WRITE) == 0;
}

bool OpenLevelFile() { return OpenLevelFileNamed(LEVEL_FILE_NAME); }

void CloseLevelFile() {
  if (LevelFile.fd >= 0) rec_close(LevelFile);
  LevelFile = RecFile();
}

// The level number is 8 bits wide and the number after the last level must
// still fit, so records beyond the 254th are never counted.
int LevelCount() {
  if (LevelFile.fd < 0) return 0;
  long size = rec_size(LevelFile);
  if (size <= 0) return 0;
  long n = size / LEVEL_RECORD_BYTES;
  return n > LEVEL_MAX_COUNT ? LEVEL_MAX_COUNT : int(n);
}

bool ReadLevel(int n) {
  if (n < 1 || n > LevelCount()) return false;
  rec_check(rec_seek(LevelFile, long(n - 1) * LEVEL_RECORD_BYTES));
  rec_check(rec_read(LevelFile, LevelBuffer.bytes, LEVEL_RECORD_BYTES));
  UnscrambleGrid(LevelBuffer);
  return GridCheckValue(LevelBuffer) == LevelStoredCheck(LevelBuffer);
}

// g[1]..g[1617] are the record bytes 8..1624.
void UnscrambleGrid(LevelRecord& rec) {
  uint8_t* g = rec.bytes + LEVEL_GRID_OFFSET;
  SetRandSeed(LEVEL_SCRAMBLE_SEED);
  for (int i = 0; i < MAZE_CELLS; ++i) g[i] ^= uint8_t(Random(256));
  g[MAZE_CELLS - 1] = uint8_t(g[MAZE_CELLS - 1] + LEVEL_SCRAMBLE_ADD);
  for (int i = MAZE_CELLS - 2; i >= 0; --i) g[i] = uint8_t(g[i] - g[i + 1]);
}

// Undoes the steps of UnscrambleGrid in reverse order.
void ScrambleGrid(LevelRecord& rec) {
  uint8_t* g = rec.bytes + LEVEL_GRID_OFFSET;
  for (int i = 0; i <= MAZE_CELLS - 2; ++i) g[i] = uint8_t(g[i] + g[i + 1]);
  g[MAZE_CELLS - 1] = uint8_t(g[MAZE_CELLS - 1] - LEVEL_SCRAMBLE_ADD);
  SetRandSeed(LEVEL_SCRAMBLE_SEED);
  for (int i = 0; i < MAZE_CELLS; ++i) g[i] ^= uint8_t(Random(256));
}

// The walk runs row by row over 80 columns although the grid is stored column
// by column and has 77: columns 78..80 fall on the first 63 tail bytes.
uint32_t GridCheckValue(const LevelRecord& rec) {
  uint32_t crc = 0xFFFFFFFFu;
  for (int r = 1; r <= MAZE_ROWS; ++r)
    for (int c = 1; c <= 80; ++c)
      crc = Crc32_Update(rec.bytes[LEVEL_GRID_OFFSET + (c - 1) * MAZE_ROWS + (r - 1)], crc);
  return crc;
}

uint32_t LevelStoredCheck(const LevelRecord& rec) {
  return get_u32(rec.bytes + LEVEL_CHECK_OFFSET);
}

void LevelSetCheck(LevelRecord& rec, uint32_t check) {
  put_u32(rec.bytes + LEVEL_CHECK_OFFSET, check);
}

void LevelGridOf(const LevelRecord& rec, MazeGrid& grid) {
  std::memcpy(grid.cells, rec.bytes + LEVEL_GRID_OFFSET, MAZE_CELLS);
}

void LevelSetGrid(LevelRecord& rec, const MazeGrid& grid) {
  std::memcpy(rec.bytes + LEVEL_GRID_OFFSET, grid.cells, MAZE_CELLS);
}

bool ValidateGrid(const MazeGrid& grid, int& pellets) {
  int power = 0, ghosts = 0, players = 0;
  bool codes_ok = true;
  pellets = 0;
  for (int i = 0; i < MAZE_CELLS; ++i) {
    const uint8_t t = grid.cells[i];
    if (t >= TILE_COUNT) codes_ok = false;
    // The maze drawing finds the start cells in columns 2..77 only: a start in
    // column 1 (the first MAZE_ROWS bytes) would leave its figure off the maze.
    if (i < MAZE_ROWS && (t == TILE_GHOST_START || t == TILE_PLAYER_START)) codes_ok = false;
    if (TileIsPellet(t)) ++pellets;
    if (t == TILE_POWER_PELLET) ++power;
    if (t == TILE_GHOST_START) ++ghosts;
    if (t == TILE_PLAYER_START) ++players;
  }
  return codes_ok && pellets > 0 && ghosts == 1 && players == 1 && power >= 1;
}

#include "records/level_record.h"

#include <cstring>

#include "common/common.h"
#include "platform/files.h"

namespace {

// The game's generator, with its state here instead of the game's: a draw
// below 256 is the state's top byte.
struct ScrambleStream {
  uint32_t state = LEVEL_SCRAMBLE_SEED;
  uint8_t next() {
    state = state * 134775813u + 1u;
    return uint8_t(state >> 24);
  }
};

}  // namespace

int LevelRecordCount(long file_bytes) {
  if (file_bytes <= 0) return 0;
  long n = file_bytes / LEVEL_RECORD_BYTES;
  return n > LEVEL_MAX_COUNT ? LEVEL_MAX_COUNT : int(n);
}

std::optional<LevelRead> DecodeLevelRecord(std::span<const uint8_t> bytes) {
  if (bytes.size() < size_t(LEVEL_RECORD_BYTES)) return std::nullopt;
  LevelRead out;
  std::memcpy(out.plain.bytes, bytes.data(), LEVEL_RECORD_BYTES);
  UnscrambleGrid(out.plain);
  out.check_ok = GridCheckValue(out.plain) == LevelStoredCheck(out.plain);
  return out;
}

void MakeLevelRecord(const MazeGrid& grid, const std::string& name, const std::string& author,
                     LevelRecord& rec) {
  std::memset(rec.bytes, 0, sizeof rec.bytes);
  put_text(rec.bytes + LEVEL_NAME_OFFSET, LEVEL_RECORD_NAME_MAX, name);
  put_text(rec.bytes + LEVEL_AUTHOR_OFFSET, LEVEL_RECORD_AUTHOR_MAX, author);
  SealLevelRecord(grid, rec);
}

void SealLevelRecord(const MazeGrid& grid, LevelRecord& rec) {
  LevelSetGrid(rec, grid);
  // The check value is taken over the plain grid, as the reader sees it after
  // unscrambling; the tail bytes it covers are final by now.
  LevelSetCheck(rec, GridCheckValue(rec));
  ScrambleGrid(rec);
}

// g[1]..g[1617] are the record bytes 8..1624.
void UnscrambleGrid(LevelRecord& rec) {
  uint8_t* g = rec.bytes + LEVEL_GRID_OFFSET;
  ScrambleStream s;
  for (int i = 0; i < MAZE_CELLS; ++i) g[i] ^= s.next();
  g[MAZE_CELLS - 1] = uint8_t(g[MAZE_CELLS - 1] + LEVEL_SCRAMBLE_ADD);
  for (int i = MAZE_CELLS - 2; i >= 0; --i) g[i] = uint8_t(g[i] - g[i + 1]);
}

// Undoes the steps of UnscrambleGrid in reverse order.
void ScrambleGrid(LevelRecord& rec) {
  uint8_t* g = rec.bytes + LEVEL_GRID_OFFSET;
  for (int i = 0; i <= MAZE_CELLS - 2; ++i) g[i] = uint8_t(g[i] + g[i + 1]);
  g[MAZE_CELLS - 1] = uint8_t(g[MAZE_CELLS - 1] - LEVEL_SCRAMBLE_ADD);
  ScrambleStream s;
  for (int i = 0; i < MAZE_CELLS; ++i) g[i] ^= s.next();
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

std::string LevelRecordName(const LevelRecord& rec) {
  return get_text(rec.bytes + LEVEL_NAME_OFFSET, LEVEL_RECORD_NAME_MAX);
}

std::string LevelRecordAuthor(const LevelRecord& rec) {
  return get_text(rec.bytes + LEVEL_AUTHOR_OFFSET, LEVEL_RECORD_AUTHOR_MAX);
}

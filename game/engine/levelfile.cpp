// Reading the level file: its records, and the structural validation of a grid.
#include "game/engine/levelfile.h"

#include "game/engine/random.h"
#include "game/engine/tiles.h"

RecFile LevelFile;
LevelRecord LevelBuffer;

bool OpenLevelFileNamed(const std::string& name) {
  CloseLevelFile();
  // Only read: a level file the door may read but not write is played.
  return rec_open(LevelFile, name, REC_READ) == 0;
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
  uint8_t bytes[LEVEL_RECORD_BYTES];
  rec_check(rec_seek(LevelFile, long(n - 1) * LEVEL_RECORD_BYTES));
  rec_check(rec_read(LevelFile, bytes, LEVEL_RECORD_BYTES));
  const LevelRead read = *DecodeLevelRecord(bytes);
  LevelBuffer = read.plain;
  SetRandSeed(LevelScrambleEndState());
  return read.check_ok;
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

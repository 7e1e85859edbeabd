// Reading the level file: its records.
#include "game/engine/levelfile.h"

#include <optional>

#include "game/engine/random.h"
#include "records/level_file.h"

RecFile LevelFile;
LevelRecord LevelBuffer;

namespace {
// LevelSetCrc of the open file, once it has been read.
std::optional<uint32_t> OpenFileCrc;
}  // namespace

bool OpenLevelFileNamed(const std::string& name) {
  CloseLevelFile();
  // Only read: a level file the door may read but not write is played.
  return rec_open(LevelFile, name, REC_READ) == 0;
}

bool OpenLevelFile() { return OpenLevelFileNamed(LEVEL_FILE_NAME); }

void CloseLevelFile() {
  if (LevelFile.fd >= 0) rec_close(LevelFile);
  LevelFile = RecFile();
  OpenFileCrc.reset();
}

int LevelCount() { return LevelFileCount(LevelFile); }

bool ReadLevel(int n) {
  if (n < 1 || n > LevelCount()) return false;
  LevelRead read;
  rec_check(LevelFileRead(LevelFile, n, read));
  LevelBuffer = read.plain;
  SetRandSeed(LevelScrambleEndState());
  return read.check_ok;
}

uint32_t LevelSetCrc() {
  if (!OpenFileCrc) {
    uint32_t crc = 0;
    rec_check(LevelFileCrc(LevelFile, crc));
    OpenFileCrc = crc;
  }
  return *OpenFileCrc;
}

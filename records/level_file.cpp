#include "records/level_file.h"

int LevelFileCount(RecFile& f) {
  if (f.fd < 0) return 0;
  return LevelRecordCount(rec_size(f));
}

int LevelFileRead(RecFile& f, int n, LevelRead& out) {
  uint8_t bytes[LEVEL_RECORD_BYTES];
  if (int err = rec_seek(f, long(n - 1) * LEVEL_RECORD_BYTES)) return err;
  if (int err = rec_read(f, bytes, LEVEL_RECORD_BYTES)) return err;
  out = *DecodeLevelRecord(bytes);
  return 0;
}

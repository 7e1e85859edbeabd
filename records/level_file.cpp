/*
 * Finds levels in an open file by record number and runs one checksum over them all.
 */
#include "records/level_file.h"

#include "common/common.h"

int LevelFileCount(RecFile& f) {
  if (f.fd < 0) return 0;
  return LevelRecordCount(rec_size(f));
}

int LevelFileRead(RecFile& f, int n, LevelRead& out) {
  uint8_t bytes[LEVEL_RECORD_BYTES];
  // Levels count from 1, records from 0: level 3 starts two records in.
  if (int err = rec_seek(f, long(n - 1) * LEVEL_RECORD_BYTES)) return err;
  if (int err = rec_read(f, bytes, LEVEL_RECORD_BYTES)) return err;
  out = *DecodeLevelRecord(bytes);
  return 0;
}

int LevelFileCrc(RecFile& f, uint32_t& out) {
  const int count = LevelFileCount(f);
  if (int err = rec_seek(f, 0)) return err;
  uint8_t bytes[LEVEL_RECORD_BYTES];
  // Carried across the records, so the result equals one checksum over their joined bytes.
  uint32_t crc = 0xFFFFFFFFu;
  for (int n = 0; n < count; n++) {
    if (int err = rec_read(f, bytes, LEVEL_RECORD_BYTES)) return err;
    for (uint8_t b : bytes) crc = Crc32_Update(b, crc);
  }
  out = ~crc;
  return 0;
}

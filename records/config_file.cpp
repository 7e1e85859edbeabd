/*
 * Reads and writes the configuration record at offset 0 of an already open file, leaving the
 * meaning of its bytes to the record's encoder and decoders.
 */
#include "records/config_file.h"

#include <algorithm>

int ReadConfigRecord(RecFile& f, ConfigRecord& rec) {
  uint8_t buf[CONFIG_RECORD_SIZE];
  if (int rc = rec_seek(f, 0)) return rc;
  if (int rc = rec_read(f, buf, sizeof buf)) return rc;
  rec = *DecodeConfigRecord(buf);
  return 0;
}

int ReadConfigRecordSalvage(RecFile& f, ConfigRecord& rec, bool& was_short) {
  long size = rec_size(f);
  if (size < 0) return 103;
  size_t n = std::min(static_cast<size_t>(size), CONFIG_RECORD_SIZE);
  uint8_t buf[CONFIG_RECORD_SIZE] = {};
  if (int rc = rec_seek(f, 0)) return rc;
  if (n > 0)
    if (int rc = rec_read(f, buf, n)) return rc;
  was_short = n < CONFIG_RECORD_SIZE;
  // Passing n bytes, not the whole zero-padded buffer, lets absent fields keep their defaults: 108
  // bytes give a highlite colour but no text colour.
  rec = DecodeConfigRecordCut(std::span<const uint8_t>(buf, n), DefaultConfigRecord());
  return 0;
}

int WriteConfigRecord(RecFile& f, const ConfigRecord& rec) {
  const ConfigBytes buf = EncodeConfigRecord(rec);
  if (int rc = rec_seek(f, 0)) return rc;
  return rec_write(f, buf.data(), buf.size());
}

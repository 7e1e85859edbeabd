/*
 * Turns score rows into 60-byte records and back, and builds a new file from them.
 * EncodeNewScoreFile goes through the record numbers in order and appends each encoded empty row,
 * so a row starts at its record number times 60.
 */
#include "records/score_row.h"

#include "platform/files.h"

int ScoreTableFirst(int table) {
  // Entry 0 is a filler, as tables count from 1; a number outside 1..5 gives 0, the same as table
  // 1.
  static const int kFirst[6] = {0, 0, 11, 22, 33, THIS_MONTH_FIRST};
  return (table >= 1 && table <= 5) ? kFirst[table] : 0;
}

ScoreRowBytes EncodeScoreRow(const ScoreRow& row) {
  ScoreRowBytes out{};
  put_text(out.data(), SCORE_NAME_MAX, row.name);
  // The cast keeps the bits of a negative score: -1 becomes 0xFFFFFFFF.
  put_u32(out.data() + 41, static_cast<uint32_t>(row.score));
  put_u32(out.data() + 45, static_cast<uint32_t>(row.level));
  put_text(out.data() + 49, SCORE_DIFF_MAX, row.difficulty);
  put_u16(out.data() + 56, row.month);
  put_u16(out.data() + 58, row.year);
  return out;
}

std::optional<ScoreRow> DecodeScoreRow(std::span<const uint8_t> bytes) {
  if (bytes.size() < size_t(SCORE_RECORD_BYTES)) return std::nullopt;
  const uint8_t* in = bytes.data();
  ScoreRow row;
  row.name = get_text(in, SCORE_NAME_MAX);
  row.score = get_i32(in + 41);
  row.level = get_i32(in + 45);
  row.difficulty = get_text(in + 49, SCORE_DIFF_MAX);
  row.month = get_u16(in + 56);
  row.year = get_u16(in + 58);
  return row;
}

// The overall best, this month's and the winners' tables start out as Normal.
ScoreRow EmptyScoreRow(int record) {
  ScoreRow row;
  if (record < 11)
    row.difficulty = "Expert";
  else if (record < 22)
    row.difficulty = "Normal";
  else if (record < 33)
    row.difficulty = "Granny";
  else
    row.difficulty = "Normal";
  return row;
}

std::vector<uint8_t> EncodeNewScoreFile() {
  std::vector<uint8_t> bytes;
  // 66 rows of 60 bytes are 3960 bytes, reserved in one go.
  bytes.reserve(size_t(SCORE_RECORDS) * SCORE_RECORD_BYTES);
  for (int r = 0; r < SCORE_RECORDS; r++) {
    const ScoreRowBytes row = EncodeScoreRow(EmptyScoreRow(r));
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  return bytes;
}

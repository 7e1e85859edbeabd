#pragma once
// The high score file "PLGRHIGH.DAT": six tables of eleven 60-byte rows, 66
// records in all, no header.
//
//   offset  width  field
//        0     41  name: length byte + up to 40 characters
//       41      4  score, 32-bit signed
//       45      4  level, 32-bit signed (written, never read back)
//       49      7  difficulty: length byte + up to 6 characters
//       56      2  month 1..12 (0 in an empty row)
//       58      2  year, four digits (0 in an empty row)
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr const char* HIGH_SCORE_FILE = "PLGRHIGH.DAT";
inline constexpr int SCORE_RECORD_BYTES = 60;
inline constexpr int SCORE_RECORDS = 66;
inline constexpr int SCORE_NAME_MAX = 40;
inline constexpr int SCORE_DIFF_MAX = 6;

struct ScoreRow {
  std::string name;  // at most 40 characters
  int32_t score = 0;
  int32_t level = 0;
  std::string difficulty;  // at most 6 characters
  uint16_t month = 0;
  uint16_t year = 0;
};

using ScoreRowBytes = std::array<uint8_t, SCORE_RECORD_BYTES>;

// First record of each table: 1 Expert best, 2 Normal best, 3 Granny best,
// 4 Overall best, 5 This month; the monthly winners start at record 44.
int ScoreTableFirst(int table);
inline constexpr int MONTHLY_WINNERS_FIRST = 44;
inline constexpr int THIS_MONTH_FIRST = 55;

// Texts cut to their fields; the bytes after a text's end are zero.
ScoreRowBytes EncodeScoreRow(const ScoreRow& row);
// The first 60 bytes as a row (a length byte above its field is cut to the
// field); fewer bytes are refused.
std::optional<ScoreRow> DecodeScoreRow(std::span<const uint8_t> bytes);

// The row a new file holds at `record`: no name, no score, the difficulty of
// the table it lies in.
ScoreRow EmptyScoreRow(int record);
// A new file: all 66 empty rows.
std::vector<uint8_t> EncodeNewScoreFile();

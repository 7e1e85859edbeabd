#pragma once
// The league table file "PLGRLEAG.DAT" in the game directory: written whole by
// the league tool after each import, read by the door for its league table
// screen. For each level set the league has seen, its rows in rank order
// (best first); a level set's rows need not be next to each other. No header.
// 120-byte records, little-endian:
//
//   offset  width  field
//        0      4  "PGL1": the record's tag and its layout's version
//        4      4  CRC-32 of the level file the game was played on
//        8      4  score, 32-bit signed
//       12      4  level reached, 32-bit signed
//       16      8  end of the game, seconds since 1970-01-01 UTC, signed
//       24     41  board's name in the league: length byte + up to 40 characters
//       65     41  caller's name: length byte + up to 40 characters
//      106      7  difficulty: length byte + up to 6 characters
//      113      3  zero
//      116      4  CRC-32 of bytes 0 to 115
//
// The CRC-32s are the common one (see game_result.h). A record whose tag or
// CRC does not match is skipped by the reader.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr const char* LEAGUE_TABLE_FILE = "PLGRLEAG.DAT";
inline constexpr int LEAGUE_ROW_BYTES = 120;
inline constexpr int LEAGUE_BOARD_MAX = 40;

struct LeagueRow {
  uint32_t level_set_crc = 0;
  int32_t score = 0;
  int32_t level = 0;
  int64_t ended = 0;
  std::string board;       // at most 40 characters
  std::string name;        // at most 40 characters
  std::string difficulty;  // at most 6 characters
};

using LeagueRowBytes = std::array<uint8_t, LEAGUE_ROW_BYTES>;

LeagueRowBytes EncodeLeagueRow(const LeagueRow& row);
// The first 120 bytes as a row; fewer bytes, another tag or a wrong CRC are
// refused. A length byte above its field is cut to the field.
std::optional<LeagueRow> DecodeLeagueRow(std::span<const uint8_t> bytes);

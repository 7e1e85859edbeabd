#pragma once
// The results file "PLGRRES.DAT": one 80-byte record appended for every
// finished game, by every door of the game directory, under the update lock.
// The news line of the main menu and the league's export read it. No header;
// records follow each other in the order the games ended. Little-endian.
//
//   offset  width  field
//        0      4  "PGR1": the record's tag and its layout's version
//        4      8  end of the game, seconds since 1970-01-01 UTC, signed
//       12      2  node number, 0 when the door was given none
//       14     41  caller's name: length byte + up to 40 characters
//       55      7  difficulty: length byte + up to 6 characters
//       62      4  score, 32-bit signed
//       66      4  level reached, 32-bit signed
//       70      4  CRC-32 of the level file the game was played on
//       74      1  tables the game entered: bit n-1 for table n (1 Expert
//                  best, 2 Normal best, 3 Granny best, 4 Overall best,
//                  5 This month)
//       75      1  zero
//       76      4  CRC-32 of bytes 0 to 75
//
// Both CRC-32s are the common one (IEEE polynomial, reflected, start and final
// inversion all ones: what `crc32` or zlib print for the same bytes). A record
// whose tag or CRC does not match is not a game: a program killed half way
// through an append leaves a cut record at the end, which the next append
// cuts off under the lock before it writes.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr const char* RESULTS_FILE = "PLGRRES.DAT";
inline constexpr int RESULT_RECORD_BYTES = 80;
inline constexpr int RESULT_NAME_MAX = 40;
inline constexpr int RESULT_DIFF_MAX = 6;

struct GameResult {
  int64_t ended = 0;  // seconds since 1970-01-01 UTC
  uint16_t node = 0;
  std::string name;        // at most 40 characters
  std::string difficulty;  // at most 6 characters
  int32_t score = 0;
  int32_t level = 0;
  uint32_t level_set_crc = 0;
  uint8_t tables = 0;  // bit n-1: entered high score table n
};

using GameResultBytes = std::array<uint8_t, RESULT_RECORD_BYTES>;

// Texts cut to their fields; the bytes after a text's end are zero.
GameResultBytes EncodeGameResult(const GameResult& result);
// The first 80 bytes as a result; fewer bytes, another tag or a wrong CRC are
// refused. A length byte above its field is cut to the field.
std::optional<GameResult> DecodeGameResult(std::span<const uint8_t> bytes);

// The common CRC-32 of a whole file's bytes (the level set's identity).
uint32_t FileCrc32(std::span<const uint8_t> bytes);

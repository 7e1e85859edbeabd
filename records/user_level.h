#pragma once
// A record of the level editor's user level file "USERLVL.PLG": 2789 bytes,
// stored in the clear, no header.
//   0    1     name length (0..50)
//   1    50    name characters
//   51   1     author length (0..40)
//   52   40    author characters
//   92   2697  grid, 31 rows of 87 bytes, row 1 first, column 1 first in a row
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr size_t USER_RECORD_BYTES = 2789;
inline constexpr size_t USER_RECORD_GRID = 92;

// The grid of a user level is 31 rows of 87 bytes; the editor shows and edits
// rows 1..21 and, in each, columns 1..77. The other bytes stay 0 unless a
// loaded record brings other values, and are written back as they are.
inline constexpr int LEVEL_ROWS = 31;
inline constexpr int LEVEL_COLS = 87;
inline constexpr size_t LEVEL_NAME_MAX = 50;
inline constexpr size_t LEVEL_AUTHOR_MAX = 40;

struct UserLevel {
  std::string name;    // at most LEVEL_NAME_MAX characters
  std::string author;  // at most LEVEL_AUTHOR_MAX characters
  uint8_t grid[LEVEL_ROWS][LEVEL_COLS] = {};  // grid[y - 1][x - 1] is cell (x, y)
};

using UserLevelBytes = std::array<uint8_t, USER_RECORD_BYTES>;

// The record of a level. Bytes after the name and the author are 0.
UserLevelBytes EncodeUserLevel(const UserLevel& level);
// The first 2789 bytes as a level; bytes after them are not looked at, fewer
// are refused. A length byte above its field is cut to the field, so nothing
// is read past the name or the author; grid bytes are taken as stored (a code
// above 20 stays in the grid and shows as Floor).
std::optional<UserLevel> DecodeUserLevel(std::span<const uint8_t> bytes);

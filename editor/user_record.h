#pragma once
// The user level record of "USERLVL.PLG": 2789 bytes, stored in the clear.
//   0    1     name length (0..50)
//   1    50    name characters
//   51   1     author length (0..40)
//   52   40    author characters
//   92   2697  grid, 31 rows of 87 bytes, row 1 first, column 1 first in a row
#include <cstddef>
#include <cstdint>

#include "editor/level.h"

inline constexpr size_t USER_RECORD_BYTES = 2789;
inline constexpr size_t USER_RECORD_GRID = 92;

// Builds the record of a level. Bytes after the name and the author are 0.
void Encode_User_Level(const UserLevel& level, uint8_t out[USER_RECORD_BYTES]);
// Reads a record. A length byte above its field is cut to the field, so
// nothing is read past the name or the author; grid bytes are taken as stored
// (a code above 20 stays in the grid and shows as Floor).
void Decode_User_Level(const uint8_t in[USER_RECORD_BYTES], UserLevel& level);

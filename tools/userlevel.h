#pragma once
// The level editor's user level file, read for conversion into a game level
// file: 2789-byte records, no header, level n in record n - 1.
//   0     name, a text field of 50 characters
//   51    author, a text field of 40 characters
//   92    grid: 31 rows of 87 bytes, row 1 first, column 1 first in a row
// Only rows 1..21, columns 1..77 belong to a game level.
#include <cstdint>
#include <string>

#include "tools/mapfile.h"

inline constexpr int USER_LEVEL_BYTES = 2789;
inline constexpr int USER_NAME_OFFSET = 0;
inline constexpr int USER_AUTHOR_OFFSET = 51;
inline constexpr int USER_GRID_OFFSET = 92;
inline constexpr int USER_GRID_ROWS = 31;
inline constexpr int USER_GRID_COLS = 87;

// Takes one record (USER_LEVEL_BYTES bytes). A tile code above 20 in the game's
// part of the grid fails with `error` naming the cell ("column C, row R: ...").
bool UserLevelToMap(const uint8_t* record, MapLevel& out, std::string& error);

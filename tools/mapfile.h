#pragma once
// Plain-text level maps, the source form of the shipped levels (the format is
// described in levels/README.md): comment lines starting with ';', a
// "Name:" line, an optional "Author:" line, then 21 rows of exactly 77
// characters, one tile per character by its editor key (space also is Floor).
#include <string>

#include "records/maze.h"

inline constexpr int MAP_NAME_MAX = 50;
inline constexpr int MAP_AUTHOR_MAX = 40;

struct MapLevel {
  std::string name;
  std::string author;
  MazeGrid grid;
  // The source line of each grid row (ParseMap), 0 when the level came from
  // elsewhere: the place a message about one cell points at.
  int row_line[MAZE_ROWS] = {};
};

// Parses the text of a map. On failure returns false and sets `error` to one
// line naming `source` and the place ("FILE:LINE:COLUMN: what"); `out` is then
// unspecified.
bool ParseMap(const std::string& text, const std::string& source, MapLevel& out,
              std::string& error);
// The text of a map that ParseMap reads back as the same level.
std::string FormatMap(const MapLevel& level);

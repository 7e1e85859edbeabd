#pragma once
// Small maps for the pglevels tests (files written and read with support/files.h).
#include <string>
#include <vector>

#include "records/maze.h"
#include "support/files.h"

// A 77 x 21 map text: a framed grid of pellets with a start, a ghost start and
// a power pellet, with `rows` painted over it (each: row, column, text).
struct Paint {
  int row, col;
  std::string text;
};
std::string MapText(const std::string& name, const std::vector<Paint>& paint = {});
// A grid drawn from up to 21 rows of text by editor key; missing cells Wall.
MazeGrid GridFrom(const std::vector<std::string>& rows);

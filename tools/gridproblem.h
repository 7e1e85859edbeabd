#pragma once
// Why a grid cannot be played, in words, for the tool's messages.
#include <string>

#include "records/maze.h"

// "" when ValidateGrid accepts the grid; otherwise the first problem found,
// e.g. "2 Player Starts", "no Power Pellet" or a start in column 1.
// When one cell is at fault (a tile code that is no tile, a start in column
// 1, the second of two Player Starts or Ghost Starts, in row order), `cell_col`
// and `cell_row` are set to it; otherwise they are left alone.
std::string GridProblem(const MazeGrid& grid, int* cell_col = nullptr, int* cell_row = nullptr);

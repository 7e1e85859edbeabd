#pragma once
// Why a grid cannot be played, in words, for the tool's messages.
#include <string>

#include "game/engine/maze.h"

// "" when ValidateGrid accepts the grid and both start cells lie in columns
// 2..77 (the game looks for them there only); otherwise the first problem
// found, e.g. "2 Player Starts" or "no Power Pellet".
std::string GridProblem(const MazeGrid& grid);

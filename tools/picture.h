#pragma once
// A level as a picture for a terminal: each cell its tile's glyph (as UTF-8)
// in its tile's colour (ANSI SGR), 21 lines of 77 cells.
#include <string>

#include "game/engine/maze.h"

std::string LevelPicture(const MazeGrid& grid, bool colour);
// The UTF-8 form of a code page 437 tile glyph.
std::string GlyphUtf8(uint8_t cp437);

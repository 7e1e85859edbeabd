#pragma once
// A level as a picture for a terminal: each cell its tile's glyph (as UTF-8)
// in its tile's colour (ANSI SGR), 21 lines of 77 cells.
#include <string>

#include "records/maze.h"

std::string LevelPicture(const MazeGrid& grid, bool colour);
// A level's name or author as it may go to a terminal: such a text comes from
// a file and may hold any byte, and an escape or other control byte would act
// on the SysOp's terminal. Control bytes (C0, DEL and the C1 range) are shown
// in caret form ("^[") or as "\xHH"; a byte that is not part of valid UTF-8
// (a code page 437 letter from the level editor) as "\xHH". Everything else is
// kept as it is.
std::string TerminalText(const std::string& text);

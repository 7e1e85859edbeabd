#pragma once
// The level editor's user levels turned into game levels: a record of the
// user level file, read with the decoder the editor uses too
// (records/user_level.h). Only rows 1..21, columns 1..77 of its grid belong
// to a game level.
#include <cstdint>
#include <span>
#include <string>

#include "records/user_level.h"
#include "tools/mapfile.h"

// Takes one record (USER_RECORD_BYTES bytes; fewer fail as cut short). A tile
// code above 20 in the game's part of the grid fails with `error` naming the
// cell ("column C, row R: ...").
bool UserLevelToMap(std::span<const uint8_t> record, MapLevel& out, std::string& error);

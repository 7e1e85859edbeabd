#pragma once
// Writing level records and level files: the inverse of the game's reading.
// Content of the bytes the game does not read, chosen so that every build of
// the same map gives the same record:
//   0..3        zero
//   1625..1687  zero (covered by the check value)
//   1688        level name, a text field of 50 characters (length byte first)
//   1739        author, a text field of 40 characters
//   1780..2648  zero
#include <string>
#include <vector>

#include "game/engine/levelfile.h"

inline constexpr int LEVEL_NAME_OFFSET = 1688;
inline constexpr int LEVEL_AUTHOR_OFFSET = 1739;

// Builds a record from a grid: names in the tail, grid scrambled, check value
// computed over the unscrambled bytes.
void MakeLevelRecord(const MazeGrid& grid, const std::string& name, const std::string& author,
                     LevelRecord& rec);
// The name and author a record carries in its tail (empty for records that
// another writer made).
std::string LevelRecordName(const LevelRecord& rec);
std::string LevelRecordAuthor(const LevelRecord& rec);

// Writes the records as a level file in one step (a temporary file renamed
// over `path`), so that a failed write leaves `path` as it was. A `path` that
// is there but is no plain file, or that this user may not write, is left
// alone: the rename would otherwise replace it, protection and all. False with
// a one-line `error` on failure.
bool WriteLevelFile(const std::string& path, const std::vector<LevelRecord>& records,
                    std::string& error);

// A run-time error code of the file services in words ("access denied").
std::string FileErrorText(int code);
// True when `name` names something at all: a file, a directory, a device.
bool EntryExists(const std::string& name);

#pragma once
// Writing level files: the inverse of the game's reading. The records come
// from records/level_record.h (MakeLevelRecord), which also fixes the content
// of the bytes the game does not read, so that every build of the same map
// gives the same record.
#include <string>
#include <vector>

#include "records/level_record.h"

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

#pragma once
// The level file "PLGR.LVL": a plain sequence of 2649-byte level records, at
// most 254 levels; the record's bytes are records/level_record.h's.
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "records/level_record.h"

inline constexpr const char* LEVEL_FILE_NAME = "PLGR.LVL";

// The open level file and the record ReadLevel filled.
extern RecFile LevelFile;
extern LevelRecord LevelBuffer;

// Opens "PLGR.LVL" in the current directory for reading and writing (a file
// that cannot be opened for writing counts as missing). False when it cannot.
bool OpenLevelFile();
// Opens another file the same way (tools and tests).
bool OpenLevelFileNamed(const std::string& name);
void CloseLevelFile();
// Records in the open file (file length / 2649, at most 254); 0 when closed.
int LevelCount();
// Reads record n - 1 (1 <= n <= LevelCount) into LevelBuffer, unscrambles its
// grid and compares the check value. False for a number outside the range or
// a wrong check value; a failing read of an existing record is a run-time
// error. The game's generator is left where the scrambling leaves it.
bool ReadLevel(int n);
// The open level file's identity (records/level_file.h's LevelFileCrc): the
// results file and the league keep games of different level sets apart.
// Read once per open file; a failing read is a run-time error.
uint32_t LevelSetCrc();

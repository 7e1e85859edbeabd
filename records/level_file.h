#pragma once
// A level file ("PLGR.LVL", or another that a tool names) that the caller has
// opened: how many levels it holds, and level n read back. Nothing here opens,
// closes or ends anything: a failing read comes back as its run-time error code
// for the caller to act on.
#include "platform/files.h"
#include "records/level_record.h"

// Levels in the open file (LevelRecordCount of its length); 0 when it is not open.
int LevelFileCount(RecFile& f);
// Reads level n (record n - 1, 1 <= n <= LevelFileCount) into `out`, its grid
// unscrambled and its check value compared. Returns 0, or the run-time error
// code of the seek or the read (then `out` is unchanged).
int LevelFileRead(RecFile& f, int n, LevelRead& out);
// The level set's identity: the common CRC-32 (records/game_result.h) of the
// bytes of the levels the open file holds (LevelFileCount records; a tail
// past them is no level and does not count). Returns 0 or the run-time error
// code of the seek or a read (then `out` is unchanged).
int LevelFileCrc(RecFile& f, uint32_t& out);

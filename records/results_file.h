#pragma once
// The results file "PLGRRES.DAT" (records/game_result.h) on a file the caller
// has opened: how many games it holds, a bounded run of them read back, one
// appended. Nothing here opens, locks or ends anything: the caller holds the
// update lock around an append, and a failing seek, read or write comes back
// as its run-time error code.
#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "records/game_result.h"

// The most records one read takes (320 KiB): a reader of a long file goes on
// from `next`, so that no read holds the whole file.
inline constexpr size_t RESULTS_READ_MAX = 4096;

// Whole records in the open file (a cut record at its end does not count);
// 0 when it is not open.
int64_t ResultsFileCount(RecFile& f);

struct ResultsRun {
  std::vector<GameResult> games;  // the records that are games, in file order
  int64_t damaged = 0;            // records read that were not (another tag, a wrong CRC)
  int64_t next = 0;               // the record after the last one read
};
// Reads records first, first + 1, ... up to `max` (at most RESULTS_READ_MAX)
// or the end. Returns 0 or the run-time error code (then `out` is unchanged).
int ResultsFileRead(RecFile& f, int64_t first, size_t max, ResultsRun& out);

// Appends one record after the last whole one: a cut record left by a program
// killed half way through its append is cut off first, so that every record
// stays at its place. Returns 0 or the run-time error code.
int ResultsFileAppend(RecFile& f, const GameResult& result);

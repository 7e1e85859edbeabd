/*
 * Counts, reads and appends fixed-size records, a record's place being its number times
 * RESULT_RECORD_BYTES. Reading and appending both take the whole-record count as the end of the
 * data. Each of them seeks before it transfers bytes, so neither depends on where an earlier call
 * left the file.
 */
#include "records/results_file.h"

#include <algorithm>

int64_t ResultsFileCount(RecFile& f) {
  if (f.fd < 0) return 0;
  const long size = rec_size(f);
  return size < 0 ? 0 : size / RESULT_RECORD_BYTES;
}

int ResultsFileRead(RecFile& f, int64_t first, size_t max, ResultsRun& out) {
  const int64_t count = ResultsFileCount(f);
  ResultsRun run;
  // A start beyond the end becomes the count itself: nothing is read and `next` equals the count.
  first = std::clamp<int64_t>(first, 0, count);
  const int64_t n = std::min<int64_t>(count - first, int64_t(std::min(max, RESULTS_READ_MAX)));
  run.next = first + n;
  if (n > 0) {
    std::vector<uint8_t> bytes(size_t(n) * RESULT_RECORD_BYTES);
    if (int err = rec_seek(f, long(first * RESULT_RECORD_BYTES))) return err;
    if (int err = rec_read(f, bytes.data(), bytes.size())) return err;
    for (int64_t i = 0; i < n; i++) {
      const auto game = DecodeGameResult(std::span<const uint8_t>(bytes).subspan(size_t(i) * RESULT_RECORD_BYTES));
      if (game)
        run.games.push_back(*game);
      else
        run.damaged++;
    }
  }
  // Assigned only here, so an early error return leaves the caller's run as it was.
  out = std::move(run);
  return 0;
}

int ResultsFileAppend(RecFile& f, const GameResult& result) {
  const long end = long(ResultsFileCount(f) * RESULT_RECORD_BYTES);
  if (rec_size(f) != end) {
    if (int err = rec_seek(f, end)) return err;
    if (int err = rec_truncate(f)) return err;
  }
  if (int err = rec_seek(f, end)) return err;
  const GameResultBytes bytes = EncodeGameResult(result);
  return rec_write(f, bytes.data(), bytes.size());
}

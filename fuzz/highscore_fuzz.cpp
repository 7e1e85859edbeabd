// PLGRHIGH.DAT: the fuzz bytes are the file. Every table screen is drawn from
// it (a key from the caller ends each), then the month roll-over and a new
// score are written into it. A file too short for its 66 records stops the
// program with a run-time error before anything is written; a whole one ends
// each step normally and keeps its length.
#include <sys/stat.h>

#include <cstdlib>
#include <functional>

#include "fuzz/door.h"
#include "fuzz/files.h"
#include "game/shell/shell.h"

namespace {

long FileSize() {
  struct stat st{};
  return stat(HIGH_SCORE_FILE, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnterDir();
  const int descriptors = FuzzOpenDescriptors();
  FuzzWriteFile(HIGH_SCORE_FILE, FuzzBytes(data, size));
  const bool whole = size >= static_cast<size_t>(SCORE_RECORDS) * SCORE_RECORD_BYTES;
  const std::function<void()> steps[] = {
      [] { ShowMonthScores(); },     [] { ShowBestScores(1); }, [] { ShowBestScores(2); },
      [] { ShowBestScores(3); },     [] { ShowBestScores(4); }, [] { ShowMonthlyWinners(); },
      [] { RollMonthlyScores(); },   [] {
        GameState.Score = 12345;
        GameState.Level = 3;
        RecordHighScore();
      }};
  for (const auto& step : steps) {
    FuzzDoorStart();
    Today = {2025, 1, 15, 3};
    MonthName = "January";
    tb_caller_at(1, " ");
    int code = tb_run(step);
    if (whole ? code != TB_RETURNED : code == TB_RETURNED) std::abort();
    if (static_cast<size_t>(FileSize()) != size) std::abort();
    if (FuzzOpenDescriptors() != descriptors) std::abort();
  }
  return 0;
}

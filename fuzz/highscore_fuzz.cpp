// PLGRHIGH.DAT: the fuzz bytes are the file. Every row is decoded from the
// bytes (texts inside their fields, a row encoded again reads as the same);
// then, since the screens read the file themselves, the bytes are written to
// it, every table screen is drawn from it (a key from the caller ends each),
// and the month roll-over and a new score are written into it. A file too
// short for its 66 records stops the program with a run-time error before
// anything is written; a whole one ends each step normally, keeps its length,
// and every row of it afterwards still decodes inside its fields.
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "fuzz/door.h"
#include "fuzz/files.h"
#include "game/shell/shell.h"
#include "platform/files.h"
#include "records/score_row.h"

namespace {

long FileSize() {
  struct stat st{};
  return stat(HIGH_SCORE_FILE, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

bool SameRow(const ScoreRow& a, const ScoreRow& b) {
  return a.name == b.name && a.score == b.score && a.level == b.level &&
         a.difficulty == b.difficulty && a.month == b.month && a.year == b.year;
}

// Every whole row of `bytes` decodes inside its fields and back.
void CheckRows(std::span<const uint8_t> bytes) {
  for (size_t at = 0; at < bytes.size(); at += SCORE_RECORD_BYTES) {
    const std::optional<ScoreRow> row = DecodeScoreRow(bytes.subspan(at));
    if (row.has_value() != (bytes.size() - at >= SCORE_RECORD_BYTES)) std::abort();
    if (!row) return;
    if (row->name.size() > SCORE_NAME_MAX || row->difficulty.size() > SCORE_DIFF_MAX) std::abort();
    const ScoreRowBytes out = EncodeScoreRow(*row);
    const std::optional<ScoreRow> again = DecodeScoreRow(out);
    if (!again || !SameRow(*row, *again)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckRows(std::span(data, size));
  FuzzEnterDir();
  const int descriptors = FuzzOpenDescriptors();
  WriteFile(HIGH_SCORE_FILE, FuzzBytes(data, size));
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
    ShellState.Today = {2025, 1, 15, 3};
    ShellState.MonthName = "January";
    tb_caller_at(1, " ");
    const int code = tb_run(step);
    if (whole ? code != TB_RETURNED : code == TB_RETURNED) std::abort();
    if (static_cast<size_t>(FileSize()) != size) std::abort();
    if (FuzzOpenDescriptors() != descriptors) std::abort();
  }
  if (whole) {
    std::string after;
    if (file_read_all(HIGH_SCORE_FILE, after) != 0) std::abort();
    CheckRows(std::span(reinterpret_cast<const uint8_t*>(after.data()), after.size()));
  }
  return 0;
}

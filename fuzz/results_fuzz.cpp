// PLGRRES.DAT and PLGRLEAG.DAT: the fuzz bytes are the file. Every whole
// record that decodes keeps its texts inside their fields and reads the same
// once encoded again; the file read in bounded runs counts every whole record
// once as a game or as damaged; an append after any bytes leaves whole
// records only, with the new game last.
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz/files.h"
#include "platform/files.h"
#include "records/league_row.h"
#include "records/results_file.h"

namespace {

void CheckRecords(std::span<const uint8_t> bytes) {
  for (size_t at = 0; at + RESULT_RECORD_BYTES <= bytes.size(); at += RESULT_RECORD_BYTES) {
    const auto game = DecodeGameResult(bytes.subspan(at));
    if (!game) continue;
    if (game->name.size() > RESULT_NAME_MAX || game->difficulty.size() > RESULT_DIFF_MAX) std::abort();
    const auto again = DecodeGameResult(EncodeGameResult(*game));
    if (!again || again->name != game->name || again->score != game->score || again->ended != game->ended ||
        again->tables != game->tables)
      std::abort();
  }
  for (size_t at = 0; at + LEAGUE_ROW_BYTES <= bytes.size(); at += LEAGUE_ROW_BYTES) {
    const auto row = DecodeLeagueRow(bytes.subspan(at));
    if (!row) continue;
    if (row->board.size() > LEAGUE_BOARD_MAX || row->name.size() > RESULT_NAME_MAX) std::abort();
    const auto again = DecodeLeagueRow(EncodeLeagueRow(*row));
    if (!again || again->board != row->board || again->score != row->score) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckRecords(std::span(data, size));
  FuzzEnterDir();
  WriteFile(RESULTS_FILE, std::string(reinterpret_cast<const char*>(data), size));
  RecFile f;
  if (rec_open(f, RESULTS_FILE, REC_READ_WRITE) != 0) std::abort();
  const int64_t count = ResultsFileCount(f);
  if (count != int64_t(size / RESULT_RECORD_BYTES)) std::abort();
  int64_t seen = 0, at = 0;
  while (at < count) {
    ResultsRun run;
    if (ResultsFileRead(f, at, 7, run) != 0 || run.next <= at) std::abort();
    seen += int64_t(run.games.size()) + run.damaged;
    at = run.next;
  }
  if (seen != count) std::abort();
  GameResult last;
  last.name = "Last";
  last.score = 77;
  if (ResultsFileAppend(f, last) != 0) std::abort();
  if (rec_size(f) != long((count + 1) * RESULT_RECORD_BYTES)) std::abort();
  ResultsRun tail;
  if (ResultsFileRead(f, count, 1, tail) != 0 || tail.games.size() != 1 || tail.games[0].score != 77) std::abort();
  rec_close(f);
  return 0;
}

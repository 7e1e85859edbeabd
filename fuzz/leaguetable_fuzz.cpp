// PLGRLEAG.DAT: the fuzz bytes are the league table file. Decoded for the
// level set of its first row, every row kept is of that set, inside its
// fields and at most the number asked for; then, every row's check mended,
// the league screen is drawn from the file beside a level file: it waits for
// the caller's key and returns, sends no CR but a line's end, and leaves no
// file open.
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz/door.h"
#include "fuzz/files.h"
#include "game/engine/levelfile.h"
#include "game/shell/shell.h"
#include "platform/files.h"
#include "records/game_result.h"
#include "records/league_row.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::optional<LeagueRow> first = DecodeLeagueRow(bytes);
  const uint32_t set = first ? first->level_set_crc : 0;
  const LeagueTableRead read = DecodeLeagueTable(bytes, set, 10);
  if (read.rows.size() > 10 || read.damaged < 0) std::abort();
  for (const LeagueRow& row : read.rows)
    if (row.level_set_crc != set || row.board.size() > LEAGUE_BOARD_MAX || row.name.size() > RESULT_NAME_MAX ||
        row.difficulty.size() > RESULT_DIFF_MAX)
      std::abort();

  // The screen draws the rows whose check holds: each whole row's CRC is
  // mended first, so that every field value the input holds is shown.
  std::string file = FuzzBytes(data, size);
  for (size_t at = 0; at + LEAGUE_ROW_BYTES <= file.size(); at += LEAGUE_ROW_BYTES)
    put_u32(reinterpret_cast<uint8_t*>(file.data() + at + 116),
            FileCrc32(std::span(reinterpret_cast<const uint8_t*>(file.data() + at), 116)));
  FuzzEnterDir();
  const int descriptors = FuzzOpenDescriptors();
  WriteFile(LEAGUE_TABLE_FILE, file);
  // A blank level's file: its set is the CRC the seed rows carry.
  WriteFile(LEVEL_FILE_NAME, std::string(LEVEL_RECORD_BYTES, '\0'));
  FuzzDoorStart();
  ShellState.Settings.league = "Fuzz League";
  tb_caller_at(1, " ");
  if (tb_run([] { ShowLeagueScores(); }) != TB_RETURNED) std::abort();
  const std::string sent = tb_line_output();
  for (size_t at = 0; (at = sent.find('\r', at)) != std::string::npos; at++)
    if (at + 1 >= sent.size() || sent[at + 1] != '\n') std::abort();  // only a line's end
  if (FuzzOpenDescriptors() != descriptors) std::abort();
  return 0;
}

// The league table screen of the high score menu: the rows of "PLGRLEAG.DAT"
// that belong to this board's level set, each caller's board beside his name.
// The league tool writes that file whole (a rename puts it in place), so the
// door reads it without the update lock and always sees one version.
#include <algorithm>
#include <chrono>
#include <string>

#include "common/common.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/engine/levelfile.h"
#include "game/shell/shell.h"
#include "platform/files.h"

namespace {

constexpr int kNameWidth = 19;   // columns 10..28
constexpr int kBoardWidth = 18;  // columns 30..47

std::string Field(const std::string& text, int width) {
  return WithoutControls(text).substr(0, static_cast<size_t>(width));
}

// Month and year of a game's end, in UTC: every board of a league shows the
// same date for the same game, wherever it stands. A time before 1970 or
// after 9999 (a hand-made file) is shown as the nearer of the two.
std::string MonthYear(int64_t ended) {
  using namespace std::chrono;
  constexpr int64_t kLast = 253402300799;  // 9999-12-31 23:59:59
  const sys_days day = floor<days>(sys_seconds(seconds(std::clamp<int64_t>(ended, 0, kLast))));
  const year_month_day ymd(day);
  return Two_Digits(static_cast<uint16_t>(static_cast<unsigned>(ymd.month()))) + "/" +
         Long_To_Str(static_cast<int>(ymd.year()));
}

void LeagueRowAt(int r, int position, const LeagueRow& row) {
  DoorSend(ScoreRowStart(1, position, Field(row.name, kNameWidth)));
  DoorGotoXY(30, r);
  DoorSend(Fg(GameColors.TextColor) + Field(row.board, kBoardWidth));
  DoorGotoXY(49, r);
  DoorSend(Bracketed(ScoreText(row.score)));
  DoorGotoXY(59, r);
  DoorSend(Bracketed(WithoutControls(row.difficulty)));
  DoorGotoXY(69, r);
  DoorSendLn(Bracketed(MonthYear(row.ended)));
}

// This board's level set, from the level file (opened for the question when
// the game has it closed). False when there is no level file to ask.
bool OwnLevelSet(uint32_t& crc) {
  const bool was_open = LevelFile.fd >= 0;
  if (!was_open && !OpenLevelFile()) {
    file_note_failure();
    return false;
  }
  crc = LevelSetCrc();
  if (!was_open) CloseLevelFile();
  return true;
}

}  // namespace

LeagueTableRead DecodeLeagueTable(std::span<const uint8_t> bytes, uint32_t level_set, size_t max) {
  LeagueTableRead read;
  for (size_t at = 0; at + LEAGUE_ROW_BYTES <= bytes.size(); at += LEAGUE_ROW_BYTES) {
    const std::optional<LeagueRow> row = DecodeLeagueRow(bytes.subspan(at));
    if (!row)
      read.damaged++;
    else if (row->level_set_crc == level_set && read.rows.size() < max)
      read.rows.push_back(*row);
  }
  return read;
}

LeagueTableRead ReadLeagueTable(uint32_t level_set, size_t max) {
  std::string bytes;
  const size_t limit = size_t(LEAGUE_TABLE_READ_MAX) * LEAGUE_ROW_BYTES;
  const int err = file_read_all(LEAGUE_TABLE_FILE, bytes, limit + 1);
  if (err == 2) return {};  // no league games imported yet
  if (err) {
    file_note_failure();
    return {};
  }
  if (bytes.size() > limit) {
    file_note_problem(LEAGUE_TABLE_FILE, "more than " + Long_To_Str(LEAGUE_TABLE_READ_MAX) +
                                             " rows: only the first are read");
    bytes.resize(limit);
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  LeagueTableRead read = DecodeLeagueTable(std::span(data, bytes.size()), level_set, max);
  if (read.damaged > 0)
    file_note_problem(LEAGUE_TABLE_FILE, Long_To_Str(static_cast<int32_t>(read.damaged)) +
                                             " damaged rows skipped");
  return read;
}

void ShowLeagueScores() {
  ClearScoreArea();
  const std::string league = WithoutControls(ShellState.Settings.league);
  // Centred on the whole visible title, chevrons included.
  const size_t length = 3 + std::string(" League High Scores [").size() + league.size() + 2 + 3;
  DoorGotoXY(1, 2);
  DoorSend(CursorForward(Real_To_Int(40 - static_cast<double>(length) / 2)) + OpenChevrons() +
           Fg(GameColors.HighliteColor) + " League High Scores " + Bracketed(league) + " " +
           CloseChevrons());
  uint32_t level_set = 0;
  LeagueTableRead table;
  if (OwnLevelSet(level_set)) table = ReadLeagueTable(level_set, 10);
  DoorGotoXY(1, 5);
  for (size_t i = 0; i < table.rows.size(); i++)
    LeagueRowAt(5 + static_cast<int>(i), static_cast<int>(i) + 1, table.rows[i]);
  ShowPressAnyKey();
  DoorReadKey();
}

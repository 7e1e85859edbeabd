// "PLGRHIGH.DAT" (records/score_row.h knows its rows): every routine opens the
// file, does its work and closes it again; nothing keeps it open between two
// actions.
#include <string>
#include <utility>
#include <vector>

#include "common/common.h"
#include "doorkit/doorkit.h"
#include "game/engine/gamestate.h"
#include "game/shell/shell.h"
#include "platform/files.h"
#include "platform/program.h"

namespace {

constexpr int kTableRows = 11;

void Check(RecFile& f, int err) {
  if (err != 0) {
    rec_close(f);
    prog_run_error(err);
  }
}

}  // namespace

void CreateHighScoreFile(RecFile& f) {
  int err = rec_create(f, HIGH_SCORE_FILE);
  if (err != 0) prog_run_error(err);
  const std::vector<uint8_t> bytes = EncodeNewScoreFile();
  Check(f, rec_write(f, bytes.data(), bytes.size()));
}

void OpenHighScoreFile(RecFile& f) {
  int err = rec_open(f, HIGH_SCORE_FILE, REC_READ_WRITE);
  if (err != 0) {
    // Only a missing file is made anew: one that exists but cannot be opened
    // (read-only, a directory) keeps its scores and stops the program.
    if (file_exists(HIGH_SCORE_FILE)) prog_run_error(err);
    CreateHighScoreFile(f);
    return;
  }
  // A cut file is a read error before any table is touched, so that no
  // update is left half done.
  if (rec_size(f) < static_cast<long>(SCORE_RECORDS) * SCORE_RECORD_BYTES) Check(f, 100);
}

ScoreRow ReadScoreRow(RecFile& f, int record) {
  uint8_t bytes[SCORE_RECORD_BYTES];
  Check(f, rec_seek(f, static_cast<long>(record) * SCORE_RECORD_BYTES));
  Check(f, rec_read(f, bytes, sizeof bytes));
  return *DecodeScoreRow(bytes);
}

void WriteScoreRow(RecFile& f, int record, const ScoreRow& row) {
  const ScoreRowBytes bytes = EncodeScoreRow(row);
  Check(f, rec_seek(f, static_cast<long>(record) * SCORE_RECORD_BYTES));
  Check(f, rec_write(f, bytes.data(), bytes.size()));
}

// The exchange sort as the tables have always been kept: it orders from high
// to low, and a new entry in row 11 ends below every row of the same score.
void SortScoreTable(RecFile& f, int table) {
  const int first = ScoreTableFirst(table);
  ScoreRow rows[kTableRows + 1];
  for (int i = 1; i <= kTableRows; i++) rows[i] = ReadScoreRow(f, first + i - 1);
  for (int j = 1; j <= kTableRows; j++)
    for (int k = 1; k <= kTableRows; k++)
      if (rows[k].score < rows[j].score) std::swap(rows[j], rows[k]);
  for (int i = 1; i <= kTableRows; i++) WriteScoreRow(f, first + i - 1, rows[i]);
}

void RecordHighScore() {
  RecFile f;
  OpenHighScoreFile(f);
  ScoreRow entry;
  entry.name = Proper_Name(UserName).substr(0, SCORE_NAME_MAX);
  entry.score = GameState.Score;
  entry.level = GameState.Level;
  entry.difficulty = DifficultyName.substr(0, SCORE_DIFF_MAX);
  entry.month = static_cast<uint16_t>(Word_To_Int(Today.Month));
  entry.year = static_cast<uint16_t>(Word_To_Int(Today.Year));
  for (int t = 1; t <= 5; t++) {
    const bool enters = (t == 1 && DifficultyName == "Expert") ||
                        (t == 2 && DifficultyName == "Normal") ||
                        (t == 3 && DifficultyName == "Granny") || t == 4 || t == 5;
    if (enters) WriteScoreRow(f, ScoreTableFirst(t) + kTableRows - 1, entry);
    SortScoreTable(f, t);
  }
  rec_close(f);
}

void RollMonthlyScores() {
  RecFile f;
  OpenHighScoreFile(f);
  const ScoreRow best = ReadScoreRow(f, THIS_MONTH_FIRST);
  const int m = best.month;
  const bool roll = m != 0 && (m < Today.Month || (m > Today.Month && Today.Month == 1));
  if (roll) {
    ScoreRow winners[kTableRows + 1];
    for (int i = 1; i <= kTableRows; i++) winners[i] = ReadScoreRow(f, MONTHLY_WINNERS_FIRST + i - 1);
    for (int i = kTableRows; i >= 2; i--) winners[i] = winners[i - 1];
    // The level field of the winners' table carries no meaning: row 1 keeps
    // the level of the row it replaces.
    winners[1].name = best.name;
    winners[1].score = best.score;
    winners[1].difficulty = best.difficulty;
    winners[1].month = best.month;
    winners[1].year = best.year;
    for (int i = 1; i <= kTableRows; i++) WriteScoreRow(f, MONTHLY_WINNERS_FIRST + i - 1, winners[i]);
    ScoreRow empty;
    empty.difficulty = "Normal";
    for (int i = 0; i < kTableRows; i++) WriteScoreRow(f, THIS_MONTH_FIRST + i, empty);
  }
  rec_close(f);
}

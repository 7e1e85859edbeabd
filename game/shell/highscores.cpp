// "PLGRHIGH.DAT": six tables of eleven 60-byte rows. Every routine opens the
// file, does its work and closes it again; nothing keeps it open between two
// actions.
//
//   offset  width  field
//        0     41  name: length byte + up to 40 characters
//       41      4  score, 32-bit signed
//       45      4  level, 32-bit signed (written, never read back)
//       49      7  difficulty: length byte + up to 6 characters
//       56      2  month 1..12 (0 in an empty row)
//       58      2  year, four digits (0 in an empty row)
#include <string>
#include <utility>

#include "common/common.h"
#include "doorkit/doorkit.h"
#include "game/engine/gamestate.h"
#include "game/shell/shell.h"
#include "platform/files.h"
#include "platform/program.h"

namespace {

constexpr int kTableRows = 11;

// Difficulty text of an empty row, by the table its record lies in.
const char* EmptyDifficulty(int record) {
  if (record < 11) return "Expert";
  if (record < 22) return "Normal";
  if (record < 33) return "Granny";
  return "Normal";
}

ScoreRow EmptyRow(int record) {
  ScoreRow row;
  row.difficulty = EmptyDifficulty(record);
  return row;
}

void Check(RecFile& f, int err) {
  if (err != 0) {
    rec_close(f);
    prog_run_error(err);
  }
}

}  // namespace

int ScoreTableFirst(int table) {
  static const int kFirst[6] = {0, 0, 11, 22, 33, THIS_MONTH_FIRST};
  return (table >= 1 && table <= 5) ? kFirst[table] : 0;
}

void EncodeScoreRow(const ScoreRow& row, uint8_t out[SCORE_RECORD_BYTES]) {
  put_text(out, SCORE_NAME_MAX, row.name);
  put_u32(out + 41, static_cast<uint32_t>(row.score));
  put_u32(out + 45, static_cast<uint32_t>(row.level));
  put_text(out + 49, SCORE_DIFF_MAX, row.difficulty);
  put_u16(out + 56, row.month);
  put_u16(out + 58, row.year);
}

ScoreRow DecodeScoreRow(const uint8_t in[SCORE_RECORD_BYTES]) {
  ScoreRow row;
  row.name = get_text(in, SCORE_NAME_MAX);
  row.score = get_i32(in + 41);
  row.level = get_i32(in + 45);
  row.difficulty = get_text(in + 49, SCORE_DIFF_MAX);
  row.month = get_u16(in + 56);
  row.year = get_u16(in + 58);
  return row;
}

void CreateHighScoreFile(RecFile& f) {
  int err = rec_create(f, HIGH_SCORE_FILE);
  if (err != 0) prog_run_error(err);
  uint8_t bytes[SCORE_RECORDS * SCORE_RECORD_BYTES] = {};
  for (int r = 0; r < SCORE_RECORDS; r++) EncodeScoreRow(EmptyRow(r), bytes + r * SCORE_RECORD_BYTES);
  Check(f, rec_write(f, bytes, sizeof bytes));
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
  return DecodeScoreRow(bytes);
}

void WriteScoreRow(RecFile& f, int record, const ScoreRow& row) {
  uint8_t bytes[SCORE_RECORD_BYTES];
  EncodeScoreRow(row, bytes);
  Check(f, rec_seek(f, static_cast<long>(record) * SCORE_RECORD_BYTES));
  Check(f, rec_write(f, bytes, sizeof bytes));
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

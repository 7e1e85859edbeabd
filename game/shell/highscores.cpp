// "PLGRHIGH.DAT" (records/score_row.h knows its rows): every routine opens the
// file, does its work and closes it again; nothing keeps it open between two
// actions.
//
// An update (a result entered, the month rolled over) holds the update lock
// that every door takes, reads the whole file, makes every change in memory
// and puts the new file in place in one step, so that no other door's entry
// is lost in between, and a program killed or a disk filling up half way leaves the old file or
// the new one, never some tables changed and others not. The file is still
// opened for reading and writing first: one that exists but may not be
// written keeps its scores and stops the program, as it always has. Past its
// 66 records it is read only so far as a tail of ours can reach, so that a
// huge file neither fills the memory nor is written back whole.
#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/common.h"
#include "doorkit/doorkit.h"
#include "game/engine/gamestate.h"
#include "game/shell/shell.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/program.h"
#include "records/results_file.h"

namespace {

constexpr int kTableRows = 11;
// The new file is written beside the old one under this name before it
// replaces it, under the update lock, so that no two doors write it at once;
// a file left by a program killed in between is written over by the next
// update.
constexpr const char* kTempFile = "PLGRHIGH.TMP";

void Check(RecFile& f, int err) {
  if (err != 0) {
    file_note_failure();
    rec_close(f);
    prog_run_error(err);
  }
}

// Puts `bytes` in place as the high score file, or ends the program with the
// run-time error of the failed write.
void ReplaceScoreFile(const std::vector<uint8_t>& bytes) {
  const int err = file_replace(HIGH_SCORE_FILE, std::string(bytes.begin(), bytes.end()), kTempFile);
  if (err != 0) {
    file_note_failure();
    prog_run_error(err);
  }
}

}  // namespace

void CreateHighScoreFile(RecFile& f) {
  // Made in one step: a disk that fills up leaves no file at all, never a
  // short one that every later visit would refuse.
  ReplaceScoreFile(EncodeNewScoreFile());
  rec_check(rec_open(f, HIGH_SCORE_FILE, REC_READ_WRITE));
}

void OpenHighScoreFile(RecFile& f) {
  int err = rec_open(f, HIGH_SCORE_FILE, REC_READ_WRITE);
  if (err != 0) {
    // Only a missing file is made anew: one that exists but cannot be opened
    // (read-only, a directory) keeps its scores and stops the program.
    if (file_exists(HIGH_SCORE_FILE)) {
      file_note_failure();
      prog_run_error(err);
    }
    // Made under the update lock, and only when still missing then: another
    // door may have made it, and entered its score, since the look above.
    FileUpdate update;
    if (!file_exists(HIGH_SCORE_FILE)) {
      CreateHighScoreFile(f);
      return;
    }
    err = rec_open(f, HIGH_SCORE_FILE, REC_READ_WRITE);
    if (err != 0) {
      file_note_failure();
      prog_run_error(err);
    }
  }
  // A cut file is a read error before any table is touched, so that no
  // update is left half done.
  if (rec_size(f) < static_cast<long>(SCORE_RECORDS) * SCORE_RECORD_BYTES) {
    file_note_problem(HIGH_SCORE_FILE, "shorter than its " + std::to_string(SCORE_RECORDS) + " score records");
    Check(f, 100);
  }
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

ScoreFileBytes ReadScoreFile() {
  RecFile f;
  OpenHighScoreFile(f);
  // Whatever lies past the 66 records is kept as it is, unless there is more
  // of it than any tool of ours writes: then it is never read into memory.
  const long table = static_cast<long>(SCORE_RECORDS) * SCORE_RECORD_BYTES;
  const long tail = rec_size(f) - table;
  ScoreFileBytes file;
  file.tail_dropped = tail > SCORE_TAIL_MAX ? tail : 0;
  file.bytes.resize(static_cast<size_t>(table + (file.tail_dropped ? 0 : tail)));
  Check(f, rec_seek(f, 0));
  Check(f, rec_read(f, file.bytes.data(), file.bytes.size()));
  rec_close(f);
  return file;
}

void WriteScoreFile(const ScoreFileBytes& file) {
  if (file.tail_dropped > 0)
    con_sysop_note(std::string(HIGH_SCORE_FILE) + ": " + std::to_string(file.tail_dropped) +
                   " bytes after the score tables dropped (more than " + std::to_string(SCORE_TAIL_MAX) +
                   "); the tables are kept");
  ReplaceScoreFile(file.bytes);
}

ScoreRow ScoreRowAt(const ScoreFileBytes& file, int record) {
  const auto at = file.bytes.begin() + static_cast<long>(record) * SCORE_RECORD_BYTES;
  return *DecodeScoreRow(std::span<const uint8_t>(at, at + SCORE_RECORD_BYTES));
}

void PutScoreRow(ScoreFileBytes& file, int record, const ScoreRow& row) {
  const ScoreRowBytes bytes = EncodeScoreRow(row);
  std::copy(bytes.begin(), bytes.end(), file.bytes.begin() + static_cast<long>(record) * SCORE_RECORD_BYTES);
}

// The exchange sort as the tables have always been kept: it orders from high
// to low, and a new entry in row 11 ends below every row of the same score.
int SortScoreTable(ScoreFileBytes& file, int table) {
  const int first = ScoreTableFirst(table);
  ScoreRow rows[kTableRows + 1];
  int from[kTableRows + 1];  // the row each one stood in before the sort
  for (int i = 1; i <= kTableRows; i++) {
    rows[i] = ScoreRowAt(file, first + i - 1);
    from[i] = i;
  }
  for (int j = 1; j <= kTableRows; j++)
    for (int k = 1; k <= kTableRows; k++)
      if (rows[k].score < rows[j].score) {
        std::swap(rows[j], rows[k]);
        std::swap(from[j], from[k]);
      }
  int work_row_now = kTableRows;
  for (int i = 1; i <= kTableRows; i++) {
    PutScoreRow(file, first + i - 1, rows[i]);
    if (from[i] == kTableRows) work_row_now = i;
  }
  return work_row_now;
}

void RecordHighScore() {
  // Read, changed and replaced under the update lock: two games that end at
  // the same moment both get their entry. A game that was played goes into
  // the results file in the same hold, so that no door sees the one without
  // the other; the entry comes first, and a score file that cannot be
  // written ends the program before any result is written for it.
  FileUpdate update;
  ScoreFileBytes file = ReadScoreFile();
  ScoreRow entry;
  entry.name = Proper_Name(DoorSettings.UserName).substr(0, SCORE_NAME_MAX);
  entry.score = GameState.Score;
  entry.level = GameState.Level;
  entry.difficulty = GameState.DifficultyName.substr(0, SCORE_DIFF_MAX);
  entry.month = static_cast<uint16_t>(Word_To_Int(ShellState.Today.Month));
  entry.year = static_cast<uint16_t>(Word_To_Int(ShellState.Today.Year));
  uint8_t shown_in = 0;  // bit t-1: the entry is among the ten rows table t shows
  for (int t = 1; t <= 5; t++) {
    const bool enters = (t == 1 && GameState.DifficultyName == "Expert") ||
                        (t == 2 && GameState.DifficultyName == "Normal") ||
                        (t == 3 && GameState.DifficultyName == "Granny") || t == 4 || t == 5;
    if (enters) PutScoreRow(file, ScoreTableFirst(t) + kTableRows - 1, entry);
    const int row = SortScoreTable(file, t);
    if (enters && row < kTableRows) shown_in |= static_cast<uint8_t>(1u << (t - 1));
  }
  WriteScoreFile(file);
  if (GameState.LevelReached > 0) AppendGameResult(entry, shown_in);
}

void AppendGameResult(const ScoreRow& entry, uint8_t tables) {
  GameResult result;
  result.ended = clock_unix_seconds();
  result.node = DoorSettings.NodeGiven ? static_cast<uint16_t>(DoorSettings.NodeNumber) : 0;
  result.name = entry.name;
  result.difficulty = entry.difficulty;
  result.score = entry.score;
  result.level = GameState.LevelReached;
  result.level_set_crc = GameState.PlayedLevelSet;
  result.tables = tables;
  // The caller's game is never lost over it: his score is entered, and the
  // SysOp learns which file failed and why.
  FileUpdate update;
  RecFile f;
  int err = rec_open(f, RESULTS_FILE, REC_READ_WRITE_CREATE);
  if (err == 0) err = ResultsFileAppend(f, result);
  if (err == 0) err = rec_close(f);
  if (err != 0) {
    std::string why = file_failure_text();
    if (why.empty()) why = std::string(RESULTS_FILE) + ": run-time error " + std::to_string(err);
    con_sysop_note(why + "; the game of " + entry.name + " is not in it");
  }
}

void RollMonthlyScores() {
  FileUpdate update;
  ScoreFileBytes file = ReadScoreFile();
  const ScoreRow best = ScoreRowAt(file, THIS_MONTH_FIRST);
  const int m = best.month;
  const bool roll = m != 0 && (m < ShellState.Today.Month ||
                               (m > ShellState.Today.Month && ShellState.Today.Month == 1));
  if (!roll) return;
  ScoreRow winners[kTableRows + 1];
  for (int i = 1; i <= kTableRows; i++) winners[i] = ScoreRowAt(file, MONTHLY_WINNERS_FIRST + i - 1);
  for (int i = kTableRows; i >= 2; i--) winners[i] = winners[i - 1];
  // The level field of the winners' table carries no meaning: row 1 keeps
  // the level of the row it replaces.
  winners[1].name = best.name;
  winners[1].score = best.score;
  winners[1].difficulty = best.difficulty;
  winners[1].month = best.month;
  winners[1].year = best.year;
  for (int i = 1; i <= kTableRows; i++) PutScoreRow(file, MONTHLY_WINNERS_FIRST + i - 1, winners[i]);
  ScoreRow empty;
  empty.difficulty = "Normal";
  for (int i = 0; i < kTableRows; i++) PutScoreRow(file, THIS_MONTH_FIRST + i, empty);
  WriteScoreFile(file);
}

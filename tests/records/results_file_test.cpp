// The results file on an open file: appends after the last whole record
// (a cut record left by a killed program is cut off first), bounded reads that
// go on from where the last stopped, damaged records counted and skipped; the
// level set's CRC over the levels a file holds.
#include <gtest/gtest.h>

#include <string>

#include "records/level_file.h"
#include "records/results_file.h"
#include "support/files.h"
#include "support/tempdir.h"

namespace {

GameResult Game(int score) {
  GameResult g;
  g.ended = 1798761600 + score;
  g.name = "Caller " + std::to_string(score);
  g.difficulty = "Normal";
  g.score = score;
  g.level = 3;
  return g;
}

TEST(ResultsFile, AppendsReadsAndMendsACutTail) {
  TempDir dir;
  RecFile f;
  ASSERT_EQ(rec_create(f, RESULTS_FILE), 0);
  for (int i = 1; i <= 3; i++) ASSERT_EQ(ResultsFileAppend(f, Game(i)), 0);
  // A program killed half way through the fourth append.
  const GameResultBytes cut = EncodeGameResult(Game(4));
  ASSERT_EQ(rec_seek(f, 3 * 80), 0);
  ASSERT_EQ(rec_write(f, cut.data(), 33), 0);
  EXPECT_EQ(ResultsFileCount(f), 3);
  ASSERT_EQ(ResultsFileAppend(f, Game(5)), 0);
  EXPECT_EQ(rec_size(f), 4 * 80);

  ResultsRun run;
  ASSERT_EQ(ResultsFileRead(f, 1, 2, run), 0);
  ASSERT_EQ(run.games.size(), 2u);
  EXPECT_EQ(run.games[0].score, 2);
  EXPECT_EQ(run.games[1].score, 3);
  EXPECT_EQ(run.next, 3);
  ASSERT_EQ(ResultsFileRead(f, run.next, 100, run), 0);
  ASSERT_EQ(run.games.size(), 1u);
  EXPECT_EQ(run.games[0].score, 5);
  EXPECT_EQ(run.next, 4);
  ASSERT_EQ(ResultsFileRead(f, 99, 100, run), 0);  // past the end: nothing
  EXPECT_TRUE(run.games.empty());
  EXPECT_EQ(run.next, 4);
  rec_close(f);
}

TEST(ResultsFile, DamagedRecordsAreCountedAndSkipped) {
  TempDir dir;
  std::string bytes;
  for (int i = 1; i <= 3; i++) {
    const GameResultBytes b = EncodeGameResult(Game(i));
    bytes.append(b.begin(), b.end());
  }
  bytes[80 + 50] ^= 0x20;
  WriteFile(RESULTS_FILE, bytes);
  RecFile f;
  ASSERT_EQ(rec_open(f, RESULTS_FILE, REC_READ), 0);
  ResultsRun run;
  ASSERT_EQ(ResultsFileRead(f, 0, RESULTS_READ_MAX + 1, run), 0);
  ASSERT_EQ(run.games.size(), 2u);
  EXPECT_EQ(run.games[0].score, 1);
  EXPECT_EQ(run.games[1].score, 3);
  EXPECT_EQ(run.damaged, 1);
  rec_close(f);
}

// The levels count, a tail past the last whole level does not.
TEST(LevelFile, CrcOfTheLevelsItHolds) {
  TempDir dir;
  std::string levels(2 * 2649, 'L');
  WriteFile("PLGR.LVL", levels + "tail");
  RecFile f;
  ASSERT_EQ(rec_open(f, "PLGR.LVL", REC_READ), 0);
  uint32_t crc = 0;
  ASSERT_EQ(LevelFileCrc(f, crc), 0);
  EXPECT_EQ(crc, FileCrc32(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(levels.data()), levels.size())));
  rec_close(f);
}

}  // namespace

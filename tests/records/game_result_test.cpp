// The results file's and the league table's records: fields at their offsets,
// the check that refuses a cut, damaged or foreign record, texts cut to their
// fields.
#include <gtest/gtest.h>

#include <string>

#include "records/game_result.h"
#include "records/league_row.h"

namespace {

// Fills one sample game and some league rows, encodes them, compares bytes with values written out
// by hand and decodes them again. The sample's fields hold different values, so two swapped fields
// would show. A decoder hands back an optional that is empty for a refused record, which is why
// the round trips assert it before reading through it.
GameResult SampleResult() {
  GameResult r;
  r.ended = 1798761600;  // 2027-01-01 00:00:00 UTC
  r.node = 12;
  r.name = "John Smith";
  r.difficulty = "Expert";
  r.score = 1234567;
  r.level = 7;
  r.level_set_crc = 0xCBF43926u;
  r.tables = 0x19;
  return r;
}

TEST(GameResult, FieldsAtTheirOffsets) {
  const GameResultBytes b = EncodeGameResult(SampleResult());
  std::string want(80, '\0');
  want.replace(0, 4, "PGR1");
  // 1798761600 is 0x6B36EC80, stored low byte first in eight bytes. The explicit length is needed
  // because the literal would otherwise end at its first zero byte.
  want.replace(4, 8, "\x80\xEC\x36\x6B\x00\x00\x00\x00", 8);
  want.replace(12, 2, "\x0C\x00", 2);
  want.replace(14, 11, "\x0A" "John Smith");
  // The literal is split because E is a hex digit and would be taken into the escape before it.
  want.replace(55, 7, "\x06" "Expert");
  want.replace(62, 4, "\x87\xD6\x12\x00", 4);
  want.replace(66, 4, "\x07\x00\x00\x00", 4);
  want.replace(70, 4, "\x26\x39\xF4\xCB", 4);
  want[74] = 0x19;
  const std::string got(b.begin(), b.end());
  // The last four of the 80 bytes are not compared here; byte 75 is, as zero.
  EXPECT_EQ(got.substr(0, 76), want.substr(0, 76));
  const auto back = DecodeGameResult(b);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ended, 1798761600);
  EXPECT_EQ(back->node, 12);
  EXPECT_EQ(back->name, "John Smith");
  EXPECT_EQ(back->difficulty, "Expert");
  EXPECT_EQ(back->score, 1234567);
  EXPECT_EQ(back->level, 7);
  EXPECT_EQ(back->level_set_crc, 0xCBF43926u);
  EXPECT_EQ(back->tables, 0x19);
}

TEST(GameResult, CommonCrc32) {
  const std::string s = "123456789";
  EXPECT_EQ(FileCrc32(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size())),
            0xCBF43926u);
}

// Any changed byte, a cut record or another tag is not a game.
TEST(GameResult, DamagedRecordsAreRefused) {
  const GameResultBytes good = EncodeGameResult(SampleResult());
  // The flip visits the padding behind short texts and the last four bytes too.
  for (size_t i = 0; i < good.size(); i++) {
    GameResultBytes bad = good;
    bad[i] ^= 0x01;
    EXPECT_FALSE(DecodeGameResult(bad)) << "byte " << i;
  }
  EXPECT_FALSE(DecodeGameResult(std::span<const uint8_t>(good.data(), 79)));
  // Cut to 80 bytes, the row has a game's length, so the refusal must come from its content, which
  // starts with PGL1.
  const LeagueRowBytes row = EncodeLeagueRow(LeagueRow());
  EXPECT_FALSE(DecodeGameResult(std::span<const uint8_t>(row.data(), 80)));
}

TEST(GameResult, TextsAreCutToTheirFields) {
  GameResult r = SampleResult();
  r.name = std::string(50, 'N');
  r.difficulty = "Grannies";
  const auto back = DecodeGameResult(EncodeGameResult(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, std::string(40, 'N'));
  EXPECT_EQ(back->difficulty, "Granni");
}

TEST(LeagueRow, RoundTripAndDamage) {
  LeagueRow row;
  row.level_set_crc = 0x01020304u;
  row.score = -5;
  row.level = 21;
  row.ended = -1;
  row.board = std::string(45, 'B');
  row.name = "Ann";
  row.difficulty = "Granny";
  const LeagueRowBytes b = EncodeLeagueRow(row);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "PGL1");
  // Offset 24 is the board's length byte: 45 characters went in, 40 are counted.
  EXPECT_EQ(b[24], 40);
  const auto back = DecodeLeagueRow(b);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->level_set_crc, 0x01020304u);
  EXPECT_EQ(back->score, -5);
  EXPECT_EQ(back->level, 21);
  EXPECT_EQ(back->ended, -1);
  EXPECT_EQ(back->board, std::string(40, 'B'));
  EXPECT_EQ(back->name, "Ann");
  EXPECT_EQ(back->difficulty, "Granny");
  for (size_t i = 0; i < b.size(); i++) {
    LeagueRowBytes bad = b;
    bad[i] ^= 0x80;
    EXPECT_FALSE(DecodeLeagueRow(bad)) << "byte " << i;
  }
  EXPECT_FALSE(DecodeLeagueRow(std::span<const uint8_t>(b.data(), 119)));
}

}  // namespace

// High score rows: the fields at their offsets, texts cut to their fields,
// a new file's empty rows and the refusal of a cut row.
#include <gtest/gtest.h>

#include <string>

#include "records/score_row.h"
#include "support/score_rows.h"

namespace {

// A length byte beyond a text field is cut to the field: the name never runs
// into the score, the difficulty never into the date.
TEST(ScoreRow, OverlongLengthBytesAreCut) {
  ScoreRow r = MakeRow(std::string(40, 'N'), 4242, "Expert", 6, 2025);
  ScoreRowBytes bytes = EncodeScoreRow(r);
  bytes[0] = 255;
  bytes[49] = 200;
  const ScoreRow back = *DecodeScoreRow(bytes);
  EXPECT_EQ(back.name, std::string(40, 'N'));
  EXPECT_EQ(back.score, 4242);
  EXPECT_EQ(back.difficulty, "Expert");
  EXPECT_EQ(back.month, 6);
  EXPECT_EQ(back.year, 2025);
}

TEST(ScoreRow, FieldsAtTheirOffsets) {
  const ScoreRowBytes b = EncodeScoreRow(MakeRow("John Smith", 1234567, "Normal", 3, 2025));
  std::string want(60, '\0');
  want.replace(0, 11, "\x0A" "John Smith");
  want.replace(41, 4, "\x87\xD6\x12\x00", 4);
  want.replace(45, 4, "\x01\x00\x00\x00", 4);
  want.replace(49, 7, "\x06" "Normal");
  want.replace(56, 4, "\x03\x00\xE9\x07", 4);
  EXPECT_EQ(std::string(b.begin(), b.end()), want);
  const ScoreRow back = *DecodeScoreRow(b);
  EXPECT_EQ(back.level, 1);
  EXPECT_EQ(back.score, 1234567);
}

TEST(ScoreRow, CutRowIsRefused) {
  const ScoreRowBytes b = EncodeScoreRow(ScoreRow());
  EXPECT_FALSE(DecodeScoreRow(std::span<const uint8_t>(b.data(), 59)));
  EXPECT_FALSE(DecodeScoreRow(std::span<const uint8_t>()));
}

TEST(ScoreRow, NewFileHoldsTheEmptyRowOfEachTable) {
  const std::vector<uint8_t> file = EncodeNewScoreFile();
  ASSERT_EQ(file.size(), 3960u);
  const struct {
    int record;
    const char* difficulty;
  } cases[] = {{0, "Expert"},  {10, "Expert"}, {11, "Normal"}, {22, "Granny"},
               {32, "Granny"}, {33, "Normal"}, {44, "Normal"}, {65, "Normal"}};
  for (const auto& c : cases) {
    const ScoreRow row =
        *DecodeScoreRow(std::span<const uint8_t>(file).subspan(size_t(c.record) * 60, 60));
    EXPECT_EQ(row.difficulty, c.difficulty) << c.record;
    EXPECT_EQ(row.name, "");
    EXPECT_EQ(row.score, 0);
    EXPECT_EQ(row.month, 0);
  }
  EXPECT_EQ(ScoreTableFirst(1), 0);
  EXPECT_EQ(ScoreTableFirst(4), 33);
  EXPECT_EQ(ScoreTableFirst(5), THIS_MONTH_FIRST);
}

}  // namespace

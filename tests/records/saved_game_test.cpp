// Saved-game records: the fields at their offsets, a name that is no name,
// what can be played, and the refusal of a cut record.
#include <gtest/gtest.h>

#include <string>

#include "records/saved_game.h"

namespace {

// Saved games are encoded to and decoded from a fixed record of 104 bytes: a length byte, 100 name
// bytes, then level, lives and difficulty. Decoding fails only for a span that is too short; a bad
// name length still yields a record, marked as not named. Whether a record can be played is a
// separate question, put to SavedGamePlayable.
TEST(SavedGame, FieldsAtTheirOffsetsAndBack) {
  SavedGameRecord r;
  r.name = "JOHN SMITH";
  r.named = true;
  r.level = 7;
  r.lives = 3;
  r.difficulty = 2;
  const SavedGameBytes b = EncodeSavedGame(r);
  // Filled with zeros first, so the unused name bytes 11 to 100 must be zero too.
  std::string want(104, '\0');
  want.replace(0, 11, "\x0A" "JOHN SMITH");
  want[101] = 7;
  want[102] = 3;
  want[103] = 2;
  EXPECT_EQ(std::string(b.begin(), b.end()), want);
  const SavedGameRecord back = *DecodeSavedGame(b);
  EXPECT_TRUE(back.named);
  EXPECT_EQ(back.name, "JOHN SMITH");
  EXPECT_EQ(back.level, 7);
  EXPECT_EQ(back.lives, 3);
  EXPECT_EQ(back.difficulty, 2);
}

TEST(SavedGame, LengthByteDecidesTheName) {
  SavedGameBytes b{};
  b[0] = 100;  // the whole field
  for (int i = 1; i <= 100; ++i) b[i] = 'A';
  b[101] = 0xFF;
  SavedGameRecord r = *DecodeSavedGame(b);
  EXPECT_TRUE(r.named);
  EXPECT_EQ(r.name, std::string(100, 'A'));
  b[0] = 101;  // beyond the field: nobody's record
  r = *DecodeSavedGame(b);
  EXPECT_FALSE(r.named);
  EXPECT_EQ(r.name, "");
  // The other fields are still read when the name is not.
  EXPECT_EQ(r.level, 0xFF);
  SavedGameRecord longer;
  // Encoding cuts a long name, while decoding drops a name whose length byte is too large.
  longer.name = std::string(120, 'B');
  EXPECT_EQ(EncodeSavedGame(longer)[0], 100);  // cut to the field
}

TEST(SavedGame, PlayableRecords) {
  const struct {
    uint8_t level, difficulty;
    bool playable;
  } cases[] = {{1, 1, true}, {255, 3, true}, {0, 2, false}, {5, 0, false}, {5, 4, false}};
  // Level must not be 0 and difficulty must be 1 to 3.
  for (const auto& c : cases) {
    SavedGameRecord r;
    r.level = c.level;
    r.difficulty = c.difficulty;
    EXPECT_EQ(SavedGamePlayable(r), c.playable) << int(c.level) << "/" << int(c.difficulty);
  }
}

TEST(SavedGame, CutRecordIsRefusedAndALongerSpanReadsOneRecord) {
  uint8_t bytes[2 * SAVED_GAME_BYTES] = {};
  bytes[0] = 1;
  bytes[1] = 'X';
  // An impossible name length at the start of the second record.
  bytes[SAVED_GAME_BYTES] = 200;
  EXPECT_FALSE(DecodeSavedGame(std::span<const uint8_t>(bytes, 103)));
  EXPECT_FALSE(DecodeSavedGame(std::span<const uint8_t>()));
  const std::optional<SavedGameRecord> r = DecodeSavedGame(bytes);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->name, "X");
}

}  // namespace

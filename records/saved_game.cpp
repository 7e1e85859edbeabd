/*
 * Converts a saved game between its struct and its fixed bytes, with one set of offsets for both
 * directions, and tests whether its values allow play.
 */
#include "records/saved_game.h"

#include "platform/files.h"

namespace {

constexpr int kLevelOffset = 101, kLivesOffset = 102, kDifficultyOffset = 103;

}  // namespace

std::optional<SavedGameRecord> DecodeSavedGame(std::span<const uint8_t> bytes) {
  if (bytes.size() < size_t(SAVED_GAME_BYTES)) return std::nullopt;
  const uint8_t* p = bytes.data();
  SavedGameRecord r;
  // A length byte of 101 or more leaves the name empty; the three number fields are still filled.
  r.named = p[0] <= SAVED_GAME_NAME_MAX;
  if (r.named) r.name = get_text(p, SAVED_GAME_NAME_MAX);
  r.level = p[kLevelOffset];
  r.lives = p[kLivesOffset];
  r.difficulty = p[kDifficultyOffset];
  return r;
}

SavedGameBytes EncodeSavedGame(const SavedGameRecord& rec) {
  SavedGameBytes out{};
  put_text(out.data(), SAVED_GAME_NAME_MAX, rec.name);
  out[kLevelOffset] = rec.level;
  out[kLivesOffset] = rec.lives;
  out[kDifficultyOffset] = rec.difficulty;
  return out;
}

// Lives are not tested here.
bool SavedGamePlayable(const SavedGameRecord& r) {
  return r.level >= 1 && r.difficulty >= 1 && r.difficulty <= 3;
}

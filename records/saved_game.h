#pragma once
// The saved-game file "PLGRSAVE.DAT": one 104-byte record per caller, no
// header, in no particular order.
//   0    101  caller's name in upper case: length byte, up to 100 characters
//   101  1    level to start (unsigned)
//   102  1    lives (the low byte)
//   103  1    difficulty 1..3
// A record whose length byte is above 100 carries no name and belongs to
// nobody; one with a level of 0 or a difficulty outside 1..3 cannot be played.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr const char* SAVED_GAME_FILE = "PLGRSAVE.DAT";
inline constexpr int SAVED_GAME_BYTES = 104;
inline constexpr int SAVED_GAME_NAME_MAX = 100;

struct SavedGameRecord {
  std::string name;  // empty when the length byte was above the field
  bool named = false;
  uint8_t level = 0, lives = 0, difficulty = 0;
};

using SavedGameBytes = std::array<uint8_t, SAVED_GAME_BYTES>;

// The first 104 bytes as a record; bytes after them are not looked at. Fewer
// bytes are refused (a cut-off tail of the file is not a record).
std::optional<SavedGameRecord> DecodeSavedGame(std::span<const uint8_t> bytes);
// The name cut to 100 characters as it is (the caller upper-cases it); the
// bytes after its end are zero. `named` is not stored: a written record always
// carries its name.
SavedGameBytes EncodeSavedGame(const SavedGameRecord& rec);
// A level of 1 or more and a difficulty of 1..3.
bool SavedGamePlayable(const SavedGameRecord& rec);

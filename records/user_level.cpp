/*
 * Copies a user level to and from its fixed record, the two texts by their length bytes and the
 * grid as one block.
 */
#include "records/user_level.h"

#include <cstring>

#include "platform/files.h"

UserLevelBytes EncodeUserLevel(const UserLevel& level) {
  UserLevelBytes out{};
  put_text(out.data(), LEVEL_NAME_MAX, level.name);
  // The author's length byte stands at 1 + 50 = 51.
  put_text(out.data() + 1 + LEVEL_NAME_MAX, LEVEL_AUTHOR_MAX, level.author);
  // The grid's 2697 bytes end the record exactly, at 92 + 2697 = 2789.
  std::memcpy(out.data() + USER_RECORD_GRID, level.grid, sizeof level.grid);
  return out;
}

std::optional<UserLevel> DecodeUserLevel(std::span<const uint8_t> bytes) {
  if (bytes.size() < USER_RECORD_BYTES) return std::nullopt;
  UserLevel level;
  level.name = get_text(bytes.data(), LEVEL_NAME_MAX);
  level.author = get_text(bytes.data() + 1 + LEVEL_NAME_MAX, LEVEL_AUTHOR_MAX);
  std::memcpy(level.grid, bytes.data() + USER_RECORD_GRID, sizeof level.grid);
  return level;
}

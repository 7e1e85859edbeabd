/*
 * Converts a level to and from its file record; both directions share one layout, so a change to
 * either must be made in both.
 */
#include "editor/user_record.h"

#include <cstring>

#include "platform/files.h"

void Encode_User_Level(const UserLevel& level, uint8_t out[USER_RECORD_BYTES]) {
  // Cleared first, so that bytes not written below are 0.
  std::memset(out, 0, USER_RECORD_BYTES);
  put_text(out, LEVEL_NAME_MAX, level.name);
  put_text(out + 1 + LEVEL_NAME_MAX, LEVEL_AUTHOR_MAX, level.author);
  std::memcpy(out + USER_RECORD_GRID, level.grid, sizeof level.grid);
}

void Decode_User_Level(const uint8_t in[USER_RECORD_BYTES], UserLevel& level) {
  level.name = get_text(in, LEVEL_NAME_MAX);
  level.author = get_text(in + 1 + LEVEL_NAME_MAX, LEVEL_AUTHOR_MAX);
  std::memcpy(level.grid, in + USER_RECORD_GRID, sizeof level.grid);
}

/*
 * Packs one league table row into a 120-byte record and unpacks it. Both directions use the same
 * fixed offsets, so a field moved in one must move in the other. The checksum goes in last and is
 * tested before any field is read.
 */
#include "records/league_row.h"

#include <cstring>

#include "platform/files.h"
#include "records/game_result.h"

namespace {

constexpr char kTag[4] = {'P', 'G', 'L', '1'};
constexpr int kCheckedBytes = 116;

}  // namespace

LeagueRowBytes EncodeLeagueRow(const LeagueRow& row) {
  // Zeroing first settles bytes 113 to 115, which no field writes but the checksum covers.
  LeagueRowBytes out{};
  std::memcpy(out.data(), kTag, 4);
  put_u32(out.data() + 4, row.level_set_crc);
  put_u32(out.data() + 8, static_cast<uint32_t>(row.score));
  put_u32(out.data() + 12, static_cast<uint32_t>(row.level));
  // Going through unsigned keeps the bits of a negative time: -1 is stored as two words of
  // 0xFFFFFFFF, which decoding joins back into -1.
  const uint64_t ended = static_cast<uint64_t>(row.ended);
  put_u32(out.data() + 16, static_cast<uint32_t>(ended));
  put_u32(out.data() + 20, static_cast<uint32_t>(ended >> 32));
  put_text(out.data() + 24, LEAGUE_BOARD_MAX, row.board);
  put_text(out.data() + 65, RESULT_NAME_MAX, row.name);
  put_text(out.data() + 106, RESULT_DIFF_MAX, row.difficulty);
  put_u32(out.data() + kCheckedBytes, FileCrc32(std::span<const uint8_t>(out.data(), kCheckedBytes)));
  return out;
}

std::optional<LeagueRow> DecodeLeagueRow(std::span<const uint8_t> bytes) {
  if (bytes.size() < size_t(LEAGUE_ROW_BYTES)) return std::nullopt;
  const uint8_t* in = bytes.data();
  if (std::memcmp(in, kTag, 4) != 0) return std::nullopt;
  if (get_u32(in + kCheckedBytes) != FileCrc32(bytes.first(kCheckedBytes))) return std::nullopt;
  LeagueRow row;
  row.level_set_crc = get_u32(in + 4);
  row.score = get_i32(in + 8);
  row.level = get_i32(in + 12);
  row.ended = static_cast<int64_t>(uint64_t(get_u32(in + 16)) | (uint64_t(get_u32(in + 20)) << 32));
  row.board = get_text(in + 24, LEAGUE_BOARD_MAX);
  row.name = get_text(in + 65, RESULT_NAME_MAX);
  row.difficulty = get_text(in + 106, RESULT_DIFF_MAX);
  return row;
}

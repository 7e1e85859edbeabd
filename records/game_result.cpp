/*
 * Packs a finished game into a fixed 80-byte record and unpacks it again. The encoder fills the
 * fields first and then seals them with a checksum; the decoder tests length, tag and checksum
 * before it reads any field.
 */
#include "records/game_result.h"

#include <cstring>

#include "common/common.h"
#include "platform/files.h"

namespace {

constexpr char kTag[4] = {'P', 'G', 'R', '1'};
// Both the number of bytes the checksum covers and the offset where it is stored.
constexpr int kCheckedBytes = 76;

void PutU64(uint8_t* p, uint64_t v) {
  put_u32(p, static_cast<uint32_t>(v));
  put_u32(p + 4, static_cast<uint32_t>(v >> 32));
}

uint64_t GetU64(const uint8_t* p) { return uint64_t(get_u32(p)) | (uint64_t(get_u32(p + 4)) << 32); }

}  // namespace

uint32_t FileCrc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  // Crc32_Update carries the raw state from byte to byte; the inversions at start and end are done
  // here, so empty input gives 0.
  for (uint8_t b : bytes) crc = Crc32_Update(b, crc);
  return ~crc;
}

GameResultBytes EncodeGameResult(const GameResult& result) {
  GameResultBytes out{};
  std::memcpy(out.data(), kTag, 4);
  PutU64(out.data() + 4, static_cast<uint64_t>(result.ended));
  put_u16(out.data() + 12, result.node);
  put_text(out.data() + 14, RESULT_NAME_MAX, result.name);
  put_text(out.data() + 55, RESULT_DIFF_MAX, result.difficulty);
  put_u32(out.data() + 62, static_cast<uint32_t>(result.score));
  put_u32(out.data() + 66, static_cast<uint32_t>(result.level));
  put_u32(out.data() + 70, result.level_set_crc);
  // Keeps bits 0 to 4, one per table: 0x29 is stored as 0x09, tables 1 and 4.
  out[74] = result.tables & 0x1F;
  put_u32(out.data() + kCheckedBytes, FileCrc32(std::span<const uint8_t>(out.data(), kCheckedBytes)));
  return out;
}

std::optional<GameResult> DecodeGameResult(std::span<const uint8_t> bytes) {
  if (bytes.size() < size_t(RESULT_RECORD_BYTES)) return std::nullopt;
  const uint8_t* in = bytes.data();
  if (std::memcmp(in, kTag, 4) != 0) return std::nullopt;
  if (get_u32(in + kCheckedBytes) != FileCrc32(bytes.first(kCheckedBytes))) return std::nullopt;
  GameResult r;
  r.ended = static_cast<int64_t>(GetU64(in + 4));
  r.node = get_u16(in + 12);
  r.name = get_text(in + 14, RESULT_NAME_MAX);
  r.difficulty = get_text(in + 55, RESULT_DIFF_MAX);
  r.score = get_i32(in + 62);
  r.level = get_i32(in + 66);
  r.level_set_crc = get_u32(in + 70);
  r.tables = in[74] & 0x1F;
  return r;
}

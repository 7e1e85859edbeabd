// "PLGRLGAM.DAT", the league's stored games, through its pure reader, and the
// league table ranked from what it takes. The first byte chooses: even, the
// rest is the file as found; odd, its last four bytes are set to the CRC-32
// of the rest first, so that the fuzzer reaches the records. A file that is
// taken writes back as the same store; the table holds at most 100 rows of a
// level set, each level set's rows together and best first.
#include <cstdlib>
#include <map>
#include <string>

#include "platform/files.h"
#include "records/game_result.h"
#include "tools/league_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto* b = reinterpret_cast<uint8_t*>(bytes.data());
  if ((data[0] & 1) != 0 && bytes.size() >= 4) {
    const size_t body = bytes.size() - 4;
    put_u32(b + body, FileCrc32(std::span<const uint8_t>(b, body)));
  }
  LeagueStore store;
  if (!DecodeLeagueStore(std::span<const uint8_t>(b, bytes.size()), store).empty()) return 0;
  // Written again, it reads back as the same store (bytes after a text's
  // end carry nothing, so only the second writing is compared).
  const std::string written = EncodeLeagueStore(store);
  LeagueStore again;
  const auto* w = reinterpret_cast<const uint8_t*>(written.data());
  if (!DecodeLeagueStore(std::span<const uint8_t>(w, written.size()), again).empty() ||
      EncodeLeagueStore(again) != written || written.size() != bytes.size())
    std::abort();
  const uint32_t first = store.games.empty() ? 0 : store.games.back().level_set_crc;
  const std::vector<LeagueRow> rows = RankLeague(store.games, first);
  std::map<uint32_t, size_t> in_set;
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool same = i > 0 && rows[i - 1].level_set_crc == rows[i].level_set_crc;
    if (!same && in_set.count(rows[i].level_set_crc) != 0) std::abort();
    if (same && rows[i - 1].score < rows[i].score) std::abort();
    if (++in_set[rows[i].level_set_crc] > LEAGUE_TABLE_ROWS_MAX) std::abort();
  }
  if (!rows.empty() && rows.front().level_set_crc != first) std::abort();
  return 0;
}

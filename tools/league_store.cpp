// The league's stored games and the league table made of them.
#include "tools/league_store.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/files.h"
#include "records/game_result.h"

namespace {

constexpr char kTag[4] = {'P', 'G', 'S', '1'};
constexpr size_t kHeader = 32, kPlan = 32, kGame = 128;

void put_i64(uint8_t* p, int64_t v) {
  put_u32(p, static_cast<uint32_t>(static_cast<uint64_t>(v)));
  put_u32(p + 4, static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}
int64_t get_i64(const uint8_t* p) {
  return static_cast<int64_t>(static_cast<uint64_t>(get_u32(p)) | static_cast<uint64_t>(get_u32(p + 4)) << 32);
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
std::string lower_text(std::string s) {
  for (char& c : s) c = lower(c);
  return s;
}

}  // namespace

std::string EncodeLeagueStore(const LeagueStore& store) {
  std::string out(kHeader + store.pending.size() * kPlan + store.games.size() * kGame + 4, '\0');
  auto* b = reinterpret_cast<uint8_t*>(out.data());
  std::memcpy(b, kTag, 4);
  put_u32(b + 4, store.next_sequence);
  put_i64(b + 8, store.exported);
  put_u32(b + 24, store.results_first);
  put_u32(b + 16, static_cast<uint32_t>(store.pending.size()));
  put_u32(b + 20, static_cast<uint32_t>(store.games.size()));
  uint8_t* p = b + kHeader;
  for (const ExportPlan& plan : store.pending) {
    put_u32(p, plan.sequence);
    put_u32(p + 4, plan.level_set_crc);
    put_i64(p + 8, plan.first);
    put_i64(p + 16, plan.end);
    put_i64(p + 24, plan.created);
    p += kPlan;
  }
  for (const StoredGame& g : store.games) {
    put_text(p, LEAGUE_ID_MAX, g.origin);
    put_text(p + 9, LEAGUE_BOARD_MAX, g.board);
    put_u32(p + 50, g.sequence);
    put_u32(p + 54, g.level_set_crc);
    put_i64(p + 58, g.game.ended);
    put_text(p + 66, LEAGUE_CALLER_MAX, g.game.name);
    put_text(p + 107, LEAGUE_DIFF_MAX, g.game.difficulty);
    put_u32(p + 114, static_cast<uint32_t>(g.game.score));
    put_u32(p + 118, static_cast<uint32_t>(g.game.level));
    p += kGame;
  }
  const size_t body = out.size() - 4;
  put_u32(b + body, FileCrc32(std::span<const uint8_t>(b, body)));
  return out;
}

std::string DecodeLeagueStore(std::span<const uint8_t> bytes, LeagueStore& out) {
  const uint8_t* b = bytes.data();
  if (bytes.size() < kHeader + 4 || std::memcmp(b, kTag, 4) != 0) return "not the league's stored games";
  const uint64_t plans = get_u32(b + 16), games = get_u32(b + 20);
  if (kHeader + plans * kPlan + games * kGame + 4 != bytes.size()) return "cut short or damaged (its length)";
  const size_t body = bytes.size() - 4;
  if (FileCrc32(bytes.first(body)) != get_u32(b + body)) return "damaged (its CRC-32)";
  LeagueStore store;
  store.next_sequence = get_u32(b + 4);
  store.exported = get_i64(b + 8);
  store.results_first = get_u32(b + 24);
  const uint8_t* p = b + kHeader;
  for (uint64_t i = 0; i < plans; ++i, p += kPlan)
    store.pending.push_back({get_u32(p), get_u32(p + 4), get_i64(p + 8), get_i64(p + 16), get_i64(p + 24)});
  store.games.reserve(games);
  for (uint64_t i = 0; i < games; ++i, p += kGame) {
    StoredGame g;
    g.origin = get_text(p, LEAGUE_ID_MAX);
    g.board = get_text(p + 9, LEAGUE_BOARD_MAX);
    g.sequence = get_u32(p + 50);
    g.level_set_crc = get_u32(p + 54);
    g.game.ended = get_i64(p + 58);
    g.game.name = get_text(p + 66, LEAGUE_CALLER_MAX);
    g.game.difficulty = get_text(p + 107, LEAGUE_DIFF_MAX);
    g.game.score = get_i32(p + 114);
    g.game.level = get_i32(p + 118);
    store.games.push_back(std::move(g));
  }
  out = std::move(store);
  return "";
}

std::pair<std::string, uint32_t> MergedKey(const std::string& origin, uint32_t sequence) {
  return {lower_text(origin), sequence};
}

MergedSet MergedPackets(const LeagueStore& store) {
  MergedSet set;
  for (const StoredGame& g : store.games) set.insert(MergedKey(g.origin, g.sequence));
  return set;
}

std::vector<LeagueRow> RankLeague(const std::vector<StoredGame>& games, uint32_t first_set) {
  std::vector<const StoredGame*> order;
  order.reserve(games.size());
  for (const StoredGame& g : games) order.push_back(&g);
  auto key = [first_set](const StoredGame* g) {
    return std::make_tuple(g->level_set_crc != first_set, g->level_set_crc, -int64_t{g->game.score}, g->game.ended,
                           std::string_view(g->board), std::string_view(g->game.name), g->sequence);
  };
  std::stable_sort(order.begin(), order.end(),
                   [&key](const StoredGame* a, const StoredGame* b) { return key(a) < key(b); });
  std::vector<LeagueRow> rows;
  size_t in_set = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const StoredGame& g = *order[i];
    in_set = i > 0 && order[i - 1]->level_set_crc == g.level_set_crc ? in_set + 1 : 0;
    if (in_set >= LEAGUE_TABLE_ROWS_MAX) continue;
    LeagueRow row;
    row.level_set_crc = g.level_set_crc;
    row.score = g.game.score;
    row.level = g.game.level;
    row.ended = g.game.ended;
    row.board = g.board;
    row.name = g.game.name;
    row.difficulty = g.game.difficulty;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string EncodeLeagueTable(const std::vector<LeagueRow>& rows) {
  std::string out;
  out.reserve(rows.size() * LEAGUE_ROW_BYTES);
  for (const LeagueRow& row : rows) {
    const LeagueRowBytes bytes = EncodeLeagueRow(row);
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return out;
}

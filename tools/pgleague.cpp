// The commands of pgleague.
#include "tools/pgleague.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "common/common.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "records/game_result.h"
#include "records/level_file.h"
#include "records/results_file.h"
#include "records/settings_file.h"
#include "tools/league_members.h"
#include "tools/league_packet.h"
#include "tools/league_store.h"
#include "tools/levelwrite.h"
#include "tools/picture.h"

namespace {
constexpr int EXIT_CANNOT = 1, EXIT_USAGE = 2;

const char* const kUsage = "usage: pgleague [--dir DIR] keygen|export|import|show\n";

const char* const kHelp =
    "\n"
    "  keygen  make this board's key pair: the secret key into the league_key\n"
    "          file, the public key printed for the league's members list\n"
    "  export  this board's finished games since the last export, as signed\n"
    "          packets into the outbound box\n"
    "  import  check and merge every packet of the inbound box, move it into\n"
    "          done/ or refused/, and write the league table\n"
    "  show    print the league table\n"
    "\n"
    "  --dir DIR  The game directory (default: the current directory)\n"
    "  --help     This text\n"
    "  --version  The release\n";

constexpr const char* kDir = "--dir";
// A folder of the outbound box's that no mailer sends from: a packet is
// written there, then renamed into its box whole.
constexpr const char* kTempDir = ".pgleague-tmp";
// More than any inbound box holds at once; the rest waits for the next run.
constexpr size_t kInboundMax = 10000;

bool PgLeagueTakes(const std::string& arg) { return arg.empty() || arg[0] != '-' || arg == kDir; }

bool fail(std::string& err, const std::string& text) {
  err += "pgleague: " + text + "\n";
  return false;
}

// The platform's failure text (the file, its path and the system's reason).
std::string failure(const std::string& name, int code) {
  const std::string text = file_failure_text();
  return text.empty() ? name + ": " + FileErrorText(code) : text;
}

struct Board {
  GameSettings settings;
  std::vector<LeagueMember> members;
  LeagueMember self;
};

bool need(const std::string& value, const char* name, std::string& err) {
  if (!value.empty()) return true;
  return fail(err, std::string(SETTINGS_FILE_NAME) + ": " + name + " is not set");
}

bool read_settings(GameSettings& settings, std::string& err) {
  std::string text;
  const int code = file_read_all(SETTINGS_FILE_NAME, text, SETTINGS_MAX_BYTES + 1);
  if (code == 2) return fail(err, std::string("no ") + SETTINGS_FILE_NAME + " in the game directory: no league set up");
  if (code != 0) return fail(err, failure(SETTINGS_FILE_NAME, code));
  const SettingsRead read = DecodeSettings(text);
  if (!read.refusal.empty()) return fail(err, std::string(SETTINGS_FILE_NAME) + ": " + read.refusal);
  settings = read.values;
  return true;
}

// The settings, the members list and this board in it.
bool read_board(Board& board, std::string& err) {
  if (!read_settings(board.settings, err)) return false;
  const GameSettings& s = board.settings;
  if (!need(s.league, "league", err) || !need(s.league_board, "league_board", err) ||
      !need(s.league_members, "league_members", err) || !need(s.league_key, "league_key", err) ||
      !need(s.league_outbound, "league_outbound", err) || !need(s.league_inbound, "league_inbound", err))
    return false;
  std::string text;
  const int code = file_read_all(s.league_members, text, LEAGUE_MEMBERS_MAX_BYTES + 1);
  if (code != 0) return fail(err, failure(s.league_members, code));
  MembersRead read = DecodeMembers(text);
  if (!read.refusal.empty()) return fail(err, s.league_members + ": " + read.refusal);
  const LeagueMember* self = FindMemberByBoard(read.members, s.league_board);
  if (self == nullptr)
    return fail(err, s.league_members + ": no member is \"" + s.league_board + "\" (league_board in " +
                         SETTINGS_FILE_NAME + ")");
  board.self = *self;
  board.members = std::move(read.members);
  return true;
}

// This board's secret key, which must be the one the members list knows.
bool read_secret(const Board& board, LeagueSecretKey& secret, std::string& err) {
  const std::string& name = board.settings.league_key;
  std::string bytes;
  const int code = file_read_private(name, bytes, 256);
  if (code != 0) return fail(err, failure(name, code));
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r' || bytes.back() == ' ')) bytes.pop_back();
  std::array<uint8_t, 32> seed{};
  const bool parsed = ParseHex(bytes, seed);
  LeagueWipe(bytes.data(), bytes.size());
  if (!parsed) return fail(err, name + ": not a key file of pgleague keygen");
  LeaguePublicKey public_key;
  LeagueKeyFromSeed(seed, secret, public_key);
  LeagueWipe(seed.data(), seed.size());
  if (public_key != board.self.key)
    return fail(err, name + ": not the key of \"" + board.self.board + "\" in the members list");
  return true;
}

bool load_store(LeagueStore& store, std::string& err) {
  std::string bytes;
  const int code = file_read_all(LEAGUE_STORE_FILE, bytes, LEAGUE_STORE_MAX_BYTES + 1);
  if (code == 2) return true;
  if (code != 0) return fail(err, failure(LEAGUE_STORE_FILE, code));
  if (bytes.size() > LEAGUE_STORE_MAX_BYTES) return fail(err, std::string(LEAGUE_STORE_FILE) + ": too large");
  const std::string why = DecodeLeagueStore(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), store);
  if (!why.empty()) return fail(err, std::string(LEAGUE_STORE_FILE) + ": " + why + "; nothing done");
  return true;
}

bool save_store(const LeagueStore& store, std::string& err) {
  const int code = file_replace(LEAGUE_STORE_FILE, EncodeLeagueStore(store));
  return code == 0 || fail(err, failure(LEAGUE_STORE_FILE, code));
}

// The CRC-32 of this board's level file; 0 when it cannot be read (then no
// level set comes first).
uint32_t own_level_set() {
  RecFile f;
  uint32_t crc = 0;
  if (rec_open(f, "PLGR.LVL", REC_READ) != 0 || LevelFileCrc(f, crc) != 0) crc = 0;
  rec_close(f);
  return crc;
}

// The league table of the stored games, written whole when the file does not
// hold it already (so that a table a stopped run left behind is mended by the
// next run, and a run that merged nothing writes nothing).
bool write_table(const LeagueStore& store, std::string& err) {
  const std::string table = EncodeLeagueTable(RankLeague(store.games, own_level_set()));
  std::string now;
  if (file_read_all(LEAGUE_TABLE_FILE, now, table.size() + 1) == 0 && now == table) return true;
  const int code = file_replace(LEAGUE_TABLE_FILE, table);
  return code == 0 || fail(err, failure(LEAGUE_TABLE_FILE, code));
}

// ---- Boxes -----------------------------------------------------------------

// The file boxes a packet goes into: the outbound box, or on the hub every
// member's but this board's and `except`'s.
std::vector<std::string> boxes(const Board& board, const std::string& except) {
  const std::string& outbound = board.settings.league_outbound;
  if (!board.settings.league_hub) return {outbound};
  std::vector<std::string> dirs;
  for (const LeagueMember& m : board.members)
    if (m.id != board.self.id && m.id != except) dirs.push_back(outbound + "/" + m.id);
  return dirs;
}

bool put_in_boxes(const Board& board, const std::string& name, const std::string& bytes, const std::string& except,
                  std::string& err) {
  const std::string temp_dir = board.settings.league_outbound + "/" + kTempDir;
  for (const std::string& dir : {board.settings.league_outbound, temp_dir})
    if (int code = file_make_dir(dir)) return fail(err, failure(dir, code));
  for (const std::string& box : boxes(board, except)) {
    int code = file_make_dir(box);
    if (code == 0) code = file_put_whole(box + "/" + name, bytes, temp_dir + "/" + name);
    if (code != 0) return fail(err, failure(box + "/" + name, code));
  }
  return true;
}

// ---- The results file ----------------------------------------------------------

struct NumberedResult {
  int64_t record;
  GameResult result;
};

// The games of records [first, end) of the results file (end < 0: to its
// end), each with its record number; `next` the record after the last one
// read. No results file: no games.
bool read_results(int64_t first, int64_t end, std::vector<NumberedResult>& games, int64_t& next, std::string& err) {
  games.clear();
  next = first;
  RecFile f;
  int code = rec_open(f, RESULTS_FILE, REC_READ);
  if (code == 2) return true;
  if (code != 0) return fail(err, failure(RESULTS_FILE, code));
  const int64_t count = ResultsFileCount(f);
  const int64_t stop = end < 0 ? count : std::min(end, count);
  for (int64_t at = first; at < stop && code == 0;) {
    ResultsRun run;
    code = ResultsFileRead(f, at, static_cast<size_t>(std::min<int64_t>(RESULTS_READ_MAX, stop - at)), run);
    if (code != 0) break;
    if (run.damaged == 0) {
      for (size_t i = 0; i < run.games.size(); ++i) games.push_back({at + static_cast<int64_t>(i), run.games[i]});
    } else {
      // Which records were the damaged ones: read that run a record at a time.
      for (int64_t r = at; r < run.next && code == 0; ++r) {
        ResultsRun one;
        code = ResultsFileRead(f, r, 1, one);
        if (code == 0 && !one.games.empty()) games.push_back({r, one.games[0]});
      }
    }
    at = run.next;
  }
  rec_close(f);
  if (code != 0) return fail(err, failure(RESULTS_FILE, code));
  next = std::max(first, stop);
  return true;
}

LeagueGame league_game(const GameResult& r) {
  LeagueGame g;
  g.ended = r.ended;
  g.name = r.name;
  g.difficulty = r.difficulty;
  g.score = r.score;
  g.level = r.level;
  return g;
}

// ---- Commands ------------------------------------------------------------

int cmd_keygen(std::string& out, std::string& err) {
  GameSettings settings;
  if (!read_settings(settings, err) || !need(settings.league_key, "league_key", err)) return EXIT_CANNOT;
  std::array<uint8_t, 32> seed{};
  LeagueNewSeed(seed);
  LeagueSecretKey secret;
  LeaguePublicKey public_key;
  LeagueKeyFromSeed(seed, secret, public_key);
  std::string text = HexKey(seed) + "\n";
  LeagueWipe(seed.data(), seed.size());
  LeagueWipe(secret.data(), secret.size());
  const int code = file_create_private(settings.league_key, text);
  LeagueWipe(text.data(), text.size());
  if (code == FILE_TAKEN) {
    fail(err, settings.league_key + ": a key is there already; it is never overwritten");
    return EXIT_CANNOT;
  }
  if (code != 0) {
    fail(err, failure(settings.league_key, code));
    return EXIT_CANNOT;
  }
  out += HexKey(public_key) + "\n";
  return 0;
}

// Plans packets for the games the results file holds past `exported`: one
// level set and at most LEAGUE_PACKET_GAMES_MAX games each, numbered on.
bool plan_export(LeagueStore& store, std::string& err) {
  RecFile probe;
  int64_t count = 0;
  uint32_t first = 0;
  if (rec_open(probe, RESULTS_FILE, REC_READ) == 0) {
    count = ResultsFileCount(probe);
    ResultsRun run;
    if (count > 0 && ResultsFileRead(probe, 0, 1, run) == 0 && !run.games.empty()) {
      const GameResultBytes bytes = EncodeGameResult(run.games[0]);
      first = get_u32(bytes.data() + RESULT_RECORD_BYTES - 4);
    }
  }
  rec_close(probe);
  if (store.exported > 0 && (count < store.exported || first != store.results_first)) {
    // The SysOp started a new results file: its games are all new.
    err += std::string("pgleague: ") + RESULTS_FILE + " is not the file exported before; exported from its start\n";
    store.exported = 0;
  }
  store.results_first = first;
  std::vector<NumberedResult> games;
  int64_t next = 0;
  if (!read_results(store.exported, -1, games, next, err)) return false;
  std::map<uint32_t, size_t> open;  // level set -> its plan still taking games
  std::map<uint32_t, size_t> taken;
  const int64_t now = clock_unix_seconds();
  for (const NumberedResult& g : games) {
    const uint32_t set = g.result.level_set_crc;
    auto it = open.find(set);
    if (it == open.end() || taken[set] == LEAGUE_PACKET_GAMES_MAX) {
      open[set] = store.pending.size();
      taken[set] = 0;
      store.pending.push_back({store.next_sequence++, set, g.record, g.record + 1, now});
    }
    store.pending[open[set]].end = g.record + 1;
    ++taken[set];
  }
  store.exported = next;
  return true;
}

// Writes the planned packets into the boxes, counts their games as merged
// (this board's own) and clears the plans.
bool write_planned(const Board& board, const LeagueSecretKey& secret, LeagueStore& store, std::string& out,
                   std::string& err) {
  const MergedSet merged = MergedPackets(store);
  std::vector<StoredGame> own;
  for (const ExportPlan& plan : store.pending) {
    std::vector<NumberedResult> games;
    int64_t next = 0;
    if (!read_results(plan.first, plan.end, games, next, err)) return false;
    LeaguePacket packet;
    packet.league = board.settings.league;
    packet.origin = board.self.id;
    packet.sequence = plan.sequence;
    packet.created = plan.created;
    packet.level_set_crc = plan.level_set_crc;
    for (const NumberedResult& g : games)
      if (g.result.level_set_crc == plan.level_set_crc && packet.games.size() < LEAGUE_PACKET_GAMES_MAX)
        packet.games.push_back(league_game(g.result));
    if (packet.games.empty()) continue;  // the results file was cut back meanwhile
    const std::string name = LeaguePacketName(packet.origin, packet.sequence);
    if (!put_in_boxes(board, name, EncodeLeaguePacket(packet, secret), "", err)) return false;
    out += name + ": " + std::to_string(packet.games.size()) + " games\n";
    if (merged.count(MergedKey(packet.origin, packet.sequence)) != 0) continue;
    for (const LeagueGame& g : packet.games)
      own.push_back({board.self.id, board.self.board, packet.sequence, packet.level_set_crc, g});
  }
  store.games.insert(store.games.end(), own.begin(), own.end());
  store.pending.clear();
  return save_store(store, err);
}

// The plans are saved before a packet is written, and cleared only once all
// are: a stop at any point leaves either nothing done or plans that the next
// export writes again with the same numbers and the same bytes, so that no
// game is lost or counted twice in the league.
bool export_games(const Board& board, const LeagueSecretKey& secret, std::string& out, std::string& err) {
  FileUpdate lock;
  LeagueStore store;
  if (!load_store(store, err)) return false;
  const bool resumed = !store.pending.empty();
  if (resumed && !write_planned(board, secret, store, out, err)) return false;
  const int64_t exported = store.exported;
  if (!plan_export(store, err)) return false;
  if (store.pending.empty()) {
    // Nothing new: nothing written but the count of the results file's
    // records when it found only records that are no games.
    if (!resumed) out += "nothing new to export\n";
    if (store.exported != exported && !save_store(store, err)) return false;
    return write_table(store, err);
  }
  return save_store(store, err) && write_planned(board, secret, store, out, err) && write_table(store, err);
}

int cmd_export(const Board& board, std::string& out, std::string& err) {
  LeagueSecretKey secret;
  if (!read_secret(board, secret, err)) return EXIT_CANNOT;
  const bool done = export_games(board, secret, out, err);
  LeagueWipe(secret.data(), secret.size());
  return done ? 0 : EXIT_CANNOT;
}

// Moves an inbound packet into `dir`, under its own name or, when that is
// taken there, its name with ".1", ".2", ... after it.
bool move_aside(const std::string& inbound, const std::string& name, const std::string& folder, std::string& err) {
  const std::string dir = inbound + "/" + folder;
  if (int code = file_make_dir(dir)) return fail(err, failure(dir, code));
  for (int n = 0; n < 1000; ++n) {
    const std::string to = dir + "/" + name + (n == 0 ? "" : "." + std::to_string(n));
    const int code = file_rename_new(inbound + "/" + name, to);
    if (code == 0) return true;
    if (code != 5) return fail(err, failure(inbound + "/" + name, code));
  }
  return fail(err, inbound + "/" + name + ": " + folder + "/ holds a thousand packets of that name");
}

int cmd_import(const Board& board, std::string& out, std::string& err) {
  const std::string& inbound = board.settings.league_inbound;
  FileUpdate lock;
  LeagueStore store;
  if (!load_store(store, err)) return EXIT_CANNOT;
  std::vector<std::string> names;
  if (int code = file_list_dir(inbound, names, kInboundMax)) {
    fail(err, failure(inbound, code));
    return EXIT_CANNOT;
  }
  MergedSet merged = MergedPackets(store);
  struct Outcome {
    std::string name, refusal, said;
  };
  std::vector<Outcome> outcomes;
  for (const std::string& name : names) {
    if (!IsLeaguePacketName(name)) continue;
    std::string bytes;
    if (int code = file_read_all(inbound + "/" + name, bytes, LEAGUE_PACKET_MAX_BYTES + 1)) {
      fail(err, failure(inbound + "/" + name, code) + "; left where it is");
      continue;
    }
    const PacketRead read = DecodeLeaguePacket(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
        board.settings.league, board.members);
    std::string refusal = read.refusal;
    const LeaguePacket& p = read.packet;
    if (refusal.empty() && merged.count(MergedKey(p.origin, p.sequence)) != 0)
      refusal = "packet " + std::to_string(p.sequence) + " of \"" + read.origin.id + "\" merged already";
    if (!refusal.empty()) {
      outcomes.push_back({name, refusal, ""});
      continue;
    }
    // The hub sends the signed file on as it came, before it counts as
    // merged: a stop in between sends it again, never not at all.
    if (board.settings.league_hub && !put_in_boxes(board, name, bytes, read.origin.id, err)) {
      fail(err, name + ": left where it is, to be sent on by the next import");
      continue;
    }
    for (const LeagueGame& g : p.games)
      store.games.push_back({read.origin.id, read.origin.board, p.sequence, p.level_set_crc, g});
    merged.insert(MergedKey(p.origin, p.sequence));
    outcomes.push_back({name, "", std::to_string(p.games.size()) + " games of " + TerminalText(read.origin.board)});
  }
  const bool merged_any =
      std::any_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.refusal.empty(); });
  if ((merged_any && !save_store(store, err)) || !write_table(store, err)) return EXIT_CANNOT;
  for (const Outcome& o : outcomes) {
    if (!move_aside(inbound, o.name, o.refusal.empty() ? "done" : "refused", err)) continue;
    if (o.refusal.empty())
      out += TerminalText(o.name) + ": merged, " + o.said + "\n";
    else
      err += "pgleague: " + TerminalText(o.name) + ": refused: " + TerminalText(o.refusal) + "\n";
  }
  return 0;
}

// "2026-12-31 21:05" of seconds since 1970 (UTC), by the civil calendar.
std::string utc_text(int64_t t) {
  int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
  const int64_t secs = t - days * 86400;
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(secs / 3600),
                static_cast<long long>(secs / 60 % 60));
  return buf;
}

std::string table_text(const std::vector<LeagueRow>& rows) {
  std::string text = "Rank      Score  Level  Difficulty  Ended (UTC)       Caller, board\n";
  int rank = 0;
  for (const LeagueRow& r : rows) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%4d %10d %6d  %-10s  %s  ", ++rank, r.score, r.level,
                  TerminalText(r.difficulty).c_str(), utc_text(r.ended).c_str());
    text += buf + TerminalText(r.name) + ", " + TerminalText(r.board) + "\n";
  }
  return text;
}

int cmd_show(std::string& out, std::string& err) {
  GameSettings settings;
  if (!read_settings(settings, err) || !need(settings.league, "league", err)) return EXIT_CANNOT;
  std::string bytes;
  const int code = file_read_all(LEAGUE_TABLE_FILE, bytes, LEAGUE_STORE_MAX_BYTES);
  if (code == 2) {
    out += "League \"" + TerminalText(settings.league) + "\": no games yet\n";
    return 0;
  }
  if (code != 0) {
    fail(err, failure(LEAGUE_TABLE_FILE, code));
    return EXIT_CANNOT;
  }
  // Each level set's rows, in the order the file has them.
  std::vector<std::pair<uint32_t, std::vector<LeagueRow>>> sets;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t at = 0; at + LEAGUE_ROW_BYTES <= bytes.size(); at += LEAGUE_ROW_BYTES) {
    std::optional<LeagueRow> row = DecodeLeagueRow(std::span<const uint8_t>(b + at, LEAGUE_ROW_BYTES));
    if (!row) continue;
    auto it = std::find_if(sets.begin(), sets.end(), [&](const auto& s) { return s.first == row->level_set_crc; });
    if (it == sets.end()) it = sets.insert(sets.end(), {row->level_set_crc, {}});
    it->second.push_back(*row);
  }
  const uint32_t own = own_level_set();
  std::stable_partition(sets.begin(), sets.end(), [own](const auto& s) { return s.first == own; });
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", own);
  out += "League \"" + TerminalText(settings.league) + "\", this board's levels (CRC-32 " + crc + "):\n";
  if (sets.empty() || sets.front().first != own)
    out += "no games yet\n";
  else
    out += table_text(sets.front().second);
  for (const auto& s : sets) {
    if (s.first == own) continue;
    std::snprintf(crc, sizeof crc, "%08X", s.first);
    out += std::string("\nOther levels (CRC-32 ") + crc + "):\n" + table_text(s.second);
  }
  return 0;
}

}  // namespace

int PgLeagueRun(const std::vector<std::string>& args, std::string& out, std::string& err) {
  const OptionAnswer answer = Standard_Options(args, "pgleague", std::string(kUsage) + kHelp, PgLeagueTakes);
  if (answer.answered) {
    out += answer.out;
    err += answer.err;
    return answer.exit_code;
  }
  std::vector<std::string> rest;
  std::string dir;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != kDir) {
      rest.push_back(args[i]);
    } else if (i + 1 < args.size() && dir.empty()) {
      dir = args[++i];
    } else {
      err += std::string("pgleague: --dir takes one directory\n") + kUsage;
      return EXIT_USAGE;
    }
  }
  if (rest.size() != 1) {
    err += kUsage;
    return EXIT_USAGE;
  }
  const std::string& cmd = rest[0];
  if (cmd != "keygen" && cmd != "export" && cmd != "import" && cmd != "show") {
    err += "pgleague: unknown command \"" + cmd + "\"\n" + kUsage;
    return EXIT_USAGE;
  }
  if (!dir.empty()) {
    if (int code = file_change_dir(dir)) {
      fail(err, failure(dir, code));
      return EXIT_CANNOT;
    }
  }
  if (cmd == "keygen") return cmd_keygen(out, err);
  if (cmd == "show") return cmd_show(out, err);
  Board board;
  if (!read_board(board, err)) return EXIT_CANNOT;
  return cmd == "export" ? cmd_export(board, out, err) : cmd_import(board, out, err);
}

#pragma once
// "PLGRLGAM.DAT" in the game directory, the league as this board has merged
// it: every game of every member's packets (this board's own included), each
// with its origin and the packet's sequence number, so that the set of
// (origin, sequence) pairs merged is the set the games name; and the state
// of this board's export (the next sequence number, how much of the results
// file is exported, the packets planned but not yet known to be written).
// The league tool replaces it whole under the update lock. Little-endian:
//
//   header, 32 bytes: "PGS1", next sequence number (4), results records
//     exported (8), planned packets p (4), games g (4), CRC-32 of the
//     results file's first record when it was exported (4; another first
//     record is a new results file), zero (4)
//   p plans, 32 bytes each: sequence (4), level set CRC-32 (4), first and
//     end record of the results file (8 + 8; its games of that level set in
//     between are the packet's), when the packet was made (8)
//   g games, 128 bytes each: origin id (length byte + 8), origin's board name
//     (length byte + 40), sequence (4), level set CRC-32 (4), end of the game
//     (8), caller's name (length byte + 40), difficulty (length byte + 6),
//     score (4), level (4), zero (6)
//   the CRC-32 of every byte before it (4)
//
// A file that is not whole as written (another length, a wrong CRC) is
// refused whole: the league is never rebuilt from half of it.
#include <cstdint>
#include <set>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "records/league_row.h"
#include "tools/league_packet.h"

inline constexpr const char* LEAGUE_STORE_FILE = "PLGRLGAM.DAT";
// A league of dozens of boards over many years; a larger file is refused unread.
inline constexpr size_t LEAGUE_STORE_MAX_BYTES = 256u * 1024 * 1024;
// The rows of a level set in the league table file.
inline constexpr size_t LEAGUE_TABLE_ROWS_MAX = 100;

struct StoredGame {
  std::string origin;  // the id
  std::string board;   // the origin's board name when merged
  uint32_t sequence = 0;
  uint32_t level_set_crc = 0;
  LeagueGame game;
};

struct ExportPlan {
  uint32_t sequence = 0;
  uint32_t level_set_crc = 0;
  int64_t first = 0, end = 0;
  int64_t created = 0;
};

struct LeagueStore {
  uint32_t next_sequence = 1;
  int64_t exported = 0;
  uint32_t results_first = 0;  // the CRC-32 of the results file's first record
  std::vector<ExportPlan> pending;
  std::vector<StoredGame> games;
};

std::string EncodeLeagueStore(const LeagueStore& store);
// "" and `out` filled, or why the bytes are no store (then `out` is untouched).
std::string DecodeLeagueStore(std::span<const uint8_t> bytes, LeagueStore& out);

// The (origin, sequence) pairs whose games the store holds, the origin's id
// in lower case (ids are told apart without regard to letter case).
using MergedSet = std::set<std::pair<std::string, uint32_t>>;
MergedSet MergedPackets(const LeagueStore& store);
std::pair<std::string, uint32_t> MergedKey(const std::string& origin, uint32_t sequence);

// The league table: for each level set its best LEAGUE_TABLE_ROWS_MAX games,
// best first: the higher score first; of equal scores the game that ended
// first (it was in the table first, as a new entry goes below the equal ones
// in the board's own tables), then board and caller name, so that every
// member ranks the same games alike. The level set `first_set` (this board's)
// comes first, the others after it by CRC.
std::vector<LeagueRow> RankLeague(const std::vector<StoredGame>& games, uint32_t first_set);

// The table's rows as the file's bytes.
std::string EncodeLeagueTable(const std::vector<LeagueRow>& rows);

#pragma once
// A league packet: one board's finished games, signed by that board, as the
// mailers carry it between the league's members. Little-endian, version 1:
//
//   offset  width  field
//        0      4  "PGLK": a league packet
//        4      2  version, 1
//        6      2  games in the packet, n, 1 to 1000
//        8     41  league name: length byte + up to 40 characters
//       49      9  origin board's id in the members list: length byte + up to 8
//       58      4  sequence number of the origin's packets, from 1
//       62      8  when the packet was made, seconds since 1970-01-01 UTC
//       70      4  CRC-32 of the level file every game of it was played on
//       74      2  zero
//       76   64*n  the games, in the order they ended, 64 bytes each:
//                    0  8  end of the game, seconds since 1970-01-01 UTC
//                    8 41  caller's name: length byte + up to 40 characters
//                   49  7  difficulty: length byte + up to 6 characters
//                   56  4  score, 32-bit signed
//                   60  4  level reached, 32-bit signed
//  76+64*n     64  Ed25519 signature of every byte before it, by the origin's key
//
// A text's bytes after its length are zero; a packet holds exactly its
// games and signature, nothing after. Games of two level sets go in two
// packets. The file is named "<id>-<sequence as 8 hex digits>.pgl"
// ("north-0000002a.pgl"): unique per origin and sequence, and safe for a
// mailer and any file system.
//
// The reader is pure: the bytes, the league's name and its members list go
// in, the packet or the reason it is refused come out. Whether the sequence
// number was merged before is the importer's to know.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/league_members.h"

inline constexpr int LEAGUE_PACKET_VERSION = 1;
inline constexpr size_t LEAGUE_PACKET_HEADER_BYTES = 76;
inline constexpr size_t LEAGUE_PACKET_GAME_BYTES = 64;
inline constexpr size_t LEAGUE_SIGNATURE_BYTES = 64;
inline constexpr size_t LEAGUE_PACKET_GAMES_MAX = 1000;
inline constexpr size_t LEAGUE_PACKET_MAX_BYTES =
    LEAGUE_PACKET_HEADER_BYTES + LEAGUE_PACKET_GAMES_MAX * LEAGUE_PACKET_GAME_BYTES + LEAGUE_SIGNATURE_BYTES;
inline constexpr size_t LEAGUE_NAME_MAX = 40;
inline constexpr size_t LEAGUE_CALLER_MAX = 40;
inline constexpr size_t LEAGUE_DIFF_MAX = 6;
// The secret half of a board's key pair, as libsodium holds it (the seed and
// the public key).
inline constexpr size_t LEAGUE_SECRET_BYTES = 64;

using LeagueSecretKey = std::array<uint8_t, LEAGUE_SECRET_BYTES>;

struct LeagueGame {
  int64_t ended = 0;
  std::string name;        // at most 40 characters
  std::string difficulty;  // at most 6 characters
  int32_t score = 0;
  int32_t level = 0;
};

struct LeaguePacket {
  std::string league;
  std::string origin;  // the origin's id
  uint32_t sequence = 0;
  int64_t created = 0;
  uint32_t level_set_crc = 0;
  std::vector<LeagueGame> games;
};

// The packet's bytes, signed with `secret`; texts cut to their fields. The
// caller keeps to 1 to 1000 games.
std::string EncodeLeaguePacket(const LeaguePacket& packet, const LeagueSecretKey& secret);

struct PacketRead {
  LeaguePacket packet;
  LeagueMember origin;  // the member who signed it
  std::string refusal;  // why it is refused; "" when it is taken
};
PacketRead DecodeLeaguePacket(std::span<const uint8_t> bytes, std::string_view league,
                              const std::vector<LeagueMember>& members);

// "<id>-<sequence as 8 hex digits>.pgl".
std::string LeaguePacketName(std::string_view origin, uint32_t sequence);
// A name of a league packet: ending in ".pgl", without regard to letter case
// (a mailer may change it); any other file is not the league's.
bool IsLeaguePacketName(std::string_view name);

// A key pair from 32 bytes of seed (the key file holds the seed).
void LeagueKeyFromSeed(std::span<const uint8_t, 32> seed, LeagueSecretKey& secret, LeaguePublicKey& public_key);
// The public half of a secret key.
LeaguePublicKey LeaguePublicOf(const LeagueSecretKey& secret);
// 32 bytes of seed for a new key pair, from the system's random source.
void LeagueNewSeed(std::span<uint8_t, 32> seed);
// Wipes a secret from memory (a key file's bytes, a seed) in a way the
// compiler keeps.
void LeagueWipe(void* bytes, size_t n);

// League packets written and read, signed and checked with libsodium.
#include "tools/league_packet.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace {

constexpr char kTag[4] = {'P', 'G', 'L', 'K'};

void put_u64(uint8_t* p, uint64_t v) {
  put_u32(p, static_cast<uint32_t>(v));
  put_u32(p + 4, static_cast<uint32_t>(v >> 32));
}
int64_t get_i64(const uint8_t* p) {
  return static_cast<int64_t>(static_cast<uint64_t>(get_u32(p)) | static_cast<uint64_t>(get_u32(p + 4)) << 32);
}

// A text field as written: its length within the field and nothing after it.
bool text_field_clean(const uint8_t* p, size_t max) {
  if (p[0] > max) return false;
  for (size_t i = 1 + p[0]; i <= max; ++i)
    if (p[i] != 0) return false;
  return true;
}

std::string damaged(const std::string& what) { return "damaged: " + what; }

// libsodium's one start; after it every call is pure.
void sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  static_cast<void>(ready);
}

}  // namespace

std::string EncodeLeaguePacket(const LeaguePacket& packet, const LeagueSecretKey& secret) {
  sodium_ready();
  const size_t n = packet.games.size();
  std::string out(LEAGUE_PACKET_HEADER_BYTES + n * LEAGUE_PACKET_GAME_BYTES + LEAGUE_SIGNATURE_BYTES, '\0');
  auto* b = reinterpret_cast<uint8_t*>(out.data());
  std::memcpy(b, kTag, 4);
  put_u16(b + 4, LEAGUE_PACKET_VERSION);
  put_u16(b + 6, static_cast<uint16_t>(n));
  put_text(b + 8, LEAGUE_NAME_MAX, packet.league);
  put_text(b + 49, LEAGUE_ID_MAX, packet.origin);
  put_u32(b + 58, packet.sequence);
  put_u64(b + 62, static_cast<uint64_t>(packet.created));
  put_u32(b + 70, packet.level_set_crc);
  for (size_t i = 0; i < n; ++i) {
    const LeagueGame& g = packet.games[i];
    uint8_t* p = b + LEAGUE_PACKET_HEADER_BYTES + i * LEAGUE_PACKET_GAME_BYTES;
    put_u64(p, static_cast<uint64_t>(g.ended));
    put_text(p + 8, LEAGUE_CALLER_MAX, g.name);
    put_text(p + 49, LEAGUE_DIFF_MAX, g.difficulty);
    put_u32(p + 56, static_cast<uint32_t>(g.score));
    put_u32(p + 60, static_cast<uint32_t>(g.level));
  }
  const size_t signed_bytes = out.size() - LEAGUE_SIGNATURE_BYTES;
  crypto_sign_detached(b + signed_bytes, nullptr, b, signed_bytes, secret.data());
  return out;
}

PacketRead DecodeLeaguePacket(std::span<const uint8_t> bytes, std::string_view league,
                              const std::vector<LeagueMember>& members) {
  sodium_ready();
  PacketRead read;
  const uint8_t* b = bytes.data();
  if (bytes.size() < 8 || std::memcmp(b, kTag, 4) != 0) {
    read.refusal = "not a league packet";
    return read;
  }
  if (get_u16(b + 4) != LEAGUE_PACKET_VERSION) {
    read.refusal = "packet version " + std::to_string(get_u16(b + 4)) + ", this tool reads version 1";
    return read;
  }
  const size_t n = get_u16(b + 6);
  if (n == 0 || n > LEAGUE_PACKET_GAMES_MAX) {
    read.refusal = damaged(std::to_string(n) + " games");
    return read;
  }
  const size_t whole = LEAGUE_PACKET_HEADER_BYTES + n * LEAGUE_PACKET_GAME_BYTES + LEAGUE_SIGNATURE_BYTES;
  if (bytes.size() < whole) {
    read.refusal = "cut short: " + std::to_string(bytes.size()) + " bytes of " + std::to_string(whole);
    return read;
  }
  if (bytes.size() > whole) {
    read.refusal = damaged(std::to_string(bytes.size() - whole) + " bytes after its end");
    return read;
  }
  if (!text_field_clean(b + 8, LEAGUE_NAME_MAX) || !text_field_clean(b + 49, LEAGUE_ID_MAX)) {
    read.refusal = damaged("header");
    return read;
  }
  LeaguePacket& p = read.packet;
  p.league = get_text(b + 8, LEAGUE_NAME_MAX);
  p.origin = get_text(b + 49, LEAGUE_ID_MAX);
  if (p.league != league) {
    read.refusal = "of another league (\"" + p.league + "\")";
    return read;
  }
  const LeagueMember* origin = FindMemberById(members, p.origin);
  if (origin == nullptr) {
    read.refusal = "from \"" + p.origin + "\", not a board of the members list";
    return read;
  }
  const size_t signed_bytes = whole - LEAGUE_SIGNATURE_BYTES;
  if (crypto_sign_verify_detached(b + signed_bytes, b, signed_bytes, origin->key.data()) != 0) {
    read.refusal = "bad signature: not signed with the key of \"" + origin->id + "\", or changed since";
    return read;
  }
  // Signed, yet not as this tool writes: a member's broken or hostile tool.
  if (get_u16(b + 74) != 0) {
    read.refusal = damaged("header");
    return read;
  }
  p.sequence = get_u32(b + 58);
  p.created = get_i64(b + 62);
  p.level_set_crc = get_u32(b + 70);
  if (p.sequence == 0) {
    read.refusal = damaged("sequence number 0");
    return read;
  }
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* g = b + LEAGUE_PACKET_HEADER_BYTES + i * LEAGUE_PACKET_GAME_BYTES;
    if (!text_field_clean(g + 8, LEAGUE_CALLER_MAX) || !text_field_clean(g + 49, LEAGUE_DIFF_MAX)) {
      read.refusal = damaged("game " + std::to_string(i + 1));
      p.games.clear();
      return read;
    }
    LeagueGame game;
    game.ended = get_i64(g);
    game.name = get_text(g + 8, LEAGUE_CALLER_MAX);
    game.difficulty = get_text(g + 49, LEAGUE_DIFF_MAX);
    game.score = get_i32(g + 56);
    game.level = get_i32(g + 60);
    p.games.push_back(std::move(game));
  }
  read.origin = *origin;
  return read;
}

std::string LeaguePacketName(std::string_view origin, uint32_t sequence) {
  char seq[16];
  std::snprintf(seq, sizeof seq, "%08x", sequence);
  return std::string(origin) + "-" + seq + ".pgl";
}

bool IsLeaguePacketName(std::string_view name) {
  if (name.size() <= 4) return false;
  std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'p' && (ext[2] | 0x20) == 'g' && (ext[3] | 0x20) == 'l';
}

void LeagueKeyFromSeed(std::span<const uint8_t, 32> seed, LeagueSecretKey& secret, LeaguePublicKey& public_key) {
  sodium_ready();
  crypto_sign_seed_keypair(public_key.data(), secret.data(), seed.data());
}

LeaguePublicKey LeaguePublicOf(const LeagueSecretKey& secret) {
  LeaguePublicKey pk;
  crypto_sign_ed25519_sk_to_pk(pk.data(), secret.data());
  return pk;
}

void LeagueNewSeed(std::span<uint8_t, 32> seed) {
  sodium_ready();
  randombytes_buf(seed.data(), seed.size());
}

void LeagueWipe(void* bytes, size_t n) { sodium_memzero(bytes, n); }

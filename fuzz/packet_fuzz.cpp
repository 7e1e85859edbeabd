// A league packet through its pure reader, against a members list of two
// boards. The first byte chooses: even, the rest is the packet as it came;
// odd, the rest is signed again with the first member's key first, so that
// the fuzzer reaches what the reader checks after the signature. A packet
// that is taken is exactly what the writer makes of what was read (one
// encoding per packet), within its fields; a refused one names its reason.
#include <sodium.h>

#include <cstdlib>
#include <string>

#include "tools/league_packet.h"

namespace {

struct Keys {
  LeagueSecretKey secret;
  std::vector<LeagueMember> members;
  Keys() {
    for (uint8_t n = 1; n <= 2; ++n) {
      std::array<uint8_t, 32> seed;
      seed.fill(n);
      LeagueMember m;
      LeagueSecretKey s;
      LeagueKeyFromSeed(seed, s, m.key);
      m.id = n == 1 ? "north" : "east";
      m.board = m.id + " BBS";
      members.push_back(m);
      if (n == 1) secret = s;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Keys keys;
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) != 0 && bytes.size() >= LEAGUE_SIGNATURE_BYTES) {
    auto* b = reinterpret_cast<uint8_t*>(bytes.data());
    const size_t body = bytes.size() - LEAGUE_SIGNATURE_BYTES;
    crypto_sign_detached(b + body, nullptr, b, body, keys.secret.data());
  }
  const PacketRead read = DecodeLeaguePacket(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "Pelgrim League",
      keys.members);
  if (!read.refusal.empty()) return 0;
  const LeaguePacket& p = read.packet;
  if (p.league != "Pelgrim League" || read.origin.id != "north" || p.sequence == 0 || p.games.empty() ||
      p.games.size() > LEAGUE_PACKET_GAMES_MAX)
    std::abort();
  for (const LeagueGame& g : p.games)
    if (g.name.size() > LEAGUE_CALLER_MAX || g.difficulty.size() > LEAGUE_DIFF_MAX) std::abort();
  if (EncodeLeaguePacket(p, keys.secret) != bytes) std::abort();
  return 0;
}

// The league's pure readers: the members list and the signed packet, each by a
// table of the texts and bytes it takes and those it refuses, and why.
#include <gtest/gtest.h>
#include <sodium.h>

#include "tools/league_members.h"
#include "tools/league_packet.h"
#include "tools/league_store.h"

namespace {

// The tests hand strings and bytes straight to the decoders of the members list, the packet and
// the store, and game lists to the ranking, with no files in between. A refusal is a text, and an
// empty one means the input was taken. Signer makes keys from fixed seeds and packet_of a fixed
// packet, so that every run sees the same bytes. Changed packets are refused for their signature
// first, so resigned signs them anew where a test wants to reach the checks behind it.
const std::string kKeyA(64, 'a'), kKeyB = std::string(63, 'b') + "C";

TEST(MembersList, TakesMembersAndRefusesWhatNoMemberLineIs) {
  struct Case {
    std::string text;
    size_t members;
    std::string refusal;
  } cases[] = {
      {"", 0, ""},
      {"# only a comment\n\n   \n  # indented comment\r\n", 0, ""},
      {"n1 " + kKeyA + "   North  Star BBS  \r\ne " + kKeyB + "\tEast", 2, ""},
      {"n1 " + kKeyA + "\n", 0, "line 1: not \"<id> <public key> <board name>\""},
      {"\nlongerid9 " + kKeyA + " X\n", 0, "line 2: the id is longer than 8 characters"},
      {"a/b " + kKeyA + " X\n", 0, "line 1: the id holds a character other than a letter or a digit"},
      {"a " + kKeyA.substr(2) + " X\n", 0, "line 1: the public key is not 64 hexadecimal digits"},
      {"a " + std::string(63, 'a') + "g X\n", 0, "line 1: the public key is not 64 hexadecimal digits"},
      {"a " + kKeyA + " " + std::string(41, 'x') + "\n", 0, "line 1: the board name is longer than 40 characters"},
      {"a " + kKeyA + " X\x1b[2J\n", 0, "line 1: the board name holds a control character"},
      {"a " + kKeyA + " X\nA " + kKeyB + " Y\n", 0, "line 2: the id \"A\" is already a member's"},
      {"a " + kKeyA + " X\nb " + kKeyB + " x\n", 0, "line 2: the board name is already a member's"},
      {"a " + kKeyA + " X\nb " + kKeyA + " Y\n", 0, "line 2: the public key is already a member's"},
      {std::string(LEAGUE_MEMBERS_MAX_BYTES + 1, '#'), 0, "larger than 262144 bytes"},
  };
  for (const Case& c : cases) {
    const MembersRead read = DecodeMembers(c.text);
    EXPECT_EQ(read.refusal, c.refusal) << c.text;
    EXPECT_EQ(read.members.size(), c.members) << c.text;
  }
  // The index refers to the third row of the table, so a row added above it has to move it. That
  // row mixes line ends, a tab and a last line without an end. Blanks around a board name are
  // dropped, those inside it are kept.
  const MembersRead read = DecodeMembers(cases[2].text);
  ASSERT_EQ(read.members.size(), 2u);
  EXPECT_EQ(read.members[0].board, "North  Star BBS");
  EXPECT_EQ(read.members[1].board, "East");
  // kKeyB ends in a capital C and comes back in lower case: hexadecimal digits are read in either
  // case and written in one.
  EXPECT_EQ(HexKey(read.members[1].key), std::string(62, 'b') + "bc");
  // Finding returns a pointer into the list passed in, so it is valid only as long as that list
  // is. Case does not matter, but the whole id does: "n" does not find "n1".
  EXPECT_EQ(FindMemberByBoard(read.members, "north  star bbs"), &read.members[0]);
  EXPECT_EQ(FindMemberById(read.members, "N1"), &read.members[0]);
  EXPECT_EQ(FindMemberById(read.members, "n"), nullptr);
}

// The seed is one byte repeated 32 times, so the same number gives the same key in every run. Two
// signers with one id and different seeds have equal names but different keys, which is how the
// tests make an impostor.
struct Signer {
  LeagueSecretKey secret;
  LeagueMember member;
  Signer(const std::string& id, uint8_t seed_byte) {
    std::array<uint8_t, 32> seed;
    seed.fill(seed_byte);
    LeagueKeyFromSeed(seed, secret, member.key);
    member.id = id;
    member.board = id + " BBS";
  }
};

LeaguePacket packet_of(const std::string& origin) {
  LeaguePacket p;
  p.league = "Pelgrim League";
  p.origin = origin;
  p.sequence = 7;
  p.created = 1767225600;
  p.level_set_crc = 0xCAFEF00D;
  // The second game has edge values: an end before 1970, an empty name, a score below zero and
  // level 0. They have to survive encoding unchanged.
  p.games = {{1767220000, "Ann Example", "Expert", 123456, 12}, {-5, "", "Granny", -1, 0}};
  return p;
}

std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Changed bytes signed again, as a member's broken or hostile tool would.
std::string resigned(std::string bytes, const LeagueSecretKey& secret) {
  auto* b = reinterpret_cast<uint8_t*>(bytes.data());
  // The signature is the last part of a packet and covers everything before it. The input must be
  // at least that long, or the subtraction would wrap around to a huge length.
  const size_t body = bytes.size() - LEAGUE_SIGNATURE_BYTES;
  // The new signature overwrites the old one in place. The null pointer stands for the length of
  // the signature, which is not needed because it is fixed.
  crypto_sign_detached(b + body, nullptr, b, body, secret.data());
  return bytes;
}

TEST(LeaguePacket, AGoodPacketReadsBackAsWritten) {
  const Signer north("north", 1);
  const std::string bytes = EncodeLeaguePacket(packet_of("north"), north.secret);
  EXPECT_EQ(bytes.size(), LEAGUE_PACKET_HEADER_BYTES + 2 * LEAGUE_PACKET_GAME_BYTES + LEAGUE_SIGNATURE_BYTES);
  const PacketRead read = DecodeLeaguePacket(bytes_of(bytes), "Pelgrim League", {north.member});
  ASSERT_EQ(read.refusal, "");
  const LeaguePacket want = packet_of("north");
  EXPECT_EQ(read.origin.id, "north");
  EXPECT_EQ(read.packet.sequence, want.sequence);
  EXPECT_EQ(read.packet.created, want.created);
  EXPECT_EQ(read.packet.level_set_crc, want.level_set_crc);
  ASSERT_EQ(read.packet.games.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read.packet.games[i].ended, want.games[i].ended);
    EXPECT_EQ(read.packet.games[i].name, want.games[i].name);
    EXPECT_EQ(read.packet.games[i].difficulty, want.games[i].difficulty);
    EXPECT_EQ(read.packet.games[i].score, want.games[i].score);
    EXPECT_EQ(read.packet.games[i].level, want.games[i].level);
  }
  // Signing is deterministic: the same packet is the same bytes.
  EXPECT_EQ(EncodeLeaguePacket(packet_of("north"), north.secret), bytes);
  // The sequence number is written as eight hexadecimal digits, so 42 becomes 0000002a. A name is
  // recognised in either case, but not with a suffix such as `.1` behind it.
  EXPECT_EQ(LeaguePacketName("north", 42), "north-0000002a.pgl");
  EXPECT_TRUE(IsLeaguePacketName("NORTH-0000002A.PGL"));
  EXPECT_FALSE(IsLeaguePacketName(".pgl"));
  EXPECT_FALSE(IsLeaguePacketName("north-0000002a.pgl.1"));
}

TEST(LeaguePacket, EveryChangedByteIsRefused) {
  const Signer north("north", 1);
  const std::string bytes = EncodeLeaguePacket(packet_of("north"), north.secret);
  // Flipping one bit in each byte in turn covers the header, both games and the signature itself.
  // Which reason is given does not matter here, only that there is one.
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x10);
    EXPECT_NE(DecodeLeaguePacket(bytes_of(changed), "Pelgrim League", {north.member}).refusal, "") << "byte " << at;
  }
}

TEST(LeaguePacket, RefusalsSayWhy) {
  // The stranger uses north's id with another key and is left out of the members, so its packet is
  // checked against the real north's key and fails.
  const Signer north("north", 1), stranger("north", 2), east("east", 3);
  const std::vector<LeagueMember> members = {north.member, east.member};
  const std::string good = EncodeLeaguePacket(packet_of("north"), north.secret);
  LeaguePacket other_league = packet_of("north");
  other_league.league = "Other League";
  LeaguePacket zero_sequence = packet_of("north");
  zero_sequence.sequence = 0;
  // Signed by the member, yet not as the tool writes: a length byte past its
  // field, a byte after a text's end, the reserved bytes.
  std::string long_text = good, tail_byte = good, reserved = good;
  // The offset skips the header, the first game and the 8 bytes of the second game's end time, and
  // lands on the length byte of its name. 41 is one more than the field holds.
  long_text[LEAGUE_PACKET_HEADER_BYTES + LEAGUE_PACKET_GAME_BYTES + 8] = 41;
  // In the first game the length byte lies at 8 and the text starts at 9, so this is the last byte
  // of the name field, far behind the 11 characters of "Ann Example".
  tail_byte[LEAGUE_PACKET_HEADER_BYTES + 8 + 40] = 'x';
  reserved[74] = 1;
  // Version and game count are changed without signing again and still refused for their own
  // reasons, so they are checked before the signature. Both are stored low byte first: E9 03 is
  // 0x03E9, or 1001 games. The explicit length 2 keeps the zero bytes, at which a plain literal
  // would end.
  struct Case {
    std::string bytes;
    std::string refusal;  // its start
  } cases[] = {
      {"", "not a league packet"},
      {"PGLQ" + good.substr(4), "not a league packet"},
      {good.substr(0, 4) + std::string("\x02\x00", 2) + good.substr(6), "packet version 2, this tool reads version 1"},
      {good.substr(0, 6) + std::string("\x00\x00", 2) + good.substr(8), "damaged: 0 games"},
      {good.substr(0, 6) + std::string("\xE9\x03", 2) + good.substr(8), "damaged: 1001 games"},
      {good.substr(0, good.size() - 1), "cut short: 267 bytes of 268"},
      {good.substr(0, 100), "cut short: 100 bytes of 268"},
      {good + "x", "damaged: 1 bytes after its end"},
      {EncodeLeaguePacket(other_league, north.secret), "of another league (\"Other League\")"},
      {EncodeLeaguePacket(packet_of("west"), north.secret), "from \"west\", not a board of the members list"},
      {EncodeLeaguePacket(packet_of("north"), stranger.secret), "bad signature"},
      {EncodeLeaguePacket(packet_of("north"), east.secret), "bad signature"},
      {EncodeLeaguePacket(zero_sequence, north.secret), "damaged: sequence number 0"},
      {resigned(long_text, north.secret), "damaged: game 2"},
      {resigned(tail_byte, north.secret), "damaged: game 1"},
      {resigned(reserved, north.secret), "damaged: header"},
  };
  for (const Case& c : cases) {
    const PacketRead read = DecodeLeaguePacket(bytes_of(c.bytes), "Pelgrim League", members);
    // Only the start is compared, so a message may say more after it.
    EXPECT_EQ(read.refusal.substr(0, c.refusal.size()), c.refusal) << read.refusal;
  }
}

TEST(LeagueStore, ReadsBackAsWrittenAndRefusesAnyDamage) {
  LeagueStore store;
  store.next_sequence = 9;
  store.exported = 1234567890123;
  store.pending = {{8, 0xABCD, 5, 17, 1767225600}};
  store.games = {{"north", "North BBS", 3, 0xABCD, {100, "Ann", "Normal", 50, 2}},
                 {"east", "East", 1, 0x1234, {-1, "Bob", "Expert", -7, 9}}};
  const std::string bytes = EncodeLeagueStore(store);
  LeagueStore back;
  ASSERT_EQ(DecodeLeagueStore(bytes_of(bytes), back), "");
  // Encoding the decoded store again and comparing the bytes stands in for comparing each field.
  EXPECT_EQ(EncodeLeagueStore(back), bytes);
  EXPECT_EQ(MergedPackets(back), (MergedSet{{"north", 3}, {"east", 1}}));
  // The key of a merged packet holds the id in lower case, so a packet cannot count as new because
  // its id is written differently.
  EXPECT_EQ(MergedKey("NoRTH", 3), (std::pair<std::string, uint32_t>{"north", 3}));
  // One bit is changed near the start, at two places further in and in the last byte; each must be
  // noticed.
  for (size_t at : {size_t{0}, size_t{20}, size_t{40}, bytes.size() - 1}) {
    std::string changed = bytes;
    changed[at] ^= 1;
    EXPECT_NE(DecodeLeagueStore(bytes_of(changed), back), "") << at;
  }
  EXPECT_EQ(DecodeLeagueStore(bytes_of(bytes.substr(0, bytes.size() - 4)), back), "cut short or damaged (its length)");
}

TEST(LeagueTable, RanksPerLevelSetAsTheScoreTablesDoAndKeepsTheBest100) {
  std::vector<StoredGame> games;
  // Every game gets the same id and sequence number, so neither can decide the order; that leaves
  // level set, score, end time and board.
  auto add = [&games](uint32_t set, int32_t score, int64_t ended, const char* board, const char* name) {
    games.push_back({"x", board, 1, set, {ended, name, "Normal", score, 1}});
  };
  add(2, 10, 5, "B", "later tie");
  add(1, 99, 1, "A", "other set");
  add(2, 10, 3, "Z", "earlier tie");
  add(2, 20, 9, "A", "best");
  add(2, 10, 3, "A", "same time, board A");
  add(2, -3, 1, "A", "negative");
  std::string names;
  for (const LeagueRow& row : RankLeague(games, 2)) names += row.name + "|";
  // Set 2 is the one asked for, so its score of -3 still comes before the 99 of set 1. Of the
  // three games with 10, those that ended at 3 precede the one at 5, and board A precedes Z where
  // the times are equal too.
  EXPECT_EQ(names, "best|same time, board A|earlier tie|later tie|negative|other set|");
  names.clear();
  // No game belongs to set 7, so no set is moved to the front and the game of set 1 leads.
  for (const LeagueRow& row : RankLeague(games, 7)) names += row.name + "|";
  EXPECT_EQ(names.substr(0, 10), "other set|");

  std::vector<StoredGame> many;
  for (int i = 0; i < 150; ++i) many.push_back({"x", "B", 1, 5, {i, "n" + std::to_string(i), "Normal", i, 1}});
  many.push_back({"x", "B", 1, 6, {0, "alone", "Normal", 0, 1}});
  const std::vector<LeagueRow> rows = RankLeague(many, 5);
  // The limit of 100 counts for each level set: the scores 149 down to 50 fill rows 0 to 99, and
  // the only game of set 6 still gets row 100.
  ASSERT_EQ(rows.size(), 101u);
  EXPECT_EQ(rows.front().score, 149);
  EXPECT_EQ(rows[99].score, 50);
  EXPECT_EQ(rows[100].name, "alone");
}

}  // namespace

#pragma once
// The league's members list, the text file the league's coordinator hands
// every member: one line per board,
//
//   <id> <public key> <board name>
//
// the id 1 to 8 letters or digits (it names the board's packets and, on the
// hub, its file box, so it must be safe in a path and for a mailer), the
// public key the board's Ed25519 key as 64 hexadecimal digits (what
// `pgleague keygen` prints), the board name the rest of the line, 1 to 40
// characters, spelt as that board's `league_board` setting spells it. Spaces
// or tabs separate the three; blank lines and lines whose first character
// that is not a space is '#' are comments. Ids are told apart without regard
// to letter case (a file box on a case-blind file system), as are board
// names; no two members share an id, a name or a key.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t LEAGUE_ID_MAX = 8;
inline constexpr size_t LEAGUE_KEY_BYTES = 32;
// More than any league's list holds; a larger file is refused unread.
inline constexpr size_t LEAGUE_MEMBERS_MAX_BYTES = 256 * 1024;

using LeaguePublicKey = std::array<uint8_t, LEAGUE_KEY_BYTES>;

struct LeagueMember {
  std::string id;
  LeaguePublicKey key{};
  std::string board;
};

struct MembersRead {
  std::vector<LeagueMember> members;  // in the order of the list
  std::string refusal;                // "line 4: ..."; "" when the list is taken
};

// The members a list's text holds; a refusal leaves `members` empty (a
// damaged list is used not at all).
MembersRead DecodeMembers(std::string_view text);

// The member of that id or board name (letter case aside); null when none.
const LeagueMember* FindMemberById(const std::vector<LeagueMember>& members, std::string_view id);
const LeagueMember* FindMemberByBoard(const std::vector<LeagueMember>& members, std::string_view board);

// 64 lower-case hexadecimal digits.
std::string HexKey(const LeaguePublicKey& key);
// Exactly 2 * out.size() hexadecimal digits (either case) into `out`.
bool ParseHex(std::string_view text, std::span<uint8_t> out);

// The members list's reader.
#include "tools/league_members.h"

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }
bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Folds only the letters A to Z, so bytes of accented or other non-ASCII letters have to match
// exactly.
bool same_blind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The next word of `line` from `pos`, spaces before it skipped.
std::string_view next_word(std::string_view line, size_t& pos) {
  while (pos < line.size() && is_space(line[pos])) ++pos;
  const size_t start = pos;
  while (pos < line.size() && !is_space(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

// Why one line is no member; "" when `m` holds it.
std::string member_of_line(std::string_view line, LeagueMember& m) {
  // `pos` is carried from word to word; what remains after the key is the board name, with its
  // inner spaces kept and those at both ends dropped.
  size_t pos = 0;
  const std::string_view id = next_word(line, pos);
  const std::string_view key = next_word(line, pos);
  while (pos < line.size() && is_space(line[pos])) ++pos;
  std::string_view board = line.substr(pos);
  while (!board.empty() && is_space(board.back())) board.remove_suffix(1);
  // The id needs no test of its own: without a first word there is no second one either.
  if (key.empty() || board.empty()) return "not \"<id> <public key> <board name>\"";
  if (id.size() > LEAGUE_ID_MAX) return "the id is longer than 8 characters";
  for (char c : id)
    if (!is_alnum(c)) return "the id holds a character other than a letter or a digit";
  // ParseHex fills m.key as it tests, so `m` may be partly set when a reason is returned and must
  // then be dropped.
  if (key.size() != 2 * LEAGUE_KEY_BYTES || !ParseHex(key, m.key))
    return "the public key is not 64 hexadecimal digits";
  if (board.size() > 40) return "the board name is longer than 40 characters";
  // The cast lets bytes from 128 up pass, as they would be negative where char is signed.
  for (char c : board)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return "the board name holds a control character";
  m.id = std::string(id);
  m.board = std::string(board);
  return "";
}

}  // namespace

// The bytes before a bad digit are already written when it returns false, so `out` is usable only
// after true.
bool ParseHex(std::string_view text, std::span<uint8_t> out) {
  if (text.size() != 2 * out.size()) return false;
  for (size_t i = 0; i < out.size(); ++i) {
    const int hi = hex_digit(text[2 * i]), lo = hex_digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return true;
}

std::string HexKey(const LeaguePublicKey& key) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : key) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

MembersRead DecodeMembers(std::string_view text) {
  MembersRead read;
  if (text.size() > LEAGUE_MEMBERS_MAX_BYTES) {
    read.refusal = "larger than " + std::to_string(LEAGUE_MEMBERS_MAX_BYTES) + " bytes";
    return read;
  }
  // Blank lines and comments are counted too, so a refusal gives the line number an editor shows.
  size_t number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still read; emptying `text` then ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = 0;
    while (first < line.size() && is_space(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;
    LeagueMember m;
    std::string why = member_of_line(line, m);
    if (why.empty()) {
      // Compares with each member taken so far and stops at the first clash. Within one member the
      // id is tested before the board name and the key, which decides the reason given.
      for (const LeagueMember& other : read.members) {
        if (same_blind(other.id, m.id)) why = "the id \"" + m.id + "\" is already a member's";
        else if (same_blind(other.board, m.board)) why = "the board name is already a member's";
        else if (other.key == m.key) why = "the public key is already a member's";
        if (!why.empty()) break;
      }
    }
    if (!why.empty()) {
      // One bad line discards the members already read, so a caller never works with half a list.
      read.members.clear();
      read.refusal = "line " + std::to_string(number) + ": " + why;
      return read;
    }
    read.members.push_back(std::move(m));
  }
  return read;
}

// The pointer leads into the caller's vector and is good only as long as that vector lives and is
// not changed.
const LeagueMember* FindMemberById(const std::vector<LeagueMember>& members, std::string_view id) {
  for (const LeagueMember& m : members)
    if (same_blind(m.id, id)) return &m;
  return nullptr;
}

const LeagueMember* FindMemberByBoard(const std::vector<LeagueMember>& members, std::string_view board) {
  for (const LeagueMember& m : members)
    if (same_blind(m.board, board)) return &m;
  return nullptr;
}

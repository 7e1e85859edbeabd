// The league's members list: the fuzz bytes are the list's text. A list that
// is taken holds members within their fields, found again by id and name,
// and written out again as lines it reads back as the same list; a refused
// one holds no member.
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/league_members.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const MembersRead read = DecodeMembers(text);
  if (!read.refusal.empty()) {
    if (!read.members.empty()) std::abort();
    return 0;
  }
  std::string again;
  for (const LeagueMember& m : read.members) {
    if (m.id.empty() || m.id.size() > LEAGUE_ID_MAX || m.board.empty() || m.board.size() > 40) std::abort();
    if (FindMemberById(read.members, m.id) != &m || FindMemberByBoard(read.members, m.board) != &m) std::abort();
    again += m.id + " " + HexKey(m.key) + " " + m.board + "\n";
  }
  const MembersRead back = DecodeMembers(again);
  if (!back.refusal.empty() || back.members.size() != read.members.size()) std::abort();
  for (size_t i = 0; i < back.members.size(); ++i)
    if (back.members[i].id != read.members[i].id || back.members[i].key != read.members[i].key ||
        back.members[i].board != read.members[i].board)
      std::abort();
  return 0;
}

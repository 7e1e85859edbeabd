// The telnet stage of the caller's line. The first byte chooses where the
// client's bytes are cut and whether the door made its opening offers; the
// rest are the client's bytes, received once whole and once in pieces from
// the same start: the data for the door, the answers to the client and the
// state afterwards must be the same. Every answer is a negotiation (IAC, a
// verb, an option) or the BEL that answers AYT, never more of them than the
// client sent commands. Then the same bytes go out as the door's: the line
// never carries a lone IAC, and undoing the doubling (and, before binary, the
// NUL after a CR) gives back the door's bytes exactly.
#include <cstdlib>
#include <string>
#include <string_view>

#include "doorkit/telnet.h"
#include "fuzz/pieces.h"

namespace {

bool SameState(const TelnetState& a, const TelnetState& b) {
  return a.us == b.us && a.him == b.him && a.refused_us == b.refused_us &&
         a.refused_him == b.refused_him && a.parse == b.parse && a.verb == b.verb &&
         a.after_cr == b.after_cr;
}

void CheckReplies(std::string_view reply, std::string_view sent) {
  size_t iacs = 0;
  for (char c : sent) iacs += static_cast<uint8_t>(c) == telnet::IAC;
  size_t answers = 0;
  for (size_t i = 0; i < reply.size(); ++answers) {
    const auto b = static_cast<uint8_t>(reply[i]);
    if (b == '\a') {
      ++i;
      continue;
    }
    if (b != telnet::IAC || i + 2 >= reply.size()) std::abort();
    const auto verb = static_cast<uint8_t>(reply[i + 1]);
    if (verb < telnet::WILL || verb > telnet::DONT) std::abort();
    i += 3;
  }
  if (answers > iacs) std::abort();
}

// The door's bytes back from what TelnetSend put on the line.
std::string Undo(std::string_view line, bool binary) {
  std::string bytes;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto b = static_cast<uint8_t>(line[i]);
    if (b == telnet::IAC) {
      if (i + 1 >= line.size() || static_cast<uint8_t>(line[i + 1]) != telnet::IAC) std::abort();
      ++i;
    } else if (b == '\r' && !binary) {
      if (i + 1 >= line.size()) std::abort();
      const char next = line[i + 1];
      if (next != '\n' && next != '\0') std::abort();
      if (next == '\0') ++i;
    }
    bytes += static_cast<char>(b);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = FuzzView(data + 1, size - 1);
  const bool offers = data[0] & 0x80;
  static TelnetState whole, split;
  TelnetReset(whole);
  TelnetReset(split);
  std::string data_whole, reply_whole, data_split, reply_split;
  if (offers) {
    reply_whole = TelnetStart(whole);
    reply_split = TelnetStart(split);
  }
  const size_t opening = reply_whole.size();
  TelnetReceive(whole, bytes, data_whole, reply_whole);
  for (std::string_view piece : FuzzPieces(bytes, data[0]))
    TelnetReceive(split, piece, data_split, reply_split);
  if (data_whole != data_split || reply_whole != reply_split || !SameState(whole, split))
    std::abort();
  if (data_whole.size() > bytes.size()) std::abort();
  CheckReplies(std::string_view(reply_whole).substr(opening), bytes);

  std::string line;
  TelnetSend(whole, bytes, line);
  if (Undo(line, TelnetBinaryOut(whole)) != bytes) std::abort();
  line.clear();
  for (std::string_view piece : FuzzPieces(bytes, data[0])) TelnetSend(whole, piece, line);
  if (Undo(line, TelnetBinaryOut(whole)) != bytes) std::abort();
  return 0;
}

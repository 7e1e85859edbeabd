// Telnet on the caller's line (see telnet.h): the receiving state machine of
// RFC 854, the option states of RFC 1143, and the sending rules.
#include "doorkit/telnet.h"

namespace {

using Option = TelnetState::Option;
using namespace telnet;

// Options the door takes on its side, and wants on the client's.
bool OursToGive(uint8_t opt) { return opt == ECHO || opt == SGA || opt == BINARY; }
bool TheirsWanted(uint8_t opt) { return opt == SGA || opt == BINARY; }

void Answer(std::string& reply, uint8_t verb, uint8_t opt) {
  reply += static_cast<char>(IAC);
  reply += static_cast<char>(verb);
  reply += static_cast<char>(opt);
}

// A request about our side (DO or DONT).
void AboutUs(TelnetState& t, bool enable, uint8_t opt, std::string& reply) {
  Option& q = t.us[opt];
  if (!enable) {
    if (q == Option::Yes) Answer(reply, WONT, opt);
    q = Option::No;
    return;
  }
  if (opt == TIMING_MARK) {
    Answer(reply, WONT, opt);
    return;
  }
  if (q == Option::WantYes) {
    q = Option::Yes;  // our offer accepted
  } else if (q == Option::WantNo) {
    q = Option::No;
  } else if (q == Option::No) {
    if (OursToGive(opt)) {
      q = Option::Yes;
      Answer(reply, WILL, opt);
    } else if (!t.refused_us[opt]) {
      t.refused_us[opt] = true;
      Answer(reply, WONT, opt);
    }
  }
}

// A statement about the client's side (WILL or WONT).
void AboutHim(TelnetState& t, bool enable, uint8_t opt, std::string& reply) {
  Option& q = t.him[opt];
  if (!enable) {
    if (q == Option::Yes) Answer(reply, DONT, opt);
    q = Option::No;
    return;
  }
  if (q == Option::WantYes) {
    q = Option::Yes;
  } else if (q == Option::WantNo) {
    q = Option::No;
  } else if (q == Option::No) {
    if (TheirsWanted(opt)) {
      q = Option::Yes;
      Answer(reply, DO, opt);
    } else if (!t.refused_him[opt]) {
      t.refused_him[opt] = true;
      Answer(reply, DONT, opt);
    }
  }
}

void DataByte(TelnetState& t, uint8_t b, std::string& data) {
  bool nvt = !TelnetBinaryIn(t);
  bool paired = t.after_cr;
  t.after_cr = false;
  if (paired && b == 0 && nvt) return;  // CR NUL: a bare carriage return
  if (b == '\r' && nvt) t.after_cr = true;
  data += static_cast<char>(b);
}

// The byte after an IAC, outside a subnegotiation.
void Command(TelnetState& t, uint8_t b, std::string& data, std::string& reply) {
  using Parse = TelnetState::Parse;
  t.parse = Parse::Data;
  switch (b) {
    case IAC: DataByte(t, IAC, data); break;
    case WILL: case WONT: case DO: case DONT:
      t.verb = b;
      t.parse = Parse::Verb;
      break;
    case SB: t.parse = Parse::Sb; break;
    case EC: DataByte(t, 8, data); break;
    case EL: DataByte(t, 25, data); break;
    case AYT: reply += '\a'; break;
    default: break;  // NOP, DM, BRK, IP, AO, GA, SE, and unknown codes
  }
}

}  // namespace

void TelnetReset(TelnetState& t) { t = TelnetState(); }

std::string TelnetStart(TelnetState& t) {
  TelnetReset(t);
  std::string out;
  for (uint8_t opt : {ECHO, SGA, BINARY}) {
    t.us[opt] = Option::WantYes;
    Answer(out, WILL, opt);
  }
  for (uint8_t opt : {SGA, BINARY}) {
    t.him[opt] = Option::WantYes;
    Answer(out, DO, opt);
  }
  return out;
}

void TelnetReceive(TelnetState& t, std::string_view bytes, std::string& data, std::string& reply) {
  using Parse = TelnetState::Parse;
  for (char ch : bytes) {
    auto b = static_cast<uint8_t>(ch);
    switch (t.parse) {
      case Parse::Data:
        if (b == IAC) t.parse = Parse::Iac;
        else DataByte(t, b, data);
        break;
      case Parse::Iac: Command(t, b, data, reply); break;
      case Parse::Verb:
        t.parse = Parse::Data;
        if (t.verb == DO || t.verb == DONT) AboutUs(t, t.verb == DO, b, reply);
        else AboutHim(t, t.verb == WILL, b, reply);
        break;
      case Parse::Sb:
        if (b == IAC) t.parse = Parse::SbIac;
        break;
      case Parse::SbIac:
        if (b == IAC) t.parse = Parse::Sb;        // a 0xFF of the subnegotiation
        else if (b == SE) t.parse = Parse::Data;  // its end
        else Command(t, b, data, reply);          // a client that forgot SE
        break;
    }
  }
}

void TelnetSend(const TelnetState& t, std::string_view bytes, std::string& out) {
  bool nvt = !TelnetBinaryOut(t);
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<uint8_t>(bytes[i]);
    out += static_cast<char>(b);
    if (b == IAC) out += static_cast<char>(IAC);
    if (b == '\r' && nvt && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) out += '\0';
  }
}

bool TelnetBinaryOut(const TelnetState& t) { return t.us[BINARY] == Option::Yes; }
bool TelnetBinaryIn(const TelnetState& t) { return t.him[BINARY] == Option::Yes; }

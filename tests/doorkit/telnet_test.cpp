// Telnet on the caller's line: the opening negotiation, the client's answers
// and requests (accepted, refused once, never looping), every command, the
// subnegotiation skipped with IAC IAC inside, the CR NUL rules both ways and
// IAC doubling; each input fixture whole, split at every byte and byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "doorkit/telnet.h"
#include "splits.h"

namespace {

using namespace std::string_literals;
using namespace telnet;

// Builds telnet byte streams from small command helpers, feeds them to a TelnetState and compares
// the caller's data and the replies owed to the client, both made printable by Visible. The state
// carries over from call to call, so the order of calls matters: after TelnetStart the client's DO
// and WILL count as answers to offers already made, while without it they are fresh requests that
// need a reply. The table of cases covers input, and separate tests cover the opening, a client
// that speaks first, output and reset.
std::string Cmd(uint8_t verb, uint8_t opt) {
  return {static_cast<char>(IAC), static_cast<char>(verb), static_cast<char>(opt)};
}
// Also serves for a doubled IAC, as Cmd(IAC), and for opening a subnegotiation, as Cmd(SB), whose
// option byte the fixture then adds itself.
std::string Cmd(uint8_t code) { return {static_cast<char>(IAC), static_cast<char>(code)}; }

constexpr uint8_t TTYPE = 24, NAWS = 31, LINEMODE = 34;

// The client's side of the negotiation that a character-mode client answers.
const std::string kAgreed =
    Cmd(DO, ECHO) + Cmd(DO, SGA) + Cmd(DO, BINARY) + Cmd(WILL, SGA) + Cmd(WILL, BINARY);

struct Result {
  std::string data, reply;
};

// Data and replies gather over all pieces while t alone carries a half-received command from one
// piece to the next, so the result must not depend on where the input was cut.
Result Receive(TelnetState& t, const std::vector<std::string>& pieces) {
  Result r;
  for (const std::string& p : pieces) TelnetReceive(t, p, r.data, r.reply);
  return r;
}

TEST(Telnet, OpensWithItsOffersAndRequests) {
  TelnetState t;
  EXPECT_EQ(Visible(TelnetStart(t)), Visible(Cmd(WILL, ECHO) + Cmd(WILL, SGA) + Cmd(WILL, BINARY) +
                                             Cmd(DO, SGA) + Cmd(DO, BINARY)));
  // Offering binary is not enough: both directions stay off until the client has answered.
  EXPECT_FALSE(TelnetBinaryOut(t));
  EXPECT_FALSE(TelnetBinaryIn(t));
}

struct Case {
  const char* name;
  std::string in, data, reply;
  // The defaults fit a fixture that holds kAgreed and withdraws nothing; a case where binary is
  // refused, withdrawn or never agreed must set both to false.
  bool binary_in = true, binary_out = true;
};

// In the NVT case CR NUL a CR LF b NUL CR CR NUL becomes CR a CR LF b NUL CR CR: only a NUL
// directly after a CR goes, and the one after b stays. In the skipped subnegotiation the 0xF0
// after the doubled IAC has the value of SE but is content, so the skip runs on to the real IAC
// SE.
const Case kCases[] = {
    {"the client agrees: nothing to answer", kAgreed, "", ""},
    {"data around the negotiation", "a" + kAgreed + "b", "ab", ""},
    {"the client refuses binary", Cmd(DO, ECHO) + Cmd(DONT, BINARY) + Cmd(WONT, BINARY), "", "",
     false, false},
    {"an unknown offer refused once",
     kAgreed + Cmd(WILL, TTYPE) + Cmd(WILL, TTYPE) + Cmd(WILL, NAWS), "",
     Cmd(DONT, TTYPE) + Cmd(DONT, NAWS)},
    {"an unknown request refused once", kAgreed + Cmd(DO, LINEMODE) + Cmd(DO, LINEMODE), "",
     Cmd(WONT, LINEMODE)},
    {"the client offers to echo: refused", kAgreed + Cmd(WILL, ECHO) + Cmd(WILL, ECHO), "",
     Cmd(DONT, ECHO)},
    {"WONT and DONT of what is off: silence", kAgreed + Cmd(WONT, NAWS) + Cmd(DONT, NAWS), "", ""},
    {"echo switched off and on again", kAgreed + Cmd(DONT, ECHO) + Cmd(DONT, ECHO) + Cmd(DO, ECHO),
     "", Cmd(WONT, ECHO) + Cmd(WILL, ECHO)},
    {"binary withdrawn by the client", kAgreed + Cmd(WONT, BINARY) + Cmd(DONT, BINARY), "",
     Cmd(DONT, BINARY) + Cmd(WONT, BINARY), false, false},
    {"every timing mark is answered", kAgreed + Cmd(DO, TIMING_MARK) + Cmd(DO, TIMING_MARK), "",
     Cmd(WONT, TIMING_MARK) + Cmd(WONT, TIMING_MARK)},
    {"commands without effect",
     kAgreed + "a" + Cmd(NOP) + Cmd(DM) + Cmd(BRK) + Cmd(IP) + Cmd(AO) + Cmd(GA) + Cmd(SE) + "b",
     "ab", ""},
    {"erase character and erase line are editing keys", kAgreed + "x" + Cmd(EC) + Cmd(EL), "x\b\x19",
     ""},
    {"are you there", kAgreed + Cmd(AYT), "", "\a"},
    {"IAC IAC is the byte 0xFF", kAgreed + Cmd(IAC) + "\xFF\xFF", "\xFF\xFF", ""},
    {"a subnegotiation skipped, IAC IAC inside",
     kAgreed + "a" + Cmd(SB) + std::string(1, TTYPE) + "\x00xterm\xFF\xFF\xF0"s + Cmd(SE) + "b", "ab", ""},
    {"a subnegotiation that forgot SE ends at the next command",
     kAgreed + Cmd(SB) + std::string(1, NAWS) + "\x00\x50" + Cmd(WILL, TTYPE) + "c", "c",
     Cmd(DONT, TTYPE)},
    {"binary client: CR NUL and CR LF pass on", kAgreed + "\r\0\r\n"s, "\r\0\r\n"s, ""},
    {"NVT client: the NUL of CR NUL dropped, CR LF passes",
     Cmd(DONT, BINARY) + Cmd(WONT, BINARY) + "\r\0a\r\nb\0\r\r\0"s, "\ra\r\nb\0\r\r"s, "", false,
     false},
    {"NVT client: a command between CR and NUL", Cmd(WONT, BINARY) + "\r" + Cmd(NOP) + "\0"s, "\r",
     "", false, false},
};

TEST(Telnet, ClientFixturesWholeAndSplitAtEveryByte) {
  for (const Case& c : kCases) {
    for (const auto& pieces : EverySplit(c.in)) {
      TelnetState t;
      // The opening bytes are dropped here, but the call must come first: otherwise kAgreed would
      // draw replies and the expected silence would fail.
      TelnetStart(t);
      Result r = Receive(t, pieces);
      EXPECT_EQ(Visible(r.data), Visible(c.data)) << c.name << " in " << pieces.size() << " pieces";
      EXPECT_EQ(Visible(r.reply), Visible(c.reply)) << c.name << " in " << pieces.size()
                                                    << " pieces";
      EXPECT_EQ(TelnetBinaryIn(t), c.binary_in) << c.name;
      EXPECT_EQ(TelnetBinaryOut(t), c.binary_out) << c.name;
    }
  }
}

TEST(Telnet, AClientThatAsksFirstIsAnsweredOnce) {
  // A client that speaks before our offers arrive: each request answered by
  // the state it finds, and our own offers then taken as agreement.
  TelnetState t;
  // The first DO SGA draws WILL SGA, WILL BINARY draws DO BINARY, and the second DO SGA finds the
  // option already on and draws nothing.
  Result r = Receive(t, {Cmd(DO, SGA) + Cmd(WILL, BINARY) + Cmd(DO, SGA)});
  EXPECT_EQ(Visible(r.reply), Visible(Cmd(WILL, SGA) + Cmd(DO, BINARY)));
  EXPECT_TRUE(TelnetBinaryIn(t));
}

TEST(Telnet, OutputDoublesIacAndKeepsCrNulUntilBinary) {
  TelnetState t;
  TelnetStart(t);
  struct Out {
    std::string in, nvt, binary;
  };
  // In "\r\r\n" the first CR is followed by another CR and gains a NUL, while the second belongs
  // to CR LF and does not. A CR that ends the text gains its NUL at once. The literals are split
  // before "b" because it would otherwise be read as part of the hex escape.
  const Out kOut[] = {
      {"a\xFF" "b", "a\xFF\xFF" "b", "a\xFF\xFF" "b"},
      {"x\ry", "x\r\0y"s, "x\ry"},
      {"line\r\n", "line\r\n", "line\r\n"},
      {"\r\x07 idle", "\r\0\x07 idle"s, "\r\x07 idle"},
      {"ends in CR\r", "ends in CR\r\0"s, "ends in CR\r"},
      {"\r\r\n", "\r\0\r\n"s, "\r\r\n"},
  };
  for (const Out& o : kOut) {
    std::string out;
    TelnetSend(t, o.in, out);
    EXPECT_EQ(Visible(out), Visible(o.nvt));
  }
  // The same state goes on into the second loop; the DO BINARY in kAgreed is what ends the NUL
  // stuffing, while IAC is still doubled.
  Receive(t, {kAgreed});
  for (const Out& o : kOut) {
    std::string out;
    TelnetSend(t, o.in, out);
    EXPECT_EQ(Visible(out), Visible(o.binary));
  }
}

TEST(Telnet, ResetForgetsTheNegotiation) {
  TelnetState t;
  TelnetStart(t);
  // Leaves the state with binary agreed and a subnegotiation open, so that without the reset the
  // "a" below would be skipped as its content.
  Receive(t, {kAgreed + Cmd(SB)});
  TelnetReset(t);
  EXPECT_FALSE(TelnetBinaryOut(t));
  Result r = Receive(t, {"a"});
  EXPECT_EQ(r.data, "a");
}

}  // namespace

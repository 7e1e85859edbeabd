#pragma once
// Telnet on the caller's line (RFC 854 and 855), a pure machine: the client's
// bytes in, the data for the door and the door's answers to the client out;
// the door's bytes in, the bytes for the line out.
//
// Options follow RFC 1143's states so that no request is answered unless it
// changes something: the door offers WILL ECHO, WILL SUPPRESS-GO-AHEAD and
// WILL BINARY and asks DO SUPPRESS-GO-AHEAD and DO BINARY, which puts a plain
// client in character mode; it accepts those options whenever the client
// asks for them, and refuses every other option once (a repeated request for
// a refused option gets no answer). TIMING-MARK is the exception: it is a
// marker, not a state, and every DO TIMING-MARK is answered WONT, since a
// client waits for that answer before it shows output again.
//
// Commands: NOP, DM, BRK, IP, AO, GA and a stray SE are taken and ignored;
// EC and EL arrive as the door's editing keys Backspace (8) and Ctrl-Y (25);
// AYT is answered with a BEL. A subnegotiation (SB ... IAC SE) is skipped,
// IAC IAC inside it included; an IAC with any other command inside it ends it
// and the command is taken as usual. IAC IAC in the data is the byte 0xFF.
// While the client sends in NVT form (it has not agreed to binary), the NUL
// of CR NUL is dropped, telnet's bare carriage return; CR LF passes on and
// the caller's input machine makes it one Enter.
//
// Output: every 0xFF is doubled. Until the client has agreed to our binary
// transmission, a CR not followed by LF goes out as CR NUL; a CR that ends a
// chunk gets its NUL at once (CR NUL LF shows as CR LF on every client).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace telnet {
inline constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250,
                         GA = 249, EL = 248, EC = 247, AYT = 246, AO = 245, IP = 244,
                         BRK = 243, DM = 242, NOP = 241, SE = 240;
inline constexpr uint8_t BINARY = 0, ECHO = 1, SGA = 3, TIMING_MARK = 6;
}  // namespace telnet

struct TelnetState {
  // RFC 1143: an option's state on one side.
  enum class Option : uint8_t { No, Yes, WantNo, WantYes };
  std::array<Option, 256> us{}, him{};      // our side, the client's side
  std::array<bool, 256> refused_us{}, refused_him{};
  enum class Parse : uint8_t { Data, Iac, Verb, Sb, SbIac } parse = Parse::Data;
  uint8_t verb = 0;        // WILL, WONT, DO or DONT awaiting its option
  bool after_cr = false;   // an NVT CR whose NUL may follow
};

void TelnetReset(TelnetState& t);

// The opening offers and requests; returns the bytes to send first.
std::string TelnetStart(TelnetState& t);

// Takes the client's bytes: the data goes to `data` (on to the UTF-8 decoder
// or the input machine), the answers to `reply`, which the byte path sends to
// the client as they are (past the encoder and past TelnetSend).
void TelnetReceive(TelnetState& t, std::string_view bytes, std::string& data, std::string& reply);

// The door's bytes (after the encoder) as they go on the line.
void TelnetSend(const TelnetState& t, std::string_view bytes, std::string& out);

// The client has agreed to our binary transmission / sends binary itself.
bool TelnetBinaryOut(const TelnetState& t);
bool TelnetBinaryIn(const TelnetState& t);

// The caller in UTF-8: the encoder over every code page 437 byte (its cursor
// model in every character set is tried in encoder_test.cpp), the decoder of
// the caller's keys, and the logon probe against both kinds of terminal.
#include <gtest/gtest.h>

#include <string>

#include "common/cp437.h"
#include "doorkit/callerinput.h"
#include "doorkit/doorkit.h"
#include "doorkit/utf8.h"
#include "platform/console.h"
#include "platform/cp437_unicode.h"
#include "platform/testbackend.h"
#include "splits.h"
#include "support/vt_screen.h"

namespace {

using namespace std::string_literals;

std::string Encode(const std::string& cp437) {
  CallerEncoder e;
  e.charset = CallerCharset::Utf8;
  std::string out;
  CallerEncode(e, cp437, out);
  return out;
}

std::string Decode(const std::string& utf8) {
  Utf8Decoder d;
  std::string keys;
  Utf8Decode(d, utf8, keys);
  return keys;
}

bool IsControl(int b) { return b == 7 || b == 8 || b == 9 || b == 10 || b == 12 || b == 13; }

TEST(Utf8Encoder, EveryByteAgainstTheTable) {
  for (int b = 0; b < 256; ++b) {
    std::string in(1, static_cast<char>(b));
    std::string out = Encode(in);
    if (IsControl(b)) {
      EXPECT_EQ(out, in) << "control " << b;
    } else if (b == 27) {
      EXPECT_EQ(Encode("\x1b[0m"), "\x1b[0m");
    } else {
      // One character, the glyph of the table, read back by an independent
      // decoder: the terminal model's.
      VtScreen vt;
      VtFeed(vt, out);
      EXPECT_EQ(VtAt(vt, 1, 1).glyph, CP437_UNICODE[b]) << "byte " << b;
      EXPECT_EQ(vt.col, 2) << "byte " << b;
    }
  }
  EXPECT_EQ(Encode(CP_SMILEY), "\xE2\x98\xBA");
  EXPECT_EQ(Encode(CP_FULL_BLOCK), "\xE2\x96\x88");
  EXPECT_EQ(Encode("\x82"), "\xC3\xA9");
  EXPECT_EQ(Encode("A~"), "A~");
}

TEST(Utf8Encoder, SequencesPassWholeAndSplitAnywhere) {
  const std::string in = "\x1b[1;33mA" CP_HLINE_S "\x1b[5;10H\x1b[K\x1b[s\x1b[3C\x1b[u\x07" CP_VLINE_S;
  const std::string whole = Encode(in);
  EXPECT_EQ(whole, "\x1b[1;33mA\xE2\x94\x80\x1b[5;10H\x1b[K\x1b[s\x1b[3C\x1b[u\x07\xE2\x94\x82");
  for (const auto& pieces : EverySplit(in)) {
    CallerEncoder e;
    e.charset = CallerCharset::Utf8;
    std::string out;
    for (const std::string& p : pieces) CallerEncode(e, p, out);
    EXPECT_EQ(Visible(out), Visible(whole));
  }
}

std::string Rule(int n, const char* glyph = CP_HLINE_S) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

void FeedPc(const std::string& stream) {
  tb_reset();
  InitRenderer();
  for (char c : stream) RenderLocal(static_cast<uint8_t>(c));
}

TEST(Utf8Encoder, WithoutTheEncoderTheVtTerminalDrawsWrong) {
  // The fault the encoder is for: the main menu's row reaching column 80,
  // then CR LF, puts the next row one row high on a VT-style terminal.
  std::string stream = "\x1b[2J\x1b[H\x1b[37C" CP_VLINE_S + Rule(42) + "\r\nnext";
  FeedPc(stream);
  VtScreen plain;
  std::string latin;
  for (char c : stream) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x80) latin += c;
    else latin += Encode(std::string(1, c));  // glyphs right, wrap left alone
  }
  VtFeed(plain, latin);
  EXPECT_NE(VtDifferenceFromConsole(plain), "");
  EXPECT_EQ(VtAt(plain, 1, 2).glyph, U'n');
  EXPECT_EQ(CP437_UNICODE[con_cell_char(1, 3)], U'n');
}

TEST(Utf8Encoder, ResetForgetsTheCursor) {
  CallerEncoder e;
  e.charset = CallerCharset::Utf8;
  std::string out;
  CallerEncode(e, "\x1b[10;10Hab\x1b[2J\x1b[", out);
  CallerEncoderReset(e);
  EXPECT_EQ(e.row, 1);
  EXPECT_EQ(e.col, 1);
  out.clear();
  CallerEncode(e, "x", out);
  EXPECT_EQ(out, "x");
}

struct Key {
  const char* name;
  std::string utf8, keys;
};

const Key kKeys[] = {
    {"ASCII and controls pass", "aZ\r\x1b[A\x7f", "aZ\r\x1b[A\x7f"},
    {"an accented letter", "\xC3\xA9", "\x82"},
    {"no-break space", "\xC2\xA0", "\xFF"},
    {"a box-drawing glyph", "\xE2\x94\x80", "\xC4"},
    {"no code page 437 form", "a\xE2\x82\xAC" "b", "ab"},
    {"an emoji", "\xF0\x9F\x98\x80!", "!"},
    {"a glyph of the control range is no key", "\xE2\x98\xBA\xE2\x97\x98", ""},
    {"cut short by ASCII", "a\xC3" "b", "ab"},
    {"cut short by another lead byte", "\xE2\x94\xC3\xA9", "\x82"},
    {"stray continuation bytes", "\x80\xBF" "c", "c"},
    {"overlong forms", "\xC0\x80\xC1\xBF\xE0\x80\xAF" "d", "d"},
    {"a surrogate", "\xED\xA0\x80" "e", "e"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80\xF5\x80" "f", "f"},
    {"bytes never in UTF-8", "\xFE\xFF" "g", "g"},
};

TEST(Utf8Decoder, KeysWholeAndSplitAtEveryByte) {
  for (const Key& k : kKeys) {
    for (const auto& pieces : EverySplit(k.utf8)) {
      Utf8Decoder d;
      std::string keys;
      for (const std::string& p : pieces) Utf8Decode(d, p, keys);
      EXPECT_EQ(Visible(keys), Visible(k.keys)) << k.name;
    }
  }
}

TEST(Utf8Decoder, EveryHighByteComesBackAsItself) {
  for (int b = 0x80; b < 256; ++b) {
    std::string glyph = Encode(std::string(1, static_cast<char>(b)));
    EXPECT_EQ(Decode(glyph), std::string(1, static_cast<char>(b))) << b;
  }
}

// The column a terminal reports for the probe: the cursor when the request
// (ESC[6n) reaches it.
std::string ProbeUpToRequest() {
  std::string probe = Utf8ProbeBytes();
  size_t at = probe.find("\x1b[6n");
  EXPECT_NE(at, std::string::npos);
  return probe.substr(0, at);
}

// The reply goes through the caller's input with the probe waiting.
CallerCharset Answered(int row, int col) {
  CallerInput in;
  CallerInputAwait(in, true, false);
  std::string keys;
  CallerInputFeed(in, "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "R", keys);
  EXPECT_EQ(keys, "");
  int r = 0, c = 0;
  bool answered = CallerInputTakeReport(in, r, c);
  return Utf8ProbeDecide(answered, c);
}

TEST(Utf8Probe, AnsweredAsUtf8AsCp437AndSilent) {
  VtScreen vt;
  vt.row = 7;
  vt.col = 33;
  VtFeed(vt, ProbeUpToRequest());
  EXPECT_EQ(Answered(vt.row, vt.col), CallerCharset::Utf8);

  FeedPc("\x1b[7;33H" + ProbeUpToRequest());
  EXPECT_EQ(Answered(con_wherey(), con_wherex()), CallerCharset::Cp437);

  EXPECT_EQ(Utf8ProbeDecide(false, 0), CallerCharset::Cp437);
  // A terminal that draws the characters two columns wide is still UTF-8;
  // one that did not move at all is not.
  EXPECT_EQ(Utf8ProbeDecide(true, 5), CallerCharset::Utf8);
  EXPECT_EQ(Utf8ProbeDecide(true, 1), CallerCharset::Cp437);
}

TEST(Utf8Probe, LeavesTheRowBlankAndTheCursorInColumnOne) {
  VtScreen vt;
  VtFeed(vt, Utf8ProbeBytes());
  EXPECT_EQ(vt.col, 1);
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(VtAt(vt, c, 1).glyph, U' ');
  FeedPc(Utf8ProbeBytes());
  EXPECT_EQ(con_wherex(), 1);
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(con_cell_char(c, 1), ' ');
}

}  // namespace

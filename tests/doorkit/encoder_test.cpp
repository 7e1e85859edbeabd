// The caller's encoder in each character set: its model of the PC
// terminal's cursor against the PC terminal (the local renderer on the
// console model) with a VT-style terminal fed its output, the moves it adds
// in code page 437 against the PC terminal itself, and the substitutes of
// the code page 437 sets for terminals that cannot show every glyph.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "platform/cp437_unicode.h"
#include "doorkit/doorkit.h"
#include "doorkit/encoder.h"
#include "platform/console.h"
#include "platform/testbackend.h"
#include "splits.h"
#include "support/caller_modes.h"
#include "support/vt_screen.h"

namespace {

std::string Encode(CallerCharset charset, const std::string& cp437) {
  CallerEncoder e;
  e.charset = charset;
  std::string out;
  CallerEncode(e, cp437, out);
  return out;
}

std::string Rule(int n, const char* glyph = CP_HLINE_S) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

// The same door stream on both terminals: the PC terminal gets the code page
// 437 bytes, the VT-style terminal the encoder's output. The cells must match,
// and the encoder's cursor must be the PC terminal's.
struct Screen {
  const char* name;
  std::string stream;
  bool control_glyphs = false;  // glyphs below 32 that move the PC's cursor
};

const Screen kScreens[] = {
    {"80 glyphs, then more text", "\x1b[2J\x1b[H" + Rule(80) + "next row"},
    {"a full-width rule and CR LF", "\x1b[2J\x1b[H\x1b[1;36m" + Rule(80, CP_HLINE_D) + "\r\nbelow\r\n"},
    {"a panel reaching column 80, then a cursor move",
     "\x1b[2J\x1b[H\x1b[10;1H\x1b[37C" CP_VLINE_S + Rule(42) + "\x1b[20C" "text"},
    {"the clear does not home on its own", "\x1b[12;30Hxyz\x1b[2Jhome"},
    {"the clear followed by a colour", "\x1b[12;30Hxyz\x1b[2J\x1b[0;1;32mhome"},
    {"the clear and its home sent by the door", "\x1b[12;30Hxyz\x1b[2J\x1b[Hhome\x1b[2J\x1b[3;3Hthere"},
    {"the last cell of the screen scrolls", "\x1b[2J\x1b[H\x1b[1;1Htop\x1b[25;1H" + Rule(80) + "after"},
    {"moves, save and restore around column 80",
     "\x1b[2J\x1b[H\x1b[5;75H" + Rule(6) + "\x1b[s\x1b[2Aup\x1b[u\x1b[D" CP_SMILEY "\b\bX", true},
    {"erase to the end of the row after a wrap", "\x1b[2J\x1b[H\x1b[0;44m" + Rule(80) + "\x1b[K\x1b[0m" "ab"},
    {"glyphs of the control range", "\x1b[2J\x1b[H" CP_SMILEY CP_TRIANGLE_UP CP_TRIANGLE_DOWN "\x1b\x1a" "end", true},
};

void FeedPc(const std::string& stream) {
  tb_reset();
  InitRenderer();
  for (char c : stream) RenderLocal(static_cast<uint8_t>(c));
}

TEST(CallerEncoder, VtTerminalDrawsWhatThePcTerminalDraws) {
  for (const CallerMode& cs : kCallerModes) {
    for (const Screen& s : kScreens) {
      // A terminal set to code page 437 neither draws nor counts the glyphs
      // below 32 of the door's own set: what -V is for.
      if (cs.charset == CallerCharset::Cp437 && s.control_glyphs) continue;
      FeedPc(s.stream);
      CallerEncoder e;
      e.charset = cs.charset;
      std::string out;
      CallerEncode(e, s.stream, out);
      VtScreen vt = VtFor(cs);
      VtFeed(vt, out);
      EXPECT_EQ(VtDifferenceFromConsole(vt, cs.shown), "") << cs.name << ", " << s.name << ": " << Visible(out);
      EXPECT_EQ(e.col, con_wherex()) << cs.name << ", " << s.name;
      EXPECT_EQ(e.row, con_wherey()) << cs.name << ", " << s.name;
    }
  }
}

struct PcScreen {
  std::vector<uint16_t> cells;  // glyph and attribute
  int x, y;
  bool operator==(const PcScreen&) const = default;
};

PcScreen PcAfter(const std::string& stream) {
  FeedPc(stream);
  PcScreen p{{}, con_wherex(), con_wherey()};
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) p.cells.push_back(static_cast<uint16_t>(con_cell_char(c, r) << 8 | con_cell_attr(c, r)));
  return p;
}

// In code page 437 PC terminals listen too: what the encoder adds changes
// nothing on theirs, wherever the stream leaves the cursor.
TEST(CallerEncoder, CodePage437MovesChangeNothingOnAPcTerminal) {
  for (const Screen& s : kScreens) {
    const std::string out = Encode(CallerCharset::Cp437, s.stream);
    EXPECT_TRUE(PcAfter(out) == PcAfter(s.stream)) << s.name << ": " << Visible(out);
  }
  // Before the door places the cursor the row is not known; on the last row
  // a PC terminal scrolls by itself: nothing is added in either case.
  const std::string unplaced = Rule(80) + "x";
  EXPECT_EQ(Encode(CallerCharset::Cp437, unplaced), unplaced);
  const std::string last = "\x1b[25;1H" + Rule(80) + "x";
  EXPECT_EQ(Encode(CallerCharset::Cp437, last), last);
  // The VT-only sets get both moves (the UTF-8 encoder as before).
  EXPECT_EQ(Encode(CallerCharset::Ascii, last), "\x1b[25;1H" + std::string(80, '-') + "\r\nx");
  EXPECT_EQ(Encode(CallerCharset::Ascii, unplaced), std::string(80, '-') + "\x1b[2;1Hx");
}

TEST(CallerEncoder, SubstitutesWholeAndSplitAnywhere) {
  // An ESC that starts no sequence is a glyph: its substitute, not a command.
  const std::string in = "\x1b[1;33m" CP_SMILEY "\x1b" "x\x1b[5;10H" CP_FULL_BLOCK "\x1b[";
  const struct {
    CallerCharset charset;
    std::string whole;
  } rows[] = {
      {CallerCharset::Cp437, in},
      {CallerCharset::Vt437, "\x1b[1;33m@<x\x1b[5;10H" CP_FULL_BLOCK},
      {CallerCharset::Ascii, "\x1b[1;33m@<x\x1b[5;10H#"},
  };
  for (const auto& row : rows) {
    const std::string whole = Encode(row.charset, in);
    EXPECT_EQ(Visible(whole), Visible(row.charset == CallerCharset::Cp437 ? in.substr(0, in.size() - 2) : row.whole));
    for (const auto& pieces : EverySplit(in)) {
      CallerEncoder e;
      e.charset = row.charset;
      std::string out;
      for (const std::string& p : pieces) CallerEncode(e, p, out);
      EXPECT_EQ(Visible(out), Visible(whole));
    }
  }
}

bool IsControl(int b) { return b == 7 || b == 8 || b == 9 || b == 10 || b == 12 || b == 13; }

// -V: every glyph below 32 and DEL becomes a glyph a terminal set to code
// page 437 draws; the rest of the code page stays. -7: every glyph becomes
// printable ASCII, box drawing + - |, blocks and shades #.
TEST(CallerEncoder, CodePage437SetsDrawEveryGlyph) {
  for (int b = 0; b < 256; ++b) {
    if (IsControl(b) || b == 27) continue;
    const std::string in(1, static_cast<char>(b));
    const std::string vt = Encode(CallerCharset::Vt437, in), ascii = Encode(CallerCharset::Ascii, in);
    ASSERT_EQ(vt.size(), 1u) << b;
    ASSERT_EQ(ascii.size(), 1u) << b;
    const auto v = static_cast<uint8_t>(vt[0]), a = static_cast<uint8_t>(ascii[0]);
    if (b >= 0x20 && b != 0x7F) {
      EXPECT_EQ(v, b) << b;
    } else {
      EXPECT_TRUE(v >= 0x20 && v != 0x7F) << b;
    }
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(a, b) << b;
    }
  }
  const struct {
    const char* cp437;
    const char* ascii;
  } kinds[] = {
      {CP_HLINE_S CP_HLINE_D, "--"},
      {CP_VLINE_S CP_VLINE_D, "||"},
      {CP_TL_S CP_BR_S CP_TEE_L_D CP_CROSS_S, "++++"},
      {CP_FULL_BLOCK CP_LEFT_HALF CP_RIGHT_HALF CP_SHADE_LIGHT, "####"},
      {"\x82\x94" CP_BULLET, "eo."},
  };
  for (const auto& k : kinds) EXPECT_EQ(Encode(CallerCharset::Ascii, k.cp437), k.ascii) << k.ascii;
}

}  // namespace

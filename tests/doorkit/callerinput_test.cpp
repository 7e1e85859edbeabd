// The caller's input normalised: the table of what terminals send against
// what the game sees, each fixture whole, split at every byte and byte by
// byte; what goes out at once and what waits for the line to be quiet; the
// cursor report held for the probe or dropped.
#include <gtest/gtest.h>

#include <string>

#include "doorkit/callerinput.h"
#include "splits.h"

namespace {

using namespace std::string_literals;

// Feeds the pieces, then lets the line go quiet.
std::string Keys(const std::vector<std::string>& pieces, CallerInput& m) {
  std::string keys;
  for (const std::string& p : pieces) CallerInputFeed(m, p, keys);
  CallerInputRelease(m, keys);
  return keys;
}

struct Case {
  const char* name;
  std::string in, keys;
};

const Case kTable[] = {
    {"CR NUL is one Enter", "\r\0"s, "\r"},
    {"CR LF is one Enter", "\r\n", "\r"},
    {"a lone LF is Enter", "a\nb", "a\rb"},
    {"two CRs are two Enters", "\r\r", "\r\r"},
    {"CR LF LF is two Enters", "\r\n\n", "\r\r"},
    {"only the byte right after a CR pairs with it", "\r\0\0"s, "\r\0"s},
    {"CR then a key", "\rx", "\rx"},
    {"DEL is Backspace", "ab\x7f", "ab\b"},
    {"a NUL not after CR stays", "x\0"s, "x\0"s},
    {"NUL with a scan code stays", "\0H\0P\0K"s, "\0H\0P\0K"s},
    {"application Up", "\x1bOA", "\x1b[A"},
    {"application Down", "\x1bOB", "\x1b[B"},
    {"application Right", "\x1bOC", "\x1b[C"},
    {"application Left", "\x1bOD", "\x1b[D"},
    {"application Home", "\x1bOH", "\x1b[H"},
    {"application End is the door's End", "\x1bOF", "\x1b[K"},
    {"ESC O with another key passes", "\x1bOP", "\x1bOP"},
    {"ESC O then a cursor key", "\x1bO\x1bOA", "\x1bO\x1b[A"},
    {"ANSI cursor keys pass", "\x1b[A\x1b[D", "\x1b[A\x1b[D"},
    {"modified and editing keys pass", "\x1b[1;5A\x1b[2~", "\x1b[1;5A\x1b[2~"},
    {"a lone Esc", "\x1b", "\x1b"},
    {"Esc Esc", "\x1b\x1b", "\x1b\x1b"},
    {"Esc then a letter", "\x1bx", "\x1bx"},
    {"an unasked cursor report is dropped", "a\x1b[12;40Rb", "ab"},
    {"a report inside typed text", "\x1b[1;1R\r\n", "\r"},
    {"too many digits is not a report", "\x1b[12345;1R", "\x1b[12345;1R"},
    {"a report cut short passes", "\x1b[5;", "\x1b[5;"},
    {"no row is not a report", "\x1b[;5R", "\x1b[;5R"},
    {"unasked device attributes are dropped", "a\x1b[?62;1;22cb\x1b[=1;2c\x1b[1;2c", "ab"},
    {"ESC [ ? then a key passes", "\x1b[?x", "\x1b[?x"},
    {"ESC [ c alone passes", "\x1b[c", "\x1b[c"},
    {"attributes too long pass",
     "\x1b[?" + std::string(60, '1') + "c", "\x1b[?" + std::string(60, '1') + "c"},
    {"code page 437 bytes pass", "\x82\xdb\xff", "\x82\xdb\xff"},
};

TEST(CallerInput, TableWholeAndSplitAtEveryByte) {
  for (const Case& c : kTable) {
    for (const auto& pieces : EverySplit(c.in)) {
      CallerInput m;
      EXPECT_EQ(Visible(Keys(pieces, m)), Visible(c.keys)) << c.name << " in " << pieces.size()
                                                           << " pieces";
    }
  }
}

TEST(CallerInput, EnterGoesOutAtOnceAndItsPairIsSwallowedLater) {
  CallerInput m;
  std::string keys;
  CallerInputFeed(m, "\r", keys);
  EXPECT_EQ(keys, "\r");
  EXPECT_TRUE(CallerInputHolding(m));  // the pairing is open
  CallerInputFeed(m, "\n"s, keys);
  EXPECT_EQ(keys, "\r");
  EXPECT_FALSE(CallerInputHolding(m));
}

TEST(CallerInput, NulAfterAQuietPauseKeepsItsMeaning) {
  CallerInput m;
  std::string keys;
  CallerInputFeed(m, "\r", keys);
  CallerInputRelease(m, keys);  // the line was quiet
  CallerInputFeed(m, "\0"s, keys);
  EXPECT_EQ(keys, "\r\0"s);
}

TEST(CallerInput, EscapeIsHeldUntilDecidedOrQuiet) {
  CallerInput m;
  std::string keys;
  CallerInputFeed(m, "\x1b", keys);
  EXPECT_EQ(keys, "");
  EXPECT_TRUE(CallerInputHolding(m));
  CallerInputFeed(m, "O", keys);
  EXPECT_EQ(keys, "");
  CallerInputFeed(m, "A", keys);
  EXPECT_EQ(keys, "\x1b[A");
  EXPECT_FALSE(CallerInputHolding(m));

  // A lone Esc reaches the game when the line goes quiet.
  keys.clear();
  CallerInputFeed(m, "\x1b", keys);
  CallerInputRelease(m, keys);
  EXPECT_EQ(keys, "\x1b");
  EXPECT_FALSE(CallerInputHolding(m));

  // A plain key after an ESC sends both at once.
  keys.clear();
  CallerInputFeed(m, "\x1b[A", keys);
  EXPECT_EQ(keys, "\x1b[A");
}

TEST(CallerInput, AWaitingProbeGetsTheReportAndOnlyOne) {
  for (const auto& pieces : EverySplit("x\x1b[24;3Ry\x1b[1;1R")) {
    CallerInput m;
    m.probe_waiting = true;
    std::string keys = Keys(pieces, m);
    EXPECT_EQ(keys, "xy");
    int row = 0, col = 0;
    ASSERT_TRUE(CallerInputTakeReport(m, row, col));
    EXPECT_EQ(row, 24);
    EXPECT_EQ(col, 3);
    EXPECT_FALSE(m.probe_waiting);
    // The second report came when nobody waited: dropped, not handed over.
    EXPECT_FALSE(CallerInputTakeReport(m, row, col));
  }
}

// The logon probe asks for both replies: each is handed over in whichever
// order they come, and of the attributes the form says the kind.
TEST(CallerInput, AWaitingProbeGetsTheAttributesOfEitherForm) {
  const struct {
    const char* reply;
    bool vt;
  } rows[] = {{"\x1b[?62;22c", true}, {"\x1b[?1;2c", true}, {"\x1b[=67;1c", false}, {"\x1b[1;0c", false}};
  for (const auto& row : rows) {
    for (const auto& pieces : EverySplit("x" + std::string(row.reply) + "\x1b[5;7Ry")) {
      CallerInput m;
      CallerInputAwait(m, true, true);
      EXPECT_EQ(Keys(pieces, m), "xy") << row.reply;
      bool vt = !row.vt;
      ASSERT_TRUE(CallerInputTakeAttributes(m, vt)) << row.reply;
      EXPECT_EQ(vt, row.vt) << row.reply;
      int r = 0, c = 0;
      EXPECT_TRUE(CallerInputTakeReport(m, r, c));
      EXPECT_EQ(c, 7);
      EXPECT_FALSE(CallerInputTakeAttributes(m, vt)) << "only one";
    }
  }
  // Asked for the report only, attributes are dropped as ever.
  CallerInput m;
  CallerInputAwait(m, true, false);
  bool vt = false;
  EXPECT_EQ(Keys({"\x1b[?1;2c"}, m), "");
  EXPECT_FALSE(CallerInputTakeAttributes(m, vt));
}

TEST(CallerInput, ResetForgetsEverything) {
  CallerInput m;
  std::string keys;
  m.probe_waiting = true;
  CallerInputFeed(m, "\r\x1b[1", keys);
  CallerInputReset(m);
  EXPECT_FALSE(CallerInputHolding(m));
  EXPECT_FALSE(m.probe_waiting);
  keys.clear();
  CallerInputFeed(m, "\0"s, keys);
  EXPECT_EQ(keys, "\0"s);
}

}  // namespace

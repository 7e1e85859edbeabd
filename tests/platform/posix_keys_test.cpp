// Terminal input to PC keys: byte sequences and curses key codes in, PC key
// bytes out. Every sequence is fed whole and split at every offset in time
// (with the Esc delay not yet passed) and must give the same keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/posix_keys.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace {

using Keys = std::vector<int>;

Keys drain(KeyDecoder& d) {
  Keys k;
  for (int c; (c = keydec_pop(d)) >= 0;) k.push_back(c);
  return k;
}

// Feeds the bytes, the first `split` at t=0 and the rest at t=0.01, then lets
// the escape delay pass.
Keys decode(const std::string& bytes, size_t split) {
  KeyDecoder d;
  keydec_reset(d);
  for (size_t i = 0; i < bytes.size(); ++i)
    keydec_feed(d, static_cast<uint8_t>(bytes[i]), i < split ? 0.0 : 0.01);
  keydec_expire(d, 1.0);
  return drain(d);
}

struct Case {
  const char* name;
  std::string bytes;
  Keys keys;
};

const Case CASES[] = {
    {"cursor keys, normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", {0, 72, 0, 80, 0, 77, 0, 75}},
    {"cursor keys, application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {0, 72, 0, 80, 0, 77, 0, 75}},
    {"cursor key with a modifier", "\x1b[1;5A", {0, 72}},
    {"Home and End, both modes", "\x1b[H\x1bOH\x1b[F\x1bOF", {0, 71, 0, 71, 0, 79, 0, 79}},
    {"Home and End, VT forms", "\x1b[1~\x1b[7~\x1b[4~\x1b[8~", {0, 71, 0, 71, 0, 79, 0, 79}},
    {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 82, 0, 83, 0, 73, 0, 81}},
    {"F1-F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
    {"F1-F5 as CSI numbers", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
    {"Linux console F1 and F5", "\x1b[[A\x1b[[E", {0, 59, 0, 63}},
    {"Backspace both ways, Enter both ways", "\x7f\x08\r\n", {8, 8, 13, 13}},
    {"plain text and code page 437 bytes", "aZ \x82\xdb", {'a', 'Z', ' ', 0x82, 0xDB}},
    {"lone Esc", "\x1b", {27}},
    {"Esc then a letter (Alt+key)", "\x1bx", {27, 'x'}},
    {"two Esc presses", "\x1b\x1b", {27, 27}},
    {"unknown sequences are dropped", "\x1b[99~\x1b[Z\x1bOZq", {'q'}},
    {"Esc [ with nothing after it", "\x1b[", {27, '['}},
    {"control byte breaks a sequence", "\x1b[1\x03", {27, '[', '1', 3}},
    // Ctrl-@ and Ctrl-Space send NUL; the PC keyboard gives that key as 0 and
    // scan code 3, and a lone 0 would take the next key for its scan code.
    {"NUL is the PC's Ctrl-@", std::string("\0D\0>", 4), {0, 3, 'D', 0, 3, '>'}},
    {"NUL breaks a sequence", std::string("\x1b[\0A", 4), {27, '[', 0, 3, 'A'}},
    {"keypad Enter", "\x1bOM", {13}},
};

TEST(PosixKeys, SequencesGiveTheSameKeysWholeAndSplit) {
  for (const Case& c : CASES) {
    for (size_t split = 0; split <= c.bytes.size(); ++split)
      EXPECT_EQ(decode(c.bytes, split), c.keys) << c.name << ", split at " << split;
  }
}

TEST(PosixKeys, LoneEscWaitsForTheEscapeDelay) {
  KeyDecoder d;
  keydec_reset(d);
  keydec_feed(d, 27, 10.0);
  EXPECT_DOUBLE_EQ(keydec_deadline(d), 10.0 + KEYDEC_ESC_DELAY);
  keydec_expire(d, 10.01);
  EXPECT_EQ(keydec_pop(d), -1);  // could still be the start of a key
  keydec_expire(d, 10.0 + KEYDEC_ESC_DELAY);
  EXPECT_EQ(drain(d), Keys({27}));
  EXPECT_TRUE(std::isinf(keydec_deadline(d)));
}

TEST(PosixKeys, SequenceArrivingWithinTheDelayIsOneKey) {
  KeyDecoder d;
  keydec_reset(d);
  keydec_feed(d, 27, 0.0);
  keydec_expire(d, 0.02);
  keydec_feed(d, '[', 0.02);
  keydec_feed(d, 'A', 0.024);
  keydec_expire(d, 5.0);
  EXPECT_EQ(drain(d), Keys({0, 72}));
}

TEST(PosixKeys, CursesKeyCodes) {
  struct {
    int code;
    Keys keys;
  } table[] = {
      {KEY_UP, {0, 72}},    {KEY_DOWN, {0, 80}},  {KEY_LEFT, {0, 75}},  {KEY_RIGHT, {0, 77}},
      {KEY_HOME, {0, 71}},  {KEY_END, {0, 79}},   {KEY_PPAGE, {0, 73}}, {KEY_NPAGE, {0, 81}},
      {KEY_IC, {0, 82}},    {KEY_DC, {0, 83}},    {KEY_F(1), {0, 59}},  {KEY_F(10), {0, 68}},
      {KEY_BACKSPACE, {8}}, {KEY_ENTER, {13}},    {KEY_F(11), {}},      {KEY_MOUSE, {}},
  };
  for (const auto& t : table) {
    KeyDecoder d;
    keydec_reset(d);
    keydec_feed(d, t.code, 0);
    EXPECT_EQ(drain(d), t.keys) << "curses key " << t.code;
  }
}

TEST(PosixKeys, CursesKeyAfterPendingEscDeliversTheEscFirst) {
  KeyDecoder d;
  keydec_reset(d);
  keydec_feed(d, 27, 0);
  keydec_feed(d, KEY_UP, 0.001);
  EXPECT_EQ(drain(d), Keys({27, 0, 72}));
}

TEST(PosixKeys, OverlongSequenceIsNoKey) {
  // Parameter bytes without end: never held past the buffer, nothing lost.
  std::string s = "\x1b[" + std::string(30, '1');
  Keys want = {27, '['};
  for (int i = 0; i < 30; ++i) want.push_back('1');
  EXPECT_EQ(decode(s, s.size()), want);
}

}  // namespace

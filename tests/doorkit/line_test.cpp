// The caller's line through the kit's one byte path, on the test backend:
// what terminals send, whole and split, as the keys the door reads; the
// held bytes released when the line has been quiet; the ESC[H after a clear;
// the UTF-8 mode and its probe; telnet on the line and its absence.
#include "doorkit/callerinput.h"
#include "doorkit/utf8.h"
#include "platform/clock.h"
#include "platform/line.h"
#include "splits.h"
#include "startup_fixture.h"

namespace {

using namespace std::string_literals;
using startup_test::DorinfoLines;
using startup_test::KitTest;

class LineBytesTest : public KitTest {
 protected:
  // The kit started for a caller on COM1 over the scripted line.
  void StartRemote(const std::vector<std::string>& options = {}) {
    WriteFile("DORINFO1.DEF", JoinLines(DorinfoLines("COM1"), "\r\n"));
    std::vector<std::string> args = {"-H5"};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(Init(args), TB_RETURNED) << tb_local_notes();
    line_flush();
  }
  // Everything the door reads from the caller until `end` (virtual seconds).
  static std::string KeysUntil(double end) {
    std::string keys;
    EXPECT_EQ(tb_run([&] {
                const double mono_end = clock_mono() + (end - tb_now());
                while (DoorWaitForInput(mono_end))
                  for (int c; (c = DoorLineReceive()) >= 0;) keys += static_cast<char>(c);
              }),
              TB_RETURNED)
        << tb_stuck_reason();
    return keys;
  }
  static std::string Sent() { return CallerTake(); }
};

struct Case {
  const char* name;
  std::string in, keys;
};

const Case kTerminalTable[] = {
    {"CR NUL is one Enter", "a\r\0b"s, "a\rb"},
    {"CR LF is one Enter", "a\r\nb", "a\rb"},
    {"a lone LF is Enter", "a\nb", "a\rb"},
    {"DEL is Backspace", "ab\x7f", "ab\b"},
    {"application cursor keys", "\x1bOA\x1bOB\x1bOC\x1bOD", "\x1b[A\x1b[B\x1b[C\x1b[D"},
    {"application Home and End", "\x1bOH\x1bOF", "\x1b[H\x1b[K"},
    {"a NUL with a scan code stays", "\0H\0P"s, "\0H\0P"s},
    {"a NUL not after CR stays", "x\0"s, "x\0"s},
    {"an unasked cursor report is dropped", "a\x1b[12;40Rb", "ab"},
    {"a lone Esc arrives", "\x1b", "\x1b"},
    {"code page 437 bytes pass", "\x82\xdb\xff", "\x82\xdb\xff"},
};

// Each piece 10 ms after the one before: a terminal's sequence arrives in
// pieces well within the quiet time.
TEST_F(LineBytesTest, TerminalsKeysWholeAndSplit) {
  for (const Case& c : kTerminalTable) {
    for (const auto& pieces : EverySplit(c.in)) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(pieces.size()) + " pieces");
      Reset(TodayOptions());
      StartRemote();
      double t = 1;
      for (const std::string& p : pieces) {
        if (!p.empty()) tb_caller_at(t, p);
        t += 0.01;
      }
      EXPECT_EQ(Visible(KeysUntil(3)), Visible(c.keys));
    }
  }
}

// The wait wakes when the held bytes are due: a lone Esc reaches the door
// CALLER_INPUT_QUIET after it came, with no busy loop (the virtual clock only
// moves to deadlines).
TEST_F(LineBytesTest, HeldBytesAreReleasedWhenTheLineIsQuiet) {
  StartRemote();
  tb_caller_at(1, "\x1bO");
  uint8_t first = 0, second = 0;
  double at = 0;
  ASSERT_EQ(tb_run([&] {
              first = DoorReadKey();
              at = tb_now();
              second = DoorReadKey();
            }),
            TB_RETURNED)
      << tb_stuck_reason();
  EXPECT_EQ(first, 27);
  EXPECT_EQ(second, 'O');
  EXPECT_NEAR(at, 1 + CALLER_INPUT_QUIET, 1e-6);
}

TEST_F(LineBytesTest, EachClearIsFollowedByHome) {
  StartRemote();
  Sent();
  DoorSettings.AnsiEnabled = true;
  ASSERT_EQ(tb_run([] {
              DoorClrScr();
              DoorSend("a\x1b[2");
              DoorSend("J\x1b\x1b[2Jb");
            }),
            TB_RETURNED);
  EXPECT_EQ(Visible(Sent()), Visible("\x1b[2J\x1b[Ha\x1b[2J\x1b[H\x1b\x1b[2J\x1b[Hb"));
}

// Without -T the line is byte-transparent for telnet's bytes: a BBS that
// speaks telnet itself hands on only data.
TEST_F(LineBytesTest, WithoutTelnetTheBytesPass) {
  StartRemote();
  EXPECT_EQ(Sent(), " \r\n");  // no offers
  tb_caller_at(1, "\xff\xfb\x01x");
  EXPECT_EQ(Visible(KeysUntil(2)), Visible("\xff\xfb\x01x"));
  ASSERT_EQ(tb_run([] { DoorSend("\xff\r"); }), TB_RETURNED);
  EXPECT_EQ(Sent(), "\xff\r");
}

TEST_F(LineBytesTest, TelnetOnTheLine) {
  StartRemote({"-t"});
  const std::string offers = "\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x03\xff\xfd\x00"s;
  std::string start = Sent();
  EXPECT_EQ(Visible(start.substr(0, offers.size())), Visible(offers));
  EXPECT_EQ(Visible(start.substr(offers.size())), Visible(" \r\n"));
  // Before the client agrees to binary, a lone CR goes out as CR NUL.
  ASSERT_EQ(tb_run([] { DoorSend("\xff" "a\rb"); }), TB_RETURNED);
  EXPECT_EQ(Visible(Sent()), Visible("\xff\xff" "a\r\0b"s));

  // The client agrees, asks for an option the door refuses, and types: the
  // refusal goes back at once, the data arrives; IAC IAC is the byte 0xFF,
  // CR NUL one Enter.
  tb_caller_at(1, "\xff\xfd\x01\xff\xfd\x03\xff\xfb\x03\xff\xfb\x18x\xff\xff\r\0y"s);
  EXPECT_EQ(Visible(KeysUntil(2)), Visible("x\xff\ry"));
  EXPECT_EQ(Visible(Sent()), Visible("\xff\xfe\x18"));
  tb_caller_at(3, "\xff\xfd\x00\xff\xfb\x00"s);  // binary both ways
  KeysUntil(4);
  ASSERT_EQ(tb_run([] { DoorSend("a\rb"); }), TB_RETURNED);
  EXPECT_EQ(Visible(Sent()), Visible("a\rb"));
}

TEST_F(LineBytesTest, Utf8Mode) {
  StartRemote({"-u"});
  EXPECT_TRUE(DoorSettings.LineUtf8);
  Sent();
  ASSERT_EQ(tb_run([] { DoorSend("\xdb\x01 A"); }), TB_RETURNED);
  EXPECT_EQ(Visible(Sent()), Visible("\xe2\x96\x88\xe2\x98\xba A"));
  tb_caller_at(1, "\xc3\xa9\xe2\x82\xac!");  // e acute (0x82), the euro (none), '!'
  EXPECT_EQ(Visible(KeysUntil(2)), Visible("\x82!"));
}

// The probe with -A: the cursor report tells UTF-8 (the cursor moved one
// column per character) from code page 437 (one per byte), the device
// attributes a VT-style terminal (ESC[?...c) from a PC-ANSI one; silent is
// code page 437 after the probe's time. Keys typed meanwhile are kept, a
// late answer is never taken as keys, and the game's bytes go out in the
// character set chosen.
TEST_F(LineBytesTest, TerminalProbe) {
  const struct {
    const char* name;
    std::vector<std::pair<double, std::string>> answers;
    bool utf8, ascii;
    double ends;  // when InitDoorkite has returned
    const char* drawn;  // what DoorSend("\xdb\x01 A") sends then
  } rows[] = {
      {"VT-style, UTF-8", {{0.2, "\x1b[?62;22c\x1b[5;3R"}}, true, false, 0.2, "\xe2\x96\x88\xe2\x98\xba A"},
      {"UTF-8, drawn wide, no attributes", {{0.2, "\x1b[5;5R"}}, true, false, 0.2, "\xe2\x96\x88\xe2\x98\xba A"},
      {"VT-style, not UTF-8", {{0.2, "\x1b[?1;2c\x1b[5;7R"}}, false, true, 0.2, "#@ A"},
      {"VT-style, its replies cut", {{0.2, "\x1b[?6"}, {0.22, "5;1;9c\x1b[5"}, {0.24, ";7R"}}, false, true, 0.24, "#@ A"},
      {"VT-style, attributes only", {{0.2, "\x1b[?1;0c"}}, false, true, UTF8_PROBE_TIME, "#@ A"},
      {"PC-ANSI", {{0.2, "\x1b[=1;2c\x1b[5;7R"}}, false, false, 0.2, "\xdb\x01 A"},
      {"PC-ANSI, no attributes", {{0.2, "\x1b[5;7R"}}, false, false, 0.2, "\xdb\x01 A"},
      {"silent", {}, false, false, UTF8_PROBE_TIME, "\xdb\x01 A"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset(TodayOptions());
    for (const auto& [t, bytes] : row.answers) tb_caller_at(t, bytes);
    tb_caller_at(0.1, "k");  // typed during the probe: kept
    StartRemote({"-A"});
    EXPECT_EQ(DoorSettings.LineUtf8, row.utf8);
    EXPECT_EQ(DoorSettings.LineAscii, row.ascii);
    EXPECT_NEAR(tb_now(), row.ends, 1e-6);
    std::string sent = Sent();
    EXPECT_EQ(Visible(sent.substr(0, Utf8ProbeBytes().size())), Visible(Utf8ProbeBytes()));
    ASSERT_EQ(tb_run([] { DoorSend("\xdb\x01 A"); }), TB_RETURNED);
    EXPECT_EQ(Visible(Sent()), Visible(row.drawn));
    tb_caller_at(tb_now() + 0.5, "\x1b[5;3R\x1b[?1;2c");  // late: dropped
    EXPECT_EQ(KeysUntil(tb_now() + 1), "k");
  }
}

// A character set chosen by hand leaves the probe out.
TEST_F(LineBytesTest, CharsetByHandSendsNoProbe) {
  const struct {
    const char* option;
    const char* drawn;
  } rows[] = {{"-V", "\xdb@ A"}, {"-7", "#@ A"}, {"-U", "\xe2\x96\x88\xe2\x98\xba A"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.option);
    Reset(TodayOptions());
    StartRemote({"-A", row.option});
    EXPECT_DOUBLE_EQ(tb_now(), 0);
    EXPECT_EQ(Sent().find("\x1b[6n"), std::string::npos);
    ASSERT_EQ(tb_run([] { DoorSend("\xdb\x01 A"); }), TB_RETURNED);
    EXPECT_EQ(Visible(Sent()), Visible(row.drawn));
  }
}

}  // namespace

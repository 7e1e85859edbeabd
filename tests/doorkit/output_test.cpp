// The output layer through the test backend: the bytes the caller gets, the
// local echo, the colour and cursor commands, the delay and the clock.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

#include "door_fixture.h"
#include "doorkit/doorkit.h"
#include "platform/console.h"
#include "platform/line.h"
#include "platform/testbackend.h"
#include "platform/waiting.h"

namespace {

const std::string E = "\x1b";

TEST(Output, ForegroundResendsTheBackground) {
  struct Case {
    uint8_t attr;  // local attribute before
    int fg;
    std::string sent;
    int attr_after;
  };
  const Case cases[] = {
      {0x17, 14, E + "[1;33m" + E + "[44m", 0x1E},  // yellow on blue
      {0x17, 4, E + "[0;31m" + E + "[44m", 0x14},   // a "0;" entry keeps blue too
      {0x07, 0, E + "[0m", 0x07},                   // entry 0 is the plain reset
      {0x07, 9, E + "[1;34m", 0x09},
      {0x07, 16, "", 0x07},                         // not a colour: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fg);
    Door();
    con_set_attr(c.attr);
    DoorSetFg(c.fg);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(con_attr(), c.attr_after);
  }
}

// The whole table as the caller gets it, and the local colour each entry
// gives through the renderer: the two must agree for the mirror to hold.
TEST(Output, ColourTableAndItsLocalColours) {
  const char* const fg[16] = {"0",    "0;34", "0;32", "0;36", "0;31", "0;35", "0;33", "0;37",
                              "1;30", "1;34", "1;32", "1;36", "1;31", "1;35", "1;33", "1;37"};
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE(c);
    Door();
    DoorSetFg(c);
    EXPECT_EQ(Sent(), E + "[" + fg[c] + "m");
    EXPECT_EQ(con_attr(), c == 0 ? 0x07 : c);  // entry 0 is the reset: grey on black
  }
  const char* const bg[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
  for (int b = 0; b < 8; ++b) {
    SCOPED_TRACE(b);
    Door();
    DoorSetBg(b);
    EXPECT_EQ(Sent(), E + "[" + bg[b] + "m");
    EXPECT_EQ(con_attr(), 0x07 | b << 4);
    EXPECT_EQ(std::string(ColorSeq[40 + b]), E + "[" + bg[b] + "m");
  }
  for (int i = 16; i < 40; ++i) EXPECT_EQ(std::string(ColorSeq[i]), "") << i;
}

TEST(Output, ColourCommandsNeedAnsi) {
  Door();
  DoorSettings.AnsiEnabled = false;
  con_set_attr(0x17);
  DoorSetFg(14);
  DoorSetBg(2);
  DoorSetColor(1, 2);
  DoorSaveColor();
  DoorRestoreColor();
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(con_attr(), 0x17);
}

TEST(Output, BackgroundAndSavedColours) {
  Door();
  DoorSetBg(1);
  EXPECT_EQ(Sent(), E + "[44m");
  DoorSetColor(14, 4);
  EXPECT_EQ(Sent(), E + "[1;33m" + E + "[44m" + E + "[41m");
  EXPECT_EQ(con_attr(), 0x4E);
  DoorSaveColor();
  DoorSetColor(7, 0);
  Sent();
  DoorRestoreColor();
  EXPECT_EQ(Sent(), E + "[1;33m" + E + "[41m");
  EXPECT_EQ(con_attr(), 0x4E);
}

TEST(Output, CursorAndClearWithoutAnsi) {
  Door();
  DoorSettings.AnsiEnabled = false;
  DoorShowLocal("hello");
  DoorGotoXY(5, 10);
  EXPECT_EQ(Sent(), E + "[10;5H");  // positioned for the caller all the same
  EXPECT_EQ(con_wherex(), 5);
  EXPECT_EQ(con_wherey(), 10);
  DoorClrEol();
  EXPECT_EQ(Sent(), E + "[K");
  DoorClrScr();
  EXPECT_EQ(Sent(), "\x0c");
  EXPECT_FALSE(tb_screen_contains("hello"));
  EXPECT_EQ(con_wherex(), 1);
  EXPECT_EQ(con_wherey(), 1);
  DoorSettings.AnsiEnabled = true;
  DoorClrScr();
  EXPECT_EQ(Sent(), E + "[2J" + E + "[H");
}

TEST(Output, ClearEolLocally) {
  Door();
  DoorShowLocal("abcdef");
  DoorGotoXY(3, 1);
  DoorClrEol();
  EXPECT_EQ(tb_screen_row(1).substr(0, 6), "ab    ");
}

TEST(Output, LocalModeDrawsOnlyTheLocalScreen) {
  Door(false);
  DoorShowLocal("hello");
  DoorClrScr();
  DoorSend("x");
  DoorGotoXY(5, 5);
  EXPECT_EQ(Sent(), "");
  EXPECT_FALSE(tb_screen_contains("hello"));
  EXPECT_EQ(tb_screen_row(1).substr(0, 1), "x");
}

TEST(Output, BellRingsOnlyTheCaller) {
  Door();
  DoorSendChar(7);
  DoorSend("a\x07" "b");
  EXPECT_EQ(Sent(), "\x07" "a\x07" "b");
  EXPECT_EQ(con_beep_count(), 0);
  EXPECT_EQ(tb_screen_row(1).substr(0, 3), "ab ");
  DoorShowLocal("\x07");
  EXPECT_EQ(con_beep_count(), 1);
}

TEST(Output, RemoteTextIsNotEchoed) {
  Door();
  DoorSendRemote("secret");
  EXPECT_EQ(Sent(), "secret");
  EXPECT_FALSE(tb_screen_contains("secret"));
  DoorSendLn("line");
  EXPECT_EQ(Sent(), "line\r\n");
  EXPECT_EQ(con_wherey(), 2);
}

// Bytes wait in the transmit buffer until the program waits, unless every
// write is to be flushed.
TEST(Output, BytesLeaveWhenTheProgramWaits) {
  Door();
  DoorSend("abc");
  EXPECT_EQ(tb_line_output(), "");
  DoorDelay(10);
  EXPECT_EQ(tb_line_take(), "abc");
  DoorSettings.FlushAfterWrite = true;
  DoorSend("def");
  EXPECT_EQ(tb_line_take(), "def");
}

TEST(Output, DelayBlocksForItsTime) {
  Door();
  EXPECT_EQ(tb_run([] { DoorDelay(0); }), TB_RETURNED);
  EXPECT_EQ(tb_now(), 0.0);
  EXPECT_EQ(tb_run([] { DoorDelay(1500); }), TB_RETURNED);
  EXPECT_NEAR(tb_now(), 1.5, 1e-9);
  EXPECT_EQ(tb_run([] { DoorDelay(-5); }), TB_RETURNED);
  EXPECT_NEAR(tb_now(), 1.5, 1e-9);
}

TEST(Output, DelayAcrossMidnightIsNotStretched) {
  TbOptions o;
  o.time_of_day = 86399.5;
  Door(true, o);
  EXPECT_EQ(tb_run([] { DoorDelay(1000); }), TB_RETURNED);
  EXPECT_NEAR(tb_now(), 1.0, 1e-9);
  EXPECT_LT(DoorClock(), 1.0);
}

TEST(Output, ClockCountsTicks) {
  TbOptions o;
  o.time_of_day = 3600.03;
  Door(true, o);
  // 3600.03 s is tick 65543.94..., so the clock shows tick 65543.
  EXPECT_DOUBLE_EQ(DoorClock(), 65543 / 18.2065);
}

// Every routine with the periodic check stops the program before start-up,
// also in the first second after midnight, when a check would not yet be due.
TEST(Output, PeriodicCheckBeforeStartUpStops) {
  const std::function<void()> routines[] = {
      [] { DoorSendLn("never"); }, [] { DoorGotoXY(1, 1); }, [] { DoorClrScr(); },
      [] { DoorKeyPressed(); },    [] { DoorCharWaiting(); },
  };
  for (double tod : {12 * 3600.0, 0.5}) {
    for (size_t r = 0; r < std::size(routines); ++r) {
      SCOPED_TRACE(tod);
      SCOPED_TRACE(r);
      TbOptions o;
      o.time_of_day = tod;
      Door(true, o);
      DoorSettings.DoorInitialized = false;
      DoorWatch.LastCheck = 0;
      EXPECT_EQ(tb_run(routines[r]), 0);
      EXPECT_TRUE(tb_screen_contains("Doorkite Error:"));
      EXPECT_TRUE(tb_screen_contains("Please initialize program using InitDoorkite procedure."));
      EXPECT_NE(tb_local_notes().find(
                    "Doorkite functions cannot be used until this procedure is called."),
                std::string::npos);
      EXPECT_EQ(Sent(), "");
    }
  }
}

// Which routines run the periodic check when it is due, and which never do.
TEST(Output, PeriodicCheckBeforeTheRoutinesThatHaveIt) {
  struct Case {
    const char* name;
    std::function<void()> call;
    bool checks;
  };
  const Case cases[] = {
      {"DoorSendLn", [] { DoorSendLn("a"); }, true},
      {"DoorSendRemote", [] { DoorSendRemote("a"); }, true},
      {"DoorGotoXY", [] { DoorGotoXY(2, 2); }, true},
      {"DoorClrEol", [] { DoorClrEol(); }, true},
      {"DoorClrScr", [] { DoorClrScr(); }, true},
      {"DoorSaveColor", [] { DoorSaveColor(); }, true},
      {"DoorRestoreColor", [] { DoorRestoreColor(); }, true},
      {"DoorCharWaiting", [] { DoorCharWaiting(); }, true},
      {"DoorKeyPressed", [] { DoorKeyPressed(); }, true},
      {"DoorSendChar", [] { DoorSendChar('a'); }, false},
      {"DoorSend", [] { DoorSend("a"); }, false},
      {"DoorShowLocal", [] { DoorShowLocal("a"); }, false},
      {"DoorSetColor", [] { DoorSetColor(14, 1); }, false},
      {"DoorDelay", [] { DoorDelay(0); }, false},
      {"DoorTimeLeft", [] { DoorTimeLeft(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Door();
    DoorWatch.LastCheck -= 2;
    double before = DoorWatch.LastCheck;
    EXPECT_EQ(tb_run(c.call), TB_RETURNED);
    EXPECT_EQ(DoorWatch.LastCheck != before, c.checks);
  }
}

TEST(Output, PeriodicCheckOncePerInterval) {
  Door();
  double first = DoorWatch.LastCheck;
  tb_run([] { DoorDelay(500); });
  DoorSendLn("");
  EXPECT_EQ(DoorWatch.LastCheck, first);
  tb_run([] { DoorDelay(600); });
  DoorGotoXY(1, 1);
  EXPECT_NEAR(DoorWatch.LastCheck, first + 1.1, 0.06);
}

// A check due just before midnight is still made just after it.
TEST(Output, PeriodicCheckRunsOnAfterMidnight) {
  TbOptions o;
  o.time_of_day = 86399.5;
  Door(true, o);
  tb_run([] { DoorDelay(1000); });
  DoorClrEol();
  EXPECT_LT(DoorWatch.LastCheck, 1.0);
}

}  // namespace

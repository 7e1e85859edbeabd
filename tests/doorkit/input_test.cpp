// Key input, line input and the watchdog through the test backend: scripted
// keys from both sides on the virtual clock, the bytes the caller gets and
// the program's end.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>

#include "door_fixture.h"
#include "doorkit/doorkit.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/testbackend.h"
#include "platform/waiting.h"

namespace {

bool Has(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

const std::string E = "\x1b";
const std::string kWarning =
    E + "[0m" + E + "[1;31m" + "\r\x07" "20 Seconds to inactivity timeout!";

// One key read; the key, or -1 when the program ended or got stuck.
int ReadOne() {
  int key = -1;
  if (tb_run([&] { key = DoorReadKey(); }) != TB_RETURNED) return -1;
  return key;
}

TEST(Input, IdleWarningAtTheTimeout) {
  struct Case {
    double key_at;
    bool warned;
  };
  for (Case c : {Case{119.9, false}, Case{120.1, true}, Case{130, true}, Case{139.9, true}}) {
    SCOPED_TRACE(c.key_at);
    Door();
    tb_caller_at(c.key_at, "k");
    EXPECT_EQ(ReadOne(), 'k');
    EXPECT_NEAR(tb_now(), c.key_at, 1e-9);
    EXPECT_EQ(Has(Sent(), kWarning), c.warned);
  }
}

TEST(Input, IdleDisconnectAfterTwentyMoreSeconds) {
  Door();
  EXPECT_EQ(tb_run([] { DoorReadKey(); }), 0);
  std::string sent = tb_line_output();
  size_t warn = sent.find(kWarning);
  size_t gone = sent.find("\r\x07" "User inactive, disconnecting...");
  ASSERT_NE(warn, std::string::npos);
  ASSERT_NE(gone, std::string::npos);
  EXPECT_LT(warn, gone);
  EXPECT_TRUE(tb_line_hung_up());
  // The SysOp sees both on one line, in the warning's red: the CR writes the
  // second over the first.
  EXPECT_EQ(tb_screen_row(1).substr(0, 33), "User inactive, disconnecting...t!");
  EXPECT_EQ(con_cell_attr(1, 1), 0x0C);
  EXPECT_EQ(con_beep_count(), 0);  // the bells ring the caller's terminal only
  // Disconnected at 140 s, then the hang-up's three pauses of 0.4 s.
  EXPECT_NEAR(tb_now(), 141.2, 1e-6);
}

TEST(Input, EachReadStartsAFreshIdleTime) {
  Door();
  tb_caller_at(130, "a");
  tb_caller_at(130 + 119, "b");
  EXPECT_EQ(ReadOne(), 'a');
  Sent();
  EXPECT_EQ(ReadOne(), 'b');
  EXPECT_FALSE(Has(Sent(), kWarning));
}

TEST(Input, IdleCheckOffNeverWarns) {
  Door();
  DoorSettings.IdleCheck = false;
  tb_caller_at(500, "z");
  EXPECT_EQ(ReadOne(), 'z');
  EXPECT_EQ(Sent(), "");
}

TEST(Input, SysopKeyRestartsTheIdleTime) {
  Door();
  tb_ext_key_at(100, KBD_F1);
  tb_caller_at(215, "q");
  EXPECT_EQ(ReadOne(), 'q');
  EXPECT_FALSE(Has(Sent(), kWarning));
  EXPECT_EQ(DoorConsole.StatusPage, 1);
}

TEST(Input, LocalCursorKeysBecomeAnsi) {
  struct Case {
    uint8_t scan;
    char letter;
  };
  const Case cases[] = {{KBD_UP, 'A'},   {KBD_DOWN, 'B'}, {KBD_RIGHT, 'C'}, {KBD_LEFT, 'D'},
                        {KBD_HOME, 'H'}, {KBD_END, 'K'},  {KBD_PGUP, 'r'},  {KBD_PGDN, 'q'}};
  for (Case c : cases) {
    SCOPED_TRACE(c.letter);
    Door();
    DoorSettings.LocalArrowsAsAnsi = true;
    tb_ext_key_at(1, c.scan);
    EXPECT_EQ(ReadOne(), 27);
    EXPECT_TRUE(DoorKeys.LastKeyLocal);
    EXPECT_FALSE(DoorKeys.LastKeyRemote);
    EXPECT_EQ(ReadOne(), '[');
    EXPECT_EQ(ReadOne(), c.letter);
    EXPECT_NEAR(tb_now(), 1, 1e-9);
  }
}

TEST(Input, CursorKeysIgnoredUnlessTranslated) {
  Door();
  tb_ext_key_at(1, KBD_UP);
  tb_ext_key_at(1, KBD_INS);  // no meaning at all
  tb_keys_at(2, "x");
  EXPECT_EQ(ReadOne(), 'x');
  EXPECT_NEAR(tb_now(), 2, 1e-9);
}

TEST(Input, CallerWinsOverALocalKey) {
  Door();
  tb_keys_at(1, "L");
  tb_caller_at(1, "R");
  EXPECT_EQ(ReadOne(), 'R');
  EXPECT_TRUE(DoorKeys.LastKeyRemote);
  EXPECT_FALSE(DoorKeys.LastKeyLocal);
  EXPECT_EQ(ReadOne(), 'L');
  EXPECT_TRUE(DoorKeys.LastKeyLocal);
  EXPECT_FALSE(DoorKeys.LastKeyRemote);
}

// Keys typed ahead: no wait comes between them, yet what each key drew has
// reached the caller before the next key is taken, without the clock moving.
TEST(Input, TypeAheadNeverHoldsTheCallersScreenBack) {
  Door();
  tb_caller_at(0, "64");
  tb_keys_at(0, "L");
  tb_line_take();
  std::string before_first, before_second, before_local;
  ASSERT_EQ(tb_run([&] {
              DoorSend("A");
              EXPECT_EQ(DoorReadKey(), '6');
              before_first = tb_line_output();
              DoorSend("B");
              EXPECT_EQ(DoorReadKey(), '4');
              before_second = tb_line_output();
              DoorSend("C");
              EXPECT_EQ(DoorReadKey(), 'L');
              before_local = tb_line_output();
            }),
            TB_RETURNED);
  EXPECT_EQ(before_first, "A");
  EXPECT_EQ(before_second, "AB");
  EXPECT_EQ(before_local, "ABC");
  EXPECT_EQ(tb_now(), 0.0);
}

TEST(Input, LocalModeIgnoresTheLine) {
  Door(false);
  tb_caller_at(1, "R");
  tb_keys_at(2, "L");
  EXPECT_FALSE(DoorCharWaiting());
  EXPECT_EQ(ReadOne(), 'L');
  EXPECT_FALSE(DoorCharWaiting());
  EXPECT_TRUE(DoorCarrier());
}

TEST(Input, TimeLimitEndsTheProgram) {
  for (bool ansi : {true, false}) {
    SCOPED_TRACE(ansi);
    Door();
    DoorSettings.AnsiEnabled = ansi;
    DoorSettings.TimeAllowed = 0;
    DoorWatch.LastCheck -= 1;
    EXPECT_EQ(tb_run([] { DoorReadKey(); }), 0);
    std::string text = "\r\n \xFE Time limit exceeded, exiting!\r\n";
    if (ansi) text = E + "[0m" + E + "[1;31m" + text;
    EXPECT_EQ(Sent(), text);
    EXPECT_TRUE(tb_screen_contains(" \xFE Time limit exceeded, exiting!"));
    EXPECT_EQ(tb_now(), 0.0);
  }
}

TEST(Input, TimeLimitReachedWhileWaiting) {
  Door();
  DoorSettings.TimeAllowed = 30;
  EXPECT_EQ(tb_run([] { DoorReadKey(); }), 0);
  EXPECT_TRUE(Has(Sent(), "Time limit exceeded"));
  EXPECT_NEAR(tb_now(), 30, 1.1);
}

TEST(Input, CarrierLossEndsTheProgram) {
  for (bool one_line : {false, true}) {
    SCOPED_TRACE(one_line);
    Door();
    DoorHost.OneLineStatusBar = one_line;
    tb_hangup_at(5);
    EXPECT_EQ(tb_run([] { DoorReadKey(); }), 0);
    // Noticed at once, then the two-second pause on the status bar.
    EXPECT_NEAR(tb_now(), 7, 1e-6);
    auto starts = [](int row, const std::string& text) {
      return tb_screen_row(row).substr(0, text.size()) == text;
    };
    if (one_line) {
      EXPECT_TRUE(starts(25, " \xFE Carrier lost, exiting!, exiting..."));
    } else {
      EXPECT_TRUE(starts(24, " \xFE Carrier lost, exiting!"));
      EXPECT_TRUE(starts(25, " \xFE Exiting..."));
    }
  }
}

TEST(Input, CarrierNotWatched) {
  Door();
  DoorSettings.WatchCarrier = false;
  tb_hangup_at(5);
  tb_keys_at(10, "k");
  EXPECT_EQ(ReadOne(), 'k');
  EXPECT_NEAR(tb_now(), 10, 1e-9);
}

// A fresh kit forgets what an earlier run saw: a hang-up acted on while the
// carrier was not watched must not stop the next run's waits from watching
// for one, and the colours DoorSaveColor kept are the start colours again.
TEST(Input, FreshKitForgetsTheLastRun) {
  Door();
  DoorSettings.WatchCarrier = false;
  tb_hangup_at(1);
  EXPECT_EQ(tb_run([] { DoorWaitForInput(clock_mono() + 2); }), TB_RETURNED);
  con_set_attr(0x1E);
  DoorSaveColor();

  Door();
  DoorRestoreColor();
  EXPECT_EQ(Sent(), E + "[0;37m" + E + "[40m");
  tb_hangup_at(5);
  EXPECT_EQ(tb_run([] { DoorWaitForInput(clock_mono() + 10); }), 0);
  // Noticed at once, then the two-second pause on the status bar.
  EXPECT_NEAR(tb_now(), 7, 1e-6);
}

// Line input: caller's keys as typed, the result and what was echoed.
struct InputCase {
  const char* name;
  bool proper;
  int max;
  std::string initial, typed, result;
};

TEST(Input, LineInput) {
  const InputCase cases[] = {
      {"a sixth character is ignored", false, 5, "", "abcdefg\r", "abcde"},
      {"backspace", false, 10, "", "ab\bc\r", "ac"},
      {"backspace on empty", false, 10, "", "\b\bx\r", "x"},
      {"ctrl-y empties", false, 10, "abc", "\x19" "d\r", "d"},
      {"control keys ignored", false, 10, "", "a\x01\x1b" "b\r", "ab"},
      {"DEL is Backspace", false, 10, "", "ab\x7f" "c\r", "ac"},
      {"LF ends the field", false, 10, "", "ab\nc", "ab"},
      {"proper case", true, 20, "", "john smith\r", "John Smith"},
      {"proper case keeps typed capitals", true, 20, "", "jOHN\r", "JOHN"},
      {"proper case of the initial text", true, 20, "mary", "\r", "Mary"},
      {"initial longer than the field", false, 3, "abcdef", "\r", "abc"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    Door();
    DoorSettings.ProperCaseInput = c.proper;
    tb_caller_at(1, c.typed);
    std::string text = "junk";
    EXPECT_EQ(tb_run([&] { DoorInput(text, c.max, c.initial); }), TB_RETURNED);
    EXPECT_EQ(text, c.result);
  }
}

TEST(Input, LineInputEcho) {
  Door();
  tb_caller_at(1, "abcdefg\r");
  std::string text;
  tb_run([&] { DoorInput(text, 5, ""); });
  EXPECT_EQ(Sent(), E + "[1;37m" + E + "[44m" + "     " + E + "[5D" + "abcde" + "\r\n" + E +
                        "[0;37m" + E + "[40m");
  EXPECT_TRUE(tb_screen_contains("abcde"));

  Door();
  DoorSettings.AnsiEnabled = false;
  tb_caller_at(1, "\x19\r");
  tb_run([&] { DoorInput(text, 10, "abc"); });
  EXPECT_EQ(Sent(), "abc\b \b\b \b\b \b\r\n");
}

// A status interval of 0 checks at every turn; both waits still sleep from
// tick to tick until the key comes, instead of spinning on the clock.
TEST(Input, ZeroStatusIntervalStillSleeps) {
  const std::function<void()> waits[] = {
      [] { DoorReadKey(); },
      [] { DoorWaitForInput(clock_mono() + 5); },
  };
  for (size_t w = 0; w < std::size(waits); ++w) {
    SCOPED_TRACE(w);
    Door();
    DoorHost.StatusInterval = 0;
    tb_keys_at(2, "k");
    EXPECT_EQ(tb_run(waits[w]), TB_RETURNED);
    EXPECT_NEAR(tb_now(), 2, 1e-9);
    EXPECT_NEAR(DoorWatch.LastCheck, DoorSettings.StartTime + 2, 0.06);  // checked up to the key
  }
}

TEST(Input, TimeLeftAcrossMidnight) {
  TbOptions o;
  o.time_of_day = 23 * 3600 + 59 * 60 + 50;
  Door(true, o);
  DoorSettings.StartTime = 23 * 3600 + 59 * 60;
  DoorSettings.TimeAllowed = 600;
  EXPECT_NEAR(DoorTimeLeft(), 550, 0.06);
  tb_run([] { wait_for(0, clock_mono() + 20); });
  EXPECT_NEAR(DoorTimeLeft(), 530, 0.06);
  EXPECT_DOUBLE_EQ(DoorSettings.StartTime, -60);
  EXPECT_NEAR(DoorTimeLeft(), 530, 0.06);  // moved back once only
  EXPECT_DOUBLE_EQ(DoorSettings.StartTime, -60);
}

// The door's clock runs on the monotonic clock: a step of the system's clock
// (a time server, the SysOp's date command) neither takes time from the
// caller nor gives any, and the periodic check keeps its pace.
TEST(Input, TimeLeftIgnoresAStepOfTheSystemClock) {
  for (double step : {-3600.0, 3600.0, 12 * 3600.0}) {
    SCOPED_TRACE(step);
    Door();
    DoorSettings.TimeAllowed = 600;
    const double wall = clock_time_of_day();
    tb_run([] { wait_for(0, clock_mono() + 10); });
    tb_step_wall_clock(step);
    EXPECT_NEAR(clock_time_of_day(), std::fmod(wall + 10 + step + 86400, 86400), 1e-6);
    EXPECT_NEAR(DoorTimeLeft(), 590, 0.06);
    tb_run([] { wait_for(0, clock_mono() + 20); });
    EXPECT_NEAR(DoorTimeLeft(), 570, 0.06);
  }
}

}  // namespace

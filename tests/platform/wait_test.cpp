// The keyboard, the virtual clock and the one wait, on the test backend.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/program.h"
#include "platform/testbackend.h"
#include "platform/waiting.h"

namespace {

TEST(Keyboard, ExtendedKeysAreZeroThenScanCode) {
  tb_reset();
  tb_keys_at(0, "a");
  tb_ext_key_at(0, KBD_UP);
  tb_key_at(0, 13);
  EXPECT_EQ(kbd_read(), 'a');
  EXPECT_EQ(kbd_read(), 0);
  EXPECT_EQ(kbd_read(), KBD_UP);
  EXPECT_EQ(kbd_read(), 13);
  EXPECT_FALSE(kbd_pressed());
}

TEST(Keyboard, StuffedKeysComeFirstAndTheRingHoldsFifteen) {
  tb_reset();
  tb_keys_at(0, "t");
  int taken = 0;
  // 'A' to 'O' are taken and 'P' to 'T' refused: a full ring turns away the new key and keeps the
  // old ones.
  for (int i = 0; i < 20; ++i) taken += kbd_stuff(static_cast<uint8_t>('A' + i));
  EXPECT_EQ(taken, 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(kbd_read(), 'A' + i);
  EXPECT_EQ(kbd_read(), 't');
}

TEST(Keyboard, ReadBlocksUntilTheScriptedTime) {
  tb_reset();
  tb_keys_at(120.5, "x");
  EXPECT_FALSE(kbd_pressed());
  EXPECT_EQ(kbd_read(), 'x');
  EXPECT_DOUBLE_EQ(tb_now(), 120.5);
}

TEST(Wait, JumpsToTheDeadlineOrTheNextInputWhicheverIsFirst) {
  tb_reset();
  tb_keys_at(5, "k");
  double t0 = clock_mono();
  EXPECT_EQ(wait_for(WAIT_KEY, t0 + 2), unsigned(WAIT_TIMEOUT));
  EXPECT_DOUBLE_EQ(tb_now(), 2);
  EXPECT_EQ(wait_for(WAIT_KEY, t0 + 60), unsigned(WAIT_KEY));
  EXPECT_DOUBLE_EQ(tb_now(), 5);
  // A key that is not waited for does not end a plain delay.
  tb_keys_at(6, "j");
  wait_for(0, clock_mono() + 3);
  EXPECT_DOUBLE_EQ(tb_now(), 8);
}

TEST(Wait, CallerBytesAndHangUp) {
  tb_reset();
  ASSERT_TRUE(line_open_fd(5));
  tb_caller_at(1, "hi");
  tb_hangup_at(3);
  EXPECT_EQ(wait_for(WAIT_LINE | WAIT_HANGUP, WAIT_FOREVER), unsigned(WAIT_LINE));
  // Both bytes are taken here, so that only the hang-up is left to end the next wait.
  EXPECT_EQ(line_receive(), 'h');
  EXPECT_EQ(line_receive(), 'i');
  EXPECT_TRUE(line_carrier());
  EXPECT_EQ(wait_for(WAIT_LINE | WAIT_HANGUP, WAIT_FOREVER), unsigned(WAIT_HANGUP));
  EXPECT_DOUBLE_EQ(tb_now(), 3);
  EXPECT_FALSE(line_carrier());
}

TEST(Wait, BytesToTheCallerLeaveOnTheWait) {
  tb_reset();
  ASSERT_TRUE(line_open_fd(5));
  line_send(std::string("\x1b[2J"));
  EXPECT_EQ(tb_line_output(), "");
  wait_for(0, clock_mono() + 0.01);
  EXPECT_EQ(tb_line_output(), "\x1b[2J");
  // 4 KiB in the buffer drains at once.
  line_send(std::string(4096, 'x'));
  EXPECT_EQ(tb_line_output().size(), 4100u);
}

TEST(Wait, ACallerWhoStopsReadingCostsOneBoundedWaitPerFourKiB) {
  tb_reset();
  ASSERT_TRUE(line_open_fd(5));
  tb_caller_stalls(true);
  line_send(std::string(4096, 'a'));
  const double after_first = tb_now();
  EXPECT_GT(after_first, 0.0);   // the full buffer waited for the caller
  EXPECT_LE(after_first, 10.0);  // for a few seconds at most
  line_send(std::string(4095, 'b'));
  EXPECT_DOUBLE_EQ(tb_now(), after_first) << "no second wait before another 4 KiB";
  line_send('c');
  EXPECT_DOUBLE_EQ(tb_now(), 2 * after_first);
  // Reading again, the caller gets every byte in order at the next wait.
  tb_caller_stalls(false);
  wait_for(0, clock_mono() + 0.01);
  EXPECT_EQ(tb_line_output(), std::string(4096, 'a') + std::string(4095, 'b') + "c");
  line_send(std::string(4096, 'd'));
  EXPECT_EQ(tb_line_output().size(), 3u * 4096);  // an empty buffer drains at 4 KiB again
}

// Bytes that a caller takes a few at a time, left over from a wait for a
// stalled caller and followed by more: each arrives once, in order, and is
// written once.
TEST(Wait, ACallerWhoTakesAFewBytesAtATimeGetsEveryByteOnceInOrder) {
  std::string first, second;
  for (int i = 0; i < 10000; ++i) first += static_cast<char>('a' + i % 26);
  for (int i = 0; i < 5000; ++i) second += static_cast<char>('0' + i % 10);
  for (size_t takes : {size_t{1}, size_t{7}, size_t{3000}, size_t{4500}, size_t{20000}}) {
    SCOPED_TRACE(takes);
    tb_reset();
    ASSERT_TRUE(line_open_fd(5));
    tb_caller_stalls(true);
    line_send(first);
    tb_caller_stalls(false);
    tb_caller_takes(takes);
    line_drain();
    line_drain();
    line_send(second);
    line_drain();
    line_flush();
    EXPECT_TRUE(tb_line_output() == first + second);
    EXPECT_EQ(line_stats().bytes_written, first.size() + second.size());
  }
}

TEST(Wait, AWaitWithNothingToEndItIsReported) {
  tb_reset();
  EXPECT_EQ(tb_run([] { kbd_read(); }), TB_STUCK);
  EXPECT_NE(tb_stuck_reason(), "");
}

TEST(Wait, TermEndsTheProgramThroughItsExitProcedures) {
  tb_reset();
  // Static, so that the captureless lambda can reach it; set apart from the declaration because a
  // static is initialised only once per process.
  static int ran;
  ran = 0;
  prog_add_exit_proc([] { ++ran; });
  tb_signal_term_at(4);
  EXPECT_EQ(tb_run([] { wait_for(WAIT_KEY, WAIT_FOREVER); }), 0);
  EXPECT_EQ(ran, 1);
  EXPECT_DOUBLE_EQ(tb_now(), 4);
}

TEST(Wait, HangUpWithoutACallerLineEndsTheProgram) {
  tb_reset();
  tb_signal_hangup_at(2);
  EXPECT_EQ(tb_run([] { kbd_read(); }), 0);
  EXPECT_DOUBLE_EQ(tb_now(), 2);
  // With a caller's line it is that line's lost carrier instead.
  tb_reset();
  ASSERT_TRUE(line_open_fd(5));
  tb_signal_hangup_at(2);
  // TB_RETURNED shows that the body ran to its end: the signal only ended the wait.
  EXPECT_EQ(tb_run([] { EXPECT_EQ(wait_for(WAIT_KEY | WAIT_HANGUP, WAIT_FOREVER), unsigned(WAIT_HANGUP)); }),
            TB_RETURNED);
}

TEST(Clock, VirtualWallClockCrossesMidnight) {
  TbOptions o;
  o.year = 2025, o.month = 12, o.day = 31;
  o.time_of_day = 86400 - 10;
  tb_reset(o);
  EXPECT_DOUBLE_EQ(clock_time_of_day(), 86390);
  wait_for(0, clock_mono() + 15);
  EXPECT_NEAR(clock_time_of_day(), 5, 1e-9);
  DosDate d = clock_date();
  EXPECT_EQ(d.year, 2026);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.dow, 4);  // a Thursday
  DosTime t = clock_time();
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.second, 5);
}

TEST(Program, ExitProceduresRunNewestFirstAndMaySilenceARunTimeError) {
  tb_reset();
  static std::string order;
  order.clear();
  prog_add_exit_proc([] { order += "old "; });
  prog_add_exit_proc([] {
    order += "new ";
    // A reference to the live exit state: what this procedure changes decides how the program
    // ends, though the older procedure still runs after it.
    ExitState& s = prog_exit_state();
    order += std::to_string(s.code);
    s.has_error_addr = false;
    s.code = 0;
  });
  EXPECT_EQ(tb_run([] { prog_run_error(100); }), 0);
  EXPECT_EQ(order, "new 100old ");
  EXPECT_FALSE(tb_run_error_shown());
}

TEST(Program, UnhandledRunTimeErrorIsShown) {
  tb_reset();
  EXPECT_EQ(tb_run([] { prog_run_error(106); }), 106);
  EXPECT_TRUE(tb_run_error_shown());
  // There is no reset in between, so this also shows that the error flag does not carry over from
  // the run before.
  EXPECT_EQ(tb_run([] { prog_halt(3); }), 3);
  EXPECT_FALSE(tb_run_error_shown());
}

}  // namespace

// The caller's line: line-parameter codes, local mode, the ANSI probe against
// a scripted terminal, hang-up and carrier loss.
#include "platform/line.h"
#include "startup_fixture.h"

namespace {

using startup_test::DorinfoLines;
using startup_test::KitTest;
namespace fs = std::filesystem;

class LineTest : public KitTest {
 protected:
  // The kit started for a caller on COM1 over the scripted line.
  void StartRemote() {
    WriteFile("DORINFO1.DEF", JoinLines(DorinfoLines("COM1"), "\r\n"));
    ASSERT_EQ(Init({"-H5"}), TB_RETURNED) << tb_local_notes();
    line_flush();
    tb_line_take();
  }
  // DoorCharWaiting may run the periodic check, which may end the program.
  static bool CharWaiting() {
    bool waiting = true;
    EXPECT_EQ(tb_run([&] { waiting = DoorCharWaiting(); }), TB_RETURNED);
    return waiting;
  }
  void StartLocal() {
    WriteFile("DORINFO1.DEF", JoinLines(DorinfoLines("COM0"), "\r\n"));
    ASSERT_EQ(Init({}), TB_RETURNED) << tb_local_notes();
  }
};

TEST(LineParamCodeTest, CodesByRate) {
  const struct {
    unsigned baud;
    int code;
  } rows[] = {{300, 0x43},   {600, 0x63},   {1200, 0x83}, {2400, 0xA3},
              {4800, 0xC3},  {9600, 0xE3},  {19200, 0x03}, {38400, 0x23},
              {14400, 0x63}, {57600, 0x63}, {0, 0x63},    {65535, 0x63}};
  for (const auto& row : rows) EXPECT_EQ(LineParamCode(row.baud), row.code) << row.baud;
}

TEST_F(LineTest, LocalModeAnswersAtOnce) {
  StartLocal();
  const double t0 = tb_now();
  bool carrier = false, ansi = false;
  ASSERT_EQ(tb_run([&] {
              carrier = DoorCarrier();
              ansi = DoorDetectAnsi();
              DoorHangUp();
              DoorFossilControl(4);
            }),
            TB_RETURNED);
  EXPECT_TRUE(DoorIsLocal());
  EXPECT_TRUE(carrier);
  EXPECT_TRUE(ansi);
  EXPECT_DOUBLE_EQ(tb_now(), t0);  // nothing waited
  EXPECT_FALSE(tb_line_hung_up());
  EXPECT_EQ(tb_line_output(), "");
}

TEST_F(LineTest, AnsiTerminalAnswersTheProbe) {
  StartRemote();
  tb_caller_at(0.5, "\x1b[12;40R");
  bool ansi = false;
  ASSERT_EQ(tb_run([&] { ansi = DoorDetectAnsi(); }), TB_RETURNED) << tb_stuck_reason();
  EXPECT_TRUE(ansi);
  EXPECT_DOUBLE_EQ(tb_now(), 1.0);  // one attempt
  EXPECT_EQ(tb_line_output(), "\x1b[6n");
  EXPECT_FALSE(CharWaiting());  // the reply is not left as keys
}

TEST_F(LineTest, SilentTerminalIsNotAnsi) {
  StartRemote();
  bool ansi = true;
  ASSERT_EQ(tb_run([&] { ansi = DoorDetectAnsi(); }), TB_RETURNED) << tb_stuck_reason();
  EXPECT_FALSE(ansi);
  EXPECT_DOUBLE_EQ(tb_now(), 3.0);  // two 1 s waits and the 1 s pause
  EXPECT_EQ(tb_line_output(), "\x1b[6n\x1b[6n");
}

// A client in line mode sends the report only with the next Enter: long
// after the probe, and it must not reach the game as keys.
TEST_F(LineTest, LateReplyIsNotTakenAsKeys) {
  StartRemote();
  tb_caller_at(5.0, "\x1b[12;40R\r\n");
  bool ansi = true;
  ASSERT_EQ(tb_run([&] { ansi = DoorDetectAnsi(); }), TB_RETURNED) << tb_stuck_reason();
  EXPECT_FALSE(ansi);
  int key = -1;
  ASSERT_EQ(tb_run([&] { key = DoorReadKey(); }), TB_RETURNED) << tb_stuck_reason();
  EXPECT_EQ(key, '\r');
  EXPECT_FALSE(CharWaiting());
}

// Typed keys before and during the probe are collected and thrown away.
TEST_F(LineTest, KeysTypedDuringTheProbeAreDiscarded) {
  StartRemote();
  tb_caller_at(0, "q");
  tb_caller_at(0.5, "xyz");
  tb_caller_at(2.5, "R[");  // no ESC anywhere
  bool ansi = true;
  ASSERT_EQ(tb_run([&] { ansi = DoorDetectAnsi(); }), TB_RETURNED);
  EXPECT_FALSE(ansi);
  EXPECT_FALSE(CharWaiting());
}

// A reply split over the two attempts still counts; what came during the
// pause between them is purged with the typed keys.
TEST_F(LineTest, ReplyIsCollectedAcrossAttempts) {
  StartRemote();
  tb_caller_at(0.5, "\x1b");
  tb_caller_at(1.5, "R");   // in the pause: purged
  tb_caller_at(2.5, "[2");  // second attempt
  tb_caller_at(4.0, "R");
  bool ansi = true;
  ASSERT_EQ(tb_run([&] { ansi = DoorDetectAnsi(); }), TB_RETURNED);
  EXPECT_FALSE(ansi);

  Reset(TodayOptions());
  StartRemote();
  tb_caller_at(0.5, "\x1b[");
  tb_caller_at(2.5, "1;1R");
  ASSERT_EQ(tb_run([&] { ansi = DoorDetectAnsi(); }), TB_RETURNED);
  EXPECT_TRUE(ansi);
  EXPECT_DOUBLE_EQ(tb_now(), 3.0);
}

TEST_F(LineTest, HangUpDropsTheLine) {
  StartRemote();
  ASSERT_EQ(tb_run([] { DoorHangUp(); }), TB_RETURNED);
  EXPECT_TRUE(tb_line_hung_up());
  EXPECT_NEAR(tb_now(), 1.2, 1e-9);
  EXPECT_FALSE(DoorCarrier());

  Reset(TodayOptions());
  StartRemote();
  ASSERT_EQ(tb_run([] { DoorFossilControl(4); }), TB_RETURNED);
  EXPECT_TRUE(tb_line_hung_up());
  EXPECT_NEAR(tb_now(), 2.0, 1e-9);
}

TEST_F(LineTest, FossilControlFlushesAndPurges) {
  StartRemote();
  tb_caller_at(0, "abc");
  ASSERT_EQ(tb_run([] {
              DoorSendRemote("kept");
              DoorFossilControl(1);
              DoorSendRemote("dropped");
              DoorFossilControl(3);
              DoorFossilControl(2);
              DoorFossilControl(9);
            }),
            TB_RETURNED);
  line_flush();
  EXPECT_EQ(tb_line_output(), "kept");
  EXPECT_FALSE(CharWaiting());
}

TEST_F(LineTest, CarrierLostWhenTheCallerCloses) {
  StartRemote();
  EXPECT_TRUE(DoorCarrier());
  tb_hangup_at(0.5);
  ASSERT_EQ(tb_run([] { DoorDelay(1000); }), TB_RETURNED);
  EXPECT_FALSE(DoorCarrier());
  EXPECT_FALSE(tb_line_hung_up());  // the caller went, the door did not hang up
}

// A delay watches the line: the caller's hang-up ends it, so that the next
// wait for keys acts on it at once; the kit's own DTR pulse, and a delay
// begun without a caller, keep their length.
TEST_F(LineTest, HangUpEndsADelayThatWatchesTheLine) {
  struct Case {
    const char* what;
    bool end_on_hangup;
    double gone_at;  // the caller hangs up then (virtual seconds from the start)
    double ends_at;
  } cases[] = {
      {"caller hangs up during the delay", true, 0.5, 0.5},
      {"the kit's own pulse", false, 0.5, 1.0},
      {"no caller from the start", true, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset(TodayOptions());
    StartRemote();
    const double start = tb_now();
    tb_hangup_at(start + c.gone_at);
    if (c.gone_at == 0.0) {
      EXPECT_FALSE(DoorCarrier());
    }
    const bool watch = c.end_on_hangup;
    ASSERT_EQ(tb_run([watch] { DoorDelay(1000, watch); }), TB_RETURNED);
    EXPECT_NEAR(tb_now() - start, c.ends_at, 1e-6);
    EXPECT_FALSE(DoorCarrier());
  }
}

}  // namespace

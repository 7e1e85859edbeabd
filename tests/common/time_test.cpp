// Time of day and Wait_Ms on the virtual clock.
#include <gtest/gtest.h>

#include "common/common.h"
#include "platform/keyboard.h"
#include "platform/testbackend.h"
#include "platform/waiting.h"

namespace {

// 13:05:07.25 is 46800 + 300 + 7.25 = 47107.25 seconds since midnight.
TEST(TimeOfDay, HundredthsOfTheClock) {
  TbOptions o;
  o.time_of_day = 13 * 3600 + 5 * 60 + 7.25;
  tb_reset(o);
  EXPECT_NEAR(Time_Of_Day(), 47107.25, 1e-9);
}

// The wait starts half a second before midnight, so the time of day wraps to 0.5, while tb_now
// must still show one full second passed.
TEST(WaitMs, AcrossMidnightNeitherCutNorStretched) {
  TbOptions o;
  o.time_of_day = 23 * 3600 + 59 * 60 + 59.5;
  tb_reset(o);
  ASSERT_EQ(tb_run([] { Wait_Ms(1000); }), TB_RETURNED);
  EXPECT_NEAR(tb_now(), 1.0, 1e-9);
  EXPECT_NEAR(Time_Of_Day(), 0.5, 1e-6);
}

TEST(WaitMs, KeysDoNotEndTheWaitAndStayQueued) {
  tb_reset();
  // The key arrives during the wait, at 0.1 of 0.25 seconds.
  tb_keys_at(0.1, "k");
  ASSERT_EQ(tb_run([] { Wait_Ms(250); }), TB_RETURNED);
  EXPECT_NEAR(tb_now(), 0.25, 1e-9);
  EXPECT_TRUE(kbd_pressed());
  EXPECT_EQ(kbd_read(), 'k');
  ASSERT_EQ(tb_run([] { Wait_Ms(0); }), TB_RETURNED);
  EXPECT_NEAR(tb_now(), 0.25, 1e-9);
}

}  // namespace

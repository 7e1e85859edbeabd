// The real machine's wait: the time left to its deadline, as ppoll is given it.
#include <gtest/gtest.h>

#include <time.h>

#include <cmath>

#include "platform/posix.h"

namespace {

TEST(PosixWait, TheTimeoutKeepsTheDeadlineToTheNanosecond) {
  const double now = 86400.25;  // a monotonic clock a day after boot
  struct Case {
    double left;  // seconds from now to the deadline
    time_t sec;
    long nsec;
  };
  // A deadline 123.4 us away is waited for 123.4 us, not a whole millisecond;
  // a fraction of a nanosecond still waits one (never ends early).
  const Case cases[] = {
      {0.0001234, 0, 123400}, {0.25, 0, 250000000}, {2.5, 2, 500000000},
      {1e-10, 0, 1},          {0.999999, 0, 999999000},
  };
  for (const Case& c : cases) {
    struct timespec ts = {-1, -1};
    ASSERT_TRUE(posix_timeout_left(now + c.left, now, ts)) << c.left;
    EXPECT_EQ(ts.tv_sec, c.sec) << c.left;
    // The clock's doubles carry about 10 ns at this magnitude.
    EXPECT_NEAR(static_cast<double>(ts.tv_nsec), static_cast<double>(c.nsec), 20.0) << c.left;
    EXPECT_GE(ts.tv_nsec, 0);
    EXPECT_LT(ts.tv_nsec, 1000000000L);
    EXPECT_GE(static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9, (now + c.left) - now) << "ends early";
  }
}

TEST(PosixWait, NoDeadlineAndAPassedOne) {
  struct timespec ts = {7, 7};
  EXPECT_FALSE(posix_timeout_left(INFINITY, 100.0, ts));
  for (double until : {100.0, 99.5, -HUGE_VAL}) {
    ts = {7, 7};
    ASSERT_TRUE(posix_timeout_left(until, 100.0, ts)) << until;
    EXPECT_EQ(ts.tv_sec, 0) << until;
    EXPECT_EQ(ts.tv_nsec, 0) << until;
  }
  // A deadline years away is capped, never overflows into a negative time.
  ASSERT_TRUE(posix_timeout_left(1e300, 100.0, ts));
  EXPECT_GT(ts.tv_sec, 0);
}

}  // namespace

// Multitasker detection and the time-slice rhythm on the virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "common/common.h"
#include "doorkit/doorkit.h"
#include "platform/testbackend.h"
#include "support/remote_caller.h"

namespace {

void Slices(int type, double interval, const TbOptions& o = TbOptions()) {
  FreshDoorKit(o);
  DoorSettings.DoorInitialized = true;
  DoorTasker.TaskerType = type;
  DoorTasker.SliceEnabled = type != 0;
  DoorTasker.SliceInterval = interval;
  DoorTasker.LastSlice = DoorClock();
}

TEST(Tasker, Detection) {
  struct Case {
    char force;
    int type;
    const char* name;
  };
  const Case cases[] = {{0, 0, "DOS"},       {'D', 1, "DESQview"}, {'2', 2, "DoubleDOS"},
                        {'W', 3, "Windows"}, {'O', 4, "OS/2"},     {'N', 5, "NetWare"},
                        {'X', 0, "DOS"},     {'Q', 0, "DOS"}};
  FreshDoorKit();
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    DoorTasker.TaskerType = 3;
    DoorTasker.TaskerForce = c.force;
    DetectTasker();
    EXPECT_EQ(DoorTasker.TaskerType, c.type);
    EXPECT_EQ(DoorTasker.TaskerName, c.name);
    EXPECT_EQ(DoorTasker.SliceEnabled, c.type != 0);
  }
}

// Releases made while the kit waits, by interval as the "-S" option gives it
// in hundredths of a second. The clock moves in ticks of 1/18.2065 s, so a
// one-second interval is 19 ticks (1.04 s) and half a second 10 ticks.
TEST(Tasker, ReleasesPerInterval) {
  struct Case {
    const char* option;
    long delay_ms;
    unsigned long min_releases, max_releases;
  };
  const Case cases[] = {
      {"100", 5000, 4, 4},
      {"50", 3000, 5, 5},
      {"0", 1000, 18, 21},    // every check releases; a wait wakes once a tick
      {"abc", 1000, 18, 21},  // not a number: -1, so -0.01 s
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.option);
    Slices(3, Str_To_Long(c.option) / 100.0);
    EXPECT_EQ(tb_run([&] { DoorDelay(c.delay_ms); }), TB_RETURNED);
    EXPECT_GE(DoorTasker.SliceReleases, c.min_releases);
    EXPECT_LE(DoorTasker.SliceReleases, c.max_releases);
  }
}

TEST(Tasker, EveryCheckReleasesWithoutInterval) {
  Slices(1, -0.01);
  TimeSliceCheck();
  TimeSliceCheck();
  EXPECT_EQ(DoorTasker.SliceReleases, 2u);
  tb_run([] { DoorDelay(0); });  // one check, so one release
  EXPECT_EQ(DoorTasker.SliceReleases, 3u);
  Slices(1, 1.0);
  TimeSliceCheck();
  EXPECT_EQ(DoorTasker.SliceReleases, 0u);
}

TEST(Tasker, OffStillKeepsTheRhythm) {
  Slices(0, 1.0);
  double start = DoorTasker.LastSlice;
  EXPECT_EQ(tb_run([] { DoorDelay(500); }), TB_RETURNED);
  EXPECT_EQ(DoorTasker.LastSlice, start);
  EXPECT_EQ(tb_run([] { DoorDelay(600); }), TB_RETURNED);
  EXPECT_GT(DoorTasker.LastSlice, start);
  EXPECT_EQ(DoorTasker.SliceReleases, 0u);
}

TEST(Tasker, KeepsReleasingAfterMidnight) {
  TbOptions o;
  o.time_of_day = 86398.0;
  Slices(4, 1.0, o);
  EXPECT_EQ(tb_run([] { DoorDelay(5000); }), TB_RETURNED);
  EXPECT_EQ(DoorTasker.SliceReleases, 4u);  // every 19 ticks, midnight at 2 s
  EXPECT_LT(DoorTasker.LastSlice, 10.0);
}

TEST(Tasker, NumberText) {
  EXPECT_EQ(Str_To_Long("50"), 50);
  EXPECT_EQ(Str_To_Long("  -7"), -7);
  EXPECT_EQ(Str_To_Long("$1F"), 31);
  EXPECT_EQ(Str_To_Long("12 "), -1);
  EXPECT_EQ(Str_To_Long(""), -1);
  EXPECT_EQ(Str_To_Long("99999999999"), -1);
  EXPECT_EQ(Zero_Pad(5, 3), "005");
  EXPECT_EQ(Zero_Pad(-5, 3), "0-5");
  EXPECT_EQ(Pad_Left("On", 8), "      On");
  EXPECT_EQ(Proper_Name("the bbs of bbs"), "The BBS Of Bbs");
  EXPECT_EQ(Proper_Name("mary-ann o'neil"), "Mary-Ann O'neil");
}

}  // namespace

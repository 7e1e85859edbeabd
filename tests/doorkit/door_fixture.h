#pragma once
// Shared by the output and input tests: a caller on the test backend's line
// (or local mode), the kit started with ANSI on and every setting these tests
// read at its start value, and the bytes the caller has received.
#include <gtest/gtest.h>

#include <string>

#include "doorkit/doorkit.h"
#include "platform/line.h"
#include "platform/testbackend.h"

inline void Door(bool remote = true, const TbOptions& o = TbOptions()) {
  tb_reset(o);
  if (remote) {
    ASSERT_TRUE(line_open_stdio());
  }
  ComPort = remote ? 1 : 0;
  DoorInitialized = true;
  AnsiEnabled = true;
  FlushAfterWrite = false;
  StatusInterval = 1;
  StatusBarOff = true;
  OneLineStatusBar = false;
  IdleTimeout = 120;
  IdleCheck = true;
  WatchCarrier = true;
  LocalArrowsAsAnsi = false;
  ProperCaseInput = false;
  InputFg = 15;
  InputBg = 1;
  TimeAllowed = 3600;
  StartTime = LastCheck = LastSlice = DoorClock();
  TaskerType = 0;
  SliceEnabled = false;
  SliceInterval = 1;
  SliceReleases = 0;
  LastKeyRemote = LastKeyLocal = false;
  InitRenderer();
}

// What the caller has received once the transmit buffer is written out.
inline std::string Sent() {
  line_flush();
  return tb_line_take();
}

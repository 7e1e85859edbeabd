#pragma once
// Shared by the output and input tests: a caller on the test backend's line
// (or local mode), the kit fresh and started (ANSI on, every other setting at
// its start value, no status bar), and the bytes the caller has received.
#include <gtest/gtest.h>

#include <string>

#include "doorkit/doorkit.h"
#include "platform/line.h"
#include "platform/testbackend.h"
#include "support/remote_caller.h"

inline void Door(bool remote = true, const TbOptions& o = TbOptions()) {
  FreshDoorKit(o);
  if (remote) {
    ASSERT_TRUE(line_open_stdio());
  }
  DoorSettings.ComPort = remote ? 1 : 0;
  DoorSettings.StatusBarOff = true;
  DoorStartRun();
}

// What the caller has received once the transmit buffer is written out.
inline std::string Sent() { return CallerTake(); }

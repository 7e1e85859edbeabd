#pragma once
// The door kit's set-up for tests, header only, for the test programs that
// link the kit. FreshDoorKit starts every test that uses the kit: the test
// backend and every record of the kit as a fresh process has them, so that no
// test sees what an earlier one left. DoorKitForRemoteCaller then sets what
// InitDoorkite leaves for a remote caller with ANSI on the test backend's line
// (no status bar, an hour allowed), for the tests that play through the real
// game or drive a screen of it.
#include <string>

#include "doorkit/doorkit.h"
#include "platform/line.h"
#include "platform/testbackend.h"

// The bytes sent to the caller so far, the transmit buffer drained first;
// CallerTake also empties the capture, so that the next call starts after
// them.
inline std::string CallerOutput() {
  line_flush();
  return tb_line_output();
}
inline std::string CallerTake() {
  line_flush();
  return tb_line_take();
}

inline void FreshDoorKit(const TbOptions& o = TbOptions()) {
  tb_reset(o);
  DoorKitReset();
}

// After FreshDoorKit.
inline void DoorKitForRemoteCaller(const std::string& user_name) {
  line_open_stdio();
  DoorSettings.ComPort = 1;
  DoorSettings.FossilPort = 0;
  DoorSettings.StatusBarOff = true;
  DoorSettings.LocalArrowsAsAnsi = true;
  DoorSettings.DoorInitialized = true;
  DoorSettings.StartTime = DoorClock();
  DoorWatch.LastCheck = DoorTasker.LastSlice = DoorSettings.StartTime;
  DoorSettings.UserName = user_name;
  DoorSettings.SysopName = "Sys Op";
}

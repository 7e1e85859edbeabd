#pragma once
// The door kit as InitDoorkite leaves it for a remote caller with ANSI on the
// test backend's line (no status bar, an hour allowed): the start of every
// test that plays through the real game or drives a screen of it. Header
// only, for the test programs that link the door kit. Call after tb_reset.
#include <string>

#include "doorkit/doorkit.h"
#include "platform/line.h"
#include "platform/testbackend.h"

inline void DoorKitForRemoteCaller(const std::string& user_name) {
  line_open_stdio();
  ComPort = 1;
  FossilPort = 0;
  AnsiEnabled = true;
  StatusBarOff = true;
  IdleCheck = true;
  WatchCarrier = true;
  IdleTimeout = 120;
  StatusInterval = 1;
  LocalArrowsAsAnsi = true;
  FlushAfterWrite = false;
  TimeAllowed = 3600;
  DoorInitialized = true;
  StartTime = DoorClock();
  LastCheck = LastSlice = StartTime;
  UserName = user_name;
  SysopName = "Sys Op";
  InitRenderer();
}

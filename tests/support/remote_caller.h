#pragma once
// The door kit as InitDoorkite leaves it for a remote caller with ANSI on the
// test backend's line (a fresh backend, no status bar, an hour allowed): the
// start of every test that plays through the real game. Header only, for the
// test programs that link the door kit.
#include <string>

#include "doorkit/doorkit.h"
#include "platform/line.h"
#include "platform/testbackend.h"

inline void DoorKitForRemoteCaller(const std::string& user_name, const TbOptions& options = TbOptions()) {
  tb_reset(options);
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

#pragma once
// The start of every target that drives the door's screens: the test backend
// reset (fresh console, line, clock and keyboard), the door kit as start-up
// leaves it for a remote ANSI caller, and the game state and colours at their
// start values. Until the kit has its one reset, the kit's settings that
// DoorKitForRemoteCaller does not set keep what the last input left.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/engine/engine.h"
#include "platform/testbackend.h"
#include "tests/support/remote_caller.h"

inline void FuzzDoorStart() {
  tb_reset();
  DoorKitForRemoteCaller("Fuzz Caller");
  GameStateStart();
  HighliteColor = 15;
  TextColor = 11;
  PromptColor = 9;
  BarColor = 1;
  DifficultyName = "Normal";
}

inline std::string FuzzBytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

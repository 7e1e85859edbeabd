#pragma once
// The start of every target that drives the door's screens: the test backend
// and every record of the door kit as a fresh process has them (FreshDoorKit),
// the kit as start-up leaves it for a remote ANSI caller, and the game state
// and colours at their start values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/engine/engine.h"
#include "platform/testbackend.h"
#include "tests/support/remote_caller.h"

inline void FuzzDoorStart(const TbOptions& o = TbOptions()) {
  FreshDoorKit(o);
  DoorKitForRemoteCaller("Fuzz Caller");
  GameStateStart();
  GameColors.HighliteColor = 15;
  GameColors.TextColor = 11;
  GameColors.PromptColor = 9;
  GameColors.BarColor = 1;
  GameState.DifficultyName = "Normal";
}

inline std::string FuzzBytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

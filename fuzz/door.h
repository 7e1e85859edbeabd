#pragma once
// The start of every target that drives the door's screens: the test backend
// and every record of the door kit and the game as a fresh process has them
// (FreshDoorKit, GameReset), and the kit as start-up leaves it for a remote
// ANSI caller.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/engine/engine.h"
#include "platform/testbackend.h"
#include "tests/support/fresh_game.h"

inline void FuzzDoorStart(const TbOptions& o = TbOptions()) {
  FreshGameForRemoteCaller("Fuzz Caller", o);
}

inline std::string FuzzBytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

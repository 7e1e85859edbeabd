#pragma once
// The start of every test and fuzz run that drives the game: the test backend
// and every record of the door kit fresh (FreshDoorKit), then every record of
// the game (GameReset), as a fresh process has them. Header only, for the
// programs that link the game's shell.
#include <string>

#include "game/shell/shell.h"
#include "platform/testbackend.h"
#include "remote_caller.h"

inline void FreshGame(const TbOptions& o = TbOptions()) {
  FreshDoorKit(o);
  GameReset();
}

// ... and the kit as start-up leaves it for one remote ANSI caller.
inline void FreshGameForRemoteCaller(const std::string& user_name,
                                     const TbOptions& o = TbOptions()) {
  FreshGame(o);
  DoorKitForRemoteCaller(user_name);
}

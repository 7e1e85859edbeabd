#pragma once
// Shared by the play-loop, drawing, move and tile tests: a fresh temporary
// directory, the kit and the game fresh with the kit set up for one remote
// ANSI caller (as InitDoorkite leaves it), and small mazes drawn as text
// (support/maze_text.h) put into play or written as the level file.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/engine/levelfile.h"
#include "platform/line.h"
#include "platform/testbackend.h"
#include "records/tiles.h"
#include "support/ansi_bytes.h"
#include "support/files.h"
#include "support/fresh_game.h"
#include "support/maze_text.h"
#include "support/tempdir.h"

namespace play_test {

// A small playable level: Player Start at (4,2), three pellets; the ghost is
// walled in at (5,6), so it never moves.
inline const std::vector<std::string>& SmallLevel() {
  static const std::vector<std::string> rows = {
      "#########",
      "#  S .  #",
      "# ##### #",
      "#  ! .  #",
      "#########",
      "####G####",
  };
  return rows;
}

// Runs `body` on the test backend; it must return, not wait for more.
inline void RunBody(const std::function<void()>& body) {
  int code = tb_run(body);
  ASSERT_EQ(code, TB_RETURNED) << tb_stuck_reason();
}
// The bytes sent to the caller since the last call.
inline std::string Sent() { return CallerTake(); }

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }

  // Backend, door kit and game state as a remote caller's game finds them.
  void Reset(const TbOptions& o = TbOptions()) { FreshGameForRemoteCaller("Test Caller", o); }

  // Puts a grid into play as the level start would, without drawing it.
  void Play(const std::vector<std::string>& rows) {
    GameState.PlayGrid = MakeGrid(rows);
    int pellets = 0;
    ValidateGrid(GameState.PlayGrid, pellets);
    GameState.PelletsLeft = static_cast<int16_t>(pellets);
    for (int r = 1; r <= MAZE_ROWS; r++)
      for (int c = 1; c <= MAZE_COLS; c++) {
        uint8_t t = MazeAt(GameState.PlayGrid, c, r);
        if (t == TILE_PLAYER_START) GameState.PlayerStart = {c, r};
        if (t == TILE_GHOST_START) GameState.GhostStart = {c, r};
      }
    GameState.PlayerPos = GameState.PrevPos = GameState.PlayerStart;
    for (GamePos& g : GameState.GhostPos) g = GameState.GhostStart;
    GameState.GhostTrail1 = GameState.GhostTrail2 = GameState.GhostStart;
  }

  // Writes PLGR.LVL with the given levels.
  void WriteLevels(const std::vector<std::vector<std::string>>& levels) {
    WriteFile(LEVEL_FILE_NAME, LevelFileBytes(levels));
  }

  // The bytes sent to the caller so far (the transmit buffer drained first),
  // and the same emptying the capture.
  static std::string Output() { return CallerOutput(); }
  static std::string Take() { return CallerTake(); }

  // Caller's time left at virtual time 0 is `seconds`.
  void TimeLeft(double seconds) { DoorSettings.TimeAllowed = seconds; }

  TempDir dir_;
};

}  // namespace play_test

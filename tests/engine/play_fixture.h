#pragma once
// Shared by the play-loop, drawing, move and tile tests: a fresh temporary
// directory, the test backend reset, the door kit set up for one remote ANSI
// caller (as InitDoorkite leaves it), the game state at its start values, and
// small mazes drawn as text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/engine/levelfile.h"
#include "game/engine/tiles.h"
#include "platform/line.h"
#include "platform/testbackend.h"
#include "support/remote_caller.h"
#include "support/tempdir.h"

namespace play_test {

// One character per cell of a fixture maze.
inline uint8_t TileOfChar(char ch) {
  switch (ch) {
    case ' ': return TILE_FLOOR;
    case '#': return TILE_WALL;
    case 'S': return TILE_PLAYER_START;
    case 'G': return TILE_GHOST_START;
    case '.': return TILE_PELLET;
    case '!': return TILE_POWER_PELLET;
    case '1': return TILE_KEY_ONE;
    case '2': return TILE_KEY_TWO;
    case '3': return TILE_FIRST_KEY_WALL;
    case '4': return TILE_SECOND_KEY_WALL;
    case '?': return TILE_BONUS;
    case '<': return TILE_ONEWAY_LEFT;
    case '>': return TILE_ONEWAY_RIGHT;
    case '^': return TILE_ONEWAY_UP;
    case 'v': return TILE_ONEWAY_DOWN;
    case 'T': return TILE_TRANSPORT1;
    case 't': return TILE_TRANSPORT2;
    case '-': return TILE_ARROWS;
    case '*': return TILE_RANDOM_BONUS;
    default: ADD_FAILURE() << "fixture character " << ch; return TILE_WALL;
  }
}

// The rows given start at cell (1,1); every cell not given is Wall.
inline MazeGrid MakeGrid(const std::vector<std::string>& rows) {
  MazeGrid g;
  for (int c = 1; c <= MAZE_COLS; c++)
    for (int r = 1; r <= MAZE_ROWS; r++) MazeSet(g, c, r, TILE_WALL);
  for (size_t r = 0; r < rows.size(); r++)
    for (size_t c = 0; c < rows[r].size(); c++)
      MazeSet(g, static_cast<int>(c) + 1, static_cast<int>(r) + 1, TileOfChar(rows[r][c]));
  return g;
}

// A level record as a writer of level files makes it.
inline std::string LevelRecordBytes(const MazeGrid& g) {
  LevelRecord rec{};
  LevelSetGrid(rec, g);
  LevelSetCheck(rec, GridCheckValue(rec));
  ScrambleGrid(rec);
  return std::string(reinterpret_cast<const char*>(rec.bytes), LEVEL_RECORD_BYTES);
}

inline void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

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

inline std::string Esc(const std::string& s) { return "\x1b" + s; }
inline bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
inline std::string At(int x, int y) {
  return Esc("[" + std::to_string(y) + ";" + std::to_string(x) + "H");
}

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }

  // Backend, door kit and game state as a remote caller's game finds them.
  void Reset(const TbOptions& o = TbOptions()) {
    FreshDoorKit(o);
    DoorKitForRemoteCaller("Test Caller");
    GameStateStart();
    HighliteColor = 15;
    TextColor = 11;
    PromptColor = 9;
    BarColor = 1;
    DifficultyName = "Normal";
  }

  // Puts a grid into play as the level start would, without drawing it.
  void Play(const std::vector<std::string>& rows) {
    PlayGrid = MakeGrid(rows);
    int pellets = 0;
    ValidateGrid(PlayGrid, pellets);
    GameState.PelletsLeft = static_cast<int16_t>(pellets);
    for (int r = 1; r <= MAZE_ROWS; r++)
      for (int c = 1; c <= MAZE_COLS; c++) {
        uint8_t t = MazeAt(PlayGrid, c, r);
        if (t == TILE_PLAYER_START) GameState.PlayerStart = {c, r};
        if (t == TILE_GHOST_START) GameState.GhostStart = {c, r};
      }
    GameState.PlayerPos = GameState.PrevPos = GameState.PlayerStart;
    for (GamePos& g : GameState.GhostPos) g = GameState.GhostStart;
    GameState.GhostTrail1 = GameState.GhostTrail2 = GameState.GhostStart;
  }

  // Writes PLGR.LVL with the given levels.
  void WriteLevels(const std::vector<std::vector<std::string>>& levels) {
    std::string bytes;
    for (const auto& rows : levels) bytes += LevelRecordBytes(MakeGrid(rows));
    WriteFile(LEVEL_FILE_NAME, bytes);
  }

  // The bytes sent to the caller so far (the transmit buffer drained first),
  // and the same emptying the capture.
  static std::string Output() {
    line_flush();
    return tb_line_output();
  }
  static std::string Take() {
    line_flush();
    return tb_line_take();
  }

  // Caller's time left at virtual time 0 is `seconds`.
  void TimeLeft(double seconds) { DoorSettings.TimeAllowed = seconds; }

  TempDir dir_;
};

}  // namespace play_test

#pragma once
// Small mazes drawn as text, one character per cell, for the tests that play
// a level, and the level record a writer of level files makes of one.
// Header only, for the test programs that link the engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "records/level_record.h"
#include "records/maze.h"
#include "records/tiles.h"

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

// One level's rows of text.
using LevelRows = std::vector<std::string>;

// The rows given start at cell (1,1); every cell not given is Wall.
inline MazeGrid MakeGrid(const LevelRows& rows) {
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
  LevelRecord rec;
  MakeLevelRecord(g, "", "", rec);
  return std::string(reinterpret_cast<const char*>(rec.bytes), LEVEL_RECORD_BYTES);
}

// A sealed record whose bytes around the grid are not zero (name, author and
// the spare bytes hold a pattern), to show that a reader leaves them alone.
inline LevelRecord SealedRecordAmidPattern(const MazeGrid& g) {
  LevelRecord rec{};
  for (int i = 0; i < LEVEL_RECORD_BYTES; ++i) rec.bytes[i] = uint8_t(i * 7);
  SealLevelRecord(g, rec);
  return rec;
}

// A level file of these levels.
inline std::string LevelFileBytes(const std::vector<LevelRows>& levels) {
  std::string bytes;
  for (const LevelRows& rows : levels) bytes += LevelRecordBytes(MakeGrid(rows));
  return bytes;
}

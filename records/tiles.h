#pragma once
// The tile set: 21 tile codes with their names, editor keys, glyphs (code page
// 437) and colours (PC colours 0..15). The tables are indexed by the code.
// A code above 20 (a damaged file) is looked up as Floor, so that no table is
// ever read past its end; ValidateGrid refuses such a grid for play.
#include <cstdint>

inline constexpr uint8_t TILE_FLOOR = 0;
inline constexpr uint8_t TILE_WALL = 1;
inline constexpr uint8_t TILE_TOP_WALL = 2;
inline constexpr uint8_t TILE_BOTTOM_WALL = 3;
inline constexpr uint8_t TILE_PLAYER_START = 4;
inline constexpr uint8_t TILE_GHOST_START = 5;
inline constexpr uint8_t TILE_PELLET = 6;
inline constexpr uint8_t TILE_POWER_PELLET = 7;
inline constexpr uint8_t TILE_KEY_ONE = 8;
inline constexpr uint8_t TILE_KEY_TWO = 9;
inline constexpr uint8_t TILE_FIRST_KEY_WALL = 10;   // opened by Key One
inline constexpr uint8_t TILE_SECOND_KEY_WALL = 11;  // opened by Key Two
inline constexpr uint8_t TILE_BONUS = 12;
inline constexpr uint8_t TILE_ONEWAY_LEFT = 13;
inline constexpr uint8_t TILE_ONEWAY_RIGHT = 14;
inline constexpr uint8_t TILE_ONEWAY_UP = 15;
inline constexpr uint8_t TILE_ONEWAY_DOWN = 16;
inline constexpr uint8_t TILE_TRANSPORT1 = 17;
inline constexpr uint8_t TILE_TRANSPORT2 = 18;
inline constexpr uint8_t TILE_ARROWS = 19;
inline constexpr uint8_t TILE_RANDOM_BONUS = 20;
inline constexpr int TILE_COUNT = 21;
inline constexpr int TILE_NAME_MAX = 15;

// The four tables, entry 0 for code 0.
extern const char* const TileNames[TILE_COUNT];
extern const uint8_t TileKeys[TILE_COUNT];  // "F", "W", ... , 0xA8 for RandomBonus
extern const uint8_t TileGlyphs[TILE_COUNT];
extern const uint8_t TileColours[TILE_COUNT];

// Look-ups; a code above 20 answers as Floor.
uint8_t TileGlyph(uint8_t code);
uint8_t TileColour(uint8_t code);
const char* TileName(uint8_t code);
uint8_t TileKey(uint8_t code);
// The tile whose editor key is `key` (letters in either case), -1 for none.
int TileFromKey(uint8_t key);

// Groups other code relies on.
inline bool TileIsWall(uint8_t t) { return t >= TILE_WALL && t <= TILE_BOTTOM_WALL; }
inline bool TileIsKeyWall(uint8_t t) {
  return t == TILE_FIRST_KEY_WALL || t == TILE_SECOND_KEY_WALL;
}
inline bool TileIsOneWay(uint8_t t) { return t >= TILE_ONEWAY_LEFT && t <= TILE_ONEWAY_DOWN; }
inline bool TileIsTransporter(uint8_t t) {
  return t == TILE_TRANSPORT1 || t == TILE_TRANSPORT2;
}
// Pellets that count towards finishing a level.
inline bool TileIsPellet(uint8_t t) { return t == TILE_PELLET || t == TILE_POWER_PELLET; }

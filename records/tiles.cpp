// The tile tables.
#include "records/tiles.h"

// This table and the three after it are indexed by tile code, so their entries must stay in the
// same order. A missing last entry would still compile and leave a null name here.
const char* const TileNames[TILE_COUNT] = {
    "Floor",          "Wall",        "Top Wall",        "Bottom Wall", "Player Start",
    "Ghost Start",    "Pellet",      "Power Pellet",    "Key One",     "Key Two",
    "First Key Wall", "Second Key Wall", "Bonus",       "OneWayLeft",  "OneWayRight",
    "OneWayUp",       "OneWayDown",  "Transport1",      "Transport2",  "Arrows",
    "RandomBonus"};

// Letters must be upper case, as TileFromKey raises a typed letter before it searches.
const uint8_t TileKeys[TILE_COUNT] = {'F', 'W', 'T', 'B', 'S', 'G', 'P', '!', '1', '2', '3',
                                      '4', '?', '5', '6', '7', '8', '9', '0', '-', 0xA8};

const uint8_t TileGlyphs[TILE_COUNT] = {0x20, 0xDB, 0xDF, 0xDC, 0xEF, 0xFE, 0xF9,
                                        0xE9, 0xF4, 0xF5, 0xB2, 0xB1, 0x3F, 0x3C,
                                        0x3E, 0x1E, 0x1F, 0xAF, 0xAE, 0xF0, 0xA8};

const uint8_t TileColours[TILE_COUNT] = {7, 8, 8, 8, 7, 3, 14, 10, 9, 12, 9,
                                         12, 11, 8, 8, 8, 8, 12, 12, 4, 15};

namespace {
// Codes of TILE_COUNT and above are looked up as Floor, which keeps the four lookups below inside
// their tables.
uint8_t in_range(uint8_t code) { return code < TILE_COUNT ? code : TILE_FLOOR; }
}  // namespace

uint8_t TileGlyph(uint8_t code) { return TileGlyphs[in_range(code)]; }
uint8_t TileColour(uint8_t code) { return TileColours[in_range(code)]; }
const char* TileName(uint8_t code) { return TileNames[in_range(code)]; }
uint8_t TileKey(uint8_t code) { return TileKeys[in_range(code)]; }

// The position of the key in TileKeys is the tile code: 'g' becomes 'G', found at 5. A key that is
// not in the table gives -1, which callers must check before using it as a code.
int TileFromKey(uint8_t key) {
  if (key >= 'a' && key <= 'z') key = uint8_t(key - 'a' + 'A');
  for (int t = 0; t < TILE_COUNT; ++t)
    if (TileKeys[t] == key) return t;
  return -1;
}

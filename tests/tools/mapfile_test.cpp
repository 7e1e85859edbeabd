// Map parsing: the accepted format and the placed errors.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "records/tiles.h"
#include "tools/mapfile.h"

namespace {

TEST(MapFile, ParsesNameAuthorAndCells) {
  std::string text = MapText("Test Level", {{5, 4, "-?9 0F 12345678"}});
  // The Author line goes in right after the Name line and ends in CR LF, so the carriage return
  // must not end up in the author.
  text.insert(text.find('\n', text.find("Name:")) + 1, "Author: Someone\r\n");
  MapLevel m;
  std::string error;
  ASSERT_TRUE(ParseMap(text, "t.map", m, error)) << error;
  EXPECT_EQ(m.name, "Test Level");
  EXPECT_EQ(m.author, "Someone");
  // MazeAt takes the column first, while a MapText patch gives the row first: {5, 4, ...} starts
  // at column 4 of row 5, so its fifteenth character, '8', lands in column 18.
  EXPECT_EQ(MazeAt(m.grid, 1, 1), TILE_WALL);
  EXPECT_EQ(MazeAt(m.grid, 10, 10), TILE_PLAYER_START);
  EXPECT_EQ(MazeAt(m.grid, 4, 5), TILE_ARROWS);
  EXPECT_EQ(MazeAt(m.grid, 5, 5), TILE_BONUS);
  EXPECT_EQ(MazeAt(m.grid, 6, 5), TILE_TRANSPORT1);
  EXPECT_EQ(MazeAt(m.grid, 7, 5), TILE_FLOOR);  // space
  EXPECT_EQ(MazeAt(m.grid, 8, 5), TILE_TRANSPORT2);
  EXPECT_EQ(MazeAt(m.grid, 9, 5), TILE_FLOOR);
  EXPECT_EQ(MazeAt(m.grid, 18, 5), TILE_ONEWAY_DOWN);
  EXPECT_EQ(MazeAt(m.grid, 3, 2), TILE_POWER_PELLET);
}

TEST(MapFile, RandomBonusAsByteOrUtf8) {
  // 76 walls put the key in column 77, the last one. Its two-byte UTF-8 form must count as one
  // column, or the row would be refused as too long.
  std::string row = std::string(76, 'W');
  for (const std::string& key : {std::string("\xA8"), std::string("\xC2\xBF")}) {
    std::string text = "Name: x\n" + row + key + "\n";
    for (int i = 1; i < 21; ++i) text += std::string(77, 'W') + "\n";
    MapLevel m;
    std::string error;
    ASSERT_TRUE(ParseMap(text, "t.map", m, error)) << error;
    EXPECT_EQ(MazeAt(m.grid, 77, 1), TILE_RANDOM_BONUS);
  }
}

TEST(MapFile, ErrorsNameTheFileAndThePlace) {
  std::string good = MapText("ok");
  auto replace_line = [&](int lineno, const std::string& with) {
    std::string t = good;
    size_t at = 0;
    for (int i = 1; i < lineno; ++i) at = t.find('\n', at) + 1;
    size_t end = t.find('\n', at);
    return t.replace(at, end - at, with);
  };
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {replace_line(7, std::string(76, 'P')), "m.map:7: row 5 has 76 columns, a row needs 77"},
      {replace_line(7, std::string(78, 'P')), "m.map:7:78: row 5 is longer than 77 columns"},
      {replace_line(8, "WWPPX" + std::string(72, 'P')), "m.map:8:5: unknown tile character 'X'"},
      {replace_line(8, "WW\x01" + std::string(74, 'P')), "m.map:8:3: unknown tile character byte 0x01"},
      {replace_line(2, "Title: ok"), "m.map:2: the first line must be \"Name: <level name>\""},
      {replace_line(2, "Name: " + std::string(51, 'n')), "m.map:2: the level name is longer than 50 characters"},
      {good + std::string(77, 'W') + "\n", "m.map:24: more than 21 rows"},
      {good.substr(0, good.rfind('\n', good.size() - 2) + 1), "m.map:22: only 20 rows, a map needs 21"},
      {"; only a comment\n", "m.map:2: no \"Name:\" line"},
  };
  // The whole message is compared. A fault at one character carries line and column; a short row
  // or a wrong number of rows carries the line alone.
  for (const Case& c : cases) {
    MapLevel m;
    std::string error;
    EXPECT_FALSE(ParseMap(c.text, "m.map", m, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(MapFile, FormatReadsBackTheSameLevel) {
  MapLevel m;
  std::string error;
  ASSERT_TRUE(ParseMap(MapText("Round", {{3, 3, "1234567890-?BT\xA8"}}), "t", m, error));
  m.author = "Me";
  MapLevel back;
  ASSERT_TRUE(ParseMap(FormatMap(m), "t", back, error)) << error;
  EXPECT_EQ(back.name, "Round");
  EXPECT_EQ(back.author, "Me");
  // Comparing all MAZE_CELLS cells as bytes catches a tile that FormatMap writes with a key
  // ParseMap reads as another tile.
  EXPECT_EQ(std::string(back.grid.cells, back.grid.cells + MAZE_CELLS),
            std::string(m.grid.cells, m.grid.cells + MAZE_CELLS));
}

}  // namespace

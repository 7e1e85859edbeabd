/*
 * Builds small mazes for tests, either as map text with painted changes or directly as a grid of
 * tiles.
 */
#include "fixtures.h"

#include "records/tiles.h"

std::string MapText(const std::string& name, const std::vector<Paint>& paint) {
  std::vector<std::string> rows(21, std::string(77, 'P'));
  rows[0] = rows[20] = std::string(77, 'W');
  for (auto& r : rows) r[0] = r[1] = r[75] = r[76] = 'W';
  rows[9][9] = 'S';
  rows[9][39] = 'G';
  rows[1][2] = '!';
  // Later paints cover earlier ones; text running past column 77 would lengthen its row.
  for (const Paint& p : paint) rows[size_t(p.row - 1)].replace(size_t(p.col - 1), p.text.size(), p.text);
  std::string text = "; test map\nName: " + name + "\n";
  for (auto& r : rows) text += r + "\n";
  return text;
}

MazeGrid GridFrom(const std::vector<std::string>& rows) {
  MazeGrid g;
  for (uint8_t& b : g.cells) b = TILE_WALL;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      int t = TileFromKey(uint8_t(rows[r][c]));
      // A character that is no tile key becomes floor, unlike cells beyond the given rows.
      MazeSet(g, int(c + 1), int(r + 1), uint8_t(t < 0 ? TILE_FLOOR : t));
    }
  return g;
}

// Map text to grid and back.
#include "tools/mapfile.h"

#include <vector>

#include "records/tiles.h"

namespace {
// Turns map text into a grid and back. ParseMap splits the text into lines and takes them in order
// through name, optional author and rows, with `have_name` and `rows` recording how far it has
// got. The first error ends the parse with a message that opens with the source and line.
// FormatMap writes the same layout from a level.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // A last line without a newline still counts, while a closing newline adds no empty line: "a\nb"
  // and "a\nb\n" both give two lines.
  if (!cur.empty()) {
    if (cur.back() == '\r') cur.pop_back();
    lines.push_back(cur);
  }
  return lines;
}

std::string place(const std::string& source, size_t line, size_t column) {
  std::string p = source + ":" + std::to_string(line);
  if (column > 0) p += ":" + std::to_string(column);
  return p + ": ";
}

bool is_blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// A header line "Key: value"; the key is matched without regard to case.
bool header(const std::string& line, const char* key, std::string& value) {
  std::string k = key;
  if (line.size() < k.size()) return false;
  for (size_t i = 0; i < k.size(); ++i) {
    char a = line[i], b = k[i];
    if (a >= 'a' && a <= 'z') a = char(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = char(b - 'a' + 'A');
    if (a != b) return false;
  }
  size_t from = k.size();
  while (from < line.size() && line[from] == ' ') ++from;
  // Trimming stops at `from`, so a value of nothing but spaces comes out empty. Tabs are kept.
  size_t to = line.size();
  while (to > from && line[to - 1] == ' ') --to;
  value = line.substr(from, to - from);
  return true;
}

std::string shown(uint8_t c) {
  if (c >= 32 && c < 127) return std::string("'") + char(c) + "'";
  static const char hex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + hex[c >> 4] + hex[c & 15];
}
}  // namespace

bool ParseMap(const std::string& text, const std::string& source, MapLevel& out,
              std::string& error) {
  std::vector<std::string> lines = split_lines(text);
  out = MapLevel();
  MazeClear(out.grid);
  bool have_name = false;
  int rows = 0;
  size_t last_grid_line = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    size_t lineno = n + 1;
    // Holds between grid rows as well, so a line starting with ';' is never read as tiles. It
    // still counts in the line numbers.
    if (!line.empty() && line[0] == ';') continue;
    if (!have_name) {
      if (is_blank(line)) continue;
      if (!header(line, "Name:", out.name)) {
        error = place(source, lineno, 0) + "the first line must be \"Name: <level name>\"";
        return false;
      }
      if (out.name.size() > size_t(MAP_NAME_MAX)) {
        error = place(source, lineno, 0) + "the level name is longer than 50 characters";
        return false;
      }
      have_name = true;
      continue;
    }
    // Looked for only until the first row; a second Author line before that replaces the first.
    if (rows == 0 && header(line, "Author:", out.author)) {
      if (out.author.size() > size_t(MAP_AUTHOR_MAX)) {
        error = place(source, lineno, 0) + "the author is longer than 40 characters";
        return false;
      }
      continue;
    }
    // A space is a tile, so 77 spaces make a full row of Floor and must not be skipped as blank.
    // Once rows have begun, a short blank line is an error.
    if (rows == 0 && is_blank(line) && line.size() < size_t(MAZE_COLS)) continue;
    if (rows == MAZE_ROWS) {
      if (is_blank(line)) continue;
      error = place(source, lineno, 0) + "more than 21 rows";
      return false;
    }
    // One row: each byte a tile key; "\xC2\xBF" (UTF-8 for the inverted
    // question mark) is read as the RandomBonus key 0xA8.
    ++rows;
    out.row_line[rows - 1] = int(lineno);
    int col = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      uint8_t c = uint8_t(line[i]);
      // Taken before the two-byte key moves `i` on, so messages count bytes while `col` counts
      // tiles: after one such key, a bad character in tile column 2 is reported at column 3.
      size_t at = i + 1;
      if (c == 0xC2 && i + 1 < line.size() && uint8_t(line[i + 1]) == 0xBF) {
        c = 0xA8;
        ++i;
      }
      int tile = c == ' ' ? TILE_FLOOR : TileFromKey(c);
      if (tile < 0) {
        error = place(source, lineno, at) + "unknown tile character " + shown(c);
        return false;
      }
      if (++col > MAZE_COLS) {
        error = place(source, lineno, at) + "row " + std::to_string(rows) +
                " is longer than 77 columns";
        return false;
      }
      MazeSet(out.grid, col, rows, uint8_t(tile));
    }
    if (col < MAZE_COLS) {
      error = place(source, lineno, 0) + "row " + std::to_string(rows) + " has " +
              std::to_string(col) + " columns, a row needs 77";
      return false;
    }
    last_grid_line = lineno;
  }
  if (!have_name) {
    error = place(source, lines.size() + 1, 0) + "no \"Name:\" line";
    return false;
  }
  if (rows < MAZE_ROWS) {
    // Without a single row there is no grid line to name, and the last line of the text is used.
    error = place(source, last_grid_line ? last_grid_line : lines.size(), 0) + "only " +
            std::to_string(rows) + " rows, a map needs 21";
    return false;
  }
  return true;
}

std::string FormatMap(const MapLevel& level) {
  std::string text = "Name: " + level.name + "\n";
  if (!level.author.empty()) text += "Author: " + level.author + "\n";
  for (int r = 1; r <= MAZE_ROWS; ++r) {
    for (int c = 1; c <= MAZE_COLS; ++c) text += char(TileKey(MazeAt(level.grid, c, r)));
    text += "\n";
  }
  return text;
}

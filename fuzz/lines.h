#pragma once
// Fuzz input as the lines of a text file, split exactly as the platform's
// text_read_lines splits a file (LF ends a line, a CR before it is dropped, a
// last line without an end counts), so that a drop-file target sees what the
// door would see for a file holding these bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::string> FuzzLines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string cur;
  bool any = false;
  for (size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i]);
    any = true;
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
    }
  }
  if (any) {
    if (!cur.empty() && cur.back() == '\r') cur.pop_back();
    lines.push_back(cur);
  }
  return lines;
}

#pragma once
// Fuzz input as the lines of a text file, split by the platform's own
// text_split_lines (the routine text_read_lines splits a file with), so that a
// drop-file target sees what the door would see for a file holding these bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

inline std::vector<std::string> FuzzLines(const uint8_t* data, size_t size) {
  return text_split_lines(std::string_view(reinterpret_cast<const char*>(data), size));
}

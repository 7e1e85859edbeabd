#pragma once
// Bytes cut into pieces at points the fuzz input chooses, for the targets that
// check a machine gives the same result fed whole and in pieces. The pattern
// byte seeds a small generator that draws each piece's length, 0 included (an
// empty read is a piece too), up to a largest length the pattern also picks.
#include <cstdint>
#include <string_view>
#include <vector>

inline std::vector<std::string_view> FuzzPieces(std::string_view bytes, uint8_t pattern) {
  std::vector<std::string_view> pieces;
  const uint32_t largest = 1u + pattern % 24u;
  uint32_t s = pattern * 2654435761u + 1u;
  size_t at = 0;
  while (at < bytes.size()) {
    s = s * 1664525u + 1013904223u;
    const size_t n = (s >> 24) % (largest + 1);
    pieces.push_back(bytes.substr(at, n));
    at += n;
  }
  return pieces;
}

inline std::string_view FuzzView(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

#pragma once
// Test files written and read whole, in binary, header only (the fuzz targets
// and benchmarks use it too). The writer creates or truncates; a failure is
// reported, never thrown, so that a test may write where it expects no file.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// False when the file could not be written whole.
inline bool WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines, each ended by `eol`.
inline std::string JoinLines(const std::vector<std::string>& lines, const std::string& eol) {
  std::string s;
  for (const std::string& l : lines) s += l + eol;
  return s;
}

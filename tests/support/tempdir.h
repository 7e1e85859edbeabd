#pragma once
// A fresh temporary directory that the test works in (the current directory
// while it lives), removed afterwards, so tests can run in parallel.
#include <string>

struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;  // absolute, no trailing slash
  std::string old_cwd;
};

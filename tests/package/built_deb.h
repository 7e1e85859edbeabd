#pragma once
// The package that the fixture test package_deb_build made in build/package.
#include <filesystem>
#include <string>

#include "support/pty_session.h"

// Its path, "" when there is none.
inline std::string DebPath() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(pg_build_path("package"), ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("pelgrim_", 0) == 0 && e.path().extension() == ".deb") return e.path().string();
  }
  return "";
}

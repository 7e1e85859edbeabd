/*
 * Makes and enters a uniquely named directory on construction; the destructor returns to the old
 * directory before it removes the tree, and leaves the tree if that fails.
 */
#include "support/tempdir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

TempDir::TempDir() {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) old_cwd = cwd;
  std::string templ = (std::filesystem::temp_directory_path() / "pgtest.XXXXXX").string();
  char* made = mkdtemp(templ.data());
  path = made ? made : "";
  if (!path.empty() && chdir(path.c_str()) != 0) path.clear();
}

TempDir::~TempDir() {
  if (!old_cwd.empty() && chdir(old_cwd.c_str()) != 0) return;
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

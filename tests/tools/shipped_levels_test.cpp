// The shipped level set: every map in levels/ compiles, and the level file
// they make passes the check (every level readable, valid and finishable).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fixtures.h"
#include "platform/files.h"
#include "platform/testbackend.h"
#include "support/tempdir.h"
#include "tools/pglevels.h"

namespace {

std::vector<std::string> shipped_maps() {
  std::vector<std::string> maps;
  for (const auto& e : std::filesystem::directory_iterator(std::string(PG_SOURCE_DIR) + "/levels"))
    if (e.path().extension() == ".map") maps.push_back(e.path().string());
  std::sort(maps.begin(), maps.end());
  return maps;
}

TEST(ShippedLevels, BuildAndCheck) {
  tb_reset();
  TempDir dir;
  std::vector<std::string> maps = shipped_maps();
  ASSERT_GE(maps.size(), 3u);
  std::vector<std::string> args = {"build", "PLGR.LVL"};
  args.insert(args.end(), maps.begin(), maps.end());
  std::string out, err;
  ASSERT_EQ(PgLevelsRun(args, out, err, false), 0) << err;
  out.clear();
  EXPECT_EQ(PgLevelsRun({"check", "PLGR.LVL"}, out, err, false), 0) << out << err;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), long(maps.size()) + 1) << out;

  // The level file of the build, when it has been made, is the same file.
  std::string built = std::string(PG_BUILD_DIR) + "/PLGR.LVL";
  if (file_exists(built)) {
    EXPECT_EQ(ReadFile(built), ReadFile("PLGR.LVL")) << "rebuild PLGR.LVL";
    out.clear();
    EXPECT_EQ(PgLevelsRun({"check", built}, out, err, false), 0) << out;
  }
}

}  // namespace

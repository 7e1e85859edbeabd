// "pgsetup --set name=value": the settings file changed from the command
// line, needing no terminal, the SysOp's own lines kept, nothing written on a
// refusal.
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "setup/setup.h"
#include "setup_fixture.h"
#include "support/command_line.h"

namespace {

namespace fs = std::filesystem;

class SetOptionTest : public SetupDirTest {
 protected:
  static int Run(const std::vector<std::string>& args) {
    CommandLine line("pgsetup", args);
    return tb_run([&] { Setup_Main(line.argc(), line.argv()); });
  }
};

TEST_F(SetOptionTest, WritesTheSettingKeepingEveryOtherLine) {
  EXPECT_EQ(Run({"--set", "shared=yes"}), 0);
  EXPECT_EQ(ReadFile("PLGR.INI"), "shared = yes\n");
  EXPECT_FALSE(fs::exists("PLGR.CFG"));  // the configuration is not touched

  WriteFile("PLGR.INI", "; the SysOp's\r\nshared = yes\r\nnews = on\r\n");
  ASSERT_EQ(::chmod("PLGR.INI", 0640), 0);
  tb_reset();
  EXPECT_EQ(Run({"--set", "Shared = no", "--set", "shared=off"}), 0);
  EXPECT_EQ(ReadFile("PLGR.INI"), "; the SysOp's\r\nshared = off\r\nnews = on\r\n");
  EXPECT_EQ(fs::status("PLGR.INI").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_NE(tb_local_notes().find("PLGR.INI written."), std::string::npos);
}

TEST_F(SetOptionTest, RefusalsWriteNothing) {
  const std::string before = "shared = yes\n";
  struct Row {
    std::vector<std::string> args;
    int exit;
    std::string note;  // "": an argument the program takes in no command (its standard refusal)
  };
  const Row rows[] = {
      {{"--set"}, 1, "expected --set name=value, not \"--set\""},
      {{"--set", "sharde=yes"}, 1, "sharde: not a setting"},
      {{"--set", "shared=perhaps"}, 1, "shared = perhaps: not yes or no"},
      {{"--set", "=yes"}, 1, ": not a setting"},
      // All or nothing: a later refusal keeps the earlier change out too.
      {{"--set", "shared=no", "--set", "x=1"}, 1, "x: not a setting"},
      {{"--set", "shared=no", "news=1"}, 1, "expected --set name=value, not \"news=1\""},
      {{"--set", "shared"}, 2, ""},
      {{"--set", "shared=no", "extra"}, 2, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.back());
    WriteFile("PLGR.INI", before);
    tb_reset();
    EXPECT_EQ(Run(row.args), row.exit);
    EXPECT_EQ(ReadFile("PLGR.INI"), before);
    if (!row.note.empty()) {
      EXPECT_NE(tb_local_notes().find(row.note + "; PLGR.INI left as it is."), std::string::npos) << tb_local_notes();
    }
  }
  // A damaged file is not written over; the SysOp is told which line.
  WriteFile("PLGR.INI", "shared = yes\ngarbage\n");
  tb_reset();
  EXPECT_EQ(Run({"--set", "shared=no"}), 1);
  EXPECT_EQ(ReadFile("PLGR.INI"), "shared = yes\ngarbage\n");
  EXPECT_NE(tb_local_notes().find("line 2: not a setting"), std::string::npos);
  // Nor is anything that is not a file.
  fs::remove("PLGR.INI");
  fs::create_directory("PLGR.INI");
  tb_reset();
  EXPECT_EQ(Run({"--set", "shared=no"}), 1);
  EXPECT_TRUE(fs::is_directory("PLGR.INI"));
}

}  // namespace

// The configuration file on disk for the setup program: cut files, and files
// longer than one record.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "records/config_file.h"
#include "setup_fixture.h"

namespace {

// Writes configuration files that are too short or too long, then runs the strict read, the
// salvaging read and the write on them through one open handle. The strict read fails on a cut
// file, while the salvaging one fills the gaps with defaults and reports the cut through a flag.
class ConfigFileTest : public SetupDirTest {};

TEST_F(ConfigFileTest, ShortFileIsAReadErrorForTheGameAndSalvagedForSetup) {
  WriteFile(CONFIG_FILE_NAME, DefaultCfgBytes().substr(0, 60));
  RecFile f;
  ASSERT_EQ(rec_open(f, CONFIG_FILE_NAME, REC_READ_WRITE), 0);
  ConfigRecord rec;
  rec.sysop_name = "untouched";
  EXPECT_EQ(ReadConfigRecord(f, rec), 100);
  EXPECT_EQ(rec.sysop_name, "untouched");

  bool was_short = false;
  EXPECT_EQ(ReadConfigRecordSalvage(f, rec, was_short), 0);
  EXPECT_TRUE(was_short);
  EXPECT_EQ(rec.sysop_name, "Noname");
  // The colours start at byte 106, past the 60 written, so this 15 is the default.
  EXPECT_EQ(rec.highlite_color, 15);
  rec_close(f);
}

TEST_F(ConfigFileTest, LongerFileKeepsItsTailAndReadsLikeOneRecord) {
  const std::string tail = "extra bytes another tool keeps";
  WriteFile(CONFIG_FILE_NAME, DefaultCfgBytes() + tail);
  RecFile f;
  ASSERT_EQ(rec_open(f, CONFIG_FILE_NAME, REC_READ_WRITE), 0);
  ConfigRecord rec;
  // Starts true so that the false below must come from the call.
  bool was_short = true;
  ASSERT_EQ(ReadConfigRecordSalvage(f, rec, was_short), 0);
  EXPECT_FALSE(was_short);
  rec.bbs_name = "Changed";
  ASSERT_EQ(WriteConfigRecord(f, rec), 0);
  ConfigRecord again;
  ASSERT_EQ(ReadConfigRecord(f, again), 0);
  EXPECT_EQ(again.bbs_name, "Changed");
  rec_close(f);
  const std::string b = ReadFile(CONFIG_FILE_NAME);
  ASSERT_EQ(b.size(), 114 + tail.size());
  EXPECT_EQ(b.substr(114), tail);
}

}  // namespace

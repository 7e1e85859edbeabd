// The configuration record's byte layout: defaults, names and their limits,
// reserved bytes, cut files and files longer than one record.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/files.h"
#include "setup/config_record.h"
#include "setup_fixture.h"

namespace {

std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

TEST(ConfigRecord, DefaultRecordBytes) {
  const std::string b = DefaultCfgBytes();
  ASSERT_EQ(b.size(), 114u);
  EXPECT_EQ(b.substr(0, 7), "\x06Noname");
  EXPECT_EQ(b.substr(51, 11), "\x0ANoname BBS");
  EXPECT_EQ(b.substr(102, 4), std::string(4, '\0'));
  EXPECT_EQ(b.substr(106), Bytes({15, 0, 11, 0, 9, 0, 1, 0}));
}

TEST(ConfigRecord, EncodeDecodeKeepsEveryField) {
  ConfigRecord rec;
  rec.sysop_name = std::string(50, 'S');
  rec.bbs_name = "";
  rec.reserved = {0xDE, 0xAD, 0x00, 0xFF};
  rec.highlite_color = 300;  // a hand-made value is kept as it is
  rec.text_color = -2;
  rec.prompt_color = 0;
  rec.bar_color = 9;
  const std::string b = EncodeCfg(rec);
  EXPECT_EQ(static_cast<uint8_t>(b[0]), 50);
  EXPECT_EQ(b[51], '\0');
  EXPECT_EQ(b.substr(102, 4), Bytes({0xDE, 0xAD, 0x00, 0xFF}));
  EXPECT_EQ(b.substr(106), Bytes({0x2C, 0x01, 0xFE, 0xFF, 0, 0, 9, 0}));

  ConfigRecord back;
  EXPECT_TRUE(DecodeConfigRecord(reinterpret_cast<const uint8_t*>(b.data()), b.size(), back));
  EXPECT_EQ(back.sysop_name, rec.sysop_name);
  EXPECT_EQ(back.bbs_name, "");
  EXPECT_EQ(back.reserved, rec.reserved);
  EXPECT_EQ(back.highlite_color, 300);
  EXPECT_EQ(back.text_color, -2);
  EXPECT_EQ(back.bar_color, 9);
}

TEST(ConfigRecord, LengthAboveFiftyIsCutAndNeverReadsIntoTheNextField) {
  std::string b = DefaultCfgBytes();
  b[0] = static_cast<char>(255);
  std::memset(b.data() + 1, 'x', 50);
  b[51] = static_cast<char>(200);
  ConfigRecord rec;
  DecodeConfigRecord(reinterpret_cast<const uint8_t*>(b.data()), b.size(), rec);
  EXPECT_EQ(rec.sysop_name, std::string(50, 'x'));
  EXPECT_EQ(rec.bbs_name.size(), 50u);
  EXPECT_EQ(rec.bbs_name.substr(0, 10), "Noname BBS");
  // Written back, the length byte says 50.
  EXPECT_EQ(static_cast<uint8_t>(EncodeCfg(rec)[0]), 50);
}

// A cut file: every field still wholly or partly there is taken, the rest
// keeps the defaults.
struct CutCase {
  size_t n;
  std::string sysop, bbs;
  int reserved0, highlite, bar;
};

TEST(ConfigRecord, CutFileKeepsWhatItHolds) {
  ConfigRecord full;
  full.sysop_name = "Jane Sysop";
  full.bbs_name = "The Board";
  full.reserved = {7, 7, 7, 7};
  full.highlite_color = 12;
  full.text_color = 3;
  full.prompt_color = 4;
  full.bar_color = 5;
  const std::string b = EncodeCfg(full);
  const CutCase cases[] = {
      {0, "Noname", "Noname BBS", 0, 15, 1},
      {1, "", "Noname BBS", 0, 15, 1},              // length byte only: no characters
      {5, "Jane", "Noname BBS", 0, 15, 1},          // name cut at the file's end
      {11, "Jane Sysop", "Noname BBS", 0, 15, 1},   // whole name, nothing after it
      {61, "Jane Sysop", "The Board", 0, 15, 1},    // names complete
      {103, "Jane Sysop", "The Board", 7, 15, 1},   // one reserved byte
      {107, "Jane Sysop", "The Board", 7, 15, 1},   // half a colour is no colour
      {108, "Jane Sysop", "The Board", 7, 12, 1},
      {113, "Jane Sysop", "The Board", 7, 12, 1},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.n);
    ConfigRecord rec = DefaultConfigRecord();
    EXPECT_FALSE(DecodeConfigRecord(reinterpret_cast<const uint8_t*>(b.data()), c.n, rec));
    EXPECT_EQ(rec.sysop_name, c.sysop);
    EXPECT_EQ(rec.bbs_name, c.bbs);
    EXPECT_EQ(rec.reserved[0], c.reserved0);
    EXPECT_EQ(rec.reserved[1], c.n >= 104 ? 7 : 0);
    EXPECT_EQ(rec.highlite_color, c.highlite);
    EXPECT_EQ(rec.bar_color, c.bar);
  }
}

// The bytes behind a name's length belong to no field: written back as they
// were read behind a name that is still the one read, zero behind any other.
TEST(ConfigRecord, BytesBehindAnUnchangedNameAreWrittenBackAsRead) {
  std::string b = EncodeCfg(DefaultConfigRecord());
  for (size_t i = 7; i < 51; ++i) b[i] = static_cast<char>(0xA0 + i % 16);
  for (size_t i = 62; i < 102; ++i) b[i] = 'j';
  ConfigRecord rec;
  ASSERT_TRUE(DecodeConfigRecord(reinterpret_cast<const uint8_t*>(b.data()), b.size(), rec));
  EXPECT_EQ(EncodeCfg(rec), b);

  rec.bbs_name = "My BBS";
  std::string want = b;
  want[51] = 6;
  want.replace(52, 50, "My BBS" + std::string(44, '\0'));
  EXPECT_EQ(EncodeCfg(rec), want);

  // A length byte above 50 is no longer the name read: written as 50.
  b[0] = static_cast<char>(200);
  ASSERT_TRUE(DecodeConfigRecord(reinterpret_cast<const uint8_t*>(b.data()), b.size(), rec));
  EXPECT_EQ(static_cast<uint8_t>(EncodeCfg(rec)[0]), 50);
  EXPECT_EQ(EncodeCfg(rec).substr(1, 50), b.substr(1, 50));
}

class ConfigFileTest : public SetupDirTest {};

TEST_F(ConfigFileTest, ShortFileIsAReadErrorForTheGameAndSalvagedForSetup) {
  WriteFileBytes(CONFIG_FILE_NAME, DefaultCfgBytes().substr(0, 60));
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
  EXPECT_EQ(rec.highlite_color, 15);
  rec_close(f);
}

TEST_F(ConfigFileTest, LongerFileKeepsItsTailAndReadsLikeOneRecord) {
  const std::string tail = "extra bytes another tool keeps";
  WriteFileBytes(CONFIG_FILE_NAME, DefaultCfgBytes() + tail);
  RecFile f;
  ASSERT_EQ(rec_open(f, CONFIG_FILE_NAME, REC_READ_WRITE), 0);
  ConfigRecord rec;
  bool was_short = true;
  ASSERT_EQ(ReadConfigRecordSalvage(f, rec, was_short), 0);
  EXPECT_FALSE(was_short);
  rec.bbs_name = "Changed";
  ASSERT_EQ(WriteConfigRecord(f, rec), 0);
  ConfigRecord again;
  ASSERT_EQ(ReadConfigRecord(f, again), 0);
  EXPECT_EQ(again.bbs_name, "Changed");
  rec_close(f);
  const std::string b = ReadFileBytes(CONFIG_FILE_NAME);
  ASSERT_EQ(b.size(), 114 + tail.size());
  EXPECT_EQ(b.substr(114), tail);
}

}  // namespace

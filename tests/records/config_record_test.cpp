// The configuration record's byte layout: defaults, names and their limits,
// reserved bytes, and what a cut record still holds.
#include <gtest/gtest.h>

#include <cstring>

#include "records/config_record.h"

namespace {

std::string EncodeCfg(const ConfigRecord& rec) {
  const ConfigBytes b = EncodeConfigRecord(rec);
  return std::string(b.begin(), b.end());
}

std::string DefaultCfgBytes() { return EncodeCfg(DefaultConfigRecord()); }

std::span<const uint8_t> Span(const std::string& b, size_t n) {
  return std::span(reinterpret_cast<const uint8_t*>(b.data()), n);
}
std::span<const uint8_t> Span(const std::string& b) { return Span(b, b.size()); }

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

  const std::optional<ConfigRecord> got = DecodeConfigRecord(Span(b));
  ASSERT_TRUE(got);
  const ConfigRecord& back = *got;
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
  const ConfigRecord rec = *DecodeConfigRecord(Span(b));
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
    EXPECT_FALSE(DecodeConfigRecord(Span(b, c.n)));  // the game refuses a cut record
    const ConfigRecord rec = DecodeConfigRecordCut(Span(b, c.n), DefaultConfigRecord());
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
  ASSERT_TRUE(DecodeConfigRecord(Span(b)));
  ConfigRecord rec = *DecodeConfigRecord(Span(b));
  EXPECT_EQ(EncodeCfg(rec), b);

  rec.bbs_name = "My BBS";
  std::string want = b;
  want[51] = 6;
  want.replace(52, 50, "My BBS" + std::string(44, '\0'));
  EXPECT_EQ(EncodeCfg(rec), want);

  // A length byte above 50 is no longer the name read: written as 50.
  b[0] = static_cast<char>(200);
  ASSERT_TRUE(DecodeConfigRecord(Span(b)));
  rec = *DecodeConfigRecord(Span(b));
  EXPECT_EQ(static_cast<uint8_t>(EncodeCfg(rec)[0]), 50);
  EXPECT_EQ(EncodeCfg(rec).substr(1, 50), b.substr(1, 50));
}

}  // namespace

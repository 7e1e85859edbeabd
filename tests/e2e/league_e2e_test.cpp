// A league of three boards on one machine, each game directory with its own
// binkd on a loopback port: the hub and two members that poll it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/binkd_link.h"
#include "support/files.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

class LeagueE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (binkd_program().empty()) GTEST_SKIP() << "binkd is not installed (Debian's binkd package)";
    const char* ids[3] = {"hub", "east", "west"};
    for (int i = 0; i < 3; i++) {
      BinkdBoard& b = boards_[i];
      b.id = ids[i];
      b.address = "2:5/" + std::to_string(i + 1) + "@leaguenet";
      b.dir = dir_.path + "/" + b.id;
      b.outbound = b.dir + "/outbound";
      b.inbound = b.dir + "/inbound";
      b.port = binkd_free_port();
      ASSERT_GT(b.port, 0);
      fs::create_directories(b.dir);
    }
    binkd_configure(hub(), {east(), west()}, true);
    for (BinkdBoard* m : {&east(), &west()}) binkd_configure(*m, {hub()}, false);
    for (BinkdBoard& b : boards_) ASSERT_TRUE(binkd_start(b)) << b.id << "\n" << binkd_log(b);
  }
  void TearDown() override {
    for (BinkdBoard& b : boards_) binkd_stop(b);
  }
  BinkdBoard& hub() { return boards_[0]; }
  BinkdBoard& east() { return boards_[1]; }
  BinkdBoard& west() { return boards_[2]; }
  void Poll(const BinkdBoard& member) { ASSERT_TRUE(binkd_poll(member, hub())) << binkd_log(member); }

  TempDir dir_;
  BinkdBoard boards_[3];
};

// The transport alone: what a member puts in its outbound reaches the hub's
// secure inbound, what the hub puts in a member's box reaches that member,
// whole, and the boxes are empty afterwards.
TEST_F(LeagueE2e, MailersCarryFilesBetweenTheBoxes) {
  WriteFile(east().outbound + "/from-east", "east's file");
  WriteFile(west().outbound + "/from-west", "west's file");
  WriteFile(hub().outbound + "/east/to-east", "for east");
  WriteFile(hub().outbound + "/west/to-west", "for west");
  Poll(east());
  Poll(west());
  EXPECT_EQ(ReadFile(hub().inbound + "/from-east"), "east's file");
  EXPECT_EQ(ReadFile(hub().inbound + "/from-west"), "west's file");
  EXPECT_EQ(ReadFile(east().inbound + "/to-east"), "for east");
  EXPECT_EQ(ReadFile(west().inbound + "/to-west"), "for west");
  EXPECT_FALSE(fs::exists(east().inbound + "/to-west"));
  for (const std::string& box : {east().outbound, west().outbound, hub().outbound + "/east"})
    EXPECT_TRUE(fs::is_empty(box)) << box;
}

}  // namespace

// The transporter sequence: its six phases with their glyphs, the round trip,
// and the row-order search for the destination.
#include "play_fixture.h"

namespace play_test {
namespace {

class TransporterTest : public PlayTest {
 protected:
  // Runs the whole sequence from the player's cell; the bytes of each phase.
  std::vector<std::string> Transport() {
    std::vector<std::string> phases;
    EXPECT_FALSE(ApplyTileEffect());
    EXPECT_TRUE(GameState.OnTransporter);
    Take();
    for (int i = 0; i < 6; i++) {
      TransporterStep();
      phases.push_back(Take());
    }
    EXPECT_FALSE(GameState.OnTransporter);
    EXPECT_EQ(GameState.TransporterPhase, 0);
    return phases;
  }
};

TEST_F(TransporterTest, RoundTripWithItsSixPhases) {
  Play({"#########", "#ST  .  #", "#     t #", "#G!######"});
  GameState.PlayerPos = {3, 2};
  std::vector<std::string> p = Transport();
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0], At(3, 2) + ANSI_WHITE + "\x01");
  EXPECT_EQ(p[1], At(3, 2) + "\xF9");
  EXPECT_EQ(p[2], At(3, 2) + "\xFA");
  // The departure cell shows its tile again; the player appears at the other end.
  EXPECT_EQ(p[3], At(3, 2) + ANSI_LIGHT_RED + "\xAF" + At(7, 3) + ANSI_WHITE + "\xFA");
  EXPECT_EQ(p[4], At(7, 3) + "\xF9");
  EXPECT_EQ(p[5], At(7, 3) + "\x01");
  EXPECT_EQ(GameState.PlayerPos, (GamePos{7, 3}));

  // Still standing on the arrival transporter: the next tile effect sends him back.
  Transport();
  EXPECT_EQ(GameState.PlayerPos, (GamePos{3, 2}));
}

TEST_F(TransporterTest, OneTransport2AndTwoTransport1) {
  // Row order (rows outer) puts (10,2) before (3,5); column order would not.
  Play({"############",
        "#S       T #",
        "#          #",
        "#     t    #",
        "# T        #",
        "#G!#########"});
  GameState.PlayerPos = {10, 2};
  Transport();
  EXPECT_EQ(GameState.PlayerPos, (GamePos{7, 4}));
  GameState.PlayerPos = {3, 5};
  Transport();
  EXPECT_EQ(GameState.PlayerPos, (GamePos{7, 4}));
  Transport();
  EXPECT_EQ(GameState.PlayerPos, (GamePos{3, 5})) << "the later Transport1 in row order";
}

TEST_F(TransporterTest, NoOtherEndLeavesThePlayerWhereHeIs) {
  Play({"######", "#ST  #", "#G!###"});
  GameState.PlayerPos = {3, 2};
  Transport();
  EXPECT_EQ(GameState.PlayerPos, (GamePos{3, 2}));
}

}  // namespace
}  // namespace play_test

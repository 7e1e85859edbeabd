// Arrows: the count field's three forms, the flight and where it stops, and
// which ghost an arrow hits.
#include "platform/console.h"
#include "play_fixture.h"

namespace play_test {
namespace {

// Screen row 22 from column 68, the arrow-count field.
std::string CountField() { return tb_screen_row(22).substr(67, 9); }
// Ghosts out of the way, walled in at the far right.
void ParkGhosts() {
  for (int g = 0; g < GHOST_COUNT; g++) {
    GamePos p{70 + 2 * g, 2};
    MazeSet(GameState.PlayGrid, p.col, p.row, TILE_FLOOR);
    GameState.GhostPos[g] = p;
  }
}

class ShotsTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    GameState.PlayGrid = MakeGrid({
        "##########",
        "#        #",
        "#  v     #",
        "#        #",
        "#        #",
        "##########",
    });
    ParkGhosts();
    GameState.PlayerPos = {4, 4};
  }
};

TEST_F(ShotsTest, OneArrowLoadFireAndTheBareRule) {
  GameState.Shots = 1;
  RunBody([] { ToggleLoaded(); });
  EXPECT_TRUE(GameState.ShotLoaded);
  EXPECT_EQ(CountField(),
            "\xC4"
            "Loaded!"
            "\xC4");
  EXPECT_EQ(con_cell_attr(69, 22) & 15, GameColors.HighliteColor);

  RunBody([] { ToggleLoaded(); });  // unloading shows the count again
  EXPECT_FALSE(GameState.ShotLoaded);
  EXPECT_EQ(CountField(), "Shots: 01");
  RunBody([] { ToggleLoaded(); });

  RunBody([] { FireShot('6'); });
  EXPECT_TRUE(GameState.ShotFlying);
  EXPECT_FALSE(GameState.ShotLoaded);
  EXPECT_EQ(GameState.Shots, 0);
  EXPECT_EQ(GameState.ShotPos, (GamePos{4, 4}));  // no step yet
  EXPECT_EQ(CountField(), std::string(9, '\xC4'));
  EXPECT_EQ(con_cell_attr(68, 22) & 15, GameColors.BarColor);

  // No loading while the arrow flies, even with another one in hand, nor
  // once none are left.
  GameState.Shots = 1;
  RunBody([] { ToggleLoaded(); });
  EXPECT_FALSE(GameState.ShotLoaded);
  GameState.Shots = 0;
  GameState.ShotFlying = false;
  Sent();
  RunBody([] { ToggleLoaded(); });
  EXPECT_FALSE(GameState.ShotLoaded);
  EXPECT_EQ(Sent(), "");
}

TEST_F(ShotsTest, NoLoadingOnATransporter) {
  GameState.Shots = 2;
  GameState.OnTransporter = true;
  RunBody([] { ToggleLoaded(); });
  EXPECT_FALSE(GameState.ShotLoaded);
}

TEST_F(ShotsTest, ArrowFlightAndDrawing) {
  GameState.Shots = 3;
  RunBody([] { FireShot('6'); });
  EXPECT_EQ(CountField(), "Shots: 02");
  Sent();
  RunBody([] { ShotStep(); });
  EXPECT_EQ(GameState.ShotPos, (GamePos{5, 4}));
  // The player's cell is not repainted; the arrow is drawn in red.
  EXPECT_EQ(Sent(), At(5, 4) + Fg(4) + "-");
  RunBody([] { ShotStep(); });
  EXPECT_EQ(tb_screen_row(4).substr(4, 2), " -");  // the left cell repainted
}

TEST_F(ShotsTest, ArrowAtAnAdjacentWallLeavesNoTrace) {
  GameState.PlayerPos = {9, 4};
  GameState.Shots = 1;
  RunBody([] { FireShot('6'); });
  Sent();
  RunBody([] { ShotStep(); });
  EXPECT_FALSE(GameState.ShotFlying);
  EXPECT_EQ(Sent(), "");  // the player's cell is not drawn over either
}

TEST_F(ShotsTest, StoppingTilesPerDirection) {
  struct Case {
    const char* what;
    GamePos from;
    DirKey d;
    char tile;  // on the cell the arrow enters first
    bool flies_on;
  };
  const Case cases[] = {
      {"down through a OneWayDown", {4, 2}, '2', 'v', true},
      {"up into a OneWayDown", {4, 4}, '8', 'v', false},
      {"up through a OneWayUp", {4, 4}, '8', '^', true},
      {"right into a OneWayLeft", {3, 3}, '6', '<', false},
      {"left through a OneWayLeft", {5, 3}, '4', '<', true},
      {"down-right into a OneWayUp", {3, 2}, '3', '^', false},
      {"down-right through a OneWayDown", {3, 2}, '3', 'v', true},
      {"up-left into a OneWayRight", {5, 4}, '7', '>', false},
      {"a key wall stops it, key or not", {3, 3}, '6', '3', false},
      {"items are flown over", {3, 3}, '6', '-', true},
      {"a transporter is flown over", {3, 3}, '6', 'T', true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    con_clrscr();
    MazeSet(GameState.PlayGrid, 4, 3, TileOfChar(k.tile));
    GameState.KeyOneHeld = true;
    GameState.PlayerPos = k.from;
    GameState.Shots = 1;
    RunBody([&] { FireShot(k.d); });
    RunBody([] { ShotStep(); });
    EXPECT_EQ(GameState.ShotFlying, k.flies_on);
    if (k.flies_on) {
      EXPECT_EQ(GameState.ShotPos, (GamePos{4, 3}));
      EXPECT_NE(tb_screen_row(3)[3], TileGlyph(TileOfChar(k.tile)));  // the arrow shows
    } else {
      EXPECT_EQ(tb_screen_row(3)[3], ' ');  // the blocking cell is not drawn
    }
  }
}

TEST_F(ShotsTest, ArrowLeavingTheGridStops) {
  GameState.PlayGrid = MakeGrid({"  "});
  MazeSet(GameState.PlayGrid, 1, 1, TILE_FLOOR);
  GameState.PlayerPos = {1, 1};
  GameState.Shots = 1;
  RunBody([] { FireShot('7'); });
  RunBody([] { ShotStep(); });
  EXPECT_FALSE(GameState.ShotFlying);
}

TEST_F(ShotsTest, HitsOnlyTheFirstNonReturningGhostOnTheCell) {
  struct Case {
    const char* what;
    bool returning[GHOST_COUNT];
    int hit;  // -1 none
  };
  const Case cases[] = {
      {"two ghosts on the cell: the first in ghost order", {false, false, false, false}, 1},
      {"a returning ghost is flown through", {false, true, false, false}, 2},
      {"only returning ghosts: no hit", {false, true, true, false}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ParkGhosts();
    GameState.GhostPos[1] = GameState.GhostPos[2] = {5, 4};
    for (int g = 0; g < GHOST_COUNT; g++) GameState.GhostReturning[g] = k.returning[g];
    GameState.GhostsKilled = 0;
    GameState.PlayerPos = {4, 4};
    GameState.Shots = 1;
    RunBody([] { FireShot('6'); });
    RunBody([] { ShotStep(); });
    EXPECT_EQ(GameState.ShotFlying, k.hit < 0);
    EXPECT_EQ(GameState.GhostsKilled, k.hit < 0 ? 0 : 1);
    for (int g = 1; g <= 2; g++)
      EXPECT_EQ(GameState.GhostReturning[g], k.returning[g] || g == k.hit);
    EXPECT_EQ(tb_screen_row(4)[4], '-');  // drawn also on the step that hit
  }
}

}  // namespace
}  // namespace play_test

// Ghost decisions on small fixtures: an open room (columns 2..20, rows 2..12)
// with single-cell pockets to the right, where ghosts that must stay out of
// the way are walled in.
#include <tuple>

#include "game/engine/random.h"
#include "platform/console.h"
#include "play_fixture.h"

namespace play_test {
namespace {

// Places the ghosts and the player in a small room, runs GhostStep and checks where the ghosts end
// up, how they are coloured and what is drawn in the cells they leave. Room must be called again
// after GameStateStart or Reset, before tiles are changed, so that each case starts from the same
// maze. Where a draw decides the move, the test seeds the generator, looks at the draw itself and
// derives the expected cell from it.
std::string Cell(int x, int y) { return std::string(1, static_cast<char>(con_cell_char(x, y))); }
int CellFg(int x, int y) { return con_cell_attr(x, y) & 15; }

// The pockets lie at least two columns or a row and a column apart, so no pocket opens into
// another. Most tests give ghost g the pocket with the same index; the last two serve the spacing
// cases, which need a ghost on row 6 or row 7.
const GamePos kPockets[] = {{32, 2}, {34, 2}, {36, 2}, {38, 2}, {32, 6}, {34, 7}};

class GhostTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    Room();
  }
  static void Room() {
    std::vector<std::string> art(1, std::string(21, '#'));
    for (int r = 2; r <= 12; r++) art.push_back("#" + std::string(19, ' ') + "#");
    // Assigning a whole new grid also removes the walls and tiles an earlier case put in.
    GameState.PlayGrid = MakeGrid(art);
    for (const GamePos& p : kPockets) MazeSet(GameState.PlayGrid, p.col, p.row, TILE_FLOOR);
  }
  static void Frighten(double seconds_left) {
    GameState.PowerPelletSeconds = 12;
    // Moves the start of the power pellet into the past: with 10 seconds left it began 2 seconds
    // ago. The length is set to 12 here, so the sum holds at any difficulty.
    GameState.PowerStart = GameClock() - (12 - seconds_left);
  }
};

// One row of the decision table: the positions before a single step and the cell one ghost must
// stand on after it. The texts number ghosts from 1 while g counts from 0, so "ghost 2" is g = 1.
struct DecisionCase {
  const char* what;
  GamePos player;
  GamePos ghosts[GHOST_COUNT];
  std::vector<std::tuple<int, int, char>> tiles;  // cells changed from the room
  bool frightened;
  bool returning;  // the ghost under test
  GamePos home;    // GhostStart
  DirKey last;     // LastGhostDir
  int g;           // ghost under test, 0-based
  GamePos expect;
  bool no_draw;  // the whole step draws no number
};

// clang-format off
const DecisionCase kDecisions[] = {
    {"same column, free cell towards the player: no draw", {10, 10},
     {{10, 4}, {10, 4}, {10, 4}, {10, 4}}, {}, false, false, {}, 0, 0, {10, 5}, true},
    {"same row, free cell towards the player: no draw", {15, 6},
     {{5, 6}, {5, 6}, {5, 6}, {5, 6}}, {}, false, false, {}, 0, 0, {6, 6}, true},
    {"an arrows cell is never aimed at: the last direction leads away", {15, 6},
     {{5, 6}, {32, 2}, {34, 2}, {36, 2}}, {{6, 6, '-'}, {5, 5, '#'}, {5, 7, '#'}}, false,
     false, {}, '4', 0, {4, 6}, false},
    {"the candidate list may step onto an arrows cell", {15, 6},
     {{5, 6}, {32, 2}, {34, 2}, {36, 2}}, {{6, 6, '-'}, {5, 5, '#'}, {5, 7, '#'}}, false,
     false, {}, '6', 0, {6, 6}, false},
    {"spacing: ghost 1 stood on row 6, ghost 2 at (10,5) falls back on the list", {10, 9},
     {{32, 6}, {10, 5}, {36, 2}, {38, 2}}, {}, false, false, {}, '8', 1, {10, 4}, false},
    {"spacing: ghost 1 on row 7 does not stop ghost 2 going down", {10, 9},
     {{34, 7}, {10, 5}, {36, 2}, {38, 2}}, {}, false, false, {}, '8', 1, {10, 6}, false},
    {"fleeing in the player's row: away from him", {3, 6},
     {{8, 6}, {8, 6}, {8, 6}, {8, 6}}, {}, true, false, {}, 0, 0, {9, 6}, true},
    {"fleeing in the player's column: away from him", {8, 3},
     {{8, 8}, {8, 8}, {8, 8}, {8, 8}}, {}, true, false, {}, 0, 0, {8, 9}, true},
    {"a walled-in ghost stays where it is", {10, 10},
     {{36, 2}, {32, 2}, {34, 2}, {38, 2}}, {}, false, false, {}, '2', 0, {36, 2}, false},
    {"returning in the start's row: towards it", {3, 3},
     {{10, 8}, {32, 2}, {34, 2}, {36, 2}}, {{15, 8, 'G'}}, false, true, {15, 8}, 0, 0,
     {11, 8}, false},
    {"returning with a wall towards the start: goes round it", {3, 3},
     {{10, 8}, {32, 2}, {34, 2}, {36, 2}}, {{15, 8, 'G'}, {11, 8, '#'}}, false, true,
     {15, 8}, 0, 0, {10, 7}, false},
};
// clang-format on

TEST_F(GhostTest, DecisionsOnSmallFixtures) {
  for (const DecisionCase& k : kDecisions) {
    SCOPED_TRACE(k.what);
    GameStateStart();
    Room();
    // Each tuple is column, row and tile character; this has to follow Room, which would overwrite
    // the changes.
    for (auto [c, r, ch] : k.tiles) MazeSet(GameState.PlayGrid, c, r, TileOfChar(ch));
    GameState.PlayerPos = k.player;
    for (int g = 0; g < GHOST_COUNT; g++) GameState.GhostPos[g] = k.ghosts[g];
    GameState.GhostReturning[k.g] = k.returning;
    GameState.GhostStart = k.home;
    // The last direction steers the candidate list. With the arrows cell at (6, 6) and walls above
    // and below (5, 6), '4' sends the ghost left to (4, 6) and '6' sends it right onto the arrows.
    GameState.LastGhostDir = k.last;
    if (k.frightened) Frighten(10);
    Randomize();
    const uint32_t seed = RandSeed;
    RunBody([] { GhostStep(); });
    EXPECT_EQ(GameState.GhostPos[k.g].col, k.expect.col);
    // In the first spacing case a step down from (10, 5) would put ghost 2 on row 6, where ghost 1
    // stood, so it goes up to (10, 4). With ghost 1 on row 7 the same step down is allowed.
    EXPECT_EQ(GameState.GhostPos[k.g].row, k.expect.row);
    if (k.no_draw) {
      // A draw moves RandSeed on, so an unchanged seed proves that none was made. The cases that
      // ask for this put all four ghosts on one cell, because a draw by any of them would show.
      EXPECT_EQ(RandSeed, seed);
    }
  }
}

// Away from the player on both axes the draw decides: above 50 the horizontal
// escape wins, otherwise the vertical one. Several times of day cover both.
TEST_F(GhostTest, FleeingDiagonallyAwayFollowsTheDraw) {
  bool seen[2] = {false, false};
  // Stops as soon as both outcomes have been seen, with 40 starting times as the limit.
  for (int t = 0; t < 40 && !(seen[0] && seen[1]); t++) {
    TbOptions o;
    // Randomize depends on the time of day, so each pass shifts it a little to get another draw.
    o.time_of_day = 12 * 3600.0 + t * 0.37;
    Reset(o);
    Room();
    GameState.PlayerPos = {5, 5};
    GameState.GhostPos[0] = {10, 10};
    for (int g = 1; g < GHOST_COUNT; g++) GameState.GhostPos[g] = kPockets[g];
    Frighten(10);
    Randomize();
    // Looks at the draw that the expected move is based on. The test counts on the step deciding
    // by the same number, so no waiting belongs between Randomize and the step.
    const bool above = Random(100) > 50;
    seen[above] = true;
    RunBody([] { GhostStep(); });
    // The player at (5, 5) is up and to the left of the ghost at (10, 10), so the two ways out are
    // right to (11, 10) and down to (10, 11).
    const GamePos expect = above ? GamePos{11, 10} : GamePos{10, 11};
    EXPECT_EQ(GameState.GhostPos[0], expect) << "draw above 50: " << above;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

// The chasing ghost that leaves the player's column sideways takes the left
// side when both pass.
TEST_F(GhostTest, SidewaysOutOfThePlayersColumnPrefersLeft) {
  for (int t = 0; t < 40; t++) {
    TbOptions o;
    o.time_of_day = 9 * 3600.0 + t * 0.29;
    Reset(o);
    Room();
    // Without this wall the ghost at (10, 6) would simply go down its column towards the player
    // and no sideways choice would arise.
    MazeSet(GameState.PlayGrid, 10, 7, TILE_WALL);  // between the ghost and the player
    GameState.PlayerPos = {10, 10};
    GameState.GhostPos[0] = {10, 6};
    for (int g = 1; g < GHOST_COUNT; g++) GameState.GhostPos[g] = kPockets[g];
    GameState.LastGhostDir = '8';
    Randomize();
    const bool above = Random(100) > 50;
    // Both (9, 6) and (11, 6) are Floor, so ending on column 9 shows the preference for the left.
    RunBody([] { GhostStep(); });
    // Without the draw the candidate list applies its first entry, up.
    const GamePos expect = above ? GamePos{9, 6} : GamePos{10, 5};
    ASSERT_EQ(GameState.GhostPos[0], expect) << "draw above 50: " << above;
  }
}

TEST_F(GhostTest, ReturningGhostParksOnTheStartWhileThePowerPelletLasts) {
  MazeSet(GameState.PlayGrid, 10, 8, TILE_GHOST_START);
  GameState.GhostStart = {10, 8};
  GameState.GhostPos[0] = {10, 8};
  for (int g = 1; g < GHOST_COUNT; g++) GameState.GhostPos[g] = kPockets[g];
  GameState.GhostReturning[0] = true;
  GameState.PlayerPos = {3, 3};
  Frighten(8);
  // Several steps, to show that the ghost stays parked and does not leave again after one.
  for (int step = 0; step < 3; step++) RunBody([] { GhostStep(); });
  EXPECT_EQ(GameState.GhostPos[0], (GamePos{10, 8}));
  EXPECT_TRUE(GameState.GhostReturning[0]);
  EXPECT_EQ(Cell(10, 8), "\xFE");  // the Ghost Start tile, no ghost drawn
  EXPECT_EQ(CellFg(10, 8), 3);

  GameState.PowerStart = 0;  // the power pellet is over
  RunBody([] { GhostStep(); });
  // The first step after the power pellet only turns the ghost back into a chasing one, drawn in
  // its own colour on the spot. It takes the step after that to move it off the start.
  EXPECT_EQ(GameState.GhostPos[0], (GamePos{10, 8}));
  EXPECT_FALSE(GameState.GhostReturning[0]);
  EXPECT_EQ(Cell(10, 8), "\xEA");
  EXPECT_EQ(CellFg(10, 8), GameState.GhostColour[0]);
  RunBody([] { GhostStep(); });
  EXPECT_NE(GameState.GhostPos[0], (GamePos{10, 8}));  // chasing again
}

TEST_F(GhostTest, ColoursByStateAndPowerPelletTimeLeft) {
  struct Case {
    const char* what;
    double power_left;  // < 0: no power pellet
    bool returning;
    int colour;
  };
  const Case cases[] = {
      {"chasing: its own colour", -1, false, 13},
      {"frightened: blue", 9, false, 1},
      {"frightened, last three seconds: light blue", 2.5, false, 9},
      {"returning away from the start: dark grey", -1, true, 8},
      {"returning while frightened: dark grey", 9, true, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameStateStart();
    Room();
    // The start lies away from the pockets, so the returning ghost under test is never at home,
    // where it would not be drawn at all.
    GameState.GhostStart = {15, 8};
    MazeSet(GameState.PlayGrid, 15, 8, TILE_GHOST_START);
    for (int g = 0; g < GHOST_COUNT; g++) GameState.GhostPos[g] = kPockets[g];
    GameState.GhostReturning[2] = k.returning;
    // A negative value leaves the power pellet off. Of the others, 9 lies outside the last three
    // seconds and 2.5 inside them.
    if (k.power_left >= 0) Frighten(k.power_left);
    RunBody([] { GhostStep(); });
    // Walled in, the ghost cannot move, so its cell is known whatever the step decides.
    const GamePos p = kPockets[2];  // ghost 3 (light magenta) stays in its pocket
    EXPECT_EQ(Cell(p.col, p.row), "\xEA");
    EXPECT_EQ(CellFg(p.col, p.row), k.colour);
  }
}

// A ghost step repaints the cell it leaves with its tile.
TEST_F(GhostTest, TheLeftCellShowsItsTileAgain) {
  MazeSet(GameState.PlayGrid, 10, 4, TILE_PELLET);
  // All ghosts start on the pellet and go down towards the player together; one left behind would
  // hide the repainted tile.
  for (int g = 0; g < GHOST_COUNT; g++) GameState.GhostPos[g] = {10, 4};
  GameState.PlayerPos = {10, 10};
  RunBody([] { GhostStep(); });
  EXPECT_EQ(Cell(10, 4), "\xF9");
  EXPECT_EQ(Cell(10, 5), "\xEA");
}

}  // namespace
}  // namespace play_test

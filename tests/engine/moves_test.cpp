// The player's moves: walls, one-way walls (straight and diagonal), key walls,
// Expert's refusal of diagonals and the transporter's lock.
#include "play_fixture.h"

namespace play_test {
namespace {

class MovesTest : public PlayTest {};

// The player at (3,3) with one tile at the neighbour in direction d and Floor
// all around; the result is where he ends.
struct OneWayCase {
  char tile;  // '<' '>' '^' 'v'
  DirKey d;
  bool enters;  // ends on the one-way cell, else stays put
};

GamePos Neighbour(DirKey d) {
  int dc = 0, dr = 0;
  DirectionOffset(d, dc, dr);
  return {3 + dc, 3 + dr};
}

TEST_F(MovesTest, OneWayWallsStraightAndDiagonal) {
  const OneWayCase cases[] = {
      // Straight: blocked only by the arrow pointing against the move.
      {'<', '8', true}, {'<', '2', true}, {'<', '4', true}, {'<', '6', false},
      {'>', '8', true}, {'>', '2', true}, {'>', '4', false}, {'>', '6', true},
      {'^', '8', true}, {'^', '2', false}, {'^', '4', true}, {'^', '6', true},
      {'v', '8', false}, {'v', '2', true}, {'v', '4', true}, {'v', '6', true},
      // Diagonal: only an arrow that is one of the move's two components.
      {'<', '7', true}, {'<', '1', true}, {'<', '9', false}, {'<', '3', false},
      {'>', '9', true}, {'>', '3', true}, {'>', '7', false}, {'>', '1', false},
      {'^', '7', true}, {'^', '9', true}, {'^', '1', false}, {'^', '3', false},
      {'v', '1', true}, {'v', '3', true}, {'v', '7', false}, {'v', '9', false},
  };
  for (const OneWayCase& c : cases) {
    Play({"#######", "#     #", "#     #", "#     #", "#     #", "#######"});
    GamePos n = Neighbour(c.d);
    MazeSet(GameState.PlayGrid, n.col, n.row, TileOfChar(c.tile));
    GameState.PlayerPos = {3, 3};
    TryMove(c.d);
    GamePos want = c.enters ? n : GamePos{3, 3};
    EXPECT_EQ(GameState.PlayerPos, want) << c.tile << " moving " << c.d;
  }
}

TEST_F(MovesTest, OneWayLeftFromBothSidesAndLeavingIt) {
  Play({"#######", "#S < .#", "#######"});
  GameState.PlayerPos = {3, 2};
  TryMove('6');  // against the arrow
  EXPECT_EQ(GameState.PlayerPos, (GamePos{3, 2}));
  GameState.PlayerPos = {5, 2};
  TryMove('4');  // with it: onto the one-way cell
  EXPECT_EQ(GameState.PlayerPos, (GamePos{4, 2}));
  TryMove('4');  // and on
  EXPECT_EQ(GameState.PlayerPos, (GamePos{3, 2}));
  GameState.PlayerPos = {4, 2};
  TryMove('6');  // a one-way cell can be left in any direction
  EXPECT_EQ(GameState.PlayerPos, (GamePos{5, 2}));
}

TEST_F(MovesTest, KeyWallsOpenOnlyWithTheirKey) {
  Play({"#######", "#S34  #", "#######"});
  GameState.PlayerPos = {2, 2};
  TryMove('6');
  EXPECT_EQ(GameState.PlayerPos, (GamePos{2, 2})) << "no key";
  GameState.KeyTwoHeld = true;
  TryMove('6');
  EXPECT_EQ(GameState.PlayerPos, (GamePos{2, 2})) << "Key Two does not open a First Key Wall";
  GameState.KeyOneHeld = true;
  TryMove('6');
  EXPECT_EQ(GameState.PlayerPos, (GamePos{3, 2}));
  EXPECT_EQ(MazeAt(GameState.PlayGrid, 3, 2), TILE_FLOOR);
  TryMove('6');
  EXPECT_EQ(GameState.PlayerPos, (GamePos{4, 2}));
  EXPECT_EQ(MazeAt(GameState.PlayGrid, 4, 2), TILE_FLOOR);
}

TEST_F(MovesTest, OneWayCellWithAKeyWallBeyond) {
  Play({"########", "#S>3  ##", "########"});
  GameState.PlayerPos = {2, 2};
  TryMove('6');
  EXPECT_EQ(GameState.PlayerPos, (GamePos{3, 2})) << "stops on the one-way cell";
  EXPECT_EQ(MazeAt(GameState.PlayGrid, 4, 2), TILE_FIRST_KEY_WALL);
  GameState.PlayerPos = {2, 2};
  GameState.KeyOneHeld = true;
  TryMove('6');
  EXPECT_EQ(GameState.PlayerPos, (GamePos{4, 2})) << "through the one-way onto the opened wall";
  EXPECT_EQ(MazeAt(GameState.PlayGrid, 4, 2), TILE_FLOOR);
}

TEST_F(MovesTest, WallsEdgesExpertAndTransporter) {
  Play({"S  ", "   ", "  #"});
  GameState.PlayerPos = {1, 1};
  TryMove('7');  // off the grid counts as a wall
  TryMove('8');
  TryMove('4');
  EXPECT_EQ(GameState.PlayerPos, (GamePos{1, 1}));
  GameState.PlayerPos = {2, 2};
  TryMove('3');
  EXPECT_EQ(GameState.PlayerPos, (GamePos{2, 2})) << "wall";
  TryMove('9');
  EXPECT_EQ(GameState.PlayerPos, (GamePos{3, 1}));

  SetDifficulty(3);
  GameState.PlayerPos = {2, 2};
  for (DirKey d : {'1', '3', '7', '9'}) TryMove(d);
  EXPECT_EQ(GameState.PlayerPos, (GamePos{2, 2})) << "Expert has no diagonals";
  TryMove('2');
  EXPECT_EQ(GameState.PlayerPos, (GamePos{2, 3}));

  SetDifficulty(2);
  GameState.OnTransporter = true;
  TryMove('8');
  EXPECT_EQ(GameState.PlayerPos, (GamePos{2, 3})) << "no moves while transported";
}

}  // namespace
}  // namespace play_test

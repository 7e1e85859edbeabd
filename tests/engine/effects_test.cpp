// The tiles under the player with the status-line bytes they send, the bonus
// outcomes from a fixed generator state, and the random bonus ticks.
#include "game/engine/random.h"
#include "play_fixture.h"

namespace play_test {
namespace {

// Checks what stepping on a tile does to the game state and which bytes the caller is sent for it.
// Stand puts the player on one chosen tile and empties the output, Apply runs the effect under the
// test console, and Take then returns just what that effect sent. The bonus tests also fix the
// generator first, since the outcome hangs on its next draw. The tick tests skip Stand and call
// RandomBonusTick directly.
class EffectsTest : public PlayTest {
 protected:
  // The player on a tile of its own in a closed box.
  void Stand(char tile) {
    Play({"#####", "#S  #", "# !.#", "#G  #", "#####"});
    // Columns and rows count from 1, so (3, 2) is the cell right of the start S; the pellets of
    // row 3 stay out of play.
    MazeSet(GameState.PlayGrid, 3, 2, TileOfChar(tile));
    GameState.PlayerPos = {3, 2};
    // Drops the bytes sent so far; the exact comparisons below would fail on any left over.
    Take();
  }
  bool Apply() {
    bool done = false;
    // tb_run reports how the body ended, so the effect's own result has to come out through the
    // captured variable.
    EXPECT_EQ(tb_run([&] { done = ApplyTileEffect(); }), TB_RETURNED);
    return done;
  }
};

TEST_F(EffectsTest, PelletCountsScoresAndShowsBoth) {
  Stand('.');
  GameState.Score = 100;
  GameState.PelletsLeft = 3;
  EXPECT_FALSE(Apply());
  EXPECT_EQ(GameState.PelletsLeft, 2);
  EXPECT_EQ(GameState.Score, 105);
  EXPECT_EQ(MazeAt(GameState.PlayGrid, 3, 2), TILE_FLOOR);
  // The colour is sent once: the score follows in the light blue already set for the pellet count.
  EXPECT_EQ(Take(), At(12, 23) + ANSI_LIGHT_BLUE + "2 " + At(26, 23) + "105");
  EXPECT_FALSE(Apply()) << "the cell is Floor now";
  EXPECT_EQ(GameState.PelletsLeft, 2);
}

TEST_F(EffectsTest, PowerPelletFrightensTheGhosts) {
  Stand('!');
  EXPECT_FALSE(GhostsFrightened(GameClock()));
  EXPECT_FALSE(Apply());
  EXPECT_EQ(GameState.PowerStart, GameClock());
  EXPECT_EQ(GameState.Score, 5);
  EXPECT_TRUE(GhostsFrightened(GameClock() + 12));
  // The end is inclusive: with 12 seconds of power the ghosts are still frightened at exactly 12
  // and no longer at 12.01.
  EXPECT_FALSE(GhostsFrightened(GameClock() + 12.01));
}

TEST_F(EffectsTest, ItemsKeysAndTransporters) {
  Stand('-');
  GameState.Shots = 1;
  Apply();
  // A tile of arrows adds three: 1 + 3 = 4, shown as "04".
  EXPECT_EQ(GameState.Shots, 4);
  EXPECT_EQ(Take(), At(68, 22) + ANSI_WHITE + "Shots: " + ANSI_LIGHT_BLUE + "04");
  EXPECT_EQ(MazeAt(GameState.PlayGrid, 3, 2), TILE_FLOOR);

  Stand('1');
  Apply();
  EXPECT_TRUE(GameState.KeyOneHeld);
  EXPECT_EQ(Take(), At(64, 23) + ANSI_LIGHT_BLUE + "\xF4");
  Stand('2');
  Apply();
  EXPECT_TRUE(GameState.KeyTwoHeld);
  EXPECT_EQ(Take(), At(65, 23) + ANSI_LIGHT_RED + "\xF5");
  EXPECT_EQ(MazeAt(GameState.PlayGrid, 3, 2), TILE_FLOOR);

  Stand('t');
  Apply();
  EXPECT_TRUE(GameState.OnTransporter);
  EXPECT_EQ(MazeAt(GameState.PlayGrid, 3, 2), TILE_TRANSPORT2) << "a transporter stays";
  Stand(' ');
  Apply();
  EXPECT_FALSE(GameState.OnTransporter);
  // Stand has already taken the transporter's output, so the empty string speaks for the Floor
  // cell alone.
  EXPECT_EQ(Take(), "");
}

TEST_F(EffectsTest, ArrowCountStaysTwoDigits) {
  Stand('-');
  GameState.Shots = 98;
  Apply();
  // 98 + 3 would be 101; the count stops at 99, the largest that fits the two digits on row 22.
  EXPECT_EQ(GameState.Shots, 99);
}

// A generator state whose next draw below 6 is k.
uint32_t SeedFor(int k) {
  // The search has no upper bound, so k must lie in 0 to 5; another value would never be drawn.
  for (uint32_t s = 1;; s++) {
    SetRandSeed(s);
    if (Random(6) == k) return s;
  }
}

TEST_F(EffectsTest, BonusOutcomes) {
  struct Case {
    int draw;
    const char* message;
    int32_t score;
    int lives;
    bool cursed;
    double seconds;  // waits of the outcome
  };
  const Case cases[] = {
      {0, " +50 point bonus! ", 1050, 5, false, 0.75},
      {1, " +100 point bonus! ", 1100, 5, false, 0.75},
      {2, " +150 point bonus! ", 1150, 5, false, 0.75},
      {3, " +200 point bonus! ", 1200, 5, false, 0.75},
      {4, " You have been cursed! ", 1000, 5, true, 1.75},
      {5, " 1 Life bonus! ", 1000, 6, false, 0.75},
  };
  for (const Case& c : cases) {
    Stand('?');
    GameState.Score = 1000;
    GameState.Lives = 5;
    GameState.Cursed = false;
    uint32_t seed = SeedFor(c.draw);
    // SeedFor has already used up the draw it looked for, so the seed is set again to make the
    // effect draw that number.
    SetRandSeed(seed);
    double t0 = tb_now();
    Apply();
    EXPECT_EQ(GameState.Score, c.score) << c.message;
    EXPECT_EQ(GameState.Lives, c.lives) << c.message;
    EXPECT_EQ(GameState.Cursed, c.cursed) << c.message;
    EXPECT_NEAR(tb_now() - t0, c.seconds, 0.06) << c.message;
    EXPECT_EQ(MazeAt(GameState.PlayGrid, 3, 2), TILE_FLOOR);
    std::string out = Take();
    const std::string msg = At(28, 22) + ANSI_BLUE + "\xAE" + ANSI_LIGHT_BLUE + "\xAE" +
                            ANSI_LIGHT_CYAN + "\xAE" + ANSI_WHITE + c.message + ANSI_LIGHT_CYAN +
                            "\xAF" + ANSI_LIGHT_BLUE + "\xAF" + ANSI_BLUE + "\xAF";
    EXPECT_NE(out.find(msg), std::string::npos) << c.message;
    // Only draws 0 to 3 change the score, by 50 * (draw + 1). Position 0 means the new score goes
    // out before the message.
    if (c.score != 1000) {
      EXPECT_EQ(out.find(At(26, 23) + ANSI_LIGHT_BLUE + std::to_string(c.score)), 0u) << c.message;
    }
    if (c.lives == 6) {
      EXPECT_EQ(out.find(At(53, 23) + ANSI_LIGHT_BLUE + "6 "), 0u);
    }
    // The rule of row 22 comes back after the message.
    EXPECT_NE(out.find(At(1, 22), out.find(msg)), std::string::npos) << c.message;
  }
}

TEST_F(EffectsTest, RandomBonusCellIsForgottenWhenEaten) {
  Stand('*');
  GameState.RandomBonusPos = {3, 2};
  GameState.RandomBonusTicks = 4;
  SetRandSeed(SeedFor(0));
  Apply();
  // Position (0, 0) stands for no bonus in the maze, as columns and rows start at 1.
  EXPECT_EQ(GameState.RandomBonusPos, (GamePos{0, 0}));
  EXPECT_EQ(GameState.RandomBonusTicks, 0);
  EXPECT_EQ(GameState.Score, 50);
}

TEST_F(EffectsTest, RandomBonusComesOnTheTwelfthTickAndGoesAtTheNext) {
  Play({"#####", "#S  #", "#   #", "#G! #", "#####"});
  for (int i = 0; i < 11; i++) RandomBonusTick();
  EXPECT_EQ(GameState.RandomBonusPos, (GamePos{0, 0}));
  Take();
  RandomBonusTick();
  GamePos p = GameState.RandomBonusPos;
  ASSERT_NE(p.col, 0);
  EXPECT_EQ(MazeAt(GameState.PlayGrid, p.col, p.row), TILE_RANDOM_BONUS);
  EXPECT_GE(p.col, 2);
  EXPECT_LE(p.col, 4);
  EXPECT_EQ(Take(), At(p.col, p.row) + ANSI_WHITE + "\xA8");
  // Placing the bonus restarts the count, yet the very next tick takes it away again without
  // waiting for twelve.
  EXPECT_EQ(GameState.RandomBonusTicks, 0);
  RandomBonusTick();
  EXPECT_EQ(MazeAt(GameState.PlayGrid, p.col, p.row), TILE_FLOOR);
  EXPECT_EQ(GameState.RandomBonusPos, (GamePos{0, 0}));
  EXPECT_EQ(Take(), At(p.col, p.row) + " ");
}

TEST_F(EffectsTest, RandomBonusNeedsAFloorCell) {
  Play({"###", "#S#", "#G#", "#!#", "###"});
  MazeSet(GameState.PlayGrid, 2, 2, TILE_PELLET);
  GameState.RandomBonusTicks = 11;
  RandomBonusTick();  // no Floor cell: returns, places nothing
  EXPECT_EQ(GameState.RandomBonusPos, (GamePos{0, 0}));
  // The tick was due at 12 but found no place, so the count is not restarted.
  EXPECT_GE(GameState.RandomBonusTicks, 12);
}

}  // namespace
}  // namespace play_test

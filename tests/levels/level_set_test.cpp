// The shipped level set as a whole: two dozen levels in play order, each one
// closed, valid and finishable by its map, none with a part that the player
// can leave behind for good, and between them every kind of tile in play.
#include <gtest/gtest.h>

#include <set>

#include "level_rules.h"
#include "tools/gridproblem.h"
#include "tools/reach.h"

namespace level_rules {
namespace {

std::string Cell(int c, int r) { return "(" + std::to_string(c) + "," + std::to_string(r) + ")"; }

int CountOf(const MazeGrid& g, uint8_t tile) {
  int n = 0;
  for (int i = 0; i < MAZE_CELLS; ++i) n += g.cells[i] == tile;
  return n;
}

TEST(LevelSet, TwoDozenLevelsNumberedInPlayOrder) {
  std::vector<ShippedMap> maps = ShippedMaps();
  ASSERT_GE(maps.size(), 24u);
  std::set<std::string> names;
  for (size_t i = 0; i < maps.size(); ++i) {
    std::string number = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1) + "-";
    EXPECT_EQ(maps[i].file.rfind(number, 0), 0u) << maps[i].file << " should be level " << i + 1;
    EXPECT_FALSE(maps[i].level.name.empty()) << maps[i].file;
    EXPECT_TRUE(names.insert(maps[i].level.name).second)
        << maps[i].file << ": the name \"" << maps[i].level.name << "\" is taken";
  }
}

TEST(LevelSet, EveryLevelIsClosedValidAndReachable) {
  for (const ShippedMap& m : ShippedMaps()) {
    SCOPED_TRACE(m.file);
    const MazeGrid& g = m.level.grid;
    // Closed outer walls: the game draws columns 2..77 and relies on them.
    for (int c = 1; c <= MAZE_COLS; ++c)
      for (int r = 1; r <= MAZE_ROWS; ++r) {
        bool edge = r == 1 || r == MAZE_ROWS || c <= 2 || c >= MAZE_COLS - 1;
        if (edge) {
          EXPECT_TRUE(TileIsWall(MazeAt(g, c, r))) << "open outer wall at " << Cell(c, r);
        }
      }
    EXPECT_EQ(GridProblem(g), "");
    for (bool diagonals : {false, true}) {
      ReachResult reach = SearchReach(g, diagonals);
      EXPECT_TRUE(reach.AllReached())
          << "diagonals " << diagonals << ": " << reach.pellets - reach.pellets_reached
          << " pellets and " << reach.keys - reach.keys_reached << " keys unreachable, first at "
          << Cell(reach.first_missed_col, reach.first_missed_row);
    }
    // A transporter of one kind needs one of the other kind to lead to.
    int t1 = CountOf(g, TILE_TRANSPORT1), t2 = CountOf(g, TILE_TRANSPORT2);
    EXPECT_EQ(t1 > 0, t2 > 0) << t1 << " Transport1, " << t2 << " Transport2";
  }
}

// A player must never be able to shut himself out of a pellet or key: every
// state he can reach (cell and keys held) must still reach every one of them.
// Keys are never given up, so the states that reach each other share their
// keys; the condition holds exactly when the reachable states have a single
// final group (strongly connected component with no way out) and it holds a
// state on every pellet and key cell.
TEST(LevelSet, NoPartOfALevelCanBeLeftBehindForGood) {
  for (const ShippedMap& m : ShippedMaps()) {
    SCOPED_TRACE(m.file);
    const MazeGrid& g = m.level.grid;
    const int kStates = 4 * MAZE_CELLS;
    auto id = [](GamePos p, unsigned keys) { return int(keys) * MAZE_CELLS + MazeIndex(p.col, p.row); };
    auto pos = [](int s) {
      int i = s % MAZE_CELLS;
      return GamePos{i / MAZE_ROWS + 1, i % MAZE_ROWS + 1};
    };
    auto next = [&](int s) {
      std::vector<int> out;
      GamePos p = pos(s);
      unsigned keys = unsigned(s / MAZE_CELLS);
      auto land = [&](GamePos to) {
        out.push_back(id(to, keys | KeyOf(MazeAt(g, to.col, to.row))));
      };
      for (const Move& mv : kMoves) {
        GamePos step = Step(g, p, mv.dc, mv.dr, keys);
        if (!(step == p)) land(Carried(g, step));
      }
      // Resting on a transporter, any key that is not a move carries him on.
      if (TileIsTransporter(MazeAt(g, p.col, p.row))) land(Carried(g, p));
      return out;
    };

    // Tarjan's components over the states reachable from the start,
    // iteratively.
    std::vector<int> index(size_t(kStates), -1), low(size_t(kStates), 0), comp(size_t(kStates), -1);
    std::vector<bool> on_stack(size_t(kStates), false);
    std::vector<int> stack;
    std::vector<std::pair<int, std::vector<int>>> work;
    int counter = 0, comps = 0;
    auto open = [&](int s) {
      index[size_t(s)] = low[size_t(s)] = counter++;
      stack.push_back(s);
      on_stack[size_t(s)] = true;
      work.push_back({s, next(s)});
    };
    open(id(StartOf(g), 0));
    while (!work.empty()) {
      auto& [s, succ] = work.back();
      if (!succ.empty()) {
        int t = succ.back();
        succ.pop_back();
        if (index[size_t(t)] < 0)
          open(t);
        else if (on_stack[size_t(t)])
          low[size_t(s)] = std::min(low[size_t(s)], index[size_t(t)]);
        continue;
      }
      int done = s;
      work.pop_back();
      if (!work.empty()) low[size_t(work.back().first)] = std::min(low[size_t(work.back().first)], low[size_t(done)]);
      if (low[size_t(done)] == index[size_t(done)]) {
        int t;
        do {
          t = stack.back();
          stack.pop_back();
          on_stack[size_t(t)] = false;
          comp[size_t(t)] = comps;
        } while (t != done);
        ++comps;
      }
    }
    // Final components: no edge leaves them.
    std::vector<bool> final_comp(size_t(comps), true);
    for (int s = 0; s < kStates; ++s) {
      if (comp[size_t(s)] < 0) continue;
      for (int t : next(s))
        if (comp[size_t(t)] != comp[size_t(s)]) final_comp[size_t(comp[size_t(s)])] = false;
    }
    std::vector<int> finals;
    for (int c = 0; c < comps; ++c)
      if (final_comp[size_t(c)]) finals.push_back(c);
    ASSERT_EQ(finals.size(), 1u) << "the player can end up in " << finals.size()
                                 << " parts of the level that he cannot leave";
    std::vector<bool> in_final(MAZE_CELLS, false);
    for (int s = 0; s < kStates; ++s)
      if (comp[size_t(s)] == finals[0]) in_final[size_t(s % MAZE_CELLS)] = true;
    for (int c = 1; c <= MAZE_COLS; ++c)
      for (int r = 1; r <= MAZE_ROWS; ++r)
        if (IsTarget(MazeAt(g, c, r)) && !in_final[size_t(MazeIndex(c, r))])
          ADD_FAILURE() << m.file << ": the " << TileName(MazeAt(g, c, r)) << " at " << Cell(c, r)
                        << " can be left behind for good";
  }
}

TEST(LevelSet, FirstLevelTeachesTheBasics) {
  std::vector<ShippedMap> maps = ShippedMaps();
  ASSERT_FALSE(maps.empty());
  const MazeGrid& g = maps[0].level.grid;
  EXPECT_EQ(CountOf(g, TILE_POWER_PELLET), 1);
  EXPECT_GT(CountOf(g, TILE_PELLET), 500);
  for (uint8_t t = TILE_KEY_ONE; t <= TILE_RANDOM_BONUS; ++t)
    if (t != TILE_BONUS) {
      EXPECT_EQ(CountOf(g, t), 0) << TileName(t);
    }
}

TEST(LevelSet, BetweenThemTheLevelsUseEveryTileOfPlay) {
  std::vector<ShippedMap> maps = ShippedMaps();
  for (uint8_t t = TILE_KEY_ONE; t <= TILE_ARROWS; ++t) {
    int levels = 0;
    for (const ShippedMap& m : maps) levels += CountOf(m.level.grid, t) > 0;
    EXPECT_GE(levels, 2) << TileName(t) << " is used in " << levels << " levels";
  }
  // The last level is the hardest: one power pellet.
  ASSERT_FALSE(maps.empty());
  EXPECT_EQ(CountOf(maps.back().level.grid, TILE_POWER_PELLET), 1);
}

}  // namespace
}  // namespace level_rules

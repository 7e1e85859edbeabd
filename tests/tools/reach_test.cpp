// The reachability search on small mazes drawn by editor key (outside the
// drawn rows everything is Wall).
#include <gtest/gtest.h>

#include "fixtures.h"
#include "tools/reach.h"

namespace {

struct Case {
  const char* what;
  std::vector<std::string> rows;
  bool straight, diagonal;  // all pellets and keys reached
};

TEST(Reach, MoveRulesTable) {
  const Case cases[] = {
      {"open corridor", {"WWWWWW", "WWSPPW", "WWWWWW"}, true, true},
      {"pellet behind a wall", {"WWWWWWW", "WWSPWPW", "WWWWWWW"}, false, false},
      {"key wall opened by its key", {"WWWWWWWW", "WW1SPP3PW", "WWWWWWWW"}, true, true},
      {"key wall of the other kind stays shut", {"WWWWWWWW", "WW1SPP4PW", "WWWWWWWW"}, false, false},
      {"key locked behind its own wall", {"WWWWWWWW", "WWSPP31W", "WWWWWWWW"}, false, false},
      {"second key behind the first wall", {"WWWWWWWWWW", "WW1SP32P4PW", "WWWWWWWWWW"}, true, true},
      {"one-way right lets through going right", {"WWWWWWW", "WWSP6PW", "WWWWWWW"}, true, true},
      {"one-way left blocks going right", {"WWWWWWW", "WWSP5PW", "WWWWWWW"}, false, false},
      {"one-way up crossed sideways", {"WWWWWWW", "WWSP7PW", "WWWWWWW"}, true, true},
      // Through a one-way cell onto a key wall beyond it, with the key.
      {"one-way then key wall", {"WWWWWWWW", "WW1S63PW", "WWWWWWWW"}, true, true},
      {"transporter pair", {"WWWWWWWWW", "WWSP9W0PW", "WWWWWWWWW"}, true, true},
      // With two Transport1 cells, the Transport2 leads to the later one only:
      // the pellets beside the earlier one stay out of reach.
      {"transporter leads to the last of the other kind",
       {"WWWWWWWWWWWWW", "WWSP0W9PPW9PW", "WWWWWWWWWWWWW"}, false, false},
      {"the later transporter's side is reached",
       {"WWWWWWWWWWWWW", "WWSP0W9WWW9PW", "WWWWWWWWWWWWW"}, true, true},
      {"diagonal gap", {"WWWWW", "WWSWW", "WWWPW", "WWWWW"}, false, true},
      {"no Player Start", {"WWWWW", "WWPPW", "WWWWW"}, false, false},
  };
  for (const Case& c : cases) {
    MazeGrid g = GridFrom(c.rows);
    EXPECT_EQ(SearchReach(g, false).AllReached(), c.straight) << c.what << " (straight)";
    EXPECT_EQ(SearchReach(g, true).AllReached(), c.diagonal) << c.what << " (diagonal)";
  }
}

TEST(Reach, CountsAndTheFirstMissedCell) {
  MazeGrid g = GridFrom({"WWWWWWWWW", "WWSP1WPPW", "WWWWWW2WW", "WWWWWWWWW"});
  ReachResult r = SearchReach(g, true);
  EXPECT_EQ(r.pellets, 3);
  EXPECT_EQ(r.pellets_reached, 1);
  EXPECT_EQ(r.keys, 2);
  EXPECT_EQ(r.keys_reached, 1);
  EXPECT_EQ(r.first_missed_col, 7);
  EXPECT_EQ(r.first_missed_row, 2);
}

}  // namespace

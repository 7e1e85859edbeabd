#pragma once
// Whether a level can be finished: a search over the cells the player can
// stand on, with the game's move rules (walls, one-way walls, key walls that
// open once their key has been picked up, transporters). Ghosts are left out.
#include "records/maze.h"

struct ReachResult {
  bool has_start = false;  // exactly one Player Start, in columns 2..77
  int pellets = 0, pellets_reached = 0;  // codes 6 and 7
  int keys = 0, keys_reached = 0;        // codes 8 and 9
  // The first cell of a pellet or key that cannot be reached ((0,0) = none).
  int first_missed_col = 0, first_missed_row = 0;
  bool AllReached() const {
    return has_start && pellets_reached == pellets && keys_reached == keys;
  }
};

// `diagonals`: the diagonal keys may be used (not on Expert).
ReachResult SearchReach(const MazeGrid& grid, bool diagonals);

#pragma once
// The maze grid: 77 columns by 21 rows of tile codes, stored column by column
// (cell (c, r) is byte (c - 1) * 21 + (r - 1)), exactly as in a level record.
// Columns 1..77, rows 1..21; cell (c, r) shows at screen column c, row r.
#include <cstdint>

inline constexpr int MAZE_COLS = 77;
inline constexpr int MAZE_ROWS = 21;
inline constexpr int MAZE_CELLS = MAZE_COLS * MAZE_ROWS;  // 1617

struct MazeGrid {
  uint8_t cells[MAZE_CELLS];
};

inline bool MazeInside(int c, int r) { return c >= 1 && c <= MAZE_COLS && r >= 1 && r <= MAZE_ROWS; }
// Byte index of cell (c, r); the cell must be inside.
inline int MazeIndex(int c, int r) { return (c - 1) * MAZE_ROWS + (r - 1); }
// Cell access; outside the grid MazeAt answers Wall and MazeSet does nothing.
uint8_t MazeAt(const MazeGrid& g, int c, int r);
void MazeSet(MazeGrid& g, int c, int r, uint8_t tile);
// Every cell Floor.
void MazeClear(MazeGrid& g);
// Structural check of a grid: at least one pellet (codes 6 and 7), at least one
// Power Pellet, exactly one Ghost Start and one Player Start, neither in
// column 1, and no code above 20. `pellets` is set to the pellet count either
// way.
bool ValidateGrid(const MazeGrid& grid, int& pellets);

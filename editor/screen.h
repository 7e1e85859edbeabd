#pragma once
// The editor's screen: the status line of row 25, markup text, and the grid
// shown cell for cell at the top-left of the screen (cell (x, y) at screen
// column x, row y).
#include <string>

// Row 25: program label, the X and Y fields, the draw-mode field and the
// status area. Leaves the status area showing "F1 for Help".
void Draw_Status_Line();
// Writes message in the 41-column status area (column 38, row 25) in
// attribute 0x1F; cursor and attribute are put back. An empty message shows
// "F1 for Help". A longer message is cut to the area so that row 25 never
// wraps and scrolls the screen.
void Show_Status(const std::string& message);
// Writes text at the cursor; "^\" and two hexadecimal digits set the text
// attribute and are not shown. A "^\" without two hexadecimal digits after it
// is written as it stands.
void Write_Markup(const std::string& text);
// Writes one cell of the working level at its screen position in its tile's
// colour and leaves the screen cursor on it.
void Draw_Level_Cell(int x, int y);
// Rewrites the 21 x 77 cells; cursor x and y become 1 and the screen cursor
// stands at column 1, row 1.
void Redraw_Grid();
// The whole grid becomes Floor and its screen area is cleared; cursor x and y
// become 1. Name and author stay.
void Clear_Level();
// A closed wall border (one cell at top and bottom, two at left and right)
// around an empty level, then Redraw_Grid.
void Init_Frame();

#pragma once
// The editor's start-up and its key loop.

// Start-up: cleared screen, empty level, draw mode off, the status line of
// row 25 and the normal cursor.
void Editor_Start();
// One turn of the key loop: shows the coordinates, redraws the cell under the
// cursor, reads one key and acts on it. False when the key was Esc and the
// editor is to end: at once when the working level is as last loaded or
// saved, else after Y to "Level not saved! Quit anyway? (y/N)".
bool Editor_Step();
// Start-up, the key loop until Esc, then a cleared screen and the end of the
// program with exit code 0.
[[noreturn]] void Editor_Run();

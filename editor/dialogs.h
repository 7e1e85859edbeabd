#pragma once
// The two dialogs that give the working level its name (F5) and its author
// (F6): a framed box over the grid with a one-line field, the screen put back
// afterwards.

void Edit_Level_Name();
void Edit_Level_Author();

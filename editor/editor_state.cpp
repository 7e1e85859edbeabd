/*
 * Holds the editor's one shared state, clears it together with the screen slots, and detects
 * unsaved edits by comparing the working level with its kept copy.
 */
#include "editor/level.h"

#include <cstring>

#include "common/common.h"

Editor_State_Record Editor_State;

void Reset_Editor_State() {
  Editor_State = {};
  Screen_Slots_Clear();
}

void Keep_Working_Level() { Editor_State.Kept_Level = Editor_State.Work_Level; }

bool Working_Level_Changed() {
  const UserLevel& work = Editor_State.Work_Level;
  const UserLevel& kept = Editor_State.Kept_Level;
  return work.name != kept.name || work.author != kept.author ||
         std::memcmp(work.grid, kept.grid, sizeof work.grid) != 0;
}

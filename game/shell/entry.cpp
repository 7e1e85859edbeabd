#include "game/shell/entry.h"

// Placeholder until the program is written: starts and ends cleanly.
int PelgrimMain(int, char**) { return 0; }

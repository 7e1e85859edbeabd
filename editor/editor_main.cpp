#include "editor/editor.h"

// Placeholder until the program is written: starts and ends cleanly.
int Editor_Main(int, char**) { return 0; }

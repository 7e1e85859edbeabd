#include "setup/setup.h"

// Placeholder until the program is written: starts and ends cleanly.
int Setup_Main(int, char**) { return 0; }

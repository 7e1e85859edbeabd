#include "tools/pglevels.h"

// Placeholder until the program is written: starts and ends cleanly.
int PgLevelsMain(int, char**) { return 0; }

// The shell's process-wide state, set at start-up (entry.cpp).
#include "game/shell/shell.h"

uint8_t MenuSelection = 1;
bool QuitRequested = false;
ShellDate Today;
std::string MonthName;

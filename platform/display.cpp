// The SysOp's display as the rest of the program sees it: each routine passes
// to the backend in force (the real machine's terminal, or the test backend's
// display that never starts).
#include "platform/display.h"

#include "platform/backend.h"

bool display_start() { return backend().display_start(); }
bool display_active() { return backend().display_active(); }
bool display_terminal_lost() { return backend().display_terminal_lost(); }
void display_refresh() { backend().display_refresh(); }
void display_suspend() { backend().display_suspend(); }
void display_resume() { backend().display_resume(); }

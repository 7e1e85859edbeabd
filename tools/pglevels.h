#pragma once

// Program entry: runs the whole program and returns its exit code.
int PgLevelsMain(int argc, char** argv);

#pragma once

// Program entry: runs the whole program and returns its exit code.
int Editor_Main(int argc, char** argv);

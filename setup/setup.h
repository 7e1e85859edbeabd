#pragma once

// Program entry: runs the whole program and returns its exit code.
int Setup_Main(int argc, char** argv);

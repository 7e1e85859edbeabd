#pragma once

// Program entry: runs the whole program and returns its exit code.
int PelgrimMain(int argc, char** argv);

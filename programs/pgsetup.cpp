// The setup program.
#include "setup/setup.h"
int main(int argc, char** argv) { return Setup_Main(argc, argv); }

// The SysOp's level-file tool.
#include "tools/pglevels.h"
int main(int argc, char** argv) { return PgLevelsMain(argc, argv); }

// The league tool.
#include "tools/pgleague.h"
int main(int argc, char** argv) { return PgLeagueMain(argc, argv); }

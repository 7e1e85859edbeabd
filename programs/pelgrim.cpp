// The door game.
#include "game/shell/entry.h"
int main(int argc, char** argv) { return PelgrimMain(argc, argv); }

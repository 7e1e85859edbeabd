// The level editor.
#include "editor/editor.h"
int main(int argc, char** argv) { return Editor_Main(argc, argv); }

#include "editor/editor.h"

#include "editor/keys.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/program.h"

// The editor takes no arguments and works on the local console only. Without
// a terminal no key could ever arrive, so it says why and ends instead of
// waiting for ever.
int Editor_Main(int argc, char** argv) {
  prog_start(argc, argv);
  if (!display_start()) {
    con_local_note("PelEdit needs a terminal: run it on the local console.");
    prog_halt(1);
  }
  Editor_Run();
}

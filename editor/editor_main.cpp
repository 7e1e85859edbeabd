#include "editor/editor.h"

#include "common/common.h"
#include "editor/keys.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/program.h"

// The editor takes no arguments and works on the local console only. Without
// a terminal no key could ever arrive, so it says why and ends instead of
// waiting for ever.
namespace {

const char* const kEditorHelp =
    "Usage: peledit\n"
    "Edits the user level file USERLVL.PLG in the current directory on the local\n"
    "terminal (F1 shows the keys); pglevels import turns it into a level file.\n\n"
    "  --help     This text\n"
    "  --version  The release\n";

bool EditorTakes(const std::string&) { return false; }

}  // namespace

int Editor_Main(int argc, char** argv) {
  prog_start(argc, argv);
  Answer_Standard_Options(argc, argv, "peledit", kEditorHelp, EditorTakes);
  if (!display_start()) {
    con_local_note("PelEdit needs a terminal: run it on the local console.");
    prog_halt(1);
  }
  Editor_Run();
}

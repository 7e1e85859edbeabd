// "pgsetup --set": the settings file changed line by line, so that the
// SysOp's comments and the names of other versions stay as they were.
#include "setup/set_option.h"

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/program.h"
#include "records/settings_file.h"

namespace {

[[noreturn]] void Refuse(const std::string& why) {
  con_local_note(std::string("pgsetup --set: ") + why + "; " + SETTINGS_FILE_NAME + " left as it is.");
  prog_halt(1);
}

}  // namespace

bool Setup_Takes_Set_Argument(const std::string& arg) {
  return arg == "--set" || arg.find('=') != std::string::npos;
}

bool Setup_Is_Set_Command(int argc, char** argv) { return argc > 1 && std::strcmp(argv[1], "--set") == 0; }

void Setup_Set_Settings(int argc, char** argv) {
  std::string text;
  // One byte more than the reader takes: a larger file is refused below.
  const int err = file_read_all(SETTINGS_FILE_NAME, text, SETTINGS_MAX_BYTES + 1);
  if (err != 0 && err != 2) {
    file_note_failure();
    prog_halt(1);
  }
  if (err == 2) text.clear();
  for (int i = 1; i < argc; i += 2) {
    if (std::strcmp(argv[i], "--set") != 0 || i + 1 >= argc)
      Refuse(std::string("expected --set name=value, not \"") + argv[i] + "\"");
    const auto pair = SplitSettingAssignment(argv[i + 1]);
    if (!pair) Refuse(std::string("\"") + argv[i + 1] + "\" is not name=value");
    SettingsChange change = ChangeSetting(text, pair->first, pair->second);
    if (!change.refusal.empty()) Refuse(change.refusal);
    text = std::move(change.text);
  }
  if (file_replace(SETTINGS_FILE_NAME, text) != 0) {
    file_note_failure();
    prog_halt(1);
  }
  con_local_note(std::string(SETTINGS_FILE_NAME) + " written.");
  prog_halt(0);
}

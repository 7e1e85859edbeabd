// ReadSettings: "PLGR.INI" (records/settings_file.h knows its text) into the
// shell's state. The file is the SysOp's to write by hand or with pgsetup;
// whatever is wrong with it costs the settings, never the caller's visit.
#include <string>

#include "game/shell/shell.h"
#include "platform/files.h"

void ReadSettings() {
  ShellState.Settings = GameSettings();
  std::string text;
  // One byte more than the reader takes, so that a larger file is told from
  // one just at the limit.
  const int err = file_read_all(SETTINGS_FILE_NAME, text, SETTINGS_MAX_BYTES + 1);
  if (err == 2) return;  // no file: every default, nothing to say
  if (err != 0) {
    file_note_failure();
    return;
  }
  const SettingsRead read = DecodeSettings(text);
  if (!read.refusal.empty()) {
    file_note_problem(SETTINGS_FILE_NAME, read.refusal + "; every setting is at its default");
    return;
  }
  ShellState.Settings = read.values;
  if (!read.unknown.empty()) {
    std::string names;
    for (const std::string& n : read.unknown) names += (names.empty() ? "" : ", ") + n;
    file_note_problem(SETTINGS_FILE_NAME, "not known to this version, kept as they are: " + names);
  }
}

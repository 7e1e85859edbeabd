#include "setup/setup.h"

#include <cstring>
#include <string>

#include "common/common.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/waiting.h"
#include "records/config_file.h"
#include "setup/fields.h"
#include "setup/screen.h"
#include "setup/set_option.h"

namespace {

// A failure of PLGR.CFG ends the program with its run-time error, as ever,
// and tells the SysOp which file failed, how and the system's reason.
// `failure` (the file, its path and the system's reason) is read right after
// the failing call, before any other file operation.
void check_config(int code, const char* what, const std::string& failure) {
  if (code == 0) return;
  prog_note_at_end("pgsetup: " + (failure.empty() ? std::string(CONFIG_FILE_NAME) : failure) + " (" + what + ")");
  prog_run_error(code);
}
void check_config(int code, const char* what) {
  if (code != 0) check_config(code, what, file_failure_text());
}

// The working state of one run: the record in memory and the open file,
// which stays open from start-up to exit.
ConfigRecord Record;
RecFile CfgFile;

// Opens "PLGR.CFG", creating it with the defaults when it cannot be opened,
// and reads record 0 (what a cut file still holds, over the defaults).
// Returns true when the file was shorter than one record.
bool open_config() {
  bool was_short = false;
  if (CfgFile.fd >= 0) rec_close(CfgFile);  // left open by an earlier run in this process
  CfgFile = RecFile();
  if (rec_open(CfgFile, CONFIG_FILE_NAME, REC_READ_WRITE) != 0) {
    check_config(rec_create(CfgFile, CONFIG_FILE_NAME), "cannot be created");
    check_config(WriteConfigRecord(CfgFile, DefaultConfigRecord()), "cannot be written");
  }
  check_config(ReadConfigRecordSalvage(CfgFile, Record, was_short), "cannot be read");
  FillEmptyConfigNames(Record);
  BringConfigColoursIntoRange(Record);
  return was_short;
}

// Edits one name at its row until it is not empty. The field shows at most
// 40 characters; a longer name from another tool is kept whole when the
// SysOp leaves the field with what it showed.
void edit_name(int row, std::string& name) {
  do {
    const std::string initial = name.substr(0, SETUP_NAME_WIDTH);
    con_gotoxy(SETUP_NAME_COL, row);
    std::string typed;
    Setup_Text_Field(typed, SETUP_NAME_WIDTH, initial);
    if (typed != initial || typed.empty()) name = typed.substr(0, CONFIG_NAME_MAX);
    Setup_Show_Name(row, name, true);
  } while (name.empty());
}

void edit_color(int col, int32_t max, int16_t& color) {
  con_gotoxy(col, SETUP_COLOR_ROW);
  int32_t v = -1;
  Setup_Number_Field(v, max, color, 2);
  if (v >= 0) color = static_cast<int16_t>(v);
  Setup_Show_Color(col, color);
}

void edit_colors() {
  edit_color(SETUP_HIGHLITE_COL, 15, Record.highlite_color);
  edit_color(SETUP_TEXT_COL, 15, Record.text_color);
  edit_color(SETUP_PROMPT_COL, 15, Record.prompt_color);
  edit_color(SETUP_BAR_COL, 7, Record.bar_color);
}

// The key loop; returns on Enter or Esc.
void key_loop() {
  for (;;) {
    Cursor_Hide();
    uint8_t key = kbd_read();
    Cursor_Normal();
    if (key == 0) {
      // An extended key: its scan code is not a command letter (F10 would
      // otherwise read as D).
      kbd_read();
      continue;
    }
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
    switch (key) {
      case 'A': edit_name(SETUP_BBS_ROW, Record.bbs_name); break;
      case 'B': edit_name(SETUP_SYSOP_ROW, Record.sysop_name); break;
      case 'D': edit_colors(); break;
      case 13:
      case 27: return;
      default: break;
    }
  }
}

// "pgsetup --defaults": writes the default file when there is none, for
// scripts that set up a door directory. An existing file is never touched.
[[noreturn]] void write_defaults() {
  const ConfigBytes buf = EncodeConfigRecord(DefaultConfigRecord());
  const std::string bytes(buf.begin(), buf.end());
  if (file_exists(CONFIG_FILE_NAME)) {
    con_local_note("PLGR.CFG exists; left as it is.");
    prog_halt(0);
  }
  int rc = file_create_exclusive(CONFIG_FILE_NAME, bytes);
  const std::string failure = rc != 0 ? file_failure_text() : "";
  if (rc == 5 && file_exists(CONFIG_FILE_NAME)) {
    con_local_note("PLGR.CFG exists; left as it is.");
    prog_halt(0);
  }
  check_config(rc, "cannot be created", failure);
  con_local_note("PLGR.CFG written with the default settings.");
  prog_halt(0);
}


const char* const kSetupHelp =
    "Usage: pgsetup [--defaults | --set NAME=VALUE...]\n"
    "Sets the BBS name, the SysOp's name and the screen colours in PLGR.CFG in the\n"
    "current directory, on the local terminal.\n\n"
    "  --defaults  Write the default PLGR.CFG when there is none (no terminal needed)\n"
    "  --set NAME=VALUE\n"
    "              Change a setting in PLGR.INI, e.g. shared=yes (no terminal needed)\n"
    "  --help      This text\n"
    "  --version   The release\n";

bool SetupTakes(const std::string& arg) { return arg == "--defaults" || Setup_Takes_Set_Argument(arg); }

}  // namespace

int Setup_Main(int argc, char** argv) {
  prog_start(argc, argv);
  Answer_Standard_Options(argc, argv, "pgsetup", kSetupHelp, SetupTakes);
  if (argc > 1 && std::strcmp(argv[1], "--defaults") == 0) write_defaults();
  if (Setup_Is_Set_Command(argc, argv)) Setup_Set_Settings(argc, argv);

  display_start();
  if (!prog_has_local_terminal()) {
    con_local_note("PGSETUP runs on the local terminal only; none is available.");
    prog_halt(1);
  }
  const bool was_short = open_config();
  Setup_Draw_Screen(was_short ? SETUP_FOOTER_SHORT_FILE : SETUP_FOOTER);
  Setup_Show_Values(Record);
  key_loop();

  con_set_attr(0x07);
  con_clrscr();
  FillEmptyConfigNames(Record);
  check_config(WriteConfigRecord(CfgFile, Record), "cannot be written");
  check_config(rec_close(CfgFile), "cannot be written");
  prog_halt(0);
}

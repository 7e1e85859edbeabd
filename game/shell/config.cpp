// ReadConfig: "PLGR.CFG" as the setup program writes it (records/config_record.h
// knows the bytes), and its error block on the local screen.
#include <string>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/gamestate.h"
#include "game/shell/shell.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/program.h"
#include "records/config_file.h"

namespace {

void Local(uint8_t attr, const std::string& text) {
  con_set_attr(attr);
  con_write(text);
}

// "Pelgrim Error 005" on the local screen only, in the console's own colours:
// the caller sees nothing of it. A headless SysOp gets the lines as notes.
[[noreturn]] void ConfigError(const std::string& message) {
  const std::string rule5(5, '\xC4'), rule53(53, '\xC4'), rule78(78, '\xC4');
  Local(con_attr(), "\r\n");
  Local(4, rule5);
  Local(12, "[");
  Local(15, "Pelgrim Error 005");
  Local(12, "]");
  Local(4, rule53 + "\r\n");
  Local(12, " " CP_SMALL_SQUARE);
  Local(15, message + "\r\n");
  Local(12, " " CP_SMALL_SQUARE);
  Local(15, " Exiting...\r\n");
  Local(4, rule78 + "\r\n");
  con_set_attr(7);
  con_local_note(rule5 + "[Pelgrim Error 005]" + rule53);
  con_local_note(" " CP_SMALL_SQUARE + message);
  con_local_note(" " CP_SMALL_SQUARE " Exiting...");
  con_local_note(rule78);
  DoorDelay(2000);
  prog_halt(0);
}

// Highlite, Text and Prompt are foreground colours 0..15; a hand-made file
// may hold any 16-bit number there. Only the low four bits count, as in a PC
// attribute's foreground.
int ForegroundColor(int16_t v) { return v & 15; }

}  // namespace

void ReadConfig() {
  RecFile f;
  // Only read here: the setup program is the one that writes it.
  if (rec_open(f, CONFIG_FILE_NAME, REC_READ) != 0) {
    file_note_failure();
    ConfigError(" No config file found!  Please run PGSETUP.EXE");
  }
  // A file shorter than a record is a read error: the run-time error report
  // takes it from here.
  ConfigRecord rec;
  if (int err = ReadConfigRecord(f, rec)) {
    file_note_failure();
    rec_close(f);
    prog_run_error(err);
  }
  // The names go to the title screen, the status bar and the node file:
  // control bytes from a hand-made file are dropped first, so a name of
  // nothing else counts as empty.
  rec.sysop_name = WithoutControls(rec.sysop_name);
  rec.bbs_name = WithoutControls(rec.bbs_name);
  if (DoorSettings.SysopName.empty()) {
    if (rec.sysop_name.empty()) {
      rec_close(f);
      file_note_problem(CONFIG_FILE_NAME, "no SysOp name");
      con_clrscr();
      ConfigError(" Configuration file is invalid!  Please run PGSETUP.EXE");
    }
    DoorSettings.SysopName = rec.sysop_name;
  }
  if (DoorSettings.BbsName.empty()) DoorSettings.BbsName = rec.bbs_name;
  GameColors.HighliteColor = ForegroundColor(rec.highlite_color);
  GameColors.TextColor = ForegroundColor(rec.text_color);
  GameColors.PromptColor = ForegroundColor(rec.prompt_color);
  // The bar colour serves as a background (0..7): a bright colour stands for
  // its dark half. Whatever lies outside 0..15 keeps its low three bits.
  int bar = rec.bar_color;
  if (bar > 7) bar -= 8;
  if (bar < 0 || bar > 7) bar &= 7;
  GameColors.BarColor = bar;
  rec_close(f);
}

// The title screen: version, the high score file's start-of-run upkeep, the
// SysOp's and BBS's names.
#include <string>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/shell/shell.h"

namespace {

// Draws the title screen from top to bottom and runs the monthly score upkeep in the middle of it.
// NameLine lays out the two name lines alike, with the value in brackets.
std::string NameLine(const std::string& label, const std::string& value) {
  return Fg(GameColors.PromptColor) + " " CP_SMALL_SQUARE " " + Fg(GameColors.HighliteColor) +
         label + Fg(GameColors.BarColor) + "[" + Fg(GameColors.PromptColor) + value +
         Fg(GameColors.BarColor) + "]";
}

}  // namespace

void ShowTitleScreen() {
  const std::string rule(79, '\xC4');
  DoorClrScr();
  DoorSendLn(Fg(GameColors.HighliteColor) + " Pelgrim v" + PELGRIM_VERSION);
  DoorSendLn(Fg(GameColors.BarColor) + rule);
  DoorSend(Fg(GameColors.PromptColor) + " " CP_SMALL_SQUARE " " + Fg(GameColors.HighliteColor) +
           "Initializing Pelgrim files...");
  // Runs while the "Initializing" line is still open, so the caller has something to read
  // meanwhile; the DoorSendLn after it ends that line.
  RollMonthlyScores();
  DoorSendLn(" ");
  DoorSendLn(NameLine("SysOp Name    : ", DoorSettings.SysopName));
  DoorSendLn(NameLine("BBS Name      : ", DoorSettings.BbsName));
  DoorSendLn(Fg(GameColors.BarColor) + rule);
  DoorDelay(900);
}

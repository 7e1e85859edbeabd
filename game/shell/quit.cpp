// "Returning to BBS": drawn over the lower part of the main menu, the shell's
// last output before the program ends.
#include <string>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/shell/shell.h"

void ShowQuitScreen() {
  for (int row = 11; row <= 17; row++) {
    DoorGotoXY(1, row);
    DoorClrEol();
  }
  const std::string rule = Fg(GameColors.PromptColor) + CP_HLINE_S + Fg(GameColors.BarColor) +
                           std::string(78, '\xC4') + Fg(GameColors.PromptColor) + CP_HLINE_S;
  DoorGotoXY(1, 12);
  DoorSendLn(rule);
  DoorGotoXY(1, 16);
  DoorSendLn(rule);
  DoorGotoXY(28, 11);
  DoorSendLn(Fg(GameColors.BarColor) + CP_ANGLE_LEFT + Fg(GameColors.PromptColor) + CP_ANGLE_LEFT +
             Fg(GameColors.TextColor) + CP_ANGLE_LEFT + Fg(GameColors.HighliteColor) +
             " Returning to BBS " + Fg(GameColors.TextColor) + CP_ANGLE_RIGHT +
             Fg(GameColors.PromptColor) + CP_ANGLE_RIGHT + Fg(GameColors.BarColor) +
             CP_ANGLE_RIGHT);
  DoorGotoXY(1, 20);
  DoorDelay(1500);
}

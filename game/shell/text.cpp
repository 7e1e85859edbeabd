// Pieces of text the shell's screens share.
#include "common/common.h"
#include "doorkit/doorkit.h"
#include "common/cp437.h"
#include "game/engine/engine.h"
#include "game/shell/shell.h"

// Builds the coloured pieces of text that the score screens put together, and reads keys in upper
// case. The builders only return strings, colour codes included, so a result's size is not its
// width on screen. CursorForward moves relative to the cursor, so ScoreRowStart lands right only
// from column 1.
std::string CursorForward(int n) { return "\x1b[" + Long_To_Str(n) + "C"; }

std::string OpenChevrons() {
  return Fg(GameColors.BarColor) + CP_ANGLE_LEFT + Fg(GameColors.PromptColor) + CP_ANGLE_LEFT +
         Fg(GameColors.TextColor) + CP_ANGLE_LEFT;
}

std::string CloseChevrons() {
  return Fg(GameColors.TextColor) + CP_ANGLE_RIGHT + Fg(GameColors.PromptColor) + CP_ANGLE_RIGHT +
         Fg(GameColors.BarColor) + CP_ANGLE_RIGHT;
}

std::string ScoreText(int32_t score) { return Zero_Pad(score, 6); }

std::string WithoutControls(const std::string& s) {
  std::string out;
  for (char c : s)
    if (static_cast<uint8_t>(c) >= 32) out += c;
  return out;
}

uint8_t ReadKeyUpper() {
  uint8_t k = DoorReadKey();
  return (k >= 'a' && k <= 'z') ? static_cast<uint8_t>(k - 'a' + 'A') : k;
}

// Leaves BarColor in force, so text that follows must set its own colour.
std::string Bracketed(const std::string& value) {
  return Fg(GameColors.BarColor) + "[" + Fg(GameColors.PromptColor) + value +
         Fg(GameColors.BarColor) + "]";
}

std::string ScoreRowStart(int indent, int position, const std::string& name) {
  return CursorForward(indent) + Bracketed(Two_Digits(static_cast<uint16_t>(position))) + "  " +
         Fg(GameColors.HighliteColor) + "  " + WithoutControls(name);
}

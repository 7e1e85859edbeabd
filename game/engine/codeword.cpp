// Codewords: eight hexadecimal digits bound to the caller, the SysOp (one
// BBS), a difficulty and the level they open; made at the end of a level and
// typed at the start of a game.
#include <string>

#include "common/common.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/engine/levelfile.h"

// The CRC register of level, upper-cased caller name, difficulty and SysOp
// name as stored, most significant digit first.
std::string MakeCodeword(int level, int difficulty) {
  const std::string text = Long_To_Str(level) + Upper_Str(DoorSettings.UserName) +
                           Long_To_Str(difficulty) + DoorSettings.SysopName;
  uint32_t c = Crc32_Str(text);
  static const char kHex[] = "0123456789ABCDEF";
  std::string word(8, '0');
  for (int i = 7; i >= 0; i--) {
    word[i] = kHex[c & 0xF];
    c >>= 4;
  }
  return word;
}

// Runs at the start of a game with the level file open. An input that is not
// eight characters or matches nothing leaves level and difficulty as they were.
void EnterCodeword() {
  DoorGotoXY(45, 12);
  DoorSend(Fg(GameColors.HighliteColor) + "     CodeWord : " + std::string(16, ' ') + "\x1b[16D");
  DoorHost.InputFg = GameColors.HighliteColor;
  // A bright bar colour gives its dark counterpart. Dark grey (8) is passed on
  // as it is; the door kit sends no background for it, so the field keeps
  // the background in force.
  DoorHost.InputBg = GameColors.BarColor > 8 ? GameColors.BarColor - 8 : GameColors.BarColor;
  std::string input;
  DoorInput(input, 8, "");
  input = Upper_Str(input);
  if (input.size() != 8) return;
  // Level numbers are 8-bit; a level file never holds more than 254 records.
  const int count = LevelCount() < LEVEL_MAX_COUNT ? LevelCount() : LEVEL_MAX_COUNT;
  for (int d = 1; d <= 3; d++) {
    for (int n = 1; n <= count; n++) {
      if (MakeCodeword(n, d) == input) {
        GameState.Level = static_cast<uint8_t>(n);
        SetDifficulty(d);
        UpdateDifficultyName();
        return;
      }
    }
  }
}

// The main menu: its screen with the banner, the selection bar, and the loop
// that runs the items until the caller quits.
#include <string>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/shell/shell.h"
#include "platform/waiting.h"

const char* const MenuItems[6] = {
    "",
    "   Change Difficulty",
    "       Play Game    ",
    "      Instructions  ",
    "      High Scores   ",
    "       Quit Game    ",
};

namespace {

std::string Lines(int n) { return std::string(static_cast<size_t>(n), '\xC4'); }

// The banner's five rows of 76 cells: '#' cells are line characters in the
// Highlite colour (the letters), '.' cells in the Bar colour.
const char* const kBanner[5] = {
    ".......######...#######..##........######...######...#######..##...##.......",
    ".......##...##..##.......##.......##........##...##....###....###.###.......",
    ".......######...#####....##.......##..###...######.....###....##.#.##.......",
    ".......##.......##.......##.......##...##...##..##.....###....##...##.......",
    ".......##.......#######..#######...######...##...##..#######..##...##.......",
};

// One banner row's 76 cells as runs of line characters that alternate
// between the two colours.
std::string BannerRuns(const std::string& cells) {
  std::string out;
  char current = 0;
  for (char c : cells) {
    if (c != current) {
      out += (c == '#') ? Fg(GameColors.HighliteColor) : Fg(GameColors.BarColor);
      current = c;
    }
    out += '\xC4';
  }
  return out;
}

std::string BannerRow(int i) {
  std::string cells(kBanner[i]);
  cells.resize(76, '.');
  return " " CP_HLINE_S + BannerRuns(cells) + Fg(GameColors.PromptColor) + CP_HLINE_S;
}

std::string PanelRule() {
  return "    " + Fg(GameColors.PromptColor) + CP_HLINE_S + Fg(GameColors.BarColor) + Lines(32) +
         Fg(GameColors.PromptColor) + CP_HLINE_S;
}

std::string FullRule() {
  return Fg(GameColors.PromptColor) + CP_HLINE_S + Fg(GameColors.BarColor) + Lines(78) +
         Fg(GameColors.PromptColor) + CP_HLINE_S;
}

}  // namespace

void DrawMainMenu(const std::string& number, const std::string& name) {
  const std::string bar = Fg(GameColors.BarColor), hi = Fg(GameColors.HighliteColor),
                    prompt = Fg(GameColors.PromptColor);
  DoorClrScr();
  PresenceMenuCleared();
  DoorSendLn(" " + bar + CP_TL_S + Lines(76) + CP_TR_S);
  DoorSendLn(" " + prompt + CP_HLINE_S + bar + Lines(76) + prompt + CP_HLINE_S);
  DoorSendLn(BannerRow(0));
  DoorSendLn(BannerRow(1));
  DoorSendLn(BannerRow(2));
  {
    // Row 6 goes out in two pieces.
    const std::string row = BannerRow(3);
    const size_t half = row.size() / 2;
    DoorSend(row.substr(0, half));
    DoorSendLn(row.substr(half));
  }
  DoorSendLn(BannerRow(4));
  // The row's first line character is still in the Prompt colour that ended
  // the banner's last row: no colour is sent before it.
  DoorSendLn(" " CP_HLINE_S + bar + Lines(65) + "[" + prompt + "v" + PELGRIM_VERSION + bar + "]" +
             Lines(3) + prompt + CP_HLINE_S);
  DoorSendLn(" " + bar + CP_BL_S + Lines(76) + CP_BR_S);
  // 80 characters: the terminal wraps, and the divider starts at (38, 11).
  DoorSendLn(FullRule() + CursorForward(37) + bar + CP_VLINE_S);
  DoorSendLn(CursorForward(10) + hi + "Change Difficulty" + CursorForward(10) + bar + CP_VLINE_S +
             CursorForward(6) + hi + "Difficulty level : " + bar + "[" + prompt + number + bar +
             "] [" + prompt + name + bar + "]");
  DoorSendLn(CursorForward(14) + hi + "Play Game" + CursorForward(14) + bar + CP_VLINE_S);
  DoorSendLn(CursorForward(13) + hi + "Instructions" + CursorForward(12) + bar + CP_VLINE_S +
             PanelRule());
  DoorSendLn(CursorForward(13) + hi + "High Scores" + CursorForward(13) + bar + CP_VLINE_S +
             CursorForward(10) + hi + "An arcade maze door");
  DoorSendLn(CursorForward(14) + "Quit Game" + CursorForward(14) + bar + CP_VLINE_S +
             CursorForward(8) + hi + "Mind the ghosts, grab the keys");
  DoorSendLn(CursorForward(37) + bar + CP_VLINE_S + PanelRule());
  DoorSendLn(FullRule() + "\x1b[0m");
}

void DrawMenuBar(bool highlighted) {
  DoorGotoXY(6, 11 + ShellState.MenuSelection);
  const std::string item = Pad_Right(MenuItems[ShellState.MenuSelection], 25);
  if (highlighted) {
    DoorSend("\x1b[40m" + Fg(GameColors.BarColor) + CP_LEFT_HALF + Bg(GameColors.BarColor) +
             Fg(GameColors.HighliteColor) + " " + item + "\x1b[40m" + Fg(GameColors.BarColor) +
             CP_RIGHT_HALF);
  } else {
    DoorSend(Fg(GameColors.HighliteColor) + "\x1b[40m" + "  " + item + " ");
  }
}

uint8_t HandleMenuEscape() {
  const uint8_t next = DoorKeyFollowsEsc() ? DoorReadKey() : 27;
  switch (next) {
    case 27:
      // A lone Esc, or Esc Esc.
      DoorSend(Fg(GameColors.HighliteColor) + "\x1b[40m");
      ShowQuitScreen();
      ShellState.QuitRequested = true;
      return 0;
    case 'H':
      DrawMenuBar(false);
      return '8';
    case 'P':
      DrawMenuBar(false);
      return '2';
    case '[': {
      uint8_t third = ReadKeyUpper();
      if (third == 'A') {
        DrawMenuBar(false);
        ShellState.MenuSelection--;
      } else if (third == 'B') {
        DrawMenuBar(false);
        ShellState.MenuSelection++;
      }
      return 0;
    }
    default:
      return 0;
  }
}

namespace {

void PlayGame() {
  PresenceGameBegins();
  GameState.LevelReached = 0;
  do {
    PlayLevel();
  } while (!GameState.GameEnded);
  // A refused game enters its result as well: a score of 0.
  RecordHighScore();
  GameState.Score = 0;
  PresenceGameEnded();
}

void RunItem(int item) {
  switch (item) {
    case 1: ChangeDifficulty(); break;
    case 2: PlayGame(); break;
    case 3: ShowInstructions(); break;
    case 4: ShowHighScoresMenu(); break;
    case 5:
      ShowQuitScreen();
      ShellState.QuitRequested = true;
      break;
    default: break;
  }
}

}  // namespace

void MenuLoop() {
  while (!ShellState.QuitRequested) {
    // Who else is playing, on the rows below the menu, kept up to date while
    // the menu waits for the key.
    PresenceShow();
    DrawMenuBar(true);
    const bool watch = ShellState.Presence.On;
    DoorHost.WakeEvents = watch ? unsigned{WAIT_DIR} : 0u;
    DoorHost.WakeProc = watch ? PresenceMenuWake : nullptr;
    uint8_t key = DoorReadKey();
    DoorHost.WakeProc = nullptr;
    if (key == '2' || key == '8' || key == 13) DrawMenuBar(false);
    if (key == 27 || key == 0) key = HandleMenuEscape();
    if (key == '2') {
      ShellState.MenuSelection++;
    } else if (key == '8') {
      ShellState.MenuSelection--;
    } else if (key == 13) {
      RunItem(ShellState.MenuSelection);
      GameState.WarnedFive = GameState.WarnedTwo = GameState.WarnedOne = GameState.WarnedOut =
          false;
      if (GameState.GameRefused) ShellState.MenuSelection = 1;
      // A refused start that cleared or covered the menu leaves it to be drawn
      // whole; the other refusals have put back the rows they used.
      if ((ShellState.MenuSelection != 1 && ShellState.MenuSelection != 5) || GameState.MenuCovered)
        DrawMainMenu(Long_To_Str(GameState.Difficulty), GameState.DifficultyName);
    }
    GameState.GameRefused = GameState.MenuCovered = false;
    if (ShellState.MenuSelection > 5) ShellState.MenuSelection = 1;
    if (ShellState.MenuSelection == 0) ShellState.MenuSelection = 5;
  }
}

// The game screen: one cell, the frame with the status labels, the whole maze
// with the status values, the rule of row 22, the repair of the rows under a
// dialog box and the menu's difficulty line. Everything goes down the caller's
// line, so a colour sequence is sent only where the colour changes.
#include <string>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "records/tiles.h"

namespace {

constexpr char ESC = 27;
// Skips the 77 maze columns between the two frame characters of a row.
const std::string kSkipMaze = std::string(1, ESC) + "[77C";
// Moves one column right, from column 1 to the first drawn maze column.
const std::string kRight = std::string(1, ESC) + "[C";
// A full redraw sends its text in chunks once they exceed this many characters.
constexpr size_t kChunk = 225;

std::string Ch(uint8_t c) { return std::string(1, static_cast<char>(c)); }

std::string Rule() {
  return Fg(GameColors.PromptColor) + CP_BL_S + Fg(GameColors.BarColor) + CP_TL_S +
         std::string(75, '\xC4') + CP_TR_S + Fg(GameColors.PromptColor) + CP_BR_S;
}

// Columns first..last of maze row r, colour sequences only on a change of
// colour (last_colour carries over from row to row); start cells are
// remembered when `find_starts` is set.
std::string MazeRow(int r, int last_col, int& last_colour, bool find_starts) {
  std::string buf = kRight;
  for (int c = 2; c <= last_col; c++) {
    uint8_t t = MazeAt(GameState.PlayGrid, c, r);
    if (find_starts) {
      if (t == TILE_PLAYER_START)
        GameState.PlayerStart = {c, r};
      else if (t == TILE_GHOST_START)
        GameState.GhostStart = {c, r};
    }
    int colour = TileColour(t);
    if (colour != last_colour) {
      buf += Fg(colour);
      last_colour = colour;
    }
    buf += Ch(TileGlyph(t));
    if (buf.size() > kChunk) {
      DoorSend(buf);
      buf.clear();
    }
  }
  return buf;
}

}  // namespace

std::string Fg(int c) { return ColorSeq[c & 15]; }
std::string Bg(int c) { return ColorSeq[40 + (c & 7)]; }

void DrawCell(int col, int row) {
  DoorGotoXY(col, row);
  uint8_t t = MazeAt(GameState.PlayGrid, col, row);
  if (t == TILE_FLOOR || TileGlyph(t) == ' ')
    DoorSend(" ");
  else
    DoorSend(Fg(TileColour(t)) + Ch(TileGlyph(t)));
}

void DrawPlayer() {
  DoorGotoXY(GameState.PlayerPos.col, GameState.PlayerPos.row);
  DoorSend(Fg(15) + CP_SMILEY + std::string(1, ESC) + "[0;30m");
}

void DrawFrame() {
  DoorClrScr();
  DoorSendLn(Fg(GameColors.PromptColor) + CP_TL_S + kSkipMaze + CP_TR_S);
  DoorSendLn(Fg(GameColors.TextColor) + CP_BL_S + kSkipMaze + CP_BR_S);
  DoorSendLn(Fg(GameColors.PromptColor) + CP_VLINE_S + kSkipMaze + CP_VLINE_S);
  DoorSendLn(Fg(GameColors.BarColor) + CP_VLINE_S + kSkipMaze + CP_VLINE_S);
  for (int r = 5; r <= 19; r++) DoorSendLn(CP_VLINE_S + kSkipMaze + CP_VLINE_S);
  DoorSendLn(Fg(GameColors.PromptColor) + CP_VLINE_S + kSkipMaze + CP_VLINE_S);
  DoorSendLn(Fg(GameColors.TextColor) + CP_TL_S + kSkipMaze + CP_TR_S);
  DoorSendLn(Rule());
  const std::string sep = Fg(GameColors.BarColor) + " " + CP_HLINE_S + " ";
  DoorSend(Fg(GameColors.BarColor) + " " + CP_BL_S + Fg(GameColors.HighliteColor) +
           "Pellets:     " + sep + Fg(GameColors.HighliteColor) +
           "Score: " + Fg(GameColors.BarColor) + "       " + CP_HLINE_S + " " +
           Fg(GameColors.HighliteColor) + "Lvl:    " + sep + Fg(GameColors.HighliteColor) +
           "Lives:   " + sep + Fg(GameColors.HighliteColor) + "Keys:" + Fg(8) + " " +
           "\xF4"
           "\xF5" +
           sep + Fg(GameColors.HighliteColor) + "Time:    " + Fg(GameColors.BarColor) + CP_BR_S);
  DoorGotoXY(1, 1);
}

// Also finds the start cells and leaves PlayerPos on the Player Start (the
// caller keeps its own PlayerPos across a redraw during play).
void DrawMazeAndValues() {
  int last_colour = -1;
  for (int r = 1; r <= MAZE_ROWS; r++) {
    std::string buf = MazeRow(r, MAZE_COLS, last_colour, true);
    DoorSendLn(buf + CP_FULL_BLOCK);
  }
  GameState.PlayerPos = GameState.PlayerStart;
  GameState.LastGhostStep = GameClock();
  DoorGotoXY(12, 23);
  DoorSend(Fg(GameColors.PromptColor) + Long_To_Str(GameState.PelletsLeft) + " ");
  DoorGotoXY(26, 23);
  DoorSend(Long_To_Str(GameState.Score));
  DoorGotoXY(40, 23);
  DoorSend(Long_To_Str(GameState.Level));
  DoorGotoXY(53, 23);
  DoorSend(Long_To_Str(GameState.Lives) + (GameState.Lives < 10 ? " " : ""));
  DoorGotoXY(75, 23);
  DoorSend(Long_To_Str(Real_To_Long(DoorTimeLeft() / 60)));
}

void DrawShotCount() {
  DoorGotoXY(68, 22);
  if (GameState.Shots > 0)
    DoorSend(Fg(GameColors.HighliteColor) + "Shots: " + Fg(GameColors.PromptColor) +
             Zero_Pad(GameState.Shots, 2));
  else
    DoorSend(Fg(GameColors.BarColor) + std::string(9, '\xC4'));
}

void DrawStatusRule() {
  DoorGotoXY(1, 22);
  DoorSend(Rule());
  if (GameState.Shots > 0) DrawShotCount();
}

void RepairDialogRows() {
  DoorGotoXY(1, 10);
  DoorSend(Bg(0));
  int last_colour = -1;
  for (int r = 10; r <= 12; r++) DoorSendLn(MazeRow(r, 75, last_colour, false));
}

void DrawDifficultyLine() {
  int d = CheckedDifficulty(GameState.Difficulty);
  DoorGotoXY(45, 12);
  DoorSend(Fg(GameColors.HighliteColor) + "Difficulty Level : " + Fg(GameColors.BarColor) + "[" +
           Fg(GameColors.PromptColor) + Long_To_Str(GameState.Difficulty) +
           Fg(GameColors.BarColor) + "] [" + Fg(GameColors.PromptColor) + DifficultyTable[d].name +
           Fg(GameColors.BarColor) + "]");
}

std::string WarningText(const std::string& text) {
  return Fg(4) + "[" + Fg(12) + "WARNING" + Fg(4) + "]" + Fg(15) + text;
}

std::string BracketText(const std::string& text) {
  return Fg(GameColors.BarColor) + CP_ANGLE_LEFT + Fg(GameColors.PromptColor) + CP_ANGLE_LEFT +
         Fg(GameColors.TextColor) + CP_ANGLE_LEFT + Fg(GameColors.HighliteColor) + text +
         Fg(GameColors.TextColor) + CP_ANGLE_RIGHT + Fg(GameColors.PromptColor) + CP_ANGLE_RIGHT +
         Fg(GameColors.BarColor) + CP_ANGLE_RIGHT;
}

// The transporter sequence: six steps of 0.3 s at the player's cell; the
// fourth moves the player to the other kind of transporter.
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "records/tiles.h"

namespace {

void AtPlayer(const std::string& text) {
  DoorGotoXY(GameState.PlayerPos.col, GameState.PlayerPos.row);
  DoorSend(text);
}

// The last cell holding `tile` in row order (rows outer, columns inner);
// (0,0) when there is none.
GamePos LastInRowOrder(uint8_t tile) {
  GamePos found;
  for (int r = 1; r <= MAZE_ROWS; r++)
    for (int c = 1; c <= MAZE_COLS; c++)
      if (MazeAt(GameState.PlayGrid, c, r) == tile) found = {c, r};
  return found;
}

}  // namespace

void TransporterStep() {
  GameState.TransporterPhase++;
  switch (GameState.TransporterPhase) {
    case 1:
      AtPlayer(Fg(15) + CP_SMILEY);
      break;
    case 2:
      AtPlayer(CP_BULLET);
      break;
    case 3:
      AtPlayer(CP_MIDDLE_DOT);
      break;
    case 4: {
      GamePos& p = GameState.PlayerPos;
      uint8_t here = MazeAt(GameState.PlayGrid, p.col, p.row);
      if (TileIsTransporter(here)) {
        DrawCell(p.col, p.row);
        GamePos to = LastInRowOrder(here == TILE_TRANSPORT1 ? TILE_TRANSPORT2 : TILE_TRANSPORT1);
        if (to.col != 0) p = to;
      }
      AtPlayer(Fg(15) + CP_MIDDLE_DOT);
      break;
    }
    case 5:
      AtPlayer(CP_BULLET);
      break;
    default:  // 6, or a phase left over from an interrupted sequence
      AtPlayer(CP_SMILEY);
      GameState.OnTransporter = false;
      GameState.TransporterPhase = 0;
      break;
  }
}

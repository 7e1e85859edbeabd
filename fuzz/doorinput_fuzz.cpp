// The caller's input path: the fuzz bytes arrive from the caller on the test
// backend's line, through the real door kit, into one of two scenes the first
// byte chooses: even, DoorInput's field (the second byte its length); odd, a
// new game on a small level file, from the codeword field through the level
// start into the play loop. The bytes come in pieces (the second byte their
// size, one piece every 50 ms); the caller hangs up after the last one, so
// every run ends through the kit's own ending. The line's own stages (telnet,
// UTF-8, the input machine) are fuzzed alone by their targets; here they are
// fed as the byte path feeds them.
#include <cstdlib>
#include <string>

#include "doorkit/doorkit.h"
#include "fuzz/door.h"
#include "fuzz/files.h"
#include "game/engine/levelfile.h"
#include "records/tiles.h"

namespace {

// A closed room with the player, the ghost, pellets and a power pellet, twice.
std::string SmallLevelFile() {
  MazeGrid g;
  for (int c = 1; c <= MAZE_COLS; c++)
    for (int r = 1; r <= MAZE_ROWS; r++)
      MazeSet(g, c, r, (c < 3 || c > 20 || r < 2 || r > 8) ? TILE_WALL : TILE_PELLET);
  MazeSet(g, 4, 3, TILE_PLAYER_START);
  MazeSet(g, 15, 6, TILE_GHOST_START);
  MazeSet(g, 10, 4, TILE_POWER_PELLET);
  MazeSet(g, 12, 5, TILE_RANDOM_BONUS);
  MazeSet(g, 6, 7, TILE_ARROWS);
  LevelRecord rec;
  MakeLevelRecord(g, "", "", rec);
  std::string one(reinterpret_cast<const char*>(rec.bytes), LEVEL_RECORD_BYTES);
  return one + one;
}

int Max;
std::string Field;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  FuzzEnterDir();
  static const bool written = (WriteFile(LEVEL_FILE_NAME, SmallLevelFile()), true);
  (void)written;
  FuzzDoorStart();
  const bool game = data[0] & 1;
  Max = 1 + data[1] % 80;
  const size_t piece = data[1] % 16 + 1;
  const std::string bytes = FuzzBytes(data + 2, size - 2);
  double t = 0.05;
  for (size_t at = 0; at < bytes.size(); at += piece, t += 0.05)
    tb_caller_at(t, bytes.substr(at, piece));
  tb_hangup_at(t + 0.05);
  int code;
  if (game) {
    std::remove("PLGRSAVE.DAT");
    GameState.Level = 1;
    code = tb_run([] { PlayLevel(); });
  } else {
    Field.clear();
    code = tb_run([] { DoorInput(Field, Max, ""); });
    if (code == TB_RETURNED && Field.size() > static_cast<size_t>(Max)) std::abort();
  }
  if (code == TB_STUCK) std::abort();
  return 0;
}

// A PLGR.LVL record: the fuzz bytes are the record (cut or padded with zeros
// to its 2649 bytes). It is unscrambled and its check value compared as the
// game reads a level, its grid validated, and a grid that passes is drawn as
// the level start draws it. The same record with its check value made right
// goes the same way, so that the fuzzer reaches the drawing too.
#include <algorithm>
#include <cstdlib>

#include "fuzz/door.h"
#include "game/engine/levelfile.h"
#include "game/engine/tiles.h"

namespace {

void ReadAndDraw(LevelRecord rec, bool fix_check) {
  UnscrambleGrid(rec);
  uint32_t check = GridCheckValue(rec);
  if (fix_check) LevelSetCheck(rec, check);
  if (LevelStoredCheck(rec) != check) return;
  LevelGridOf(rec, PlayGrid);
  int pellets = -1;
  bool valid = ValidateGrid(PlayGrid, pellets);
  if (pellets < 0 || pellets > MAZE_CELLS) std::abort();
  if (!valid) return;
  FuzzDoorStart();
  LevelGridOf(rec, PlayGrid);
  GameState.PelletsLeft = static_cast<int16_t>(pellets);
  int code = tb_run([] {
    DrawFrame();
    DrawMazeAndValues();
  });
  if (code != TB_RETURNED) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LevelRecord rec{};
  std::copy(data, data + std::min<size_t>(size, LEVEL_RECORD_BYTES), rec.bytes);
  ReadAndDraw(rec, false);
  ReadAndDraw(rec, true);
  return 0;
}

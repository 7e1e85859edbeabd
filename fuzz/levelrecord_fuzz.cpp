// A PLGR.LVL record: the fuzz bytes are the record. Fewer than its 2649 bytes
// are refused; a shorter input is then padded with zeros, so that every input
// reaches the rest. The record is unscrambled and its check value compared as
// the game reads a level, scrambled again to the bytes it came from, its grid
// validated, and a grid that passes is drawn as the level start draws it. The
// same record with its check value made right goes the same way, so that the
// fuzzer reaches the drawing too.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

#include "fuzz/door.h"
#include "game/engine/levelfile.h"
#include "records/level_record.h"
#include "records/tiles.h"

namespace {

void ValidateAndDraw(const LevelRecord& plain) {
  LevelGridOf(plain, GameState.PlayGrid);
  int pellets = -1;
  const bool valid = ValidateGrid(GameState.PlayGrid, pellets);
  if (pellets < 0 || pellets > MAZE_CELLS) std::abort();
  if (!valid) return;
  FuzzDoorStart();
  LevelGridOf(plain, GameState.PlayGrid);
  GameState.PelletsLeft = static_cast<int16_t>(pellets);
  const int code = tb_run([] {
    DrawFrame();
    DrawMazeAndValues();
  });
  if (code != TB_RETURNED) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (DecodeLevelRecord(std::span(data, size)).has_value() != (size >= LEVEL_RECORD_BYTES))
    std::abort();
  static LevelRecord in;
  std::fill(in.bytes, in.bytes + LEVEL_RECORD_BYTES, uint8_t{0});
  std::copy(data, data + std::min<size_t>(size, LEVEL_RECORD_BYTES), in.bytes);
  const std::optional<LevelRead> read = DecodeLevelRecord(in.bytes);
  if (!read) std::abort();
  LevelRecord plain = read->plain;
  if (read->check_ok != (LevelStoredCheck(plain) == GridCheckValue(plain))) std::abort();
  LevelRecord back = plain;
  ScrambleGrid(back);
  if (std::memcmp(back.bytes, in.bytes, LEVEL_RECORD_BYTES) != 0) std::abort();

  if (read->check_ok) ValidateAndDraw(plain);
  LevelSetCheck(plain, GridCheckValue(plain));
  ValidateAndDraw(plain);
  return 0;
}

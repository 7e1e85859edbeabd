// A USERLVL.PLG record: the fuzz bytes are the record. Fewer than its 2789
// bytes are refused; a shorter input is then padded with zeros, so that every
// input reaches the rest. The record is decoded as the editor's load does,
// drawn on the editor's screen, and encoded again: the names stay inside their
// fields and a record read back from the encoding is the same level.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

#include "editor/level.h"
#include "editor/screen.h"
#include "platform/testbackend.h"
#include "records/user_level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (DecodeUserLevel(std::span(data, size)).has_value() != (size >= USER_RECORD_BYTES))
    std::abort();
  static UserLevelBytes in;
  in.fill(0);
  std::copy(data, data + std::min(size, USER_RECORD_BYTES), in.begin());
  const std::optional<UserLevel> level = DecodeUserLevel(in);
  if (!level) std::abort();
  if (level->name.size() > LEVEL_NAME_MAX || level->author.size() > LEVEL_AUTHOR_MAX) std::abort();

  const UserLevelBytes out = EncodeUserLevel(*level);
  const std::optional<UserLevel> again = DecodeUserLevel(out);
  if (!again || again->name != level->name || again->author != level->author ||
      std::memcmp(again->grid, level->grid, sizeof level->grid) != 0)
    std::abort();

  tb_reset();
  Reset_Editor_State();
  Editor_State.Work_Level = *level;
  if (tb_run([] { Redraw_Grid(); }) != TB_RETURNED) std::abort();
  return 0;
}

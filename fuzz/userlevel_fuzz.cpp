// A USERLVL.PLG record: the fuzz bytes are the record (cut or padded with
// zeros to its 2789 bytes), decoded by the editor as its load does, drawn on
// the editor's screen, and encoded again: the names stay inside their fields
// and a record read back from the encoding is the same level.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "editor/level.h"
#include "editor/screen.h"
#include "editor/user_record.h"
#include "fuzz/door.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint8_t in[USER_RECORD_BYTES], out[USER_RECORD_BYTES];
  std::fill(in, in + USER_RECORD_BYTES, uint8_t{0});
  std::copy(data, data + std::min(size, USER_RECORD_BYTES), in);
  UserLevel level;
  Decode_User_Level(in, level);
  if (level.name.size() > LEVEL_NAME_MAX || level.author.size() > LEVEL_AUTHOR_MAX) std::abort();

  Encode_User_Level(level, out);
  UserLevel again;
  Decode_User_Level(out, again);
  if (again.name != level.name || again.author != level.author ||
      std::memcmp(again.grid, level.grid, sizeof level.grid) != 0)
    std::abort();

  tb_reset();
  Work_Level = level;
  if (tb_run([] { Redraw_Grid(); }) != TB_RETURNED) std::abort();
  return 0;
}

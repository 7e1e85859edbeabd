// The local ANSI renderer fed any bytes: the first byte chooses where the rest
// is split into pieces, the rest is rendered once whole and once piece by
// piece from the same start, and both must leave the same screen, cursor,
// attribute and virtual time.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "doorkit/doorkit.h"
#include "platform/console.h"
#include "platform/testbackend.h"

namespace {

struct Result {
  uint8_t image[CON_IMAGE_BYTES];
  int x, y, attr;
  double now;
};

// The renderer's colour and saved cursor outlive InitRenderer, so every run
// starts with a reset of the console (tb_reset), of the sequence and music
// state (InitRenderer) and of the rest through the renderer's own bytes: SGR 0
// sets the colour, ESC[s the saved cursor. The kit's one reset replaces this.
void Start() {
  tb_reset();
  InitRenderer();
  for (char c : std::string("\x1b[0m\x1b[s")) RenderLocal(static_cast<uint8_t>(c));
}

void Finish(Result& r) {
  con_get_image(r.image);
  r.x = con_wherex();
  r.y = con_wherey();
  r.attr = con_attr();
  r.now = tb_now();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] % 64 + 1;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  static Result whole, split;

  Start();
  for (char c : bytes) RenderLocal(static_cast<uint8_t>(c));
  Finish(whole);

  Start();
  for (size_t at = 0; at < bytes.size(); at += piece) DoorShowLocal(bytes.substr(at, piece));
  Finish(split);

  if (std::memcmp(whole.image, split.image, CON_IMAGE_BYTES) != 0 || whole.x != split.x ||
      whole.y != split.y || whole.attr != split.attr || whole.now != split.now)
    std::abort();
  return 0;
}

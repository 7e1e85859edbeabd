// The local ANSI renderer fed any bytes: the first byte chooses where the rest
// is split into pieces, the rest is rendered once whole and once piece by
// piece from the same start, and both must leave the same screen, cursor,
// attribute, renderer record and virtual time.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "doorkit/doorkit.h"
#include "doorkit/renderer.h"
#include "platform/console.h"
#include "platform/testbackend.h"
#include "tests/support/remote_caller.h"

namespace {

struct Result {
  uint8_t image[CON_IMAGE_BYTES];
  int x, y, attr;
  double now;
  Renderer renderer;
};

// The renderer's record: the sequence it is in, its colour, the saved cursor
// and the music settings.
bool SameRenderer(const Renderer& a, const Renderer& b) {
  return a.InEscape == b.InEscape && a.AfterEsc == b.AfterEsc && a.Buffer == b.Buffer &&
         a.Bold == b.Bold && a.Blink == b.Blink && a.AnsiFg == b.AnsiFg &&
         a.ResetSeen == b.ResetSeen && a.OtherSeen == b.OtherSeen && a.FgGiven == b.FgGiven &&
         a.BgGiven == b.BgGiven && a.SavedX == b.SavedX && a.SavedY == b.SavedY &&
         a.Octave == b.Octave && a.NoteLength == b.NoteLength &&
         a.Articulation == b.Articulation && a.QuarterMs == b.QuarterMs;
}

// Every run starts as a fresh process: the console (tb_reset) and every record
// of the kit, the local renderer among them (DoorKitReset).
void Start() {
  FreshDoorKit();
  InitRenderer();
}

void Finish(Result& r) {
  con_get_image(r.image);
  r.x = con_wherex();
  r.y = con_wherey();
  r.attr = con_attr();
  r.now = tb_now();
  r.renderer = RenderLocalState();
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
      whole.y != split.y || whole.attr != split.attr || whole.now != split.now ||
      !SameRenderer(whole.renderer, split.renderer))
    std::abort();
  return 0;
}

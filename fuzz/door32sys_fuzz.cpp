// DOOR32.SYS: the fuzz bytes are the file, split into lines as the door
// splits it, read by the pure reader. Besides what every drop file promises,
// the connection it names is one start-up can act on: a local caller names no
// line, a remote one a descriptor number or a line that cannot be used, and
// the time and node stay in their ranges.
#include <cstdlib>

#include "doorkit/dropfiles.h"
#include "fuzz/dropcheck.h"
#include "fuzz/lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DropRead r = ReadDoor32Sys(FuzzLines(data, size));
  CheckDropRead(r);
  if (r.run_error != 0) return 0;
  const DropInfo& i = r.info;
  if (!i.whole_names) std::abort();
  if (i.comm_type == 0
          ? (i.com_port != 0 || i.comm_handle != DROP_HANDLE_NONE)
          : (i.com_port != 1 || (i.comm_handle < 0 && i.comm_handle != DROP_HANDLE_BAD)))
    std::abort();
  if ((i.comm_type < 0 || i.comm_type > 2) && i.comm_handle != DROP_HANDLE_BAD) std::abort();
  if (!(i.time_allowed >= 0 && i.time_allowed <= 24 * 3600)) std::abort();
  if (i.node < 0 || i.node > 0xFFFF) std::abort();
  return 0;
}

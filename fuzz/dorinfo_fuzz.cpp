// DORINFOn.DEF: the fuzz bytes are the file, split into lines as the door
// splits it, read by the pure reader.
#include "doorkit/dropfiles.h"
#include "fuzz/dropcheck.h"
#include "fuzz/lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckDropRead(ReadDorinfo(FuzzLines(data, size)));
  return 0;
}

// The node file: the fuzz bytes are a node file written today, which the
// door's start-up reads for the node that holds it. The answer is always a
// node number (a 16-bit one from the file, 255 when it names none), and the
// start-up neither ends nor takes the file over.
#include <cstdlib>

#include "doorkit/doorkit.h"
#include "fuzz/door.h"
#include "fuzz/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnterDir();
  const int descriptors = FuzzOpenDescriptors();
  tb_reset(FuzzTodayOptions());
  FuzzWriteFile("PLGRUSE.FLG", FuzzBytes(data, size));
  static int node;
  node = -1;
  if (tb_run([] { node = NodeFileCheck("PLGRUSE.FLG"); }) != TB_RETURNED) std::abort();
  if (node < 1 || node > 32767 || NodeFileCreated) std::abort();
  if (FuzzOpenDescriptors() != descriptors) std::abort();
  return 0;
}

// Which backend is in force: the real machine's unless the tests installed theirs.
#include "platform/backend.h"

namespace {
PlatformBackend current;
bool chosen = false;
}  // namespace

PlatformBackend& backend() {
  if (!chosen) {
    current = posix_backend();
    chosen = true;
  }
  return current;
}

void backend_install(const PlatformBackend& b) {
  current = b;
  chosen = true;
}

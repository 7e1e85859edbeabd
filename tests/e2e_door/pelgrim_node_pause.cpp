// The door game built for the tests with a pause between its open of the node
// file and its lock: with PG_NODE_PAUSE naming a FIFO, the first open waits
// until the test has opened that FIFO for writing and closed it again, so
// that a second door can start in that very moment.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "game/shell/entry.h"
#include "platform/files.h"

namespace {

void PauseOnce(const std::string&) {
  static bool paused = false;
  const char* fifo = std::getenv("PG_NODE_PAUSE");
  if (paused || !fifo) return;
  paused = true;
  int fd = open(fifo, O_RDONLY | O_CLOEXEC);  // blocks until the test opens it
  if (fd < 0) return;
  char c;
  while (read(fd, &c, 1) > 0) {
  }
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  held_open_pause = PauseOnce;
  return PelgrimMain(argc, argv);
}

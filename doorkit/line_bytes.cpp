// The caller's bytes, both ways. Every byte the kit sends to the caller's line
// leaves through DoorLineSend, and every byte from the caller enters through
// DoorLineReceive, so that a stage between the door and the line has one
// place to sit: an encoder for the caller's terminal (code page 437 to UTF-8)
// on the way out, a protocol (telnet's commands and escaped bytes) both ways.
// Today the bytes pass as they are. The local screen never sees these bytes:
// it is drawn from the door's own code page 437 text by the renderer.
#include "doorkit/doorkit.h"
#include "platform/line.h"

void DoorLineSend(const uint8_t* bytes, size_t n) {
  if (DoorIsLocal()) return;
  line_send(bytes, n);
}

void DoorLineSend(const std::string& bytes) {
  DoorLineSend(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A stage that holds back bytes (half a telnet command) answers here for the
// bytes it has ready, not for the line's.
bool DoorLineWaiting() {
  if (DoorIsLocal()) return false;
  return line_data_waiting();
}

int DoorLineReceive() {
  if (DoorIsLocal()) return -1;
  return line_receive();
}

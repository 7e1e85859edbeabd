// The local keyboard: the door kit's 16-entry buffer in front of the backend's
// decoded keys.
#include "platform/keyboard.h"

#include "platform/backend.h"

namespace {

// The PC's ring: 16 entries, full when advancing the tail would meet the head,
// so 15 keys fit.
struct Entry {
  uint8_t ch, scan;
};
Entry ring[16];
int head = 0, tail = 0;
int pending_scan = -1;  // second byte of an extended key taken from the ring
// One key of look-ahead from the backend, so that kbd_pressed can poll without
// losing the key.
int peeked = -1;

}  // namespace

bool kbd_queue_nonempty() { return head != tail || pending_scan >= 0 || peeked >= 0; }

bool kbd_stuff(uint8_t ch, uint8_t scan) {
  int next = (tail + 1) % 16;
  if (next == head) return false;
  ring[tail] = {ch, scan};
  tail = next;
  return true;
}

static int poll_key() {
  if (peeked < 0) peeked = backend().key_poll();
  return peeked;
}

bool kbd_pressed() { return kbd_queue_nonempty() || poll_key() >= 0; }

int kbd_take() {
  if (pending_scan >= 0) {
    int s = pending_scan;
    pending_scan = -1;
    return s;
  }
  if (head != tail) {
    Entry e = ring[head];
    head = (head + 1) % 16;
    if (e.ch == 0) pending_scan = e.scan;
    return e.ch;
  }
  if (poll_key() >= 0) {
    int k = peeked;
    peeked = -1;
    return k;
  }
  return -1;
}

void kbd_flush() {
  head = tail = 0;
  pending_scan = -1;
  peeked = -1;
  if (backend().key_flush) backend().key_flush();
}

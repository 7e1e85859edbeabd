// The caller's line: transmit and receive buffers and the carrier state over
// the backend's descriptor operations.
#include "platform/line.h"

#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"

namespace {

constexpr size_t TX_DRAIN_AT = 4096;
constexpr double FLUSH_WAIT = 5.0;  // seconds a flush waits for a slow peer

enum Kind { NONE = -1, FD = 0, DEVICE = 1, STDIO = 2, LOOPBACK = 3 };
Kind kind = NONE;
int line_fd = -1;
// The transmit buffer: bytes from tx_at on are still to be written. A partial
// write moves tx_at on; the written front is dropped once the buffer runs
// empty, or once it outweighs what is left, so that a slow peer costs no
// move of the queued tail per write.
std::vector<uint8_t> tx;
size_t tx_at = 0;
size_t drain_at = TX_DRAIN_AT;  // queued bytes that drain the buffer at once
std::deque<uint8_t> rx;
bool carrier = false;
LineStats stats;

size_t tx_queued() { return tx.size() - tx_at; }

void tx_clear() {
  tx.clear();
  tx_at = 0;
}

// Writes what the descriptor takes now; stops at the first short write.
void drain_some() {
  while (tx_queued() > 0 && carrier) {
    ssize_t n = backend().line_write(tx.data() + tx_at, tx_queued());
    if (n < 0) {
      carrier = false;
      tx_clear();
      return;
    }
    if (n == 0) return;
    ++stats.write_calls;
    stats.bytes_written += static_cast<unsigned long>(n);
    tx_at += static_cast<size_t>(n);
  }
  if (tx_queued() == 0 || !carrier) tx_clear();
}

// Writes everything, waiting until `deadline` for the peer to take it.
void drain_all(double deadline) {
  while (tx_queued() > 0 && carrier) {
    drain_some();
    if (tx_queued() == 0 || !carrier) break;
    if (!backend().line_writable(deadline)) break;
  }
}

// One read when the buffer has run empty: what the caller has sent beyond it
// stays in the line's own queue, so a flood of type-ahead is never held here
// in full (the buffer stays small, and the caller's side sees how far the
// door has read).
void fill_rx() {
  if (kind == NONE || !carrier) return;
  uint8_t buf[1024];
  ssize_t n = backend().line_read(buf, sizeof buf);
  if (n < 0) {
    carrier = false;
    return;
  }
  rx.insert(rx.end(), buf, buf + n);
}

bool open_as(Kind k, int fd, const std::string& path, long baud) {
  if (kind != NONE) return false;
  if (!backend().line_open(k, fd, path, baud)) return false;
  kind = k;
  line_fd = k == STDIO ? 0 : fd;
  carrier = true;
  tx_clear();
  rx.clear();
  stats = {};
  return true;
}

}  // namespace

bool line_open_fd(int fd) { return open_as(FD, fd, "", 0); }
bool line_open_device(const std::string& path, long baud) { return open_as(DEVICE, -1, path, baud); }
bool line_open_stdio() { return open_as(STDIO, 0, "", 0); }
bool line_open_loopback(int port) { return port > 0 && port <= 65535 && open_as(LOOPBACK, port, "", 0); }
bool line_is_open() { return kind != NONE; }
bool line_is_stdio() { return kind == STDIO; }

void line_set_speed(long baud) {
  if (kind == DEVICE) backend().line_set_speed(baud);
}

void line_send(uint8_t c) {
  if (kind == NONE || !carrier) return;
  if (tx_queued() == 0) drain_at = TX_DRAIN_AT;
  if (tx_at >= TX_DRAIN_AT && tx_at >= tx_queued()) {
    tx.erase(tx.begin(), tx.begin() + static_cast<long>(tx_at));
    tx_at = 0;
  }
  tx.push_back(c);
  if (tx_queued() >= drain_at) {
    drain_all(clock_mono() + FLUSH_WAIT);
    // A caller who has stopped reading costs one bounded wait per 4 KiB, not
    // one per byte after it, so that the program still reaches its own waits
    // (the SysOp's keys, the inactivity time-out) between them.
    drain_at = tx_queued() + TX_DRAIN_AT;
  }
}

void line_send(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) line_send(bytes[i]);
}

void line_send(const std::string& bytes) {
  line_send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool line_data_waiting() {
  if (rx.empty()) fill_rx();
  return !rx.empty();
}

int line_receive() {
  if (!line_data_waiting()) return -1;
  int c = rx.front();
  rx.pop_front();
  return c;
}

bool line_carrier() {
  if (kind == NONE) return false;
  if (carrier && rx.empty()) fill_rx();
  if (carrier && !backend().line_dcd()) carrier = false;
  return carrier;
}

void line_drain() { drain_some(); }
void line_flush() { drain_all(clock_mono() + FLUSH_WAIT); }
void line_purge_input() {
  fill_rx();
  rx.clear();
}
void line_purge_output() { tx_clear(); }

void line_set_dtr(bool up) {
  if (kind == NONE) return;
  if (!up) {
    line_flush();
    backend().line_dtr(false);
    if (kind != DEVICE) carrier = false;
  } else {
    backend().line_dtr(true);
  }
}

void line_close() {
  if (kind == NONE) return;
  line_flush();
  backend().line_close();
  kind = NONE;
  line_fd = -1;
  carrier = false;
  tx_clear();
  rx.clear();
}

LineStats line_stats() { return stats; }

// ---- For the backends' waits ----------------------------------------------
int line_fd_for_wait() {
  if (kind == NONE || !carrier) return -1;
  return backend().line_poll_fd ? backend().line_poll_fd() : line_fd;
}
void line_note_hangup() { carrier = false; }
// The wait drains the transmit buffer before it blocks.
void line_drain_for_wait() { drain_some(); }
bool line_tx_pending() { return tx_queued() > 0; }

void line_reset_for_test() {
  kind = NONE;
  line_fd = -1;
  carrier = false;
  tx_clear();
  rx.clear();
  stats = {};
}

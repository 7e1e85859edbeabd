#pragma once
// Inside the platform only: the services that differ between the real machine
// (posix_*.cpp) and the test backend (testbackend.cpp). The portable parts
// (console model, keyboard queue, line buffers, files, exit procedures) call
// the backend in force through these hooks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

#include "platform/clock.h"

struct PlatformBackend {
  // Clocks.
  double (*mono)();
  double (*time_of_day)();
  double (*mono_time_of_day)();  // clock.h: the wall clock's origin, then monotonic
  DosDate (*date)();
  DosTime (*time)();
  // The wait (waiting.h); the backend checks the key source and the line.
  unsigned (*wait)(unsigned events, double deadline);
  // Next local key byte already decoded (0 + scan for extended keys, in two
  // calls), -1 when none. Never blocks.
  int (*key_poll)();
  void (*key_flush)();
  bool (*local_terminal)();
  void (*beep)();
  // The caller's line. open: kind 0 fd, 1 device, 2 stdio. Returns false when
  // the line cannot be used.
  // `fd` is the port for a loopback connection.
  bool (*line_open)(int kind, int fd, const std::string& path, long baud);
  // Reads what is there without blocking: bytes read, 0 none, -1 end of file or
  // error (carrier lost).
  ssize_t (*line_read)(uint8_t* buf, size_t cap);
  // Writes without blocking for long: bytes written (maybe fewer), -1 broken.
  ssize_t (*line_write)(const uint8_t* buf, size_t n);
  // Waits (bounded) until the descriptor can take more; false on time-out.
  bool (*line_writable)(double deadline);
  bool (*line_dcd)();
  void (*line_set_speed)(long baud);
  void (*line_dtr)(bool up);
  void (*line_close)();
  // Program end, after the exit procedures: restore and leave. Never returns
  // (the real machine exits, the test backend throws back to tb_run).
  void (*finish)(int code, const std::string& message);
  int (*run_shell)();
  // Text shown on the local screen only (con_local_note); may be null, then the
  // portable code writes it to stderr itself when no display is up (to the
  // notes log instead when stderr is the caller's line: posix_notes.cpp).
  void (*local_note)(const std::string& text);
  // The SysOp's display (display.h): the real machine mirrors the model on
  // its terminal; the test backend has none, so that a test program started
  // from a terminal leaves that terminal alone.
  bool (*display_start)();
  bool (*display_active)();
  bool (*display_terminal_lost)();
  void (*display_refresh)();
  void (*display_suspend)();
  void (*display_resume)();
  // The descriptor the wait polls for the line (a device's own descriptor);
  // may be null, then the descriptor given to line_open (0 for stdio).
  int (*line_poll_fd)();
};

// The backend in force: the real one unless tb_reset installed the test one.
PlatformBackend& backend();
// The real machine's backend (posix_backend.cpp).
const PlatformBackend& posix_backend();

// Portable state the backends consult.
int line_fd_for_wait();          // descriptor to poll, -1 none
void line_note_hangup();         // the backend saw the line drop
void line_drain_for_wait();      // writes what the descriptor takes now
bool line_tx_pending();          // transmit buffer not empty (wait for POLLOUT too)
bool kbd_queue_nonempty();       // the door kit's keyboard buffer holds a key
bool prog_term_pending();        // SIGTERM seen, not yet acted on
bool prog_take_term();           // the same, and marks it acted on
bool prog_term_received();       // SIGTERM seen at all, acted on or not
void prog_note_signal(int sig);  // called from the signal handlers (sets flags only)

// Installs `b` as the backend in force (the test backend does).
void backend_install(const PlatformBackend& b);
// The real machine's signal handlers (posix side), installed by prog_start
// unless the test backend is in force.
void posix_install_signals();
// Back to a fresh state between tests.
void line_reset_for_test();
void prog_reset_for_test();

#pragma once
// The caller's line: where a DOS door had its serial driver. One line per run:
//   line_open_fd     an already-open descriptor (socket or tty), "-H<n>"
//   line_open_device a serial device, 8N1, "-D<path>"
//   line_open_stdio  standard input and output
//   line_open_loopback a TCP connection the program opens itself to
//                    127.0.0.1:<port>, for a BBS that waits for its door to
//                    connect back, "-C<port>"
// A line that is a terminal is put in raw 8-bit mode for the run and restored by
// line_close. Bytes pass untouched both ways (code page 437, ANSI sequences).
// The descriptor is made close-on-exec. Under the test backend the line is the
// scripted caller of testbackend.h, whatever was opened.
#include <cstddef>
#include <cstdint>
#include <string>

// Each returns false, changing nothing, when the line cannot be used.
bool line_open_fd(int fd);
bool line_open_device(const std::string& path, long baud);
bool line_open_stdio();
// Blocks until the connection is made, refused, or 10 seconds have passed.
bool line_open_loopback(int port);
bool line_is_open();
// True when the line is standard input/output (the local console then runs
// headless, since stdio is the caller's).
bool line_is_stdio();

// A serial device's speed (termios); other lines ignore it.
void line_set_speed(long baud);

// Queue bytes into the transmit buffer. It drains when the program waits, on
// line_drain and line_flush, or when it holds 4 KiB. Never blocks for long: a peer that takes
// nothing holds it at most a few seconds per 4 KiB; a broken line drops the
// bytes and reads as a lost carrier.
void line_send(uint8_t c);
void line_send(const uint8_t* bytes, size_t n);
void line_send(const std::string& bytes);

// Non-blocking: fills the receive buffer from the descriptor.
bool line_data_waiting();
// The next received byte, or -1 when none is waiting.
int line_receive();

// False after end of file, a hang-up (SIGHUP), a line error, or DCD low.
bool line_carrier();

// Writes what the descriptor takes now and never waits; no system call when
// nothing is queued. The door kit calls it before it hands out a key that was
// already waiting, so that type-ahead never holds the caller's screen back.
void line_drain();
// Writes everything out, waiting at most a few seconds for a slow peer.
void line_flush();
void line_purge_input();
void line_purge_output();

// DTR: lowering it is the door's hang-up: a socket is shut down, a serial
// device drops DTR, stdio closes the line. Raising it afterwards does nothing
// on a socket or stdio.
void line_set_dtr(bool up);

// A normal end: flush, restore the terminal mode and the blocking mode the
// descriptor came in, and leave it open (the BBS goes on with the call).
void line_close();

// Counters for benchmarks and tests: bytes and write calls on the descriptor.
struct LineStats {
  unsigned long bytes_written = 0;
  unsigned long write_calls = 0;
};
LineStats line_stats();

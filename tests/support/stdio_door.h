#pragma once
// A built program started as inetd starts a door: the caller's connection (one
// end of a socket pair) as its standard input and output, and standard error
// either a file or that same connection; or on a pseudo-terminal. The test
// holds the other end.
//
//   StdioDoor d;
//   ASSERT_TRUE(stdio_door_start(d, "./pelgrim", {"-P.", "-N1"}, "stderr.txt"));
//   std::string seen = stdio_door_read_until(d, "Quit Game", 15);
//   stdio_door_write(d, "\x1b");
//   int code = stdio_door_wait(d, 15);   // exit code, -1 on time-out
#include <sys/types.h>

#include <string>
#include <vector>

struct StdioDoor {
  pid_t pid = -1;
  int fd = -1;       // the caller's end
  std::string seen;  // everything read so far
  ~StdioDoor();      // a door still running is killed
};

// `stderr_file` "" puts standard error on the connection too (as inetd does).
// `env` entries ("NAME=value") are added to the program's environment.
bool stdio_door_start(StdioDoor& d, const std::string& program, const std::vector<std::string>& args,
                      const std::string& stderr_file, const std::vector<std::string>& env = {});
// The same on a pseudo-terminal, as BBSes that run doors on a terminal start
// them: the terminal (its controlling one, in a session of its own) as
// standard input, output and error, `env` added ("TERM=xterm" and the like).
// The test reads and writes the terminal's master side.
bool stdio_door_start_pty(StdioDoor& d, const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env);
// Reads (bounded) until `text` has arrived or the door closes its end; returns
// everything read since the start.
std::string stdio_door_read_until(StdioDoor& d, const std::string& text, double timeout_seconds);
void stdio_door_write(StdioDoor& d, const std::string& bytes);
// Waits (bounded) for the door's end: its exit code, 128 + the signal, or -1
// on time-out.
int stdio_door_wait(StdioDoor& d, double timeout_seconds);

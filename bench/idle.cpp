// An idle door: the display up (when run on a terminal) and a caller's line
// open, sitting in the platform's wait for 30 s of wall time (or the seconds
// given as the first argument). Prints the processor time it used and the
// share of one core; the goal is under 0.1 %.
//
// The line is a socket pair whose other end stays silent, as a caller who
// has walked away from the keyboard.
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/program.h"
#include "platform/waiting.h"

namespace {

double cpu_seconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double seconds = 30;

}  // namespace

int main(int argc, char** argv) {
  prog_start(argc, argv);
  if (argc > 1) seconds = std::atof(argv[1]);
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0 || !line_open_fd(sv[0])) {
    std::fprintf(stderr, "bench_idle: no line\n");
    return 1;
  }
  bool display = display_start();
  con_write("Pelgrim idle benchmark: waiting with the display and a line open.\r\n");
  double cpu0 = cpu_seconds();
  double t0 = clock_mono(), end = t0 + seconds;
  int wakes = 0;
  while (clock_mono() < end) {
    unsigned ev = wait_for(WAIT_KEY | WAIT_LINE | WAIT_HANGUP, end);
    ++wakes;
    if (ev & WAIT_KEY) kbd_read();
    if (ev & (WAIT_HANGUP | WAIT_LINE)) break;
  }
  double cpu = cpu_seconds() - cpu0, wall = clock_mono() - t0;
  char text[200];
  std::snprintf(text, sizeof text, "idle wait: %.1f s wall, %.4f s processor, %.4f %% of one core, %d wakes (%s)",
                wall, cpu, wall > 0 ? 100.0 * cpu / wall : 0.0, wakes, display ? "display up" : "headless");
  // On a terminal the figures are part of the last screen, which stays
  // readable after the end.
  if (display)
    con_write(std::string(text) + "\r\n");
  else
    std::printf("%s\n", text);
  line_close();
  prog_halt(0);
}

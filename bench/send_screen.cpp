// Sends a level-sized screen (a 77 x 21 maze with colour changes and a status
// line, about 1700 glyphs) through DoorSend to a socket line, the way the
// game draws it, and prints the bytes sent, the write calls made on the
// socket and the CPU time per screen, local echo included.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "doorkit/doorkit.h"
#include "platform/line.h"
#include "platform/program.h"

namespace {

constexpr int kScreens = 500;

// One cell of a fixed pseudo-random maze: a colour and a glyph.
struct Cell {
  int colour;
  uint8_t glyph;
};

Cell MazeCell(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  if (x == 1 || y == 1 || x == 77 || y == 21 || h % 5 == 0) return {9, 0xDB};  // wall
  if (h % 7 == 0) return {14, 0x04};                                          // bonus
  if (h % 11 == 0) return {12, 0x0F};                                         // key
  return {15, 0xFA};                                                          // pellet
}

// One screen as the game sends it: clear, then each row positioned and
// drawn in runs of one colour, then the status line.
void SendScreen() {
  DoorClrScr();
  for (int y = 1; y <= 21; ++y) {
    DoorGotoXY(2, y + 1);
    std::string run;
    int colour = -1;
    for (int x = 1; x <= 77; ++x) {
      Cell c = MazeCell(x, y);
      if (c.colour != colour) {
        if (!run.empty()) DoorSend(run);
        run = ColorSeq[c.colour];
        colour = c.colour;
      }
      run += static_cast<char>(c.glyph);
    }
    DoorSend(run);
  }
  DoorGotoXY(1, 24);
  DoorSetColor(11, 1);
  DoorSend(" Score: 0001250   Lives: 3   Level: 07   Time: 00:42:17   Difficulty: Normal  ");
  DoorSetColor(7, 0);
}

// Reads what has arrived on the far end of the socket.
size_t Drain(int fd) {
  size_t total = 0;
  char buf[65536];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) return total;
    total += static_cast<size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  prog_start(argc, argv);
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0 || !line_open_fd(sv[0])) {
    std::fprintf(stderr, "send_screen: no socket line\n");
    return 1;
  }
  DoorSettings.ComPort = 1;
  DoorSettings.AnsiEnabled = true;
  DoorSettings.StatusBarOff = true;
  DoorStartRun();
  InitRenderer();

  SendScreen();  // warm-up
  line_flush();
  Drain(sv[1]);
  LineStats before = line_stats();
  size_t received = 0;
  std::clock_t cpu0 = std::clock();
  for (int i = 0; i < kScreens; ++i) {
    SendScreen();
    line_flush();  // the game waits for the next key here, which drains the line
    received += Drain(sv[1]);
  }
  std::clock_t cpu1 = std::clock();
  LineStats after = line_stats();

  double per = 1.0 / kScreens;
  std::printf("screens:                 %d\n", kScreens);
  std::printf("bytes sent per screen:   %.0f\n",
              static_cast<double>(after.bytes_written - before.bytes_written) * per);
  std::printf("bytes received per screen: %.0f\n", static_cast<double>(received) * per);
  std::printf("write calls per screen:  %.2f\n",
              static_cast<double>(after.write_calls - before.write_calls) * per);
  std::printf("CPU per screen:          %.1f us\n",
              1e6 * static_cast<double>(cpu1 - cpu0) / CLOCKS_PER_SEC * per);
  line_close();
  close(sv[1]);
  return 0;
}

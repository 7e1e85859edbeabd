#pragma once
// What the benchmarks that run the real door share: a monotonic clock in
// seconds, a fresh game directory to start it in, the ghosts' hall of their
// levels, and the door started on a socket line.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/config_record.h"
#include "records/maze.h"
#include "records/tiles.h"
#include "tests/support/command_line.h"
#include "tests/support/dorinfo.h"
#include "tests/support/files.h"

inline double BenchMono() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A new temporary directory, made the current one, with the default
// configuration and a DORINFO1.DEF for a remote caller; empty when it cannot
// be made.
inline std::filesystem::path BenchGameDir() {
  char tmpl[] = "/tmp/pelgrim-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  const std::filesystem::path dir = tmpl;
  std::filesystem::current_path(dir);
  const ConfigBytes cfg = EncodeConfigRecord(DefaultConfigRecord());
  WriteFile(CONFIG_FILE_NAME, std::string(cfg.begin(), cfg.end()));
  WriteFile("DORINFO1.DEF", DorinfoText({.bbs = "The Bench BBS", .minutes = "60"}));
  return dir;
}

// A level of walls with an open hall for the ghosts (rows 2..20, columns
// 2..60, pellets along its top and bottom and a power pellet, so that the
// level never ends) and the Ghost Start in it; the player's place is the
// caller's to add, walled off from the hall.
inline MazeGrid BenchHallGrid() {
  MazeGrid g;
  for (int c = 1; c <= MAZE_COLS; c++)
    for (int r = 1; r <= MAZE_ROWS; r++) MazeSet(g, c, r, TILE_WALL);
  for (int c = 2; c <= 60; c++)
    for (int r = 2; r <= 20; r++) MazeSet(g, c, r, (r == 2 || r == 20) ? TILE_PELLET : TILE_FLOOR);
  MazeSet(g, 30, 11, TILE_GHOST_START);
  MazeSet(g, 10, 10, TILE_POWER_PELLET);
  return g;
}

// Starts `program` with the caller's line as descriptor 5 ("-H5", then
// `options`) and nothing on its standard input, output and error; gives its
// process and sets `caller` to the caller's end of the line, or -1.
inline pid_t BenchStartDoor(const std::string& program, std::vector<std::string> options, int& caller) {
  caller = -1;
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return -1;
  options.insert(options.begin(), "-H5");
  CommandLine line(program, options);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(sv[1], 5);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    close(sv[0]);
    execv(program.c_str(), line.argv());
    _exit(127);
  }
  close(sv[1]);
  if (pid < 0) {
    close(sv[0]);
    return -1;
  }
  caller = sv[0];
  return pid;
}

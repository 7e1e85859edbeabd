#pragma once
// What the benchmarks that run the real door share: a monotonic clock in
// seconds, a fresh game directory to start it in, the ghosts' hall of their
// levels, the door started on a socket line (with or without a terminal for
// the SysOp's screen), and what /proc tells of the door's process.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/engine/levelfile.h"
#include "platform/files.h"
#include "records/config_record.h"
#include "records/level_record.h"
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

// The hall with the player's corridor on row 10, columns 66..74, walled off
// from it: the player can move, and nothing ends the game.
inline MazeGrid BenchCorridorGrid() {
  MazeGrid g = BenchHallGrid();
  for (int c = 66; c <= 74; c++) MazeSet(g, c, 10, TILE_FLOOR);
  MazeSet(g, 70, 10, TILE_PLAYER_START);
  return g;
}

// A level file of one level with grid `g`.
inline bool BenchWriteLevel(const std::string& name, const MazeGrid& g) {
  LevelRecord rec;
  MakeLevelRecord(g, "", "", rec);
  RecFile f;
  if (rec_create(f, name) != 0) return false;
  bool ok = rec_write(f, rec.bytes, LEVEL_RECORD_BYTES) == 0;
  rec_close(f);
  return ok;
}

// A field of /proc/<pid>/status as a number (VmHWM: the peak resident set in
// kB; voluntary_ctxt_switches: the times it blocked), or of another file of
// /proc/<pid> (smaps_rollup: Pss, the resident set with each shared page
// divided among the processes that share it), -1 when missing.
inline long BenchStatusField(pid_t pid, const std::string& field, const std::string& file = "status") {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

// The processor time a process has used, in seconds to the nanosecond (the
// scheduler's own account, not the 10 ms ticks of /proc/<pid>/stat).
inline double BenchRunSeconds(pid_t pid) {
  unsigned long long ns = 0;
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
  if (f == nullptr) return -1;
  const bool ok = std::fscanf(f, "%llu", &ns) == 1;
  std::fclose(f);
  return ok ? static_cast<double>(ns) * 1e-9 : -1;
}

// Starts `program` with the caller's line as descriptor 5 ("-H5", then
// `options`) and nothing on its standard input, output and error; gives its
// process and sets `caller` to the caller's end of the line, or -1. With a
// `terminal` (a pseudo-terminal's device), that is the door's controlling
// terminal, standard input and output, an xterm: the SysOp's screen.
inline pid_t BenchStartDoor(const std::string& program, std::vector<std::string> options, int& caller,
                            const char* terminal = nullptr) {
  caller = -1;
  int sv[2];
  // Close-on-exec: a benchmark that runs many doors keeps every other door's
  // line out of each.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return -1;
  options.insert(options.begin(), "-H5");
  CommandLine line(program, options);
  const pid_t pid = fork();
  if (pid == 0) {
    close(sv[0]);  // first: it may be descriptor 5
    if (sv[1] == 5)
      fcntl(5, F_SETFD, 0);
    else
      dup2(sv[1], 5);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (terminal != nullptr) {
      setsid();
      const int tty = open(terminal, O_RDWR);
      if (tty < 0) _exit(126);
      dup2(tty, 0);
      dup2(tty, 1);
      setenv("TERM", "xterm", 1);
    }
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

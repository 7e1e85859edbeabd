// Plays a level on a real socket line for a minute with nobody pressing a
// key, and reports how regularly the ghost steps reach the caller: the
// interval between the starts of two steps as seen on the far end of the
// line, against the nominal step interval, and the processor time the game
// used meanwhile. The player is walled in apart from the ghosts, so that no
// life is lost and the loop only waits and steps.
//
//   bench_play_level [seconds] [difficulty]     (defaults: 60, 2 Normal)
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/game_dir.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/engine/levelfile.h"
#include "platform/files.h"
#include "platform/line.h"
#include "platform/program.h"
#include "records/tiles.h"

namespace {

double ThreadCpu() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The ghosts' hall and a closed cell for the player at (70,10).
MazeGrid BenchGrid() {
  MazeGrid g = BenchHallGrid();
  MazeSet(g, 70, 10, TILE_PLAYER_START);
  return g;
}

bool WriteLevels(const std::string& name) {
  LevelRecord rec;
  MakeLevelRecord(BenchGrid(), "", "", rec);
  RecFile f;
  if (rec_create(f, name) != 0) return false;
  // Two copies: the game is started at level 2, so that no saved-game or
  // codeword prompt comes first.
  bool ok = rec_write(f, rec.bytes, LEVEL_RECORD_BYTES) == 0 &&
            rec_write(f, rec.bytes, LEVEL_RECORD_BYTES) == 0;
  rec_close(f);
  return ok;
}

// The far end of the line: answers the level start, notes when each ghost
// glyph arrives, and after `seconds` aborts the game (Esc, then Y).
struct Caller {
  int fd = -1;
  double seconds = 60;
  std::vector<double> ghost_bytes;  // arrival times of 0xEA
  size_t bytes = 0;
};

void RunCaller(Caller* c) {
  const std::string start = " ";
  if (send(c->fd, start.data(), start.size(), 0) < 0) return;
  double begin = BenchMono();
  bool aborted = false;
  char buf[65536];
  for (;;) {
    double now = BenchMono();
    if (!aborted && now - begin >= c->seconds) {
      if (send(c->fd, "\x1b", 1, 0) < 0) return;
      usleep(300000);
      if (send(c->fd, "Y", 1, 0) < 0) return;
      aborted = true;
    }
    timeval tv{0, 50000};
    setsockopt(c->fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ssize_t n = recv(c->fd, buf, sizeof buf, 0);
    double at = BenchMono();
    if (n == 0) return;
    if (n < 0) {
      if (aborted && BenchMono() - begin > c->seconds + 2) return;
      continue;
    }
    c->bytes += static_cast<size_t>(n);
    for (ssize_t i = 0; i < n; i++)
      if (static_cast<uint8_t>(buf[i]) == 0xEA) c->ghost_bytes.push_back(at);
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  int difficulty = argc > 2 ? std::atoi(argv[2]) : 2;
  prog_start(argc, argv);

  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "pg_bench_play";
  std::filesystem::create_directories(dir, ec);
  std::filesystem::current_path(dir, ec);
  if (ec || !WriteLevels(LEVEL_FILE_NAME)) {
    std::fprintf(stderr, "play_level: cannot write the level file\n");
    return 1;
  }

  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0 || !line_open_fd(sv[0])) {
    std::fprintf(stderr, "play_level: no socket line\n");
    return 1;
  }
  DoorSettings.ComPort = 1;
  DoorSettings.AnsiEnabled = true;
  DoorSettings.StatusBarOff = true;
  DoorSettings.TimeAllowed = seconds + 3600;
  DoorStartRun();
  InitRenderer();
  GameStateStart();
  SetDifficulty(difficulty);
  GameState.Level = 2;

  Caller caller;
  caller.fd = sv[1];
  caller.seconds = seconds;
  std::thread far_end(RunCaller, &caller);

  double wall0 = BenchMono();
  double cpu0 = ThreadCpu();
  PlayLevel();
  double cpu = ThreadCpu() - cpu0;
  double wall = BenchMono() - wall0;
  line_flush();
  shutdown(sv[1], SHUT_RDWR);
  far_end.join();

  // A step's four ghosts arrive together; a new step starts after a pause.
  std::vector<double> starts;
  for (double t : caller.ghost_bytes)
    if (starts.empty() || t - starts.back() > 0.1) starts.push_back(t);
  double nominal = 0.1 * GameState.GhostStepTenths;
  double sum = 0, worst = 0;
  size_t n = 0;
  for (size_t i = 1; i < starts.size(); i++) {
    double dev = std::fabs(starts[i] - starts[i - 1] - nominal);
    sum += dev;
    worst = std::max(worst, dev);
    n++;
  }
  std::printf("difficulty:              %d (nominal ghost step %.3f s)\n", difficulty, nominal);
  std::printf("played:                  %.1f s, %zu bytes to the caller\n", wall, caller.bytes);
  std::printf("ghost steps seen:        %zu\n", starts.size());
  if (n > 0) {
    std::printf("interval deviation mean: %.3f ms\n", 1e3 * sum / static_cast<double>(n));
    std::printf("interval deviation worst: %.3f ms\n", 1e3 * worst);
  }
  std::printf("CPU used:                %.3f s (%.3f %% of one core)\n", cpu,
              100 * cpu / std::max(wall, 1e-9));
  line_close();
  close(sv[1]);
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(dir, ec);
  return 0;
}

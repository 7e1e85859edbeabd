// The time of a game's end: the high score entry and the results file's
// record, both under the update lock, in one game directory with sharing on.
// Each game's end runs in a process of its own, as in a door: one alone, game
// after game; then 30 ending at the same moment (each round they are let go
// together), without and with 30 real doors in play in the same directory.
// Figures: median, 90th and 99th percentile and the longest, in
// milliseconds; the entry alone (no result) is measured too, for what the
// append adds.
//
//   bench_game_end [rounds] [path of pelgrim]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/game_dir.h"
#include "doorkit/doorkit.h"
#include "game/engine/gamestate.h"
#include "game/shell/shell.h"
#include "platform/clock.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDoors = 30;

// One game's end as the menu makes it after a game that played a level (or,
// with `with_result` false, after a refused start: the entry alone).
double TimedGameEnd(int caller, int game, bool with_result) {
  DoorSettings.UserName = "Caller " + std::to_string(caller);
  DoorSettings.NodeNumber = caller + 1;
  DoorSettings.NodeGiven = true;
  GameState.Score = 5 * ((caller * 7 + game * 3) % 40);
  GameState.Level = 1;
  GameState.DifficultyName = "Normal";
  GameState.LevelReached = with_result ? 1 : 0;
  const double t0 = BenchMono();
  RecordHighScore();
  return (BenchMono() - t0) * 1000;
}

void SetToday() {
  const DosDate d = clock_date();
  ShellState.Today = ShellDate{uint16_t(d.year), uint16_t(d.month), uint16_t(d.day), uint16_t(d.dow)};
}

struct Figures {
  std::vector<double> ms;
  void Print(const char* what) {
    if (ms.empty()) {
      std::printf("%-52s no figures\n", what);
      return;
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double p) { return ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))]; };
    std::printf("%-52s %5zu ends  median %6.3f  p90 %6.3f  p99 %6.3f  max %6.3f ms\n", what, ms.size(), at(0.5),
                at(0.9), at(0.99), ms.back());
  }
};

// `count` processes, each ending one game a round, all let go at once; the
// durations of every end.
Figures EndTogether(int count, int rounds, bool with_result) {
  Figures f;
  std::vector<int> go(static_cast<size_t>(count)), back(static_cast<size_t>(count));
  std::vector<pid_t> pids;
  for (int c = 0; c < count; c++) {
    int g[2], b[2];
    if (pipe(g) != 0 || pipe(b) != 0) return f;
    const pid_t pid = fork();
    if (pid == 0) {
      close(g[1]);
      close(b[0]);
      SetToday();
      char byte;
      for (int r = 0; r < rounds && read(g[0], &byte, 1) == 1; r++) {
        const double ms = TimedGameEnd(c, r, with_result);
        if (write(b[1], &ms, sizeof ms) != sizeof ms) _exit(1);
      }
      _exit(0);
    }
    close(g[0]);
    close(b[1]);
    go[size_t(c)] = g[1];
    back[size_t(c)] = b[0];
    pids.push_back(pid);
  }
  for (int r = 0; r < rounds; r++) {
    for (int fd : go)
      if (write(fd, "x", 1) != 1) return f;
    for (int fd : back) {
      double ms;
      if (read(fd, &ms, sizeof ms) == sizeof ms) f.ms.push_back(ms);
    }
  }
  for (int fd : go) close(fd);
  for (int fd : back) close(fd);
  for (pid_t pid : pids) waitpid(pid, nullptr, 0);
  return f;
}

// Thirty real doors in play in the game directory, their lines read (and
// thrown away) until `stop`.
struct Players {
  std::vector<pid_t> pids;
  std::vector<int> lines;
  std::atomic<bool> stop{false};
  std::thread reader;

  bool Start(const std::string& pelgrim) {
    for (int i = 0; i < kDoors; i++) {
      const int node = 101 + i;
      WriteFile("DORINFO" + std::to_string(node) + ".DEF",
                DorinfoText({.bbs = "The Bench BBS", .user_first = "Player", .user_last = "P" + std::to_string(node),
                             .minutes = "60"}));
      int line = -1;
      const pid_t pid = BenchStartDoor(pelgrim, {"-P.", "-N" + std::to_string(node)}, line);
      if (pid < 0) return false;
      pids.push_back(pid);
      lines.push_back(line);
    }
    reader = std::thread([this] {
      const double t0 = BenchMono();
      bool keyed = false;
      std::vector<pollfd> p;
      for (int fd : lines) p.push_back({fd, POLLIN, 0});
      char buf[65536];
      while (!stop) {
        // After the title: "Play Game", no codeword, the level started.
        if (!keyed && BenchMono() - t0 > 2.0) {
          for (int fd : lines)
            if (write(fd, "2\r\r ", 4) != 4) {
            }
          keyed = true;
        }
        if (poll(p.data(), p.size(), 50) <= 0) continue;
        for (pollfd& q : p)
          if (q.revents & POLLIN) {
            if (read(q.fd, buf, sizeof buf) <= 0) q.fd = -1;
          }
      }
    });
    // In play, with the ghosts stepping, before anything is measured.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    return true;
  }
  void End() {
    stop = true;
    if (reader.joinable()) reader.join();
    for (int fd : lines) close(fd);  // the callers hang up
    for (pid_t pid : pids) {
      const double give_up = BenchMono() + 10;
      while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (BenchMono() > give_up) {
          kill(pid, SIGKILL);
          waitpid(pid, nullptr, 0);
          break;
        }
        usleep(20000);
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::string pelgrim = argc > 2 ? argv[2] : "";
  if (pelgrim.empty()) pelgrim = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "pelgrim").string();
  const fs::path dir = BenchGameDir();
  if (dir.empty() || !BenchWriteLevel(LEVEL_FILE_NAME, BenchCorridorGrid())) {
    std::fprintf(stderr, "bench_game_end: cannot make the game directory\n");
    return 1;
  }
  WriteFile("PLGR.INI", "shared = yes\n");
  std::printf("bench_game_end: %d rounds; one game directory with sharing on\n", rounds);

  EndTogether(1, 5, true).ms.clear();  // the files made and warm
  EndTogether(1, 10 * rounds, false).Print("entry alone, one door");
  EndTogether(1, 10 * rounds, true).Print("entry + result, one door");
  EndTogether(kDoors, rounds, false).Print("entry alone, 30 doors ending at once");
  EndTogether(kDoors, rounds, true).Print("entry + result, 30 doors ending at once");
  if (fs::exists(pelgrim)) {
    fs::create_symlink(pelgrim, "pelgrim");
    Players players;
    if (players.Start((dir / "pelgrim").string())) {
      EndTogether(1, 10 * rounds, true).Print("entry + result, one door, 30 doors in play");
      EndTogether(kDoors, rounds, true).Print("entry + result, 30 ending at once, 30 in play");
    } else {
      std::fprintf(stderr, "bench_game_end: cannot start the doors in play\n");
    }
    players.End();
  } else {
    std::fprintf(stderr, "bench_game_end: no %s: the runs with doors in play are left out\n", pelgrim.c_str());
  }
  std::error_code ec;
  fs::current_path("/");
  fs::remove_all(dir, ec);
  return 0;
}

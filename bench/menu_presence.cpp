// The processor time of a real door sitting in the main menu over a socket
// line, in a game directory of one node (sharing off) and in one that several
// nodes share (sharing on) with three other doors sitting in their menus too;
// then with sharing on while another node ends a game every second (each end
// appends to the results file, so every door's watch wakes and its news line
// is redrawn). Each phase sits 30 s (or the seconds given first); the figures
// are the measured door's processor time and its share of one core, and the
// wake-ups it made (voluntary context switches).
//
//   bench_menu_presence [seconds] [path of pelgrim]
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/game_dir.h"
#include "records/results_file.h"

namespace {

namespace fs = std::filesystem;

struct Door {
  pid_t pid = -1;
  int caller = -1;
  std::string seen;
};

// Reads every door's line until `seconds` have passed, or until `text` has
// come on door `wait_on`'s line; `each_second` runs once a second.
bool Sit(std::vector<Door>& doors, double seconds, int wait_on = -1, const std::string& text = "",
         const std::function<void()>& each_second = nullptr) {
  const double end = BenchMono() + seconds;
  double next_tick = BenchMono() + 1;
  for (;;) {
    if (wait_on >= 0 && doors[static_cast<size_t>(wait_on)].seen.find(text) != std::string::npos) return true;
    const double now = BenchMono();
    if (now >= end) return wait_on < 0;
    if (each_second && now >= next_tick) {
      each_second();
      next_tick += 1;
    }
    std::vector<pollfd> fds;
    for (const Door& d : doors) fds.push_back({d.caller, POLLIN, 0});
    const double until = std::min(end, each_second ? next_tick : end);
    poll(fds.data(), fds.size(), static_cast<int>((until - now) * 1000) + 1);
    for (size_t i = 0; i < doors.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      char buf[4096];
      const ssize_t n = read(doors[i].caller, buf, sizeof buf);
      if (n > 0) doors[i].seen.append(buf, static_cast<size_t>(n));
    }
  }
}

bool Start(std::vector<Door>& doors, const std::string& program, int node) {
  Door d;
  d.pid = BenchStartDoor(program, {"-N" + std::to_string(node)}, d.caller);
  if (d.pid < 0) return false;
  doors.push_back(d);
  return Sit(doors, 15, static_cast<int>(doors.size() - 1), "   Change Difficulty");
}

void EndAll(std::vector<Door>& doors) {
  for (Door& d : doors) {
    if (write(d.caller, "\x1b", 1) != 1) kill(d.pid, SIGTERM);
  }
  for (Door& d : doors) {
    waitpid(d.pid, nullptr, 0);
    close(d.caller);
  }
  doors.clear();
}

long Wakes(pid_t pid) { return BenchStatusField(pid, "voluntary_ctxt_switches"); }

struct Figures {
  double cpu = 0, wall = 0;
  long wakes = 0;
};

// Door 1 (started last) measured while everyone sits.
Figures Measure(std::vector<Door>& doors, double seconds, const std::function<void()>& each_second = nullptr) {
  const pid_t pid = doors.back().pid;
  const double cpu0 = BenchRunSeconds(pid), t0 = BenchMono();
  const long w0 = Wakes(pid);
  Sit(doors, seconds, -1, "", each_second);
  return {BenchRunSeconds(pid) - cpu0, BenchMono() - t0, Wakes(pid) - w0};
}

void Print(const char* what, const Figures& f) {
  std::printf("menu presence: %-52s %.1f s, %.6f s processor, %.4f %% of one core, %ld wake-ups\n", what,
              f.wall, f.cpu, f.wall > 0 ? 100.0 * f.cpu / f.wall : 0.0, f.wakes);
}

}  // namespace

int main(int argc, char** argv) {
  const double sit = argc > 1 ? std::atof(argv[1]) : 30;
  std::string pelgrim = argc > 2 ? argv[2] : "";
  if (pelgrim.empty())
    pelgrim = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "pelgrim").string();
  if (!fs::exists(pelgrim)) {
    std::fprintf(stderr, "bench_menu_presence: no program at %s\n", pelgrim.c_str());
    return 1;
  }
  const fs::path dir = BenchGameDir();
  if (dir.empty()) return 1;
  fs::create_symlink(fs::absolute(pelgrim), dir / "pelgrim");
  const std::string program = (dir / "pelgrim").string();
  for (int node = 2; node <= 4; ++node)
    WriteFile("DORINFO" + std::to_string(node) + ".DEF",
              DorinfoText({.bbs = "The Bench BBS", .user_first = "Node", .user_last = std::to_string(node),
                           .minutes = "60"}));

  std::vector<Door> doors;
  if (!Start(doors, program, 1)) {
    std::fprintf(stderr, "bench_menu_presence: the menu never came\n");
    return 1;
  }
  const Figures off = Measure(doors, sit);
  EndAll(doors);

  WriteFile("PLGR.INI", "shared = yes\n");
  for (int node : {2, 3, 4, 1}) {
    if (!Start(doors, program, node)) {
      std::fprintf(stderr, "bench_menu_presence: node %d's menu never came\n", node);
      EndAll(doors);
      return 1;
    }
  }
  Sit(doors, 1);  // the others redraw their rows for the last door
  const Figures on = Measure(doors, sit);
  int32_t score = 0;
  const Figures news = Measure(doors, sit, [&] {
    FileUpdate lock;
    RecFile f;
    if (rec_open(f, RESULTS_FILE, REC_READ_WRITE) != 0 && rec_create(f, RESULTS_FILE) != 0) return;
    GameResult g;
    g.node = 3;
    g.name = "Node 3";
    g.difficulty = "Normal";
    g.score = score += 10;
    g.level = 1;
    ResultsFileAppend(f, g);
    rec_close(f);
  });
  const bool shown = doors.back().seen.find("Node 3") != std::string::npos;
  EndAll(doors);

  Print("sharing off, alone:", off);
  Print("sharing on, three other doors in their menus:", on);
  Print("sharing on, ... and a game ended every second:", news);
  std::printf("menu presence: the other doors %s on the measured door's screen\n", shown ? "shown" : "NOT shown");
  fs::current_path("/");
  fs::remove_all(dir);
  return 0;
}

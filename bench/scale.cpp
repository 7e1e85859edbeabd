// Many real doors at once, each in its own game directory on its own socket
// line, all in play with nobody at the keys (the ghosts' hall and a short
// corridor for the player, so that nothing ends the game): first headless,
// then each with a SysOp's screen on a pseudo-terminal of its own (an
// xterm in the C.UTF-8 locale), or only one of the two. For each group:
//  - processor time per door (the scheduler's account, to the nanosecond),
//    per wake-up and per ghost step, and for all the doors together, as a
//    share of one core;
//  - wake-ups (the times a door blocked) and ghost steps per second;
//  - reads and writes per ghost step, counted by the kernel for every door;
//  - every system call per ghost step and per wake-up, counted by strace
//    attached to a few doors afterwards (when strace is installed), with
//    the calls that make them up;
//  - peak resident memory per door, and its share now (proportional set:
//    the pages the doors share, as of their libraries, divided among them).
// The figures are processor time, not wall time, so that a loaded machine
// slows the doors down without changing what they cost; repeat a run whose
// figures stray. The bench itself (reading every line and screen) is not
// counted. A door left alone warns of inactivity after two minutes: the
// seconds given plus the strace run should stay well under that.
//
// First of all, the same for the floor: processes that wait and write as a
// door in play does and do nothing else, what the machine itself costs.
//
//   bench_scale [doors] [seconds] [headless|screen|floor|both] [path of pelgrim] [door options]
//   (defaults: 50 doors, 20 s, both; 1000 doors need about 3 GiB and 2000
//   descriptors, which the bench raises its own limit to)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/game_dir.h"
#include "game/engine/engine.h"

namespace {

namespace fs = std::filesystem;

// How far a door has come from its start to play.
enum Stage { MENU, CODEWORD, SPACE, PLAYING, FAILED };

// The groups: the door headless or with a SysOp's screen, and the floor: a
// process that only does what a door in play cannot do without (the same
// wait on a signal pipe and the line, woken by the step timer and a check
// once a second, one write of a step's bytes per step).
enum Group { HEADLESS, SCREEN, FLOOR };

struct Door {
  fs::path dir;
  pid_t pid = -1;
  int line = -1;    // the caller's end of the socket
  int screen = -1;  // the pseudo-terminal's master, -1 headless
  Stage stage = MENU;
  double act_at = 0;     // when the next key of the start goes (0: on the text)
  std::string seen;      // the line's bytes while starting
  long steps = 0;        // ghost steps seen on the line
  double last_step = -1;  // arrival of the last step's first ghost
  unsigned long long screen_bytes = 0, line_bytes = 0;
};

struct Run {
  std::vector<Door> doors;
  int ep = -1;
  std::string ghost;  // the ghost's glyph as the caller gets it
  double nominal = 0;  // the ghost step interval
};

// /proc/<pid>/io: the read and write system calls the process has made.
void ReadWriteCalls(pid_t pid, long& reads, long& writes) {
  reads = writes = -1;
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long v;
  while (in >> key >> v) {
    if (key == "syscr:") reads = v;
    if (key == "syscw:") writes = v;
  }
}

bool Send(int fd, const char* text) {
  const size_t n = std::strlen(text);
  return write(fd, text, n) == static_cast<ssize_t>(n);
}

// Reads what a door has sent on its line or its screen, moves its start on
// and counts its ghost steps. A step's four ghosts come together; the next
// step starts after a pause.
void Take(Run& run, Door& d, bool screen) {
  char buf[65536];
  const int fd = screen ? d.screen : d.line;
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return;  // EAGAIN, or the door is gone
    const double at = BenchMono();
    if (screen) {
      d.screen_bytes += static_cast<unsigned long long>(n);
      continue;
    }
    d.line_bytes += static_cast<unsigned long long>(n);
    std::string_view chunk(buf, static_cast<size_t>(n));
    if (d.stage == PLAYING) {
      if (chunk.find(run.ghost) != std::string_view::npos &&
          (d.last_step < 0 || at - d.last_step > run.nominal / 2)) {
        d.last_step = at;
        ++d.steps;
      }
      continue;
    }
    const size_t from = d.seen.size() > 64 ? d.seen.size() - 64 : 0;
    d.seen.append(chunk);
    auto saw = [&](const char* text) { return d.seen.find(text, from) != std::string::npos; };
    if (d.stage == MENU && d.act_at == 0 && saw("Quit Game")) {
      d.act_at = at + 0.3;  // the menu takes its keys after it is drawn
    } else if (d.stage == CODEWORD && saw("\x1b[8D")) {
      if (Send(d.line, "\r")) d.stage = SPACE;
    } else if (d.stage == SPACE && d.act_at == 0 && saw("Press space bar to continue")) {
      d.act_at = at + 0.2;
    }
  }
}

// Serves every door's line and screen until `until`: reads what comes and
// sends the keys of the level's start when they are due.
void Serve(Run& run, double until) {
  epoll_event ev[256];
  for (;;) {
    const double now = BenchMono();
    if (now >= until) return;
    for (Door& d : run.doors) {
      if (d.act_at == 0 || now < d.act_at) continue;
      d.act_at = 0;
      if (d.stage == MENU && Send(d.line, "2\r")) {
        d.stage = CODEWORD;
      } else if (d.stage == SPACE && Send(d.line, " ")) {
        d.stage = PLAYING;
        d.seen.clear();
        d.seen.shrink_to_fit();
      }
    }
    const int ms = static_cast<int>(std::min(50.0, (until - now) * 1000) + 1);
    const int n = epoll_wait(run.ep, ev, 256, ms);
    for (int i = 0; i < n; i++) {
      const uint32_t tag = ev[i].data.u32;
      Door& d = run.doors[tag / 2];
      Take(run, d, tag % 2 == 1);
      if (ev[i].events & (EPOLLHUP | EPOLLERR)) {
        epoll_ctl(run.ep, EPOLL_CTL_DEL, tag % 2 ? d.screen : d.line, nullptr);
        if (d.stage != PLAYING) d.stage = FAILED;
      }
    }
  }
}

void Watch(Run& run, int fd, uint32_t tag) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.u32 = tag;
  epoll_ctl(run.ep, EPOLL_CTL_ADD, fd, &e);
}

// A pseudo-terminal of 80 x 25 with its device's name; the master or -1.
int OpenScreen(std::string& device) {
  const int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m < 0) return -1;
  if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname(m) == nullptr) {
    close(m);
    return -1;
  }
  device = ptsname(m);
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  ioctl(m, TIOCSWINSZ, &ws);
  return m;
}

// The floor's process: the door's wake-ups and writes and nothing else.
[[noreturn]] void FloorLoop(int line, double step) {
  int sig[2];
  if (pipe2(sig, O_CLOEXEC | O_NONBLOCK) != 0) _exit(1);
  fcntl(line, F_SETFL, fcntl(line, F_GETFL) | O_NONBLOCK);
  // A step's bytes: four ghosts, each moved with a cursor position and colour.
  std::string bytes;
  for (int g = 0; g < 4; g++) bytes += "\x1b[11;53H \x1b[11;54H\x1b[1;34m\xea\x1b[10;52H \x1b[10;53H";
  bytes.resize(100);
  bytes[50] = '\xea';
  // The door's check runs on a clock of its own, not in step with the ghosts.
  double next_step = BenchMono() + step, next_check = BenchMono() + 1 + step / 2;
  for (;;) {
    pollfd p[2] = {{sig[0], POLLIN, 0}, {line, POLLIN | POLLRDHUP, 0}};
    const double left = std::max(0.0, std::min(next_step, next_check) - BenchMono());
    timespec ts{static_cast<time_t>(left), static_cast<long>(std::fmod(left, 1.0) * 1e9)};
    if (ppoll(p, 2, &ts, nullptr) > 0 && p[1].revents) _exit(0);  // the caller hung up
    const double now = BenchMono();
    if (now >= next_step) {
      next_step += step;
      if (write(line, bytes.data(), bytes.size()) < 0) _exit(0);
    }
    if (now >= next_check) next_check += 1;
  }
}

bool StartDoors(Run& run, int count, Group group, const std::string& pelgrim,
                const std::vector<std::string>& options) {
  run.doors.resize(static_cast<size_t>(count));
  run.ep = epoll_create1(EPOLL_CLOEXEC);
  const bool screens = group == SCREEN;
  if (screens) setenv("LC_ALL", "C.UTF-8", 1);
  for (int i = 0; i < count; i++) {
    Door& d = run.doors[static_cast<size_t>(i)];
    if (group == FLOOR) {
      int sv[2];
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
      d.pid = fork();
      if (d.pid == 0) {
        close(sv[0]);
        FloorLoop(sv[1], run.nominal);
      }
      close(sv[1]);
      d.line = sv[0];
      d.stage = PLAYING;
      Watch(run, d.line, static_cast<uint32_t>(2 * i));
      continue;
    }
    d.dir = BenchGameDir();
    if (d.dir.empty() || !BenchWriteLevel(LEVEL_FILE_NAME, BenchCorridorGrid())) {
      std::fprintf(stderr, "bench_scale: cannot make game directory %d\n", i);
      return false;
    }
    // Through a link here, so that each door's node file lives in its own
    // directory.
    fs::create_symlink(pelgrim, d.dir / "pelgrim");
    std::string device;
    if (screens && (d.screen = OpenScreen(device)) < 0) {
      std::fprintf(stderr, "bench_scale: no pseudo-terminal for door %d\n", i);
      return false;
    }
    d.pid = BenchStartDoor((d.dir / "pelgrim").string(), options, d.line,
                           screens ? device.c_str() : nullptr);
    if (d.pid < 0) {
      std::fprintf(stderr, "bench_scale: cannot start door %d\n", i);
      return false;
    }
    Watch(run, d.line, static_cast<uint32_t>(2 * i));
    if (d.screen >= 0) Watch(run, d.screen, static_cast<uint32_t>(2 * i + 1));
  }
  fs::current_path("/");
  return true;
}

void EndDoors(Run& run) {
  // The callers hang up (and the SysOps' terminals): the doors end on their own.
  for (Door& d : run.doors) {
    if (d.line >= 0) close(d.line);
    if (d.screen >= 0) close(d.screen);
  }
  const double give_up = BenchMono() + 10;
  for (Door& d : run.doors) {
    if (d.pid < 0) continue;
    while (waitpid(d.pid, nullptr, WNOHANG) == 0) {
      if (BenchMono() > give_up) {
        kill(d.pid, SIGKILL);
        waitpid(d.pid, nullptr, 0);
        break;
      }
      usleep(20000);
    }
    std::error_code ec;
    fs::remove_all(d.dir, ec);
  }
  close(run.ep);
}

// What one strace -c run counted: calls per system call, and in all.
struct Calls {
  std::map<std::string, long> by_name;
  long total = 0;
};

// Counts every system call of `pids` for `seconds` with strace, serving
// the doors meanwhile; their ghost steps in that time go to `steps`.
bool StraceCount(Run& run, const std::vector<size_t>& sample, double seconds, Calls& calls, long& steps) {
  char out_name[] = "/tmp/pelgrim-bench-strace-XXXXXX";
  const int out = mkstemp(out_name);
  if (out < 0) return false;
  close(out);
  std::vector<std::string> args{"strace", "-c", "-f", "-q", "-o", out_name};
  for (size_t i : sample) {
    args.push_back("-p");
    args.push_back(std::to_string(run.doors[i].pid));
  }
  const pid_t tracer = fork();
  if (tracer == 0) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execvp("strace", argv.data());
    _exit(127);
  }
  if (tracer < 0) return false;
  long before = 0;
  for (size_t i : sample) before += run.doors[i].steps;
  Serve(run, BenchMono() + seconds);
  kill(tracer, SIGINT);
  // The doors go on while strace writes its summary.
  int status = 0;
  while (waitpid(tracer, &status, WNOHANG) == 0) Serve(run, BenchMono() + 0.05);
  steps = -before;
  for (size_t i : sample) steps += run.doors[i].steps;
  // "% time seconds usecs/call calls [errors] syscall" lines, then "total".
  std::ifstream in(out_name);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.size() < 5 || !std::isdigit(static_cast<unsigned char>(w[0][0]))) continue;
    const long n = std::atol(w[3].c_str());
    if (w.back() == "total")
      calls.total = n;
    else
      calls.by_name[w.back()] = n;
  }
  unlink(out_name);
  return calls.total > 0;  // strace ends with 130 after the interrupt
}

bool HaveStrace() { return system("strace -V >/dev/null 2>&1") == 0; }

struct Sample {
  double cpu = 0;
  long blocks = 0, reads = 0, writes = 0, steps = 0;
};

Sample Snapshot(const Door& d) {
  Sample s;
  s.cpu = BenchRunSeconds(d.pid);
  s.blocks = BenchStatusField(d.pid, "voluntary_ctxt_switches");
  ReadWriteCalls(d.pid, s.reads, s.writes);
  s.steps = d.steps;
  return s;
}

// One group of doors from start to end; false when they never all played.
bool RunGroup(int count, double seconds, Group group, const std::string& pelgrim,
              const std::vector<std::string>& options, const std::string& ghost, double nominal) {
  const char* what = group == SCREEN ? "with a SysOp screen" : group == HEADLESS ? "headless" : "floor";
  Run run;
  run.ghost = ghost;
  run.nominal = nominal;
  const double t_start = BenchMono();
  bool ok = StartDoors(run, count, group, pelgrim, options);
  // All in play, the level drawn and sent, before anything is counted.
  const double give_up = BenchMono() + 30 + 0.05 * count;
  while (ok) {
    Serve(run, BenchMono() + 0.1);
    long playing = 0, failed = 0;
    for (const Door& d : run.doors) {
      playing += d.stage == PLAYING;
      failed += d.stage == FAILED;
    }
    if (playing == count) break;
    if (failed > 0 || BenchMono() > give_up) {
      std::fprintf(stderr, "bench_scale: %s: %ld of %d doors in play, %ld gone\n", what, playing, count,
                   failed);
      for (const Door& d : run.doors)
        if (d.stage != PLAYING) {
          std::fprintf(stderr, "bench_scale: a door stopped at stage %d; its line's last bytes:\n", d.stage);
          for (size_t i = d.seen.size() > 600 ? d.seen.size() - 600 : 0; i < d.seen.size(); i++) {
            const unsigned char c = static_cast<unsigned char>(d.seen[i]);
            if (c >= 32 && c < 127) std::fputc(c, stderr); else std::fprintf(stderr, "<%02X>", c);
          }
          std::fputc('\n', stderr);
          break;
        }
      ok = false;
    }
  }
  if (!ok) {
    EndDoors(run);
    return false;
  }
  const double in_play = BenchMono() - t_start;
  Serve(run, BenchMono() + 1.0);

  std::vector<Sample> s0;
  for (const Door& d : run.doors) s0.push_back(Snapshot(d));
  const double t0 = BenchMono();
  Serve(run, t0 + seconds);
  const double sat = BenchMono() - t0;
  double cpu = 0, cpu_min = INFINITY, cpu_max = 0;
  long blocks = 0, reads = 0, writes = 0, steps = 0, peak_kb = 0, peak_max = 0, pss_kb = 0;
  for (size_t i = 0; i < run.doors.size(); i++) {
    const Sample s = Snapshot(run.doors[i]);
    const double c = s.cpu - s0[i].cpu;
    cpu += c;
    cpu_min = std::min(cpu_min, c);
    cpu_max = std::max(cpu_max, c);
    blocks += s.blocks - s0[i].blocks;
    reads += s.reads - s0[i].reads;
    writes += s.writes - s0[i].writes;
    steps += s.steps - s0[i].steps;
    const long kb = BenchStatusField(run.doors[i].pid, "VmHWM");
    peak_kb += kb;
    pss_kb += BenchStatusField(run.doors[i].pid, "Pss", "smaps_rollup");
    peak_max = std::max(peak_max, kb);
  }
  const double n = count;
  std::printf("scale %s: %d doors in play after %.1f s, counted for %.1f s\n", what, count, in_play, sat);
  std::printf("scale %s: processor per door %.4f %% of one core (least %.4f, most %.4f); all %d doors %.2f %%\n",
              what, 100 * cpu / n / sat, 100 * cpu_min / sat, 100 * cpu_max / sat, count, 100 * cpu / sat);
  std::printf("scale %s: per door %.2f wake-ups and %.2f ghost steps a second\n", what, blocks / n / sat,
              steps / n / sat);
  if (blocks > 0 && steps > 0)
    std::printf("scale %s: processor %.1f us per wake-up, %.1f us per ghost step\n", what, 1e6 * cpu / blocks,
                1e6 * cpu / steps);
  if (steps > 0)
    std::printf("scale %s: per ghost step %.2f reads and %.2f writes (kernel's count, all doors)\n", what,
                static_cast<double>(reads) / steps, static_cast<double>(writes) / steps);
  if (group != FLOOR)
    std::printf("scale %s: peak resident memory per door %.2f MiB (most %.2f MiB); its share now, the"
                " libraries' pages divided among the doors, %.2f MiB\n",
                what, peak_kb / n / 1024.0, peak_max / 1024.0, pss_kb / n / 1024.0);
  if (HaveStrace()) {
    std::vector<size_t> sample;
    for (size_t i = 0; i < std::min<size_t>(3, run.doors.size()); i++) sample.push_back(i * run.doors.size() / 3);
    Calls calls;
    long traced_steps = 0;
    const double trace_seconds = std::min(10.0, seconds);
    if (StraceCount(run, sample, trace_seconds, calls, traced_steps) && traced_steps > 0) {
      // The door's one wait is a ppoll; curses' own polls are not waits.
      const long waits = calls.by_name["ppoll"];
      std::printf("scale %s: strace on %zu doors for %.0f s: %.2f system calls per ghost step", what,
                  sample.size(), trace_seconds, static_cast<double>(calls.total) / traced_steps);
      if (waits > 0) std::printf(", %.2f per wake-up (ppoll)", static_cast<double>(calls.total) / waits);
      std::printf("\nscale %s: per ghost step:", what);
      std::vector<std::pair<long, std::string>> order;
      for (const auto& [name, c] : calls.by_name) order.emplace_back(-c, name);
      std::sort(order.begin(), order.end());
      for (const auto& [c, name] : order)
        std::printf(" %s %.2f", name.c_str(), static_cast<double>(-c) / traced_steps);
      std::printf("\n");
    } else {
      std::printf("scale %s: strace counted nothing (not allowed to trace here?)\n", what);
    }
  } else {
    std::printf("scale %s: no strace installed: system calls other than reads and writes not counted\n", what);
  }
  unsigned long long line_bytes = 0, screen_bytes = 0;
  for (const Door& d : run.doors) {
    line_bytes += d.line_bytes;
    screen_bytes += d.screen_bytes;
  }
  std::printf("scale %s: %.0f bytes to each caller, %.0f to each screen, from start to now\n", what,
              static_cast<double>(line_bytes) / n, static_cast<double>(screen_bytes) / n);
  EndDoors(run);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional, options;
  for (int i = 1; i < argc; i++) (argv[i][0] == '-' ? options : positional).push_back(argv[i]);
  const int count = positional.size() > 0 ? std::atoi(positional[0].c_str()) : 50;
  const double seconds = positional.size() > 1 ? std::atof(positional[1].c_str()) : 20;
  const std::string mode = positional.size() > 2 ? positional[2] : "both";
  std::string pelgrim = positional.size() > 3 ? positional[3] : "";
  if (pelgrim.empty())
    pelgrim = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "pelgrim").string();
  if (count < 1 || seconds <= 0 || (mode != "both" && mode != "headless" && mode != "screen" && mode != "floor")) {
    std::fprintf(stderr, "usage: bench_scale [doors] [seconds] [headless|screen|floor|both] [pelgrim] [door options]\n");
    return 2;
  }
  if (!fs::exists(pelgrim)) {
    std::fprintf(stderr, "bench_scale: no program at %s\n", pelgrim.c_str());
    return 1;
  }
  pelgrim = fs::absolute(pelgrim).string();
  // Each door's line and screen, and some to spare.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < static_cast<rlim_t>(2 * count + 64)) {
    std::fprintf(stderr, "bench_scale: %d doors need %d descriptors; the limit is %llu\n", count, 2 * count + 64,
                 static_cast<unsigned long long>(files.rlim_cur));
    return 1;
  }
  signal(SIGPIPE, SIG_IGN);
  bool utf8 = false;
  for (const std::string& o : options) utf8 = utf8 || o == "-U" || o == "-u";
  const std::string ghost = utf8 ? "\xCE\xA9" : "\xEA";
  GameStateStart();
  SetDifficulty(2);
  const double nominal = 0.1 * GameState.GhostStepTenths;
  std::string opts;
  for (const std::string& o : options) opts += " " + o;
  double load[3] = {};
  getloadavg(load, 3);
  std::printf("scale: %d doors, %.0f s, door options:%s; %ld processors, load %.1f; ghost step %.3f s\n", count,
              seconds, opts.empty() ? " (none)" : opts.c_str(), sysconf(_SC_NPROCESSORS_ONLN), load[0], nominal);
  std::fflush(stdout);
  bool ok = true;
  if (mode == "both" || mode == "floor") ok = RunGroup(count, seconds, FLOOR, pelgrim, options, ghost, nominal) && ok;
  std::fflush(stdout);
  if (mode == "both" || mode == "headless")
    ok = RunGroup(count, seconds, HEADLESS, pelgrim, options, ghost, nominal) && ok;
  std::fflush(stdout);
  if (mode == "both" || mode == "screen") ok = RunGroup(count, seconds, SCREEN, pelgrim, options, ghost, nominal) && ok;
  return ok ? 0 : 1;
}

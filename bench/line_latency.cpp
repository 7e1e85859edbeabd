// The real door game over a socket line, timed from the caller's side:
//  - key to screen: from a move key written by the caller to the arrival of
//    the first byte of the player's glyph in its new place, over 200 presses
//    (or the number given), beside the same round trip through `cat` echoing
//    on a socket in the same run, the floor any program can reach
//    (goal: median within 3 x the floor, p99 under 1 ms);
//  - ghost steps: with nobody at the keys for 30 s (or the seconds given), how
//    far the interval between two ghost steps, as they arrive, strays from
//    the step interval of the difficulty (goal: mean under 0.2 ms, worst
//    under 1 ms), and the door's processor time meanwhile.
// The level is a closed hall for the ghosts and a short corridor for the
// player, so that nothing ends the game. Arguments that start with '-' go to
// the door as its options (-U: the glyphs are looked for in UTF-8).
//
//   bench_line_latency [presses] [ghost seconds] [path of pelgrim] [door options]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/game_dir.h"
#include "game/engine/engine.h"
#include "records/config_record.h"
#include "records/tiles.h"

namespace {

namespace fs = std::filesystem;

// The caller's end of a socket: every byte read, with the time each read
// returned, so that the arrival of any byte can be looked up.
struct Far {
  int fd = -1;
  std::string seen;
  std::vector<std::pair<size_t, double>> chunks;  // (end offset, time it arrived)

  // Reads what comes within `seconds`; false on end of line or time-out.
  bool ReadSome(double seconds) {
    pollfd p{fd, POLLIN, 0};
    timespec ts{static_cast<time_t>(seconds), static_cast<long>(std::fmod(seconds, 1.0) * 1e9)};
    if (ppoll(&p, 1, &ts, nullptr) != 1) return false;
    char buf[65536];
    ssize_t n = read(fd, buf, sizeof buf);
    double at = BenchMono();
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
    chunks.emplace_back(seen.size(), at);
    return true;
  }
  // When the byte at `offset` arrived.
  double ArrivalOf(size_t offset) const {
    auto it = std::upper_bound(chunks.begin(), chunks.end(), std::make_pair(offset, INFINITY),
                               [](const auto& a, const auto& b) { return a.first < b.first; });
    return it == chunks.end() ? -1 : it->second;
  }
  // Offset of `text` at or after `from`, reading for at most `seconds`; npos
  // on time-out.
  size_t Until(const std::string& text, size_t from, double seconds) {
    const double end = BenchMono() + seconds;
    for (;;) {
      size_t at = seen.find(text, from);
      if (at != std::string::npos) return at;
      double left = end - BenchMono();
      if (left <= 0 || !ReadSome(left)) return std::string::npos;
    }
  }
};

bool Write(int fd, const std::string& bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// From the main menu: Play Game, an empty codeword, up to the level's
// "Press space bar" (the space itself is left to the caller).
bool StartLevel(Far& far) {
  usleep(300000);
  if (!Write(far.fd, "2\r")) return false;
  const size_t field = far.Until("\x1b[8D", 0, 10);  // the codeword field
  if (field == std::string::npos || !Write(far.fd, "\r")) return false;
  return far.Until("Press space bar to continue", field, 10) != std::string::npos;
}

struct Figures {
  double median = 0, p99 = 0, worst = 0;
};

Figures Summary(std::vector<double> v) {
  Figures f;
  if (v.empty()) return f;
  std::sort(v.begin(), v.end());
  f.median = v[v.size() / 2];
  f.p99 = v[static_cast<size_t>(std::ceil(0.99 * static_cast<double>(v.size()))) - 1];
  f.worst = v.back();
  return f;
}

// A short pause between presses, different each time, so that the presses
// do not keep step with the ghosts.
void Pause(unsigned& seed) {
  seed = seed * 1103515245u + 12345u;
  usleep(3000 + (seed >> 16) % 10000);
}

// The floor: one byte at a time through `cat` on a socket.
std::vector<double> EchoRoundTrips(int presses) {
  std::vector<double> times;
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return times;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(sv[1], 0);
    dup2(sv[1], 1);
    close(sv[0]);
    close(sv[1]);
    execlp("cat", "cat", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(sv[1]);
  Far far;
  far.fd = sv[0];
  unsigned seed = 7;
  for (int i = 0; i < presses; i++) {
    const size_t from = far.seen.size();
    const double sent = BenchMono();
    if (!Write(far.fd, "6")) break;
    const size_t at = far.Until("6", from, 5);
    if (at == std::string::npos) break;
    times.push_back(far.ArrivalOf(at) - sent);
    Pause(seed);
  }
  close(sv[0]);
  waitpid(pid, nullptr, 0);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional, door_options;
  for (int i = 1; i < argc; i++) (argv[i][0] == '-' ? door_options : positional).push_back(argv[i]);
  const int presses = positional.size() > 0 ? std::atoi(positional[0].c_str()) : 200;
  const double ghost_seconds = positional.size() > 1 ? std::atof(positional[1].c_str()) : 30;
  std::string pelgrim = positional.size() > 2 ? positional[2] : "";
  if (pelgrim.empty())
    pelgrim = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "pelgrim").string();
  if (!fs::exists(pelgrim)) {
    std::fprintf(stderr, "bench_line_latency: no program at %s\n", pelgrim.c_str());
    return 1;
  }
  pelgrim = fs::absolute(pelgrim).string();
  bool utf8 = false;
  for (const std::string& o : door_options) utf8 = utf8 || o == "-U" || o == "-u";
  // The player's glyph (0x01) and the ghost's (0xEA) as the caller gets them.
  const std::string player = utf8 ? "\xE2\x98\xBA" : "\x01";
  const std::string ghost = utf8 ? "\xCE\xA9" : "\xEA";

  // The step interval of the game's default difficulty (Normal).
  GameStateStart();
  SetDifficulty(2);
  const double nominal = 0.1 * GameState.GhostStepTenths;

  const std::vector<double> floor_times = EchoRoundTrips(presses);

  const fs::path dir = BenchGameDir();
  if (dir.empty()) return 1;
  if (!BenchWriteLevel(LEVEL_FILE_NAME, BenchCorridorGrid())) {
    std::fprintf(stderr, "bench_line_latency: cannot write the level file\n");
    return 1;
  }
  // Through a link here, so that its node file lives here too.
  fs::create_symlink(fs::absolute(pelgrim), dir / "pelgrim");
  int caller = -1;
  const pid_t pid = BenchStartDoor("./pelgrim", door_options, caller);
  if (pid < 0) return 1;
  Far far;
  far.fd = caller;
  int result = 0;
  auto fail = [&](const char* what) {
    const size_t tail = far.seen.size() > 4000 ? far.seen.size() - 4000 : 0;
    std::fprintf(stderr, "bench_line_latency: %s; the caller saw last:\n", what);
    for (size_t i = tail; i < far.seen.size(); i++) {
      const unsigned char c = static_cast<unsigned char>(far.seen[i]);
      if (c >= 32 && c < 127) std::fputc(c, stderr); else std::fprintf(stderr, "<%02X>", c);
    }
    std::fputc('\n', stderr);
    result = 1;
  };

  std::vector<double> key_times;
  std::vector<double> step_starts;
  double cpu_ghosts = 0, sat = 0;
  // The menu, Play Game, an empty codeword, the level's space bar.
  if (far.Until("Quit Game", 0, 15) == std::string::npos) {
    fail("the menu never came");
  } else if (far.seen.find("Normal") == std::string::npos) {
    fail("the menu does not offer Normal");
  } else if (!StartLevel(far)) {
    fail("the level never started");
  } else {
    usleep(200000);
    Write(far.fd, " ");
    usleep(500000);
    while (far.ReadSome(0.05)) {
    }
    unsigned seed = 7;
    for (int i = 0; i < presses; i++) {
      const size_t from = far.seen.size();
      const double sent = BenchMono();
      if (!Write(far.fd, i % 2 ? "4" : "6")) break;
      const size_t at = far.Until(player, from, 5);
      if (at == std::string::npos) {
        fail("a move never reached the caller");
        break;
      }
      key_times.push_back(far.ArrivalOf(at) - sent);
      Pause(seed);
    }
    // Nobody at the keys: the ghost steps as they arrive. A step's ghosts
    // come together; the next step starts after a pause.
    const size_t from = far.seen.size();
    const double cpu0 = BenchRunSeconds(pid), t0 = BenchMono();
    while (BenchMono() - t0 < ghost_seconds) far.ReadSome(ghost_seconds - (BenchMono() - t0));
    cpu_ghosts = BenchRunSeconds(pid) - cpu0;
    sat = BenchMono() - t0;
    for (size_t at = far.seen.find(ghost, from); at != std::string::npos;
         at = far.seen.find(ghost, at + 1)) {
      const double t = far.ArrivalOf(at);
      if (step_starts.empty() || t - step_starts.back() > nominal / 2) step_starts.push_back(t);
    }
  }
  // The caller hangs up: the door ends on its own.
  close(far.fd);
  int status = 0;
  for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; i++) usleep(100000);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }

  std::string opts;
  for (const std::string& o : door_options) opts += " " + o;
  std::printf("line latency: door options:%s\n", opts.empty() ? " (none)" : opts.c_str());
  const Figures fl = Summary(floor_times), key = Summary(key_times);
  std::printf("line latency: cat echo (floor), %zu presses: median %.1f us, p99 %.1f us, worst %.1f us\n",
              floor_times.size(), fl.median * 1e6, fl.p99 * 1e6, fl.worst * 1e6);
  std::printf("line latency: key to glyph, %zu presses: median %.1f us, p99 %.1f us, worst %.1f us\n",
              key_times.size(), key.median * 1e6, key.p99 * 1e6, key.worst * 1e6);
  if (fl.median > 0)
    std::printf("line latency: median %.2f x the floor (goal <= 3), p99 %s 1 ms\n", key.median / fl.median,
                key.p99 < 1e-3 ? "under" : "NOT under");
  double sum = 0, late = 0, worst = 0;
  size_t n = 0;
  for (size_t i = 1; i < step_starts.size(); i++) {
    const double off = step_starts[i] - step_starts[i - 1] - nominal;
    sum += std::fabs(off);
    late += off;
    worst = std::max(worst, std::fabs(off));
    n++;
  }
  std::printf("ghost steps: %zu seen in %.1f s, nominal interval %.3f s\n", step_starts.size(), sat,
              nominal);
  if (n > 0)
    std::printf("ghost steps: interval deviation mean %.3f ms (goal <= 0.2), worst %.3f ms (goal <= 1);"
                " on average %.3f ms longer than nominal\n",
                1e3 * sum / static_cast<double>(n), 1e3 * worst, 1e3 * late / static_cast<double>(n));
  std::printf("ghost steps: door processor time %.4f s (%.4f %% of one core)\n", cpu_ghosts,
              sat > 0 ? 100 * cpu_ghosts / sat : 0.0);
  fs::current_path("/");
  std::error_code ec;
  fs::remove_all(dir, ec);
  return result;
}

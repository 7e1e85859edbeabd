// The real door game in door mode over a socket line, sitting in the main
// menu: the time from start to the title screen and to the menu (less the
// designed 900 ms pause of the title), the processor time used while the
// caller sits 60 s in the menu (or the seconds given as the first argument;
// goal under 0.05 % of one core), and the peak resident memory (goal under
// 6 MiB). The game runs headless in a fresh directory with a default
// configuration and a DORINFO1.DEF for a caller on COM1. With "--sparse" the
// high score file and the saved games are each a 2 GB sparse file, and the
// time from "Play Game" to the codeword prompt (the search for the caller's
// saved game) is measured too.
//
//   bench_door_menu [--sparse] [seconds] [path of pelgrim] [door options, e.g. -U -T]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/game_dir.h"
#include "records/score_row.h"

namespace {

namespace fs = std::filesystem;

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Reads from the caller's end until `text` has arrived or `timeout` passed;
// appends to `seen`. Returns the time it arrived, or -1.
double read_until(int fd, std::string& seen, const std::string& text, double timeout) {
  const double end = now() + timeout;
  size_t from = seen.size() > text.size() ? seen.size() - text.size() : 0;
  while (seen.find(text, from) == std::string::npos) {
    double left = end - now();
    if (left <= 0) return -1;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return -1;
    seen.append(buf, static_cast<size_t>(n));
  }
  return now();
}

}  // namespace

int main(int argc, char** argv) {
  // Arguments that start with '-' go to the door as its options.
  std::vector<std::string> positional, door_options;
  bool sparse = false;
  for (int i = 1; i < argc; i++) {
    if (std::string(argv[i]) == "--sparse")
      sparse = true;
    else
      (argv[i][0] == '-' ? door_options : positional).push_back(argv[i]);
  }
  const double sit = positional.size() > 0 ? std::atof(positional[0].c_str()) : 60;
  std::string pelgrim = positional.size() > 1 ? positional[1] : "";
  if (pelgrim.empty()) {
    pelgrim = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "pelgrim").string();
  }
  if (!fs::exists(pelgrim)) {
    std::fprintf(stderr, "bench_door_menu: no program at %s\n", pelgrim.c_str());
    return 1;
  }

  // A fresh game directory.
  const fs::path dir = BenchGameDir();
  if (dir.empty()) return 1;

  // Started through a link here, so that its node file lives here too and a
  // test run of the same build is not refused meanwhile.
  const std::string built = pelgrim;
  fs::create_symlink(fs::absolute(pelgrim), dir / "pelgrim");
  if (sparse) {
    // The shipped levels beside the program, so that a game can start.
    const fs::path levels = fs::absolute(built).parent_path() / "PLGR.LVL";
    if (fs::exists(levels)) fs::copy_file(levels, dir / "PLGR.LVL");
    // A new score table and no saved game, each followed by a hole up to 2 GB.
    const std::vector<uint8_t> table = EncodeNewScoreFile();
    WriteFile((dir / "PLGRHIGH.DAT").string(), std::string(table.begin(), table.end()));
    WriteFile((dir / "PLGRSAVE.DAT").string(), "");
    fs::resize_file(dir / "PLGRHIGH.DAT", 2ull << 30);
    fs::resize_file(dir / "PLGRSAVE.DAT", 2ull << 30);
  }
  pelgrim = (dir / "pelgrim").string();
  const double t0 = now();
  int caller = -1;
  const pid_t pid = BenchStartDoor(pelgrim, door_options, caller);
  if (pid < 0) return 1;

  std::string seen;
  // The title ends with its second rule after the BBS name; the menu with its
  // last rule and the highlighted bar on the first item.
  const double title = read_until(caller, seen, "BBS Name      : ", 15);
  const double menu = read_until(caller, seen, "   Change Difficulty", 15);
  if (title < 0 || menu < 0) {
    std::fprintf(stderr, "bench_door_menu: the menu never came\n");
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return 1;
  }
  double codeword = -1;
  if (sparse) {
    const double asked = now();
    if (write(caller, "2\r", 2) == 2) codeword = read_until(caller, seen, "CodeWord : ", 120);
    if (codeword >= 0) codeword -= asked;
  }
  const double cpu_start = BenchRunSeconds(pid);
  const double sit_start = now();
  // Sitting in the menu: whatever comes is read, nothing is sent.
  read_until(caller, seen, "\x01never\x01", sit);
  const double sat = now() - sit_start;
  const double cpu_sat = BenchRunSeconds(pid) - cpu_start;
  const long peak_kb = BenchStatusField(pid, "VmHWM");

  // The caller's Esc quits.
  const ssize_t esc = write(caller, "\x1b", 1);
  read_until(caller, seen, " Returning to BBS ", 10);
  int status = 0;
  waitpid(pid, &status, 0);

  const bool node_left = fs::exists(dir / "PLGRUSE.FLG");
  std::printf("door menu: start to title %.1f ms, to menu %.1f ms less the title's 900 ms pause = %.1f ms\n",
              (title - t0) * 1000, (menu - t0) * 1000, (menu - t0 - 0.9) * 1000);
  std::printf("door menu: %.1f s in the menu, %.6f s processor, %.4f %% of one core (goal < 0.05 %%)\n",
              sat, cpu_sat, sat > 0 ? 100.0 * cpu_sat / sat : 0.0);
  if (sparse)
    std::printf("door menu: 2 GB sparse PLGRHIGH.DAT and PLGRSAVE.DAT; Play Game to the codeword prompt %.1f ms\n",
                codeword * 1000);
  std::printf("door menu: peak resident memory %.2f MiB (goal < 6 MiB)\n", peak_kb / 1024.0);
  std::printf("door menu: %s, exit code %d, node file %s\n", esc == 1 ? "quit by Esc" : "Esc not sent",
              WIFEXITED(status) ? WEXITSTATUS(status) : -1,
              node_left ? "left behind" : "removed");
  fs::current_path("/");
  fs::remove_all(dir);
  return 0;
}

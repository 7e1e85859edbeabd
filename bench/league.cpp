// The league tool at scale: a board with many finished games (20000, or the
// number given) exports them, a second board imports the packets, then the
// same packets again (all refused as merged already), each run of the built
// pgleague timed from outside, with its peak resident memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "records/results_file.h"

namespace fs = std::filesystem;

namespace {

struct Run {
  double seconds = 0;
  // Taken from ru_maxrss, which Linux gives in KiB. When no pipe can be made, the run comes back
  // with zeros and empty output.
  long peak_kb = 0;
  std::string out;
};

// `pgleague --dir DIR COMMAND`, its standard output kept, its error stream
// thrown away.
Run pgleague(const std::string& dir, const char* command) {
  int pipe_ends[2];
  Run run;
  if (pipe(pipe_ends) != 0) return run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_ends[1], 1);
    close(pipe_ends[0]);
    // The child leaves by _exit on failure, so that stdio buffers copied from the parent by fork
    // are not flushed a second time.
    if (!freopen("/dev/null", "w", stderr)) _exit(126);
    execl(PG_BUILD_DIR "/pgleague", "pgleague", "--dir", dir.c_str(), command, static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent has to give up its own write end, or the read loop below would never see the end of
  // the output.
  close(pipe_ends[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(pipe_ends[0], buf, sizeof buf)) > 0) run.out.append(buf, static_cast<size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  rusage usage{};
  // Reaped only after the output is drained, since a child blocked on a full pipe would never
  // exit. wait4 gives the usage of this one child, so an earlier, larger run cannot raise a later
  // peak.
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_kb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "pgleague %s failed\n", command);
  return run;
}

void write_text(const std::string& name, const std::string& text) { file_replace(name, text); }

}  // namespace

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::atoi(argv[1]) : 20000;
  // The process id in the name keeps benchmarks running at the same time apart.
  const std::string root = fs::temp_directory_path() / ("pgbench-league." + std::to_string(getpid()));
  std::string members;
  for (const char* b : {"a", "b"}) {
    fs::create_directories(root + "/" + b + "/in");
    write_text(root + "/" + b + "/PLGR.INI", std::string("league = Bench\nleague_board = Board ") + b +
                                                 "\nleague_outbound = out\nleague_inbound = in\n"
                                                 "league_key = key\nleague_members = ../members.txt\n");
    // The first 64 characters that keygen prints go into this board's member line, between its
    // letter and its name. Both boards name the same ../members.txt, so it is written only once
    // both keys exist.
    const Run key = pgleague(root + "/" + b, "keygen");
    members += std::string(b) + " " + key.out.substr(0, 64) + " Board " + b + "\n";
  }
  write_text(root + "/members.txt", members);
  RecFile f;
  if (rec_create(f, root + "/a/" + RESULTS_FILE) != 0) return 1;
  for (int i = 0; i < games; ++i) {
    GameResult g;
    // One second apart, so no two games share an ending time.
    g.ended = 1767225600 + i;
    g.name = "Caller " + std::to_string(i % 500);
    g.difficulty = "Normal";
    g.score = i * 7 % 100000;
    g.level = i % 30;
    // Every tenth game, from game 0 on, carries another level set: 2000 of the default 20000.
    g.level_set_crc = i % 10 == 0 ? 0xBEEF : 0x1234;
    ResultsFileAppend(f, g);
  }
  rec_close(f);

  const Run exported = pgleague(root + "/a", "export");
  int packets = 0;
  for (const auto& e : fs::directory_iterator(root + "/a/out"))
    if (e.is_regular_file()) {
      fs::copy_file(e.path(), root + "/b/in/" + e.path().filename().string());
      ++packets;
    }
  const Run imported = pgleague(root + "/b", "import");
  // copy_file throws when the target exists, so this second delivery relies on the first import
  // having taken the packets out of in.
  for (const auto& e : fs::directory_iterator(root + "/a/out"))
    if (e.is_regular_file()) fs::copy_file(e.path(), root + "/b/in/" + e.path().filename().string());
  const Run replayed = pgleague(root + "/b", "import");
  const Run shown = pgleague(root + "/b", "show");

  std::printf("games: %d, packets: %d\n", games, packets);
  std::printf("export:         %7.3f s, peak %ld KiB\n", exported.seconds, exported.peak_kb);
  std::printf("import:         %7.3f s, peak %ld KiB\n", imported.seconds, imported.peak_kb);
  std::printf("import, replay: %7.3f s, peak %ld KiB\n", replayed.seconds, replayed.peak_kb);
  std::printf("show:           %7.3f s, peak %ld KiB\n", shown.seconds, shown.peak_kb);
  std::error_code ec;
  // With the error code given, a failed removal does not throw after the figures are printed.
  fs::remove_all(root, ec);
  return 0;
}

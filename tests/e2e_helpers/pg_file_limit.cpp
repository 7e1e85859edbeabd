// Runs a program with a cap on the size of every file it writes, as a full
// disk would leave it:
//   pg_file_limit BYTES PROGRAM [ARGS...]
// A write past BYTES fails with EFBIG instead of stopping the program with
// SIGXFSZ (ignored here, and an ignored signal stays ignored across exec).
// The shell's own "ulimit -f" counts blocks of a size that differs between
// shells, so the limit is set here in bytes.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pg_file_limit BYTES PROGRAM [ARGS...]\n");
    return 2;
  }
  char* end = nullptr;
  const long long bytes = std::strtoll(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || bytes <= 0) {
    std::fprintf(stderr, "pg_file_limit: bad size %s\n", argv[1]);
    return 2;
  }
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    std::perror("pg_file_limit: setrlimit");
    return 2;
  }
  execv(argv[2], argv + 2);
  std::perror("pg_file_limit: exec");
  return 127;
}

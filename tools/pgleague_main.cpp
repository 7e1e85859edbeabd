// The program: the commands run as a library (PgLeagueRun); only their
// printed texts leave here, on the standard output and error streams.
#include <cstdio>

#include "platform/program.h"
#include "tools/pgleague.h"

int PgLeagueMain(int argc, char** argv) {
  prog_start(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out, err;
  int code = PgLeagueRun(args, out, err);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}

#pragma once
// What the benchmarks that run the real door share: a monotonic clock in
// seconds, and a fresh game directory to start it in.
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "records/config_record.h"

inline double BenchMono() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline void BenchWriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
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
  BenchWriteFile(CONFIG_FILE_NAME, std::string(cfg.begin(), cfg.end()));
  BenchWriteFile("DORINFO1.DEF",
                 "The Bench BBS\r\nAdmin\r\nSysop\r\nCOM1\r\n38400 BAUD,N,8,1\r\n 0\r\nJohn\r\nSmith\r\n"
                 "Springfield\r\n1\r\n10\r\n60\r\n");
  return dir;
}

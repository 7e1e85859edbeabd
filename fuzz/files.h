#pragma once
// For targets whose reader today takes only a file name: the fuzz bytes are
// written to that file in a directory of this process's own (in /dev/shm when
// there is one, so no input touches a disk), and the reader runs there.
// Until the readers take byte spans, each input costs one file write.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/testbackend.h"

// Makes the directory and enters it, once per process.
inline void FuzzEnterDir() {
  static bool entered = false;
  if (entered) return;
  std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string dir = base + "/pelgrim-fuzz-XXXXXX";
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
  entered = true;
}

inline void FuzzWriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// Today's date, so that the virtual clock and the files' real dates agree.
inline TbOptions FuzzTodayOptions() {
  TbOptions o;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  o.year = local.tm_year + 1900;
  o.month = local.tm_mon + 1;
  o.day = local.tm_mday;
  return o;
}

// The number of open descriptors; a target compares it at the start and the
// end of one input, so that a reader which leaves its file open is a finding.
// (Between inputs libFuzzer itself may hold a corpus file or folder open.)
inline int FuzzOpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

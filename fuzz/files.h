#pragma once
// For the targets whose screens read and write the file themselves (the high
// score tables, the saved-game menu, the level file of a game): the fuzz
// bytes are written to that file in a directory of this process's own (in
// /dev/shm when there is one, so no input touches a disk), and the screens
// run there (written with the tests' WriteFile). Every other target decodes
// the bytes in memory.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/files.h"

// Makes the directory and enters it, once per process.
inline void FuzzEnterDir() {
  static bool entered = false;
  if (entered) return;
  std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string dir = base + "/pelgrim-fuzz-XXXXXX";
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
  entered = true;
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

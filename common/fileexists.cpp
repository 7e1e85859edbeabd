// File_Exists opens the file the way the program would and closes it again.
#include "common/common.h"

RecMode File_Mode = REC_READ_WRITE;

bool File_Exists(const std::string& name) {
  if (name.empty() || !file_exists(name)) return false;
  RecFile f;
  if (rec_open(f, name, File_Mode) != 0) return false;
  rec_close(f);
  return true;
}

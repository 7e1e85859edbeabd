// The date of a file's last write, in local time.
#include <sys/stat.h>

#include <ctime>

#include "platform/files.h"

bool file_write_date(const std::string& name, int& year, int& month, int& day) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return false;
  std::tm tm{};
  if (!::localtime_r(&st.st_mtime, &tm)) return false;
  year = tm.tm_year + 1900;
  month = tm.tm_mon + 1;
  day = tm.tm_mday;
  return true;
}

// Level files for the game's reader.
#include "tools/levelwrite.h"

#include "platform/files.h"

bool WriteLevelFile(const std::string& path, const std::vector<LevelRecord>& records,
                    std::string& error) {
  if (records.size() > size_t(LEVEL_MAX_COUNT)) {
    error = path + ": " + std::to_string(records.size()) +
            " levels, a level file holds at most 254";
    return false;
  }
  if (EntryExists(path) && !file_exists(path)) {
    error = path + ": not a file; nothing written";
    return false;
  }
  if (file_exists(path) && !file_writable(path)) {
    error = path + ": cannot be written (access denied); left as it is";
    return false;
  }
  std::string bytes;
  bytes.reserve(records.size() * LEVEL_RECORD_BYTES);
  for (const LevelRecord& r : records)
    bytes.append(reinterpret_cast<const char*>(r.bytes), LEVEL_RECORD_BYTES);
  int code = file_replace(path, bytes);
  if (code != 0) {
    // Creating a file finds nothing missing but a directory on the way.
    error = path + ": cannot be written (" + FileErrorText(code == 2 ? 3 : code) + ")";
    return false;
  }
  return true;
}

std::string FileErrorText(int code) {
  switch (code) {
    case 2: return "file not found";
    case 3: return "path not found";
    case 5: return "access denied";
    case 100: return "disk read error";
    case 101: return "disk write error";
    default: return "error " + std::to_string(code);
  }
}

bool EntryExists(const std::string& name) {
  // The file services answer "a regular file" only; the date of the last
  // write is there for anything that exists.
  int year, month, day;
  return file_write_date(name, year, month, day);
}

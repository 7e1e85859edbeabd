// pglevels' map parser fed any text. A map it takes must keep its limits and
// read back as the same level from the text FormatMap writes of it.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/door.h"
#include "tools/mapfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MapLevel level;
  std::string error;
  if (!ParseMap(FuzzBytes(data, size), "fuzz.map", level, error)) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  if (level.name.size() > MAP_NAME_MAX || level.author.size() > MAP_AUTHOR_MAX) std::abort();
  MapLevel again;
  if (!ParseMap(FormatMap(level), "again.map", again, error)) std::abort();
  if (again.name != level.name || again.author != level.author ||
      std::memcmp(&again.grid, &level.grid, sizeof level.grid) != 0)
    std::abort();
  return 0;
}

// The node file: the fuzz bytes are a node file. Its node line is decoded as
// the door's start-up reads it, and must be the sixth of the lines the
// platform splits the same bytes into (none when there are fewer). A file the
// door writes for a node read from the first bytes names that node again.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "records/node_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<std::string> line = DecodeNodeFileNodeLine(std::span(data, size));
  const std::vector<std::string> lines =
      text_split_lines(std::string_view(reinterpret_cast<const char*>(data), size));
  if (line.has_value() != (lines.size() >= 6)) std::abort();
  if (line && *line != lines[5]) std::abort();

  int32_t node = 0;
  std::memcpy(&node, data, std::min(size, sizeof node));
  const std::string file = EncodeNodeFile("PELGRIM", node);
  const std::optional<std::string> again = DecodeNodeFileNodeLine(
      std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
  if (!again || *again != std::to_string(node)) std::abort();
  return 0;
}

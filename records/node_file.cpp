/*
 * Builds the notice as one text and, in the other direction, scans raw bytes for its sixth line,
 * which goes back to the caller as text.
 */
#include "records/node_file.h"

std::string EncodeNodeFile(const std::string& program, int32_t node_number) {
  const std::string node = std::to_string(node_number);
  return program + " is in use on node " + node + ".\r\n" +
         "This file has been placed to stop multiple copies of " + program + "\r\n" +
         "from being used at the same time.  If another copy of " + program + "\r\n" +
         "is not currently in use on the specified node, please erase this file\r\n" +
         "immediately.  Otherwise, please do not alter or remove it.\r\n" + node + "\r\n";
}

std::optional<std::string> DecodeNodeFileNodeLine(std::span<const uint8_t> bytes) {
  int line = 1;
  bool seen = false;  // the sixth line has begun: a byte of it, or its end
  std::string text;
  for (uint8_t b : bytes) {
    if (b == '\n') {
      if (line == 6) {
        seen = true;
        break;
      }
      ++line;
    } else if (line == 6) {
      text += static_cast<char>(b);
      seen = true;
    }
  }
  // Five ended lines with nothing behind them give no result; an ended but blank sixth line gives
  // an empty string.
  if (line < 6 || !seen) return std::nullopt;
  // One CR at most is dropped, so "7\r" gives "7".
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

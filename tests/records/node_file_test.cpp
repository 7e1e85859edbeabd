// The node file: its six lines, and the sixth line found in any bytes.
#include <gtest/gtest.h>

#include <string>

#include "records/node_file.h"

namespace {

std::optional<std::string> NodeLine(const std::string& bytes) {
  return DecodeNodeFileNodeLine(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

TEST(NodeFile, SixLinesNamingTheProgramAndTheNode) {
  const std::string b = EncodeNodeFile("Pelgrim", 3);
  EXPECT_EQ(b,
            "Pelgrim is in use on node 3.\r\n"
            "This file has been placed to stop multiple copies of Pelgrim\r\n"
            "from being used at the same time.  If another copy of Pelgrim\r\n"
            "is not currently in use on the specified node, please erase this file\r\n"
            "immediately.  Otherwise, please do not alter or remove it.\r\n"
            "3\r\n");
  EXPECT_EQ(NodeLine(b), "3");
  EXPECT_EQ(NodeLine(EncodeNodeFile("X", 255)), "255");
}

// Lines end at LF with or without a CR before it; a last line without an end
// counts; fewer than six lines name no node.
TEST(NodeFile, TheSixthLineOfAnyBytes) {
  const struct {
    const char* what;
    std::string bytes;
    std::optional<std::string> line;
  } cases[] = {
      {"empty", "", std::nullopt},
      {"five lines", "a\r\nb\r\nc\r\nd\r\ne\r\n", std::nullopt},
      {"sixth without an end", "a\nb\nc\nd\ne\n7", "7"},
      {"sixth empty", "a\nb\nc\nd\ne\n\n", ""},
      {"sixth only a CR", "a\nb\nc\nd\ne\n\r", ""},
      {"one CR dropped", "a\nb\nc\nd\ne\n12\r\r\n", "12\r"},
      {"seventh ignored", "a\nb\nc\nd\ne\n 4\nmore\n", " 4"},
      {"bytes kept", std::string("a\nb\nc\nd\ne\n\0\xFF", 12), std::string("\0\xFF", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(NodeLine(c.bytes), c.line) << c.what;
}

}  // namespace

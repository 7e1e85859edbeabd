// The file each door of a shared game directory keeps beside its node file:
// written and read back, and the bytes the reader refuses.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "records/presence.h"

namespace {

std::optional<Presence> Decode(const std::string& s) {
  return DecodePresence(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

TEST(PresenceFile, WrittenAndReadBack) {
  Presence who{12, "John Smith", 3, 1230};
  EXPECT_EQ(EncodePresence(who), "PLGRWHO1\r\n12\r\nJohn Smith\r\n3\r\n1230\r\n");
  const auto back = Decode(EncodePresence(who));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->node, 12);
  EXPECT_EQ(back->name, "John Smith");
  EXPECT_EQ(back->level, 3);
  EXPECT_EQ(back->score, 1230);
  // A name too long for its field, or with control bytes, is written as it
  // reads back: cut, without them.
  const auto odd = Decode(EncodePresence({65535, "\x1b[2J" + std::string(50, 'x'), 0, -5}));
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->name, "[2J" + std::string(37, 'x'));
  EXPECT_EQ(odd->node, 65535);
  EXPECT_EQ(odd->score, -5);
  // Lines ended by LF alone read the same; what follows the fifth is not read.
  EXPECT_TRUE(Decode("PLGRWHO1\n1\nA\n0\n0\nmore"));
}

TEST(PresenceFile, Refusals) {
  const char* const bad[] = {
      "",
      "PLGRWHO2\r\n12\r\nJohn\r\n3\r\n1230\r\n",        // another tag
      "PLGRWHO1\r\n12\r\nJohn\r\n3\r\n1230",            // the last line cut
      "PLGRWHO1\r\n12\r\nJohn\r\n3\r\n",                // four lines
      "PLGRWHO1\r\n0\r\nJohn\r\n3\r\n1230\r\n",         // node 0
      "PLGRWHO1\r\n65536\r\nJohn\r\n3\r\n1230\r\n",     // past the last node
      "PLGRWHO1\r\n12x\r\nJohn\r\n3\r\n1230\r\n",       // not a number
      "PLGRWHO1\r\n12\r\nJohn\r\n-1\r\n1230\r\n",       // a level below 0
      "PLGRWHO1\r\n12\r\nJohn\r\n3\r\n2147483648\r\n",  // past 32 bits
      "PLGRWHO1\r\n12\r\nJohn\r\n\r\n1230\r\n",         // an empty level
  };
  for (const char* b : bad) EXPECT_FALSE(Decode(b)) << testing::PrintToString(std::string(b));
  // More bytes than the file ever holds.
  EXPECT_FALSE(Decode("PLGRWHO1\r\n12\r\nJohn\r\n3\r\n1230\r\n" + std::string(PRESENCE_MAX_BYTES, ' ')));
}

}  // namespace

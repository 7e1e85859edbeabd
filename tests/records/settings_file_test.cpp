// "PLGR.INI": the settings a text holds or why it cannot be used, and the
// setup program's change of one setting that keeps every other line.
#include <gtest/gtest.h>

#include <string>

#include "records/settings_file.h"

namespace {

// Feeds whole texts to the settings decoder and to the function that changes one setting, and
// compares the results with tables of expected values. Decoding yields values, a list of unknown
// names and a refusal, which is empty when the text was accepted. A change takes the old text, a
// name and a value, and yields the new text or a refusal worded in the same way. Nothing here
// touches a disk.
TEST(SettingsFile, TextsAndTheirValues) {
  struct Row {
    const char* text;
    bool shared;
    std::vector<std::string> unknown;
  };
  // Names and yes/no words match in any case, with blanks around them dropped. An unknown name is
  // no error: it is listed once, in order of first appearance, so colour and Colour give one
  // entry.
  const Row rows[] = {
      {"", false, {}},
      {"shared = yes\n", true, {}},
      {"  SHARED\t=\tOn  \r\n", true, {}},
      {"shared=1", true, {}},
      {"shared = true\nshared = no\n", false, {}},  // the last one counts
      {"# a comment\n; another\n\n   \nshared = yes\n", true, {}},
      {"colour = 7\nshared = yes\nColour = 8\nnews = off\n", true, {"colour", "news"}},
      {"path = /a=b\n", false, {"path"}},  // the first '=' splits
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const SettingsRead read = DecodeSettings(row.text);
    EXPECT_EQ(read.refusal, "");
    EXPECT_EQ(read.values.shared, row.shared);
    EXPECT_EQ(read.unknown, row.unknown);
  }
}

// A damaged file is refused whole, with the line and the reason, and none of
// its values is taken.
TEST(SettingsFile, DamagedTextsAreRefusedWithTheirLine) {
  struct Row {
    std::string text;
    std::string refusal;
  };
  // The row with a zero byte passes its length, 14, since the text would otherwise stop at that
  // byte. A CR is accepted before LF but refused inside a line. The last row is one long comment,
  // so only its size can refuse it.
  const Row rows[] = {
      {"news = on\nshared = maybe\n", "line 2: shared = maybe: not yes or no"},
      {"shared = yes\nshared\n", "line 2: not a setting (name = value)"},
      {"shared = yes\n = yes\n", "line 2: not a setting (name = value)"},
      {"shared = yes\nshared = \n", "line 2: shared = : not yes or no"},
      {std::string("shared = yes\0\n", 14), "line 1: holds a control character"},
      {"shared = yes\rx\n", "line 1: holds a control character"},
      {std::string(SETTINGS_MAX_BYTES + 1, '#'), "larger than 65536 bytes"},
  };
  for (const Row& row : rows) {
    // Keeps the trace short for the row of 65537 bytes.
    SCOPED_TRACE(row.text.substr(0, 40));
    const SettingsRead read = DecodeSettings(row.text);
    EXPECT_EQ(read.refusal, row.refusal);
    // Holds even where a good shared = yes came before the bad line, as in the second row.
    EXPECT_FALSE(read.values.shared);
    EXPECT_TRUE(read.unknown.empty());
  }
}

// The league's settings: names and paths as written, trimmed; a name past
// the league table's 40 characters is refused.
TEST(SettingsFile, LeagueSettings) {
  const SettingsRead read = DecodeSettings(
      "league = Pelgrim League\nLeague_Board =  The Far Side BBS \nleague_outbound = out\n"
      "league_inbound = /var/spool/ftn/inbound/secure\nleague_key = league.key\n"
      "league_members = members.txt\nleague_hub = yes\n");
  ASSERT_EQ(read.refusal, "");
  EXPECT_EQ(read.values.league, "Pelgrim League");
  EXPECT_EQ(read.values.league_board, "The Far Side BBS");
  EXPECT_EQ(read.values.league_outbound, "out");
  EXPECT_EQ(read.values.league_inbound, "/var/spool/ftn/inbound/secure");
  EXPECT_EQ(read.values.league_key, "league.key");
  EXPECT_EQ(read.values.league_members, "members.txt");
  EXPECT_TRUE(read.values.league_hub);
  EXPECT_FALSE(DecodeSettings("").values.league_hub);
  // 41 characters is the shortest name refused; the message repeats the value in full.
  EXPECT_EQ(DecodeSettings("league_board = " + std::string(41, 'B') + "\n").refusal,
            "line 1: league_board = " + std::string(41, 'B') + ": longer than 40 characters");
  EXPECT_EQ(DecodeSettings("league_hub = maybe\n").refusal, "line 1: league_hub = maybe: not yes or no");
}

TEST(SettingsFile, AChangeKeepsCommentsUnknownNamesAndLineEnds) {
  struct Row {
    const char* what;
    std::string before, name, value, after;
  };
  // An added line uses the lower-case name and ends in CR LF if the text already has such an end,
  // otherwise in LF. A last line without its LF is completed first, or the new setting would run
  // into it. Changed lines keep their indent and the spelling of their name, but the blanks around
  // the equals sign become one on each side.
  const Row rows[] = {
      {"no file", "", "shared", "yes", "shared = yes\n"},
      {"added after the last line, with its end",
       "# mine\r\nnews = off\r\n", "SHARED", "on", "# mine\r\nnews = off\r\nshared = on\r\n"},
      {"a last line without its end", "news = off", "shared", "yes", "news = off\nshared = yes\n"},
      {"a last line ending in CR alone", "news = off\r", "shared", "yes", "news = off\r\nshared = yes\n"},
      {"a CR LF file whose last line ends in CR alone", "a = 1\r\nb = 2\r", "shared", "yes",
       "a = 1\r\nb = 2\r\nshared = yes\r\n"},
      {"every line of the name, as written",
       "  Shared=no\n# shared = no\nx = 1\nSHARED = off\n", "shared", "yes",
       "  Shared = yes\n# shared = no\nx = 1\nSHARED = yes\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const SettingsChange c = ChangeSetting(row.before, row.name, row.value);
    EXPECT_EQ(c.refusal, "");
    EXPECT_EQ(c.text, row.after);
  }
}

TEST(SettingsFile, AChangeIsRefusedForUnknownNamesBadValuesAndDamagedFiles) {
  EXPECT_EQ(ChangeSetting("", "sharde", "yes").refusal, "sharde: not a setting");
  EXPECT_EQ(ChangeSetting("", "shared", "sometimes").refusal, "shared = sometimes: not yes or no");
  // The damage is on a line other than the one being changed, so the whole change is refused.
  EXPECT_EQ(ChangeSetting("oops\nshared = no\n", "shared", "yes").refusal, "line 1: not a setting (name = value)");
  // The damage that is the setting's own is mended by the change.
  const SettingsChange mend = ChangeSetting("shared = maybe\n", "shared", "no");
  EXPECT_EQ(mend.refusal, "");
  EXPECT_EQ(mend.text, "shared = no\n");
}

}  // namespace

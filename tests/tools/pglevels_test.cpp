// The pglevels commands, run as a library in a fresh directory, read back by
// the game's own level file reader.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "fixtures.h"
#include "game/engine/levelfile.h"
#include "platform/files.h"
#include "platform/testbackend.h"
#include "records/tiles.h"
#include "support/tempdir.h"
#include "tools/levelwrite.h"
#include "tools/mapfile.h"
#include "tools/pglevels.h"
#include "tools/picture.h"
#include "tools/userlevel.h"

namespace {

// What one command leaves behind: the exit code and the texts for standard output and standard
// error, kept apart so that a test can demand that one of them is empty.
struct Result {
  int code;
  std::string out, err;
};
// Takes the arguments as they follow the program name. The final false asks for output without
// colour escapes; ShowPrintsTheLevel calls PgLevelsRun itself to get them.
Result run(const std::vector<std::string>& args) {
  Result r;
  r.code = PgLevelsRun(args, r.out, r.err, false);
  return r;
}

// The level file reader keeps its open file and LevelBuffer outside the fixture, so TearDown
// closes the file for the next test. It runs before `dir` is destroyed.
struct PgLevels : ::testing::Test {
  TempDir dir;
  void SetUp() override { tb_reset(); }
  void TearDown() override { CloseLevelFile(); }
};

TEST_F(PgLevels, BuildThenReadWithTheGamesReader) {
  WriteFile("a.map", MapText("Alpha"));
  WriteFile("b.map", MapText("Beta", {{5, 20, "1"}, {15, 30, "2"}}));
  Result r = run({"build", "PLGR.LVL", "a.map", "b.map"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Wrote 2 levels to PLGR.LVL\n");

  // OpenLevelFile takes no name and must find the PLGR.LVL just built. Levels count from 1 in the
  // order the maps were given: a.map is level 1, b.map level 2.
  ASSERT_TRUE(OpenLevelFile());
  ASSERT_EQ(LevelCount(), 2);
  for (int n = 1; n <= 2; ++n) {
    ASSERT_TRUE(ReadLevel(n)) << "level " << n;
    // ReadLevel leaves the record in LevelBuffer, where the next call replaces it, so grid and
    // name are both taken from it within the same pass.
    MazeGrid got;
    LevelGridOf(LevelBuffer, got);
    MapLevel want;
    std::string error;
    ASSERT_TRUE(ParseMap(ReadFile(n == 1 ? "a.map" : "b.map"), "x", want, error));
    EXPECT_EQ(std::memcmp(got.cells, want.grid.cells, MAZE_CELLS), 0) << "level " << n;
    int pellets;
    EXPECT_TRUE(ValidateGrid(got, pellets));
    EXPECT_EQ(LevelRecordName(LevelBuffer), n == 1 ? "Alpha" : "Beta");
  }
  // The reader lets go of the file before build writes the same name again.
  CloseLevelFile();

  // The same maps always give the same bytes.
  std::string first = ReadFile("PLGR.LVL");
  ASSERT_EQ(run({"build", "PLGR.LVL", "a.map", "b.map"}).code, 0);
  EXPECT_EQ(ReadFile("PLGR.LVL"), first);
}

TEST_F(PgLevels, BadInputIsOneLineExitTwoAndWritesNothing) {
  // A marker rather than a real level file: any write to the target, even a partial one, changes
  // these eight bytes.
  WriteFile("OUT.LVL", "previous");
  WriteFile("good.map", MapText("ok"));
  WriteFile("short.map", MapText("ok").substr(0, 200));
  WriteFile("odd.map", MapText("ok", {{4, 6, "x"}}));
  WriteFile("twostart.map", MapText("ok", {{4, 6, "S"}}));
  WriteFile("twoghost.map", MapText("ok", {{19, 5, "G"}}));
  // Column 3 of row 2 holds the only Power Pellet of MapText's maze; a plain pellet takes its
  // place. Nothing can be pointed at for a missing tile, so the expected message has no line or
  // column.
  WriteFile("nopower.map", MapText("ok", {{2, 3, "P"}}));
  // The usual start is overwritten with a pellet first, so that the start in column 1 is the only
  // one and the message cannot be about a second.
  WriteFile("col1.map", MapText("ok", {{10, 10, "P"}, {10, 1, "S"}}));
  std::filesystem::create_directory("adir");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"build", "OUT.LVL", "good.map", "missing.map"}, "missing.map: file not found\n"},
      {{"build", "OUT.LVL", "good.map", "odd.map"}, "odd.map:6:6: unknown tile character 'x'\n"},
      {{"build", "OUT.LVL", "short.map"}, "short.map:5: row 3 has 24 columns, a row needs 77\n"},
      // A problem of one cell names its line and column; of two starts, the
      // second in reading order.
      {{"build", "OUT.LVL", "twostart.map"},
       "twostart.map:12:10: the level cannot be played: 2 Player Starts\n"},
      {{"build", "OUT.LVL", "twoghost.map"},
       "twoghost.map:21:5: the level cannot be played: 2 Ghost Starts\n"},
      {{"build", "OUT.LVL", "nopower.map"},
       "nopower.map: the level cannot be played: no Power Pellet\n"},
      {{"build", "OUT.LVL", "col1.map"},
       "col1.map:12:1: the level cannot be played: Player Start in column 1, where the game "
       "never looks for it\n"},
      {{"check", "missing.lvl"}, "missing.lvl: file not found\n"},
      {{"check", "adir"}, "adir: not a file\n"},
      {{"build", "OUT.LVL", "GOOD.MAP"}, "GOOD.MAP: file not found\n"},
      {{"import", "adir", "OUT.LVL"}, "adir: not a file\n"},
      {{"build", "adir", "good.map"}, "adir: not a file; nothing written\n"},
      {{"build", "nodir/OUT.LVL", "good.map"}, "nodir/OUT.LVL: cannot be written (path not found)\n"},
      // A forgotten level file name: the first map is not compiled over.
      {{"build", "good.map", "odd.map"}, "good.map: is a map, not the level file to write"},
      {{"build", "OUT.LVL", "OUT.LVL"}, "OUT.LVL: is also read, not the level file to write"},
      {{"import", "OUT.LVL", "OUT.LVL"}, "OUT.LVL: is also read, not the level file to write"},
      {{"frobnicate"}, "pglevels: unknown command \"frobnicate\"\n"},
  };
  // The cases share one directory and run one after another, so both files are checked after each
  // of them. Only the start of the error text is compared; an entry without a closing newline
  // leaves the rest of the message open.
  for (const Case& c : cases) {
    Result r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile("OUT.LVL"), "previous") << c.err;
    EXPECT_EQ(ReadFile("good.map"), MapText("ok")) << c.err;
  }
  // No command at all, and a build without maps, are usage errors with the same exit code as bad
  // input.
  EXPECT_EQ(run({}).code, 2);
  EXPECT_EQ(run({"build", "OUT.LVL"}).code, 2);
}

TEST_F(PgLevels, CheckReportsEachLevel) {
  WriteFile("a.map", MapText("Open"));
  // Walls close in the one pellet at column 21, row 6. The grid still passes the rules build
  // applies, so build succeeds and only check reports the level.
  WriteFile("b.map", MapText("Walled", {{5, 20, "WWW"}, {6, 20, "WPW"}, {7, 20, "WWW"}}));
  ASSERT_EQ(run({"build", "L.LVL", "a.map", "b.map"}).code, 0);
  Result r = run({"check", "L.LVL"});
  // Check exits with 1 when it could read the file but found a level that cannot be played; 2 is
  // for a file it cannot take as whole records.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("Level 1 \"Open\": check value 0x"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" ok, grid valid, 1385 pellets, every pellet and key reachable\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Level 2 \"Walled\""), std::string::npos);
  EXPECT_NE(r.out.find("1 pellets and 0 keys unreachable (first at column 21, row 6)"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("L.LVL: 1 of 2 levels cannot be played\n"), std::string::npos);

  ASSERT_EQ(run({"build", "L.LVL", "a.map"}).code, 0);
  r = run({"check", "L.LVL"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("L.LVL: 1 level, all playable\n"), std::string::npos);
}

TEST_F(PgLevels, CheckFindsDamagedRecordsAndLengths) {
  WriteFile("a.map", MapText("Open"));
  ASSERT_EQ(run({"build", "L.LVL", "a.map"}).code, 0);
  std::string bytes = ReadFile("L.LVL");

  std::string damaged = bytes;
  // Flipping the lowest bit guarantees a changed byte, whatever value it had, while the length
  // stays that of one whole record.
  damaged[1680] ^= 1;  // a tail byte the check value covers
  WriteFile("D.LVL", damaged);
  Result r = run({"check", "D.LVL"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find(" wrong (computed 0x"), std::string::npos) << r.out;

  // 2649 + 3 = 2652 bytes: one full record and three bytes of a second, hence "level 2 is cut
  // short".
  WriteFile("S.LVL", bytes + "xyz");
  r = run({"check", "S.LVL"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err,
            "S.LVL: length 2652 is not a multiple of the 2649-byte level record (level 2 is cut "
            "short)\n");

  // Zero is a multiple of the record length, so an empty file passes the length test. Check
  // reports it on the output with exit code 1, whereas import refuses the same emptiness with 2.
  WriteFile("E.LVL", "");
  r = run({"check", "E.LVL"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("E.LVL: holds no levels"), std::string::npos);
}

// A user level record laid out by hand, as the level editor stores it.
std::string user_record(const std::string& name, const std::string& author, const MazeGrid& g) {
  // Each text field is a length byte followed by its full width: the name takes bytes 0 to 50, the
  // author 51 to 91. The grid follows at 92, row by row, 87 columns by 31 rows, and 92 + 2697
  // gives the 2789 bytes of a record. Only the first 77 columns of the first 21 rows come from
  // `g`; the other cells get a filler code.
  uint8_t rec[USER_RECORD_BYTES] = {};
  put_text(rec + 0, 50, name);
  put_text(rec + 51, 40, author);
  for (int y = 1; y <= 31; ++y)
    for (int x = 1; x <= 87; ++x)
      rec[92 + (y - 1) * 87 + (x - 1)] = (x <= 77 && y <= 21) ? MazeAt(g, x, y) : uint8_t(5);
  return std::string(reinterpret_cast<char*>(rec), sizeof rec);
}

MazeGrid grid_of(const std::string& map) {
  MapLevel m;
  std::string error;
  // An ASSERT would not compile here, since it returns without a value. After a failed parse the
  // test goes on with whatever grid `m` holds, already marked as failed.
  EXPECT_TRUE(ParseMap(map, "x", m, error)) << error;
  return m.grid;
}

TEST_F(PgLevels, ImportUserLevels) {
  MazeGrid a = grid_of(MapText("a")), b = grid_of(MapText("b", {{3, 3, "12?-"}}));
  WriteFile("USERLVL.PLG", user_record("First", "Sysop", a) + user_record("Second", "", b));
  Result r = run({"import", "USERLVL.PLG", "OUT.LVL"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(OpenLevelFileNamed("OUT.LVL"));
  ASSERT_EQ(LevelCount(), 2);
  // Level 2 is read first and fully checked before level 1 takes over LevelBuffer. Its record was
  // made with an empty author, which import has to accept.
  ASSERT_TRUE(ReadLevel(2));
  MazeGrid got;
  LevelGridOf(LevelBuffer, got);
  EXPECT_EQ(std::memcmp(got.cells, b.cells, MAZE_CELLS), 0);
  EXPECT_EQ(LevelRecordName(LevelBuffer), "Second");
  ASSERT_TRUE(ReadLevel(1));
  EXPECT_EQ(LevelRecordAuthor(LevelBuffer), "Sysop");
}

TEST_F(PgLevels, ImportRefusesDamagedUserFiles) {
  MazeGrid a = grid_of(MapText("a"));
  std::string good = user_record("First", "", a);
  std::string bad_code = good;
  // Offset 92 skips the two text fields, 4 * 87 skips four rows and 9 skips nine columns, which
  // gives column 10 of row 5. The bad record is put second, to show that a sound first level does
  // not get written alone.
  bad_code[92 + 4 * 87 + 9] = char(33);  // column 10, row 5
  std::string long_name = good;
  long_name[0] = char(200);  // a length beyond the field is cut to 50
  MazeGrid two = a;
  // A second Ghost Start. A user level file has no text lines to point to, so the expected message
  // names only the level.
  MazeSet(two, 30, 12, TILE_GHOST_START);
  struct Case {
    std::string file;
    int code;
    std::string err;
  } cases[] = {
      {good + "x", 2,
       "U.PLG: length 2790 is not a multiple of the 2789-byte level record (level 2 is cut "
       "short)\n"},
      {"", 2, "U.PLG: holds no levels\n"},
      {good + bad_code, 2, "U.PLG: level 2, column 10, row 5: tile code 33 is not a tile\n"},
      {user_record("x", "", two), 2, "U.PLG: level 1 cannot be played: 2 Ghost Starts\n"},
      {long_name, 0, ""},
  };
  for (const Case& c : cases) {
    WriteFile("OUT.LVL", "previous");
    // The marker text is not a level file, and import refuses such a target. The one case meant to
    // succeed therefore needs the name free.
    if (c.code == 0) std::filesystem::remove("OUT.LVL");
    WriteFile("U.PLG", c.file);
    Result r = run({"import", "U.PLG", "OUT.LVL"});
    EXPECT_EQ(r.code, c.code) << c.err;
    EXPECT_EQ(r.err, c.err);
    if (c.code != 0) {
      EXPECT_EQ(ReadFile("OUT.LVL"), "previous");
    }
  }
}

// Import into each kind of target: a new file, an existing level file (the
// new levels at its end, or in its place with --replace), and everything
// that is not a level file, which is never written.
TEST_F(PgLevels, ImportIntoEachKindOfTarget) {
  WriteFile("U.PLG", user_record("Imported", "", grid_of(MapText("u"))));
  WriteFile("a.map", MapText("Old one"));
  WriteFile("b.map", MapText("Old two"));
  ASSERT_EQ(run({"build", "TWO.LVL", "a.map", "b.map"}).code, 0);
  const std::string two = ReadFile("TWO.LVL");
  const std::string one_record = two.substr(0, LEVEL_RECORD_BYTES);
  std::string damaged = two;
  // The damage sits in the second record, so a check of the first record alone would miss it.
  damaged[LEVEL_RECORD_BYTES + 100] ^= 1;  // a grid byte of level 2
  std::string full, nearly_full;
  // 254 levels is the most a file can hold: 253 leaves room for exactly one more, and 254 for
  // none.
  for (int i = 0; i < 253; ++i) nearly_full += one_record;
  full = nearly_full + one_record;

  struct Row {
    const char* what;
    std::string target;  // "" for none
    bool replace;
    int code;
    int levels_after;    // in the target; -1: left as it was
    std::string said;    // the start of out, or of err when refused
  };
  // The length separates most foreign files from level files; the damaged one has the right length
  // and is caught by its check value. --replace lifts the limit for a full file, as the old levels
  // no longer count, but it does not lift the test that the target is a level file.
  const Row rows[] = {
      {"no file yet", "", false, 0, 1, "Wrote 1 level to T.LVL\n"},
      {"a level file", two, false, 0, 3, "Appended 1 level to T.LVL, which now holds 3 levels\n"},
      {"a level file, --replace", two, true, 0, 1,
       "Replaced T.LVL (2 levels) with the 1 level of U.PLG\n"},
      {"a level file of 253 levels", nearly_full, false, 0, 254, "Appended 1 level"},
      {"a full level file", full, false, 2, -1,
       "T.LVL: holds 254 levels; with the 1 of U.PLG it would hold 255, more than the 254 a level "
       "file can; nothing written (--replace replaces it)\n"},
      {"a full level file, --replace", full, true, 0, 1, "Replaced T.LVL (254 levels)"},
      {"the configuration", std::string(120, '\x07'), false, 2, -1,
       "T.LVL: not a level file (its length 120 is not a multiple of the 2649-byte level record); "
       "nothing written\n"},
      {"the configuration, --replace", std::string(120, '\x07'), true, 2, -1, "T.LVL: not a level file"},
      {"a user level file", ReadFile("U.PLG"), true, 2, -1, "T.LVL: not a level file"},
      {"a damaged level file", damaged, true, 2, -1,
       "T.LVL: level 2 has a wrong check value: not a level file, or a damaged one (see pglevels "
       "check); nothing written\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row starts from a clean name. An empty `target` means no file at all, not a file of
    // zero bytes.
    std::filesystem::remove("T.LVL");
    if (!row.target.empty()) WriteFile("T.LVL", row.target);
    std::vector<std::string> args = {"import", "U.PLG", "T.LVL"};
    // The option goes in right after "import", ahead of the two file names.
    if (row.replace) args.insert(args.begin() + 1, "--replace");
    const Result r = run(args);
    EXPECT_EQ(r.code, row.code) << r.err;
    // Success is reported on the output and refusal on the error text, so `code` decides which of
    // them `said` is compared with.
    const std::string& said = row.code == 0 ? r.out : r.err;
    EXPECT_EQ(said.substr(0, row.said.size()), row.said) << said;
    const std::string after = ReadFile("T.LVL");
    // A refused target must be the same byte for byte, so there is no level to read back.
    if (row.levels_after < 0) {
      EXPECT_EQ(after, row.target);
      continue;
    }
    ASSERT_EQ(after.size(), size_t(row.levels_after) * LEVEL_RECORD_BYTES);
    // The levels kept are the old bytes; the imported one comes last.
    if (!row.replace && !row.target.empty()) {
      EXPECT_EQ(after.substr(0, row.target.size()), row.target);
    }
    ASSERT_TRUE(OpenLevelFileNamed("T.LVL"));
    // The imported level has the highest number in every accepted case: 1 in a new or replaced
    // file, 3 after the two old ones.
    ASSERT_TRUE(ReadLevel(row.levels_after));
    EXPECT_EQ(LevelRecordName(LevelBuffer), "Imported");
    // The next row removes and rewrites T.LVL, so the reader must not keep it open.
    CloseLevelFile();
  }
  // A directory in the way is no file to write.
  std::filesystem::remove("T.LVL");
  std::filesystem::create_directory("T.LVL");
  EXPECT_EQ(run({"import", "U.PLG", "T.LVL"}).err, "T.LVL: not a file; nothing written\n");
  // --replace belongs to import only.
  EXPECT_EQ(run({"build", "--replace", "X.LVL", "a.map"}).code, 2);
  // The misplaced option must not be taken for a file name and lead to a build either.
  EXPECT_FALSE(std::filesystem::exists("X.LVL"));
}

TEST_F(PgLevels, ShowPrintsTheLevel) {
  WriteFile("a.map", MapText("Picture", {{2, 4, "9"}}));
  ASSERT_EQ(run({"build", "L.LVL", "a.map"}).code, 0);
  Result r = run({"show", "L.LVL", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> lines;
  size_t at = 0;
  // Splits at the newlines and relies on the output ending in one: the search for `end` has to
  // succeed for each line.
  while (at < r.out.size()) {
    size_t end = r.out.find('\n', at);
    lines.push_back(r.out.substr(at, end - at));
    at = end + 1;
  }
  // One title line and the 21 rows of the maze.
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[0], "Level 1 \"Picture\"");
  std::string walls;
  for (int i = 0; i < 77; ++i) walls += "\u2588";
  EXPECT_EQ(lines[1], walls);
  // substr counts bytes, not characters: two walls of 3 bytes each, then the Power Pellet and the
  // transporter of 2 bytes each, make 10.
  EXPECT_EQ(lines[2].substr(0, 10), "\u2588\u2588\u0398\u00BB");  // wall wall power transport

  // The assignment empties `out` and passes that same string on, so the text found afterwards
  // comes from this run. The final true turns colour on.
  PgLevelsRun({"show", "L.LVL", "1"}, r.out = "", r.err, true);
  EXPECT_NE(r.out.find("\x1b[0;1;30m\u2588"), std::string::npos);  // dark grey walls

  // A number past the last level and a word that is no number are both refused.
  EXPECT_EQ(run({"show", "L.LVL", "2"}).err, "L.LVL: no level 2 (the file holds 1)\n");
  EXPECT_EQ(run({"show", "L.LVL", "x"}).code, 2);
}

// Names and authors come from files and may hold any byte: what reaches the
// SysOp's terminal never carries a control byte that would act on it.
TEST_F(PgLevels, NamesWithControlBytesArePrintedHarmlessly) {
  // A control byte is shown as a caret and the character 64 above it, so 0x1B becomes ^[, and 0x7F
  // becomes ^?. Bytes that form no valid UTF-8, and C1 controls, appear as \x and two digits. The
  // literals split before "1m" keep the 1 out of the hexadecimal escape, and the explicit length 5
  // keeps the zero byte in the string.
  struct Case {
    std::string in, shown;
  } cases[] = {
      {"Plain name", "Plain name"},
      {"a\x1b[2Jb", "a^[[2Jb"},
      {std::string("\r\n\x07\0\x7f", 5), "^M^J^G^@^?"},
      {"Caf\xc3\xa9 \xc2\xbf", "Caf\xc3\xa9 \xc2\xbf"},     // UTF-8 letters stay
      {"Caf\x82", "Caf\\x82"},                           // a code page 437 letter
      {"\xc2\x9b" "1m", "\\xC2\\x9B1m"},                  // C1 control in UTF-8
      {"\x9b" "1m", "\\x9B1m"},                            // C1 control byte
      {"\xe2\x82", "\\xE2\\x82"},                         // cut UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalText(c.in), c.shown) << c.in;

  MazeGrid a = grid_of(MapText("a"));
  // Import takes these bytes as they are; they are made visible only when check and show print
  // them.
  WriteFile("U.PLG", user_record("Evil\x1b]0;x\x07", "By\r\n\x1b[31m", a));
  ASSERT_EQ(run({"import", "U.PLG", "L.LVL"}).code, 0);
  Result r = run({"check", "L.LVL"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("Level 1 \"Evil^[]0;x^G\": check value"), std::string::npos) << r.out;
  r = run({"show", "L.LVL", "1"});
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Level 1 \"Evil^[]0;x^G\" by By^M^J^[[31m");
  // At this point `r` holds the output of show. The cast matters because bytes of UTF-8 characters
  // are negative where char is signed and would fail the comparison with 0x20.
  for (const std::string& out : {run({"check", "L.LVL"}).out, r.out})
    for (char ch : out) EXPECT_TRUE(ch == '\n' || uint8_t(ch) >= 0x20) << int(ch);
}

// A level file reached through a symbolic link is written where the link
// leads; the link stays.
TEST_F(PgLevels, BuildThroughASymbolicLink) {
  WriteFile("a.map", MapText("a"));
  std::filesystem::create_directory("door");
  WriteFile("door/PLGR.LVL", "previous");
  std::filesystem::create_symlink("door/PLGR.LVL", "PLGR.LVL");
  Result r = run({"build", "PLGR.LVL", "a.map"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Writing a new file and renaming it over the link's own name would turn the link into a plain
  // file and leave door/PLGR.LVL with its old content.
  EXPECT_TRUE(std::filesystem::is_symlink("PLGR.LVL"));
  EXPECT_EQ(ReadFile("door/PLGR.LVL").size(), size_t(LEVEL_RECORD_BYTES));
}

// A level file this user may not write is not replaced by a new one (the
// rename would do it): the old file stays with its protection.
TEST_F(PgLevels, ARefusedTargetIsLeftAsItIs) {
  WriteFile("a.map", MapText("a"));
  WriteFile("RO.LVL", "previous");
  namespace fs = std::filesystem;
  fs::permissions("RO.LVL", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // File modes do not stop every user, root on a Unix system for one, and then there is no refusal
  // to test.
  if (file_writable("RO.LVL")) GTEST_SKIP() << "this user may write any file";
  Result r = run({"build", "RO.LVL", "a.map"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "RO.LVL: cannot be written (access denied); left as it is\n");
  EXPECT_EQ(ReadFile("RO.LVL"), "previous");
}

}  // namespace

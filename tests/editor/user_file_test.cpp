// The user level file: save, load and erase through the editor's keys.
#include <sys/stat.h>
#include <unistd.h>

#include "common/common.h"
#include "editor_fixture.h"
#include "platform/console.h"
#include "records/tiles.h"
#include "support/victim_file.h"

namespace {

constexpr size_t REC = USER_RECORD_BYTES;

std::string Record_Of(const std::string& file, int level) {
  return file.substr((level - 1) * REC, REC);
}

// The working level as the keys below leave it: a name and a Wall at 1,1.
const std::string DRAW_AND_NAME = F5 + "Mine" + ENTER + "W";
UserLevel Drawn_Level() {
  UserLevel l;
  l.name = "Mine";
  l.grid[0][0] = TILE_WALL;
  return l;
}

TEST_F(EditorTest, SaveWithoutFileCreatesLevelOneWithoutPrompt) {
  Run(DRAW_AND_NAME + F2);
  EXPECT_TRUE(ReadFile(USER_LEVEL_FILE) == Record_Bytes(Drawn_Level()));
  EXPECT_GE(tb_now(), 1.5);  // "Level saved" stood for 1.5 s
  EXPECT_FALSE(tb_screen_contains("Level Number"));
}

TEST_F(EditorTest, SavePromptOffersNextLevel) {
  WriteFile(USER_LEVEL_FILE, Sample_File(3));
  Run_Until_Waiting(F2);
  EXPECT_EQ(Screen_At(38, 25, 15), "Level Number: 4");
  EXPECT_EQ(con_cell_attr(38, 25), 0x1F);
}

TEST_F(EditorTest, SaveOnThreeLevels) {
  struct {
    const char* name;
    std::string keys;  // after F2
    std::string expected;
    bool saved;
  } cases[] = {
      {"enter appends", ENTER, Sample_File(3) + Record_Bytes(Drawn_Level()), true},
      {"2 overwrites", BS + "2" + ENTER,
       Record_Bytes(Sample_Level(1)) + Record_Bytes(Drawn_Level()) + Record_Bytes(Sample_Level(3)),
       true},
      {"esc writes nothing", ESC, Sample_File(3), false},
      {"0 writes nothing", BS + "0" + ENTER, Sample_File(3), false},
      {"empty entry writes nothing", BS + ENTER, Sample_File(3), false},
      {"5 cannot be typed", BS + "5" + ENTER, Sample_File(3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WriteFile(USER_LEVEL_FILE, Sample_File(3));
    // The cursor stands in the far corner when F2 is pressed.
    Run_Until_Waiting(DRAW_AND_NAME + END + PGDN + F2 + c.keys);
    EXPECT_TRUE(ReadFile(USER_LEVEL_FILE) == c.expected);
    EXPECT_EQ(Screen_At(38, 25, 41), Pad_Right("F1 for Help", 41));
    // A save redraws the grid from the top-left corner, and "Level saved"
    // stands for 1.5 s; a cancel leaves the cursor where it was, at once.
    EXPECT_EQ(Editor_State.Cursor_X, c.saved ? 1 : 77);
    EXPECT_EQ(Editor_State.Cursor_Y, c.saved ? 1 : 21);
    EXPECT_EQ(tb_now() >= 1.5, c.saved);
    EXPECT_EQ(con_cell_char(1, 1), TileGlyph(TILE_WALL));
  }
}

TEST_F(EditorTest, FileSizeAfterNSavesOfNewLevels) {
  std::string keys = F2;
  for (int i = 2; i <= 5; ++i) keys += F2 + ENTER;
  Run(keys);
  EXPECT_EQ(ReadFile(USER_LEVEL_FILE).size(), 5 * REC);
}

TEST_F(EditorTest, LoadAndEraseWithoutFile) {
  for (const std::string& key : {F3, F4}) {
    Restart();
    Run(key);
    EXPECT_FALSE(file_exists(USER_LEVEL_FILE));
    EXPECT_GE(tb_now(), 1.5);  // the message stood for 1.5 s
  }
}

TEST_F(EditorTest, LoadPromptOnThreeLevels) {
  WriteFile(USER_LEVEL_FILE, Sample_File(3));
  Run_Until_Waiting(F3);
  EXPECT_EQ(Screen_At(38, 25, 15), "Level Number: 0");
}

TEST_F(EditorTest, LoadOnThreeLevels) {
  struct {
    const char* name;
    std::string keys;  // after F3
    int loaded;        // 0: working level unchanged
  } cases[] = {
      {"enter loads nothing", ENTER, 0}, {"esc loads nothing", ESC, 0},
      {"3 loads level 3", "3" + ENTER, 3}, {"4 cannot be typed", "4" + ENTER, 0},
      {"1 after backspace", BS + "1" + ENTER, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WriteFile(USER_LEVEL_FILE, Sample_File(3));
    Run(DRAW_AND_NAME + END + PGDN + F3 + c.keys);
    UserLevel expected = c.loaded ? Sample_Level(c.loaded) : Drawn_Level();
    EXPECT_TRUE(Record_Bytes(Editor_State.Work_Level) == Record_Bytes(expected));
    EXPECT_TRUE(ReadFile(USER_LEVEL_FILE) == Sample_File(3));
    if (c.loaded) {
      EXPECT_EQ(Editor_State.Cursor_X, 1);
      EXPECT_EQ(Editor_State.Cursor_Y, 1);
    }
  }
}

// In draw mode the pen paints after the command has run: the saved record
// holds the cell as it was, the loaded level gets the pen at its 1,1.
TEST_F(EditorTest, DrawModePaintsAfterSaveAndLoad) {
  // Pen on Ghost Start while the cell under the cursor holds a Wall.
  const std::string pen_g_over_wall = "W" + RIGHT + "G" + LEFT + "D";
  Run(pen_g_over_wall + F2);
  UserLevel saved;
  saved.grid[0][0] = TILE_WALL;
  saved.grid[0][1] = TILE_GHOST_START;
  EXPECT_TRUE(ReadFile(USER_LEVEL_FILE) == Record_Bytes(saved));
  EXPECT_EQ(Level_Cell(1, 1), TILE_GHOST_START);

  Restart();
  WriteFile(USER_LEVEL_FILE, Sample_File(2));
  Run(pen_g_over_wall + F3 + "2" + ENTER);
  UserLevel expected = Sample_Level(2);
  expected.grid[0][0] = TILE_GHOST_START;
  EXPECT_TRUE(Record_Bytes(Editor_State.Work_Level) == Record_Bytes(expected));
}

TEST_F(EditorTest, LoadShowsTheLoadedGrid) {
  WriteFile(USER_LEVEL_FILE, Sample_File(2));
  Run_Until_Waiting(F3 + "2" + ENTER);
  for (int x = 1; x <= 77; ++x) {
    uint8_t t = Sample_Level(2).grid[4][x - 1];
    ASSERT_EQ(con_cell_char(x, 5), TileGlyph(t)) << x;
    ASSERT_EQ(con_cell_attr(x, 5), TileColour(t)) << x;
  }
  EXPECT_EQ(con_cell_char(78, 5), ' ');
}

TEST_F(EditorTest, RecordReadBackIsByteEqual) {
  // Every byte of the grid differs from its neighbours, rows 22..31 and
  // columns 78..87 included, some of them codes that are no tile.
  UserLevel l;
  l.name = std::string(50, '\xB0');
  l.author = "\x01\xFF author";
  for (int y = 0; y < LEVEL_ROWS; ++y)
    for (int x = 0; x < LEVEL_COLS; ++x) l.grid[y][x] = static_cast<uint8_t>(y * 87 + x);
  WriteFile(USER_LEVEL_FILE, Record_Bytes(l));
  Run(F3 + "1" + ENTER + F2 + ENTER);
  std::string file = ReadFile(USER_LEVEL_FILE);
  ASSERT_EQ(file.size(), 2 * REC);
  EXPECT_TRUE(Record_Of(file, 2) == Record_Of(file, 1));
}

TEST_F(EditorTest, LengthBytesAboveTheirFieldAreCut) {
  std::string rec = Record_Bytes(Sample_Level(1));
  rec[0] = static_cast<char>(200);
  for (int i = 1; i <= 50; ++i) rec[i] = 'N';
  rec[51] = static_cast<char>(255);
  for (int i = 52; i < 92; ++i) rec[i] = 'A';
  WriteFile(USER_LEVEL_FILE, rec);
  Run(F3 + "1" + ENTER + F2 + ENTER);
  EXPECT_EQ(Editor_State.Work_Level.name, std::string(50, 'N'));
  EXPECT_EQ(Editor_State.Work_Level.author, std::string(40, 'A'));
  std::string saved = Record_Of(ReadFile(USER_LEVEL_FILE), 2);
  EXPECT_EQ(static_cast<uint8_t>(saved[0]), 50);
  EXPECT_EQ(static_cast<uint8_t>(saved[51]), 40);
  EXPECT_TRUE(saved.substr(92) == rec.substr(92));
}

TEST_F(EditorTest, EmptyFile) {
  struct {
    const char* name;
    std::string keys;
    std::string prompt;
    size_t size_after;
  } cases[] = {
      {"load", F3 + "1" + ENTER, "Level Number: 0", 0},
      {"erase", F4 + "1" + ENTER + "Y", "Level Number: 0", 0},
      {"save", F2 + ENTER, "Level Number: 1", REC},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WriteFile(USER_LEVEL_FILE, "");
    Run_Until_Waiting(c.keys.substr(0, 2));
    EXPECT_EQ(Screen_At(38, 25, 15), c.prompt);
    Restart();
    Run(c.keys);
    EXPECT_TRUE(file_exists(USER_LEVEL_FILE));
    EXPECT_EQ(ReadFile(USER_LEVEL_FILE).size(), c.size_after);
    EXPECT_FALSE(file_exists(USER_LEVEL_TEMP));
  }
}

TEST_F(EditorTest, EraseLevelTwoOfThree) {
  WriteFile(USER_LEVEL_FILE, Sample_File(3));
  Run(END + PGDN + F4 + "2" + ENTER + "y");
  EXPECT_TRUE(ReadFile(USER_LEVEL_FILE) ==
              Record_Bytes(Sample_Level(1)) + Record_Bytes(Sample_Level(3)));
  EXPECT_FALSE(file_exists(USER_LEVEL_TEMP));
  EXPECT_EQ(Editor_State.Cursor_X, 1);
  EXPECT_EQ(Editor_State.Cursor_Y, 1);
  EXPECT_GE(tb_now(), 1.5);  // "Level erased" stood for 1.5 s
}

TEST_F(EditorTest, EraseTheOnlyLevelLeavesAnEmptyFile) {
  WriteFile(USER_LEVEL_FILE, Sample_File(1));
  Run(F4 + "1" + ENTER + "Y");
  EXPECT_TRUE(file_exists(USER_LEVEL_FILE));
  EXPECT_EQ(ReadFile(USER_LEVEL_FILE).size(), 0u);
}

TEST_F(EditorTest, EraseConfirmation) {
  struct {
    std::string answer;
    bool erased;
  } cases[] = {
      {"y", true}, {"Y", true}, {"n", false}, {"N", false}, {ENTER, false},
      // Other keys are ignored until an answer comes; an extended key is
      // ignored whole, even when its scan code (78) is the code of "N".
      {"x7" + ESC + " Y", true}, {Ext(78) + "y", true}, {"q" + ENTER, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.answer));
    Restart();
    WriteFile(USER_LEVEL_FILE, Sample_File(3));
    Run_Until_Waiting(F4 + "3" + ENTER);
    EXPECT_EQ(Screen_At(38, 25, 41), Pad_Right("Permanently delete level? (y/N)", 41));
    Restart();
    Run_Until_Waiting(F4 + "3" + ENTER + c.answer);
    EXPECT_EQ(ReadFile(USER_LEVEL_FILE).size(), (c.erased ? 2 : 3) * REC);
    EXPECT_EQ(Screen_At(38, 25, 41), Pad_Right("F1 for Help", 41));
  }
}

TEST_F(EditorTest, EraseCancelledByZeroOrEsc) {
  for (const std::string& keys : {ENTER, ESC, BS + ENTER}) {
    Restart();
    WriteFile(USER_LEVEL_FILE, Sample_File(3));
    Run(F4 + keys);
    EXPECT_TRUE(ReadFile(USER_LEVEL_FILE) == Sample_File(3));
  }
}

// The erase writes the whole new file beside the old one and renames it over:
// when the temporary file cannot be made, the old file stays as it was, the
// SysOp is told, and the editor goes on with its working level.
TEST_F(EditorTest, EraseThatFailsLeavesTheOldFileWhole) {
  WriteFile(USER_LEVEL_FILE, Sample_File(3));
  ASSERT_EQ(mkdir(USER_LEVEL_TEMP, 0755), 0);  // stands in the temporary file's way
  Run_Until_Waiting(DRAW_AND_NAME + F4 + "2" + ENTER + "Y");
  EXPECT_FALSE(tb_run_error_shown());
  EXPECT_EQ(Screen_At(38, 25, 41), "Erase failed! USERLVL.PLG is unchanged   ");
  EXPECT_TRUE(ReadFile(USER_LEVEL_FILE) == Sample_File(3));
  EXPECT_TRUE(Record_Bytes(Editor_State.Work_Level) == Record_Bytes(Drawn_Level()));
}

// The file an erase writes keeps the old one's mode; a symbolic link stays a
// link, and the file it leads to loses the level.
TEST_F(EditorTest, EraseKeepsTheModeAndFollowsALink) {
  WriteFile(USER_LEVEL_FILE, Sample_File(3));
  ASSERT_EQ(chmod(USER_LEVEL_FILE, 0640), 0);
  Run(F4 + "2" + ENTER + "y");
  struct stat st;
  ASSERT_EQ(stat(USER_LEVEL_FILE, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(USER_LEVEL_FILE).size(), 2 * REC);

  Restart();
  ASSERT_EQ(mkdir("levels", 0755), 0);
  file_remove(USER_LEVEL_FILE);
  WriteFile("levels/mine.plg", Sample_File(3));
  ASSERT_EQ(chmod("levels/mine.plg", 0600), 0);
  ASSERT_EQ(symlink("levels/mine.plg", USER_LEVEL_FILE), 0);
  Run(F4 + "1" + ENTER + "y");
  ASSERT_EQ(lstat(USER_LEVEL_FILE, &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_TRUE(ReadFile("levels/mine.plg") ==
              Record_Bytes(Sample_Level(2)) + Record_Bytes(Sample_Level(3)));
  ASSERT_EQ(stat("levels/mine.plg", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_FALSE(file_exists(USER_LEVEL_TEMP));
  EXPECT_FALSE(file_exists(std::string("levels/") + USER_LEVEL_TEMP));
}

// A link planted at the erase's temporary name is removed, never written
// through; a link another account planted at the level file itself is never
// followed by a save or an erase. The file it leads to keeps its bytes.
TEST_F(EditorTest, PlantedLinksAreNeverWrittenThrough) {
  ASSERT_EQ(mkdir("elsewhere", 0755), 0);
  VictimFile victim(dir.path + "/elsewhere/victim");
  WriteFile(USER_LEVEL_FILE, Sample_File(3));
  ASSERT_EQ(symlink((dir.path + "/elsewhere/victim").c_str(), USER_LEVEL_TEMP), 0);
  Run(F4 + "2" + ENTER + "y");
  victim.ExpectUntouched("the erase's temporary name");
  EXPECT_TRUE(ReadFile(USER_LEVEL_FILE) == Record_Bytes(Sample_Level(1)) + Record_Bytes(Sample_Level(3)));
  EXPECT_TRUE(PathIsRegular(USER_LEVEL_FILE));
  EXPECT_FALSE(PathExists(USER_LEVEL_TEMP));

  if (geteuid() != 0) return;  // planting as another account needs root
  ASSERT_EQ(unlink(USER_LEVEL_FILE), 0);
  ASSERT_EQ(symlink((dir.path + "/elsewhere/victim").c_str(), USER_LEVEL_FILE), 0);
  ASSERT_EQ(lchown(USER_LEVEL_FILE, NobodyUid(), static_cast<gid_t>(-1)), 0);
  Restart();
  Run_Until_Waiting(DRAW_AND_NAME + F2);
  EXPECT_EQ(Screen_At(38, 25, 41), "Cannot write USERLVL.PLG! Level not saved");
  Restart();
  Run_Until_Waiting(F4 + "1" + ENTER + "y");
  victim.ExpectUntouched("the level file");
  EXPECT_TRUE(PathIsLink(USER_LEVEL_FILE));
}

// A save that cannot write keeps the working level and says so; once the
// cause is gone the same level is saved.
TEST_F(EditorTest, SaveThatFailsKeepsTheWorkingLevel) {
  ASSERT_EQ(mkdir(USER_LEVEL_FILE, 0755), 0);  // no file can be made under that name
  Run_Until_Waiting(DRAW_AND_NAME + F2);
  EXPECT_FALSE(tb_run_error_shown());
  EXPECT_EQ(Screen_At(38, 25, 41), "Cannot write USERLVL.PLG! Level not saved");
  EXPECT_TRUE(Record_Bytes(Editor_State.Work_Level) == Record_Bytes(Drawn_Level()));

  ASSERT_EQ(rmdir(USER_LEVEL_FILE), 0);
  tb_keys_at(tb_now(), F2 + ESC);
  ASSERT_EQ(tb_run([] {
              while (Editor_Step()) {
              }
            }),
            TB_RETURNED)
      << tb_stuck_reason();
  EXPECT_TRUE(ReadFile(USER_LEVEL_FILE) == Record_Bytes(Drawn_Level()));
}

// A file whose size is no multiple of the record: only whole records count,
// and the bytes after them are kept until a new level is saved over them.
TEST_F(EditorTest, PartialRecordAtTheEnd) {
  const std::string tail(100, '\x55');
  struct {
    const char* name;
    std::string keys;
    std::string prompt;  // "" for no check
    std::string expected;
  } cases[] = {
      {"load offers two", F3, "Level Number: 0", ""},
      {"save offers three", F2, "Level Number: 3", ""},
      {"3 cannot be loaded", F3 + "3" + ENTER, "", Sample_File(2) + tail},
      {"erase keeps the tail", F4 + "1" + ENTER + "Y", "", Record_Bytes(Sample_Level(2)) + tail},
      {"new level replaces the tail", F2 + ENTER, "", Sample_File(2) + Record_Bytes(UserLevel())},
      {"overwrite keeps the tail", F2 + BS + "1" + ENTER, "",
       Record_Bytes(UserLevel()) + Record_Bytes(Sample_Level(2)) + tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WriteFile(USER_LEVEL_FILE, Sample_File(2) + tail);
    if (!c.prompt.empty()) {
      Run_Until_Waiting(c.keys);
      EXPECT_EQ(Screen_At(38, 25, 15), c.prompt);
    } else {
      Run(c.keys);
      EXPECT_TRUE(ReadFile(USER_LEVEL_FILE) == c.expected);
      EXPECT_TRUE(Record_Bytes(Editor_State.Work_Level) == Record_Bytes(UserLevel()));
    }
  }
}

}  // namespace

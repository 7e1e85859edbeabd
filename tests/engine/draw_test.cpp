// The game screen: the full redraw's colour runs and row ends, the frame and
// status line as they land on the screen, single cells, the rule, the dialog
// row repair and the difficulty line.
#include <set>

#include "common/cp437.h"
#include "doorkit/encoder.h"
#include "platform/console.h"
#include "play_fixture.h"

namespace play_test {
namespace {

class DrawTest : public PlayTest {
 protected:
  // The bytes of the 21 maze rows of a full redraw (the status values after
  // them cut off).
  std::string MazeBytes() {
    Take();
    DrawMazeAndValues();
    std::string out = Take();
    return out.substr(0, out.find(At(12, 23)));
  }
  static size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) n++;
    return n;
  }
};

TEST_F(DrawTest, OneColourRowsSendOneColourSequence) {
  Play({});  // every cell a wall
  std::string row = "\x1b[C" + std::string(77, '\xDB') + "\r\n";
  std::string want = "\x1b[C" + ANSI_DARK_GREY + std::string(77, '\xDB') + "\r\n";
  for (int r = 2; r <= MAZE_ROWS; r++) want += row;
  EXPECT_EQ(MazeBytes(), want);
}

TEST_F(DrawTest, ColourChangesFloorAndTheColumnAfterTheMaze) {
  Play({});
  MazeSet(GameState.PlayGrid, 2, 1, TILE_PELLET);
  MazeSet(GameState.PlayGrid, 3, 1, TILE_FLOOR);
  MazeSet(GameState.PlayGrid, 77, 2, TILE_PELLET);
  std::string out = MazeBytes();
  std::string row1 = "\x1b[C" + ANSI_YELLOW + "\xF9" + ANSI_LIGHT_GREY + " " + ANSI_DARK_GREY +
                     std::string(74, '\xDB') + "\xDB\r\n";
  std::string row2 = "\x1b[C" + std::string(75, '\xDB') + ANSI_YELLOW + "\xF9" + "\xDB\r\n";
  std::string row3 = "\x1b[C" + ANSI_DARK_GREY + std::string(77, '\xDB') + "\r\n";
  EXPECT_EQ(out.substr(0, row1.size() + row2.size() + row3.size()), row1 + row2 + row3);
  // On the screen the block after column 77 takes that cell's colour.
  EXPECT_EQ(con_cell_attr(78, 1) & 15, 8);
  EXPECT_EQ(con_cell_attr(78, 2) & 15, 14);
  EXPECT_EQ(con_cell_char(78, 2), 0xDB);
}

TEST_F(DrawTest, StartCellsAreLookedForFromColumnTwo) {
  Play({"#####", "#   #", "#G  #", "#####"});
  MazeSet(GameState.PlayGrid, 1, 2, TILE_PLAYER_START);
  GameState.PlayerStart = {0, 0};
  GameState.GhostStart = {0, 0};
  DrawMazeAndValues();
  EXPECT_EQ(GameState.PlayerStart, (GamePos{0, 0})) << "column 1 is never drawn nor searched";
  EXPECT_EQ(GameState.GhostStart, (GamePos{2, 3}));
  MazeSet(GameState.PlayGrid, 4, 2, TILE_PLAYER_START);
  GameState.PlayerPos = {9, 9};
  DrawMazeAndValues();
  EXPECT_EQ(GameState.PlayerStart, (GamePos{4, 2}));
  EXPECT_EQ(GameState.PlayerPos, (GamePos{4, 2}));
  EXPECT_EQ(GameState.LastGhostStep, GameClock());
}

TEST_F(DrawTest, FrameAndStatusLineOnTheScreen) {
  Play(SmallLevel());
  GameState.Score = 1234;
  GameState.Level = 7;
  GameState.Lives = 3;
  // 1530 seconds left is shown as 25: the odd 30 seconds are dropped.
  TimeLeft(25 * 60 + 30);
  DrawFrame();
  DrawMazeAndValues();
  EXPECT_EQ(tb_screen_row(1).substr(0, 9), "\xDA\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB");
  EXPECT_EQ(tb_screen_row(1).substr(77, 2), "\xDB\xBF");
  EXPECT_EQ(tb_screen_row(2).substr(0, 6), "\xC0  \xEF \xF9");
  EXPECT_EQ(tb_screen_row(21)[78], '\xBF');
  EXPECT_EQ(tb_screen_row(22), "\xC0\xDA" + std::string(75, '\xC4') + "\xBF\xD9 ");
  EXPECT_EQ(tb_screen_row(23),
            " \xC0Pellets: 3    \xC4 Score: 1234   \xC4 Lvl: 7   \xC4 Lives: 3  \xC4 "
            "Keys: \xF4\xF5 \xC4 Time: 25 \xD9  ");
  EXPECT_EQ(con_cell_attr(64, 23) & 15, 8) << "keys not held are dark grey";
}

TEST_F(DrawTest, SingleCells) {
  Play({"#S. ", "#G!#"});
  Take();
  DrawCell(4, 1);
  EXPECT_EQ(Take(), At(4, 1) + " ") << "Floor carries no colour";
  DrawCell(3, 1);
  EXPECT_EQ(Take(), At(3, 1) + ANSI_YELLOW + "\xF9");
  DrawPlayer();
  EXPECT_EQ(Take(), At(2, 1) + ANSI_WHITE + "\x01\x1b[0;30m");
}

TEST_F(DrawTest, RuleArrowCountAndDifficultyLine) {
  Take();
  const std::string rule = ANSI_LIGHT_BLUE + "\xC0" + ANSI_BLUE + "\xDA" + std::string(75, '\xC4') +
                           "\xBF" + ANSI_LIGHT_BLUE + "\xD9";
  DrawStatusRule();
  EXPECT_EQ(Take(), At(1, 22) + rule);
  GameState.Shots = 7;
  DrawStatusRule();
  EXPECT_EQ(Take(),
            At(1, 22) + rule + At(68, 22) + ANSI_WHITE + "Shots: " + ANSI_LIGHT_BLUE + "07");
  GameState.Shots = 0;
  DrawShotCount();
  EXPECT_EQ(Take(), At(68, 22) + ANSI_BLUE + std::string(9, '\xC4'));

  SetDifficulty(3);
  DrawDifficultyLine();
  EXPECT_EQ(Take(), At(45, 12) + ANSI_WHITE + "Difficulty Level : " + ANSI_BLUE + "[" +
                        ANSI_LIGHT_BLUE + "3" + ANSI_BLUE + "] [" + ANSI_LIGHT_BLUE + "Expert" +
                        ANSI_BLUE + "]");
}

TEST_F(DrawTest, DialogRowsRepairColumnsTwoTo75) {
  Play({});
  MazeSet(GameState.PlayGrid, 76, 10, TILE_PELLET);  // beyond the repaired columns
  MazeSet(GameState.PlayGrid, 5, 11, TILE_FLOOR);
  Take();
  RepairDialogRows();
  std::string want = At(1, 10) + "\x1b[40m" + "\x1b[C" + ANSI_DARK_GREY + std::string(74, '\xDB') +
                     "\r\n" + "\x1b[C" + std::string(3, '\xDB') + ANSI_LIGHT_GREY + " " +
                     ANSI_DARK_GREY + std::string(70, '\xDB') + "\r\n" + "\x1b[C" +
                     std::string(74, '\xDB') + "\r\n";
  EXPECT_EQ(Take(), want);
}

TEST_F(DrawTest, LongRowsGoOutInChunks) {
  // Alternating colours make a row of about 1000 bytes; it must arrive whole
  // and in order whatever the chunking.
  Play({});
  for (int c = 2; c <= 77; c += 2) MazeSet(GameState.PlayGrid, c, 1, TILE_PELLET);
  std::string out = MazeBytes();
  std::string row1 = out.substr(0, out.find("\r\n"));
  EXPECT_EQ(Count(row1, "\x1b[1;33m"), 38u);
  EXPECT_EQ(Count(row1, "\x1b[1;30m"), 38u);
  EXPECT_EQ(Count(row1, "\xF9"), 38u);
  EXPECT_EQ(row1.back(), '\xDB');
}

// A terminal that cannot show every glyph (-V, -7) still tells every tile of
// the maze from every other, and from the figures on it: the player, the
// ghosts (0xEA) and an arrow in flight.
TEST(MazeGlyphs, StayApartInEveryCharacterSet) {
  std::vector<uint8_t> glyphs(TileGlyphs, TileGlyphs + TILE_COUNT);
  for (const char* figure : {CP_SMILEY, "\xEA", CP_VLINE_S, "-", "\\", "/"})
    glyphs.push_back(static_cast<uint8_t>(figure[0]));
  const std::set<uint8_t> pc(glyphs.begin(), glyphs.end());
  ASSERT_EQ(pc.size(), glyphs.size()) << "apart on the PC to begin with";
  std::set<uint8_t> vt, ascii;
  for (uint8_t g : glyphs) {
    vt.insert(CallerVt437Glyph(g));
    ascii.insert(static_cast<uint8_t>(CallerAsciiGlyph(g)));
  }
  EXPECT_EQ(vt.size(), glyphs.size());
  EXPECT_EQ(ascii.size(), glyphs.size());
}

}  // namespace
}  // namespace play_test

// The level editor on a real terminal: a level is drawn and saved with the
// keys a SysOp presses, turned into a level file by "pglevels import", and the
// game's own level reader accepts and validates what came out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/engine/levelfile.h"
#include "platform/files.h"
#include "records/maze.h"
#include "records/tiles.h"
#include "support/pty_session.h"
#include "support/pty_test.h"
#include "support/tempdir.h"

namespace {

class EditorE2e : public PtyTest<> {};

TEST_F(EditorE2e, DrawSaveImportAndPlayable) {
  ASSERT_TRUE(pty_start(s, pty_quote(pg_build_path("peledit")) + "; echo $? > rc"));
  ASSERT_TRUE(pty_wait_for_text(s, "F1 for Help", 10)) << pty_screen(s);
  EXPECT_EQ(pty_row(s, 25).substr(0, 16), " PelEdit v1.00a ");

  // A framed level: Player Start at 3,2, Ghost Start, two Pellets and a
  // Power Pellet to its right, and a name.
  pty_send_text(s, "*");
  pty_send_keys(s, {"Right", "Right", "Down"});
  pty_send_text(s, "S");
  for (const char* tile : {"G", "P", "!", "p"}) {
    pty_send_keys(s, {"Right"});
    pty_send_text(s, tile);
  }
  pty_send_keys(s, {"F5"});
  ASSERT_TRUE(pty_wait_for_text(s, "Enter the name of this level:", 5)) << pty_screen(s);
  pty_send_text(s, "Corridor");
  pty_send_keys(s, {"Enter"});
  ASSERT_TRUE(pty_wait_for_text(s, "X 07 Y 02", 5)) << pty_screen(s);
  EXPECT_FALSE(pty_screen(s).find("Enter the name") != std::string::npos);

  pty_send_keys(s, {"F2"});
  ASSERT_TRUE(pty_wait_for_text(s, "Level saved", 5)) << pty_screen(s);
  ASSERT_TRUE(pty_wait_for_text(s, "F1 for Help", 5)) << pty_screen(s);
  pty_send_keys(s, {"Escape"});
  ASSERT_GE(pty_wait_for_exit(s, 10), 0);
  std::string rc;
  ASSERT_EQ(file_read_all("rc", rc), 0);
  EXPECT_EQ(std::atoi(rc.c_str()), 0);

  std::string user;
  ASSERT_EQ(file_read_all("USERLVL.PLG", user), 0);
  ASSERT_EQ(user.size(), 2789u);
  EXPECT_EQ(user.substr(0, 9), "\x08" "Corridor");

  std::string tool = pty_quote(pg_build_path("pglevels"));
  ASSERT_EQ(std::system((tool + " import USERLVL.PLG PLGR.LVL > import.txt 2>&1").c_str()), 0);

  // The game's reader: the check value holds and the grid is playable.
  ASSERT_TRUE(OpenLevelFileNamed("PLGR.LVL"));
  ASSERT_EQ(LevelCount(), 1);
  ASSERT_TRUE(ReadLevel(1));
  MazeGrid grid;
  LevelGridOf(LevelBuffer, grid);
  CloseLevelFile();
  int pellets = 0;
  EXPECT_TRUE(ValidateGrid(grid, pellets));
  EXPECT_EQ(pellets, 3);
  struct {
    int c, r;
    uint8_t tile;
  } cells[] = {{1, 1, TILE_WALL},          {77, 21, TILE_WALL},   {2, 10, TILE_WALL},
               {3, 2, TILE_PLAYER_START},  {4, 2, TILE_GHOST_START}, {5, 2, TILE_PELLET},
               {6, 2, TILE_POWER_PELLET},  {7, 2, TILE_PELLET},   {8, 2, TILE_FLOOR},
               {3, 3, TILE_FLOOR}};
  for (const auto& c : cells) EXPECT_EQ(MazeAt(grid, c.c, c.r), c.tile) << c.c << "," << c.r;

  EXPECT_EQ(std::system((tool + " check PLGR.LVL > check.txt 2>&1").c_str()), 0);
}

}  // namespace

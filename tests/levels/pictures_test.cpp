// The pictures of the README: the main menu and level 1 as a caller first
// sees them, drawn by the real shell and engine on the test backend and
// taken from the console model as SVG. With PG_PICTURES_DIR set (as
// scripts/screenshots sets it) the pictures are written there as
// "main-menu.svg" and "level-1.svg"; otherwise they are only made and checked.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/common.h"
#include "console_svg.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/shell/shell.h"
#include "level_rules.h"
#include "platform/line.h"
#include "platform/testbackend.h"
#include "platform/waiting.h"
#include "records/config_record.h"
#include "support/files.h"
#include "support/fresh_game.h"
#include "support/tempdir.h"
#include "tools/pglevels.h"

namespace level_rules {
namespace {

void Keep(const std::string& file, const std::string& svg) {
  const char* dir = std::getenv("PG_PICTURES_DIR");
  if (!dir || !*dir) return;
  EXPECT_TRUE(WriteFile(std::string(dir) + "/" + file, svg))
      << "cannot write " << dir << "/" << file;
}

// A caller on the line, the kit as InitDoorkite leaves it, and the
// configuration file as the setup program writes it by default.
class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshGameForRemoteCaller("Guest Caller");
    DoorSettings.SysopName.clear();
    DoorSettings.BbsName.clear();
    ConfigRecord cfg = DefaultConfigRecord();
    cfg.sysop_name = "The SysOp";
    cfg.bbs_name = "The Wayside BBS";
    const ConfigBytes rec = EncodeConfigRecord(cfg);
    WriteFile("PLGR.CFG", std::string(rec.begin(), rec.end()));
  }
  TempDir dir_;
};

TEST_F(Pictures, MainMenu) {
  ASSERT_EQ(tb_run([] {
              ReadConfig();
              DrawMainMenu(Long_To_Str(GameState.Difficulty), GameState.DifficultyName);
              DrawMenuBar(true);
              line_flush();
            }),
            TB_RETURNED);
  EXPECT_TRUE(tb_screen_contains("Play Game"));
  EXPECT_TRUE(tb_screen_contains("Quit Game"));
  Keep("main-menu.svg", console_svg::ScreenSvg("Pelgrim: the main menu"));
}

// The screen is taken at the first wait of the play loop, once the caller has
// pressed the space bar: the maze, the status lines and the player on his
// start cell. The caller then gives the game up.
std::string level_picture;
std::vector<std::string> level_rows;  // screen rows 1..21 when it was taken
int phase = 0;  // 0 before the space bar, 1 playing, 2 picture taken

void PictureBeforeWait(unsigned events) {
  if (events & WAIT_LINE) {
    bool prompt = tb_screen_row(22).find("Press space bar") != std::string::npos;
    if (phase == 0 && prompt) {
      phase = 1;
      tb_caller_at(tb_now() + 0.1, " ");
    } else if (phase == 1 && !prompt) {
      phase = 2;
      level_picture = console_svg::ScreenSvg("Pelgrim: level 1");
      for (int y = 1; y <= MAZE_ROWS; ++y) level_rows.push_back(tb_screen_row(y));
      tb_caller_at(tb_now() + 0.1, "\x1b");
      tb_caller_at(tb_now() + 1.0, "Y");
    }
  }
}

TEST_F(Pictures, LevelOne) {
  std::vector<std::string> args = {"build", "PLGR.LVL"};
  std::vector<ShippedMap> maps = ShippedMaps();
  ASSERT_FALSE(maps.empty());
  for (const ShippedMap& m : maps) args.push_back(std::string(PG_SOURCE_DIR) + "/levels/" + m.file);
  std::string out, err;
  ASSERT_EQ(PgLevelsRun(args, out, err, false), 0) << err;

  tb_before_wait(PictureBeforeWait);
  phase = 0;
  level_picture.clear();
  level_rows.clear();
  tb_caller_at(0.5, "\r");  // no codeword
  int code = tb_run([] {
    ReadConfig();
    PlayLevel();
  });
  tb_before_wait(nullptr);
  ASSERT_EQ(code, TB_RETURNED) << tb_stuck_reason();
  ASSERT_EQ(phase, 2);
  EXPECT_TRUE(GameState.GameEnded);  // given up after the picture

  // The picture shows level 1: every cell of columns 2..77 that holds
  // neither the player nor the ghosts shows its tile's glyph.
  const MazeGrid& g = maps[0].level.grid;
  GamePos start = StartOf(g);
  ASSERT_EQ(level_rows.size(), size_t(MAZE_ROWS));
  int differ = 0;
  for (int r = 1; r <= MAZE_ROWS; ++r)
    for (int c = 2; c <= MAZE_COLS; ++c) {
      uint8_t shown = uint8_t(level_rows[size_t(r - 1)][size_t(c - 1)]);
      if (shown == 0xEA || (GamePos{c, r} == start)) continue;
      differ += shown != TileGlyph(MazeAt(g, c, r));
    }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(uint8_t(level_rows[size_t(start.row - 1)][size_t(start.col - 1)]), 0x01);
  EXPECT_NE(level_picture.find("<title>Pelgrim: level 1</title>"), std::string::npos);
  Keep("level-1.svg", level_picture);
}

}  // namespace
}  // namespace level_rules

// A visit in code page 437 read as raw bytes from the door's socket line (a
// real door, started as a BBS starts it), in the default stream and with -V
// and -7, fed to two terminals: the VT-style model (deferred wrap, a clear
// that does not home, set to code page 437, drawing nothing below 32) and
// the PC-style one (the local renderer on the console model). The title, the
// main menu (every item in its row, the divider at (38,11)) and a level with
// the player at his cell must look the same on both; the tmux terminals of
// the other end-to-end tests cannot be set to code page 437.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437_unicode.h"
#include "doorkit/doorkit.h"
#include "platform/console.h"
#include "platform/testbackend.h"
#include "support/caller_line.h"
#include "support/door_dir.h"
#include "support/pty_session.h"
#include "support/tempdir.h"
#include "support/vt_screen.h"

namespace {

// The player starts at (2,2); the ghost is walled in.
const std::vector<std::string> kLevel = {"#######", "#S...!#", "#######", "###G###", "#######"};

struct Mode {
  const char* name;
  const char* option;
  // What the VT-style terminal shows of what the PC terminal shows: in the
  // default stream nothing of the glyphs below 32; -V and -7 send none.
  uint8_t (*shown)(uint8_t);
  uint8_t player;   // the player's byte on the line
  uint8_t divider;  // the menu's divider
};

void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

class CallerCharsets : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    if (!pty_available()) GTEST_SKIP() << "tmux is not installed";
    PrepareDoorDir({kLevel});
  }
  // Both terminals fed the visit so far: "" when they show the same.
  std::string Compare(VtScreen& vt) {
    vt = VtScreen();
    vt.cp437 = true;
    VtFeed(vt, visit);
    tb_reset();
    InitRenderer();
    for (char c : visit) RenderLocal(static_cast<uint8_t>(c));
    return VtDifferenceFromConsole(vt, GetParam().shown);
  }
  // The visit's bytes up to `text` and what follows within `settle` seconds.
  bool Read(const std::string& text, double settle = 0.5) {
    const std::string got = caller.Until(text);
    if (got.empty()) return false;
    visit += got;
    caller.Drain(settle);
    visit += caller.pending;
    caller.pending.clear();
    return true;
  }
  TempDir dir;
  PtySession sysop;
  CallerLine caller;
  std::string visit;
};

TEST_P(CallerCharsets, TitleMenuAndLevelOnBothTerminals) {
  if (HasFatalFailure()) return;
  const Mode& mode = GetParam();
  ASSERT_TRUE(caller_listen(caller.socket));
  ASSERT_TRUE(pty_start(sysop, pty_on_socket_command(caller.socket, 5, "./pelgrim",
                                                     std::string("-P. ") + mode.option)));
  ASSERT_TRUE(caller_accept(caller.socket, 10));
  VtScreen vt;

  // The title, up to the clear of the menu.
  ASSERT_TRUE(Read("Initializing Pelgrim files...", 0));
  EXPECT_EQ(Compare(vt), "") << "title";

  ASSERT_TRUE(Read("Quit Game"));
  EXPECT_EQ(Compare(vt), "") << "main menu";
  EXPECT_EQ(VtAt(vt, 38, 11).glyph, CP437_UNICODE[mode.divider]);
  const struct {
    const char* text;
    int col, row;
  } items[] = {{"Change Difficulty", 11, 12}, {"Play Game", 15, 13}, {"Instructions", 14, 14},
               {"High Scores", 14, 15},       {"Quit Game", 15, 16}};
  for (const auto& item : items) {
    std::string at;
    for (size_t i = 0; item.text[i]; ++i) at += static_cast<char>(VtAt(vt, item.col + int(i), item.row).glyph);
    EXPECT_EQ(at, item.text) << "row " << item.row;
  }

  // Play Game, no codeword, the level.
  caller.Type("2\r");
  ASSERT_TRUE(Read("CodeWord :"));
  caller.Type("\r");
  ASSERT_TRUE(Read("Press space bar to continue"));
  caller.Type(" ");
  caller.Drain(1);
  visit += caller.pending;
  caller.pending.clear();
  EXPECT_EQ(Compare(vt), "") << "level";
  EXPECT_EQ(con_cell_char(2, 2), mode.player) << "the player on the PC terminal";
  if (mode.player >= 0x20) {
    EXPECT_EQ(VtAt(vt, 2, 2).glyph, CP437_UNICODE[mode.player]) << "the player on the VT-style terminal";
  }
  caller_close(caller.socket);
}

uint8_t Same(uint8_t b) { return b; }

INSTANTIATE_TEST_SUITE_P(Modes, CallerCharsets,
                         ::testing::Values(Mode{"Default", "", VtCp437Shown, 0x01, 0xB3},
                                           Mode{"Vt437", "-V", Same, '@', 0xB3},
                                           Mode{"Ascii", "-7", Same, '@', '|'}),
                         [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

}  // namespace

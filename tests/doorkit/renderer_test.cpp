// The local ANSI renderer as a machine: bytes in, cursor, attribute and cells
// out. Each fixture is fed whole and split at every offset, and must give the
// same screen either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorkit/doorkit.h"
#include "platform/console.h"
#include "platform/testbackend.h"
#include "support/remote_caller.h"

namespace {

// A screen of dots, the cursor at (x, y) and the attribute given.
void Prepare(int x, int y, uint8_t attr) {
  FreshDoorKit();
  for (int r = 1; r <= CON_ROWS; ++r)
    for (int c = 1; c <= CON_COLS; ++c) con_put_cell(c, r, '.', 7);
  con_gotoxy(x, y);
  con_set_attr(attr);
}

struct Screen {
  std::vector<uint8_t> image = std::vector<uint8_t>(CON_IMAGE_BYTES);
  int x = 0, y = 0;
  int attr = 0;
};

Screen Capture() {
  Screen s;
  con_get_image(s.image.data());
  s.x = con_wherex();
  s.y = con_wherey();
  s.attr = con_attr();
  return s;
}

struct Case {
  const char* name;
  int x0, y0;
  uint8_t attr0;
  std::string in;
  int x, y, attr;
  int row;              // a row to check, 0 for none
  std::string row_text; // what that row starts with
};

const std::string E = "\x1b";
const std::string kBlank(80, ' ');

std::vector<Case> Cases() {
  std::string long_seq = E + "[" + std::string(254, '1') + "m";
  std::string longest_seq = E + "[" + std::string(253, '1') + "m";
  return {
      {"clear screen ESC[2J", 10, 5, 0x07, E + "[2J", 1, 1, 0x07, 12, kBlank},
      {"clear screen through SGR 2", 10, 5, 0x07, E + "[2m", 1, 1, 0x07, 12, kBlank},
      {"form feed clears", 10, 5, 0x07, "\x0c", 1, 1, 0x07, 1, kBlank},
      {"ESC[K clears to end of line", 5, 2, 0x07, E + "[K", 5, 2, 0x07, 2, "....    "},
      {"ESC[5k clears to end of line", 5, 2, 0x07, E + "[5k", 5, 2, 0x07, 2, "....    "},
      {"up past the top is ignored", 10, 3, 0x07, E + "[5A", 10, 3, 0x07, 0, ""},
      {"up two", 10, 3, 0x07, E + "[2A", 10, 1, 0x07, 0, ""},
      {"up without a number is one", 10, 3, 0x07, E + "[A", 10, 2, 0x07, 0, ""},
      {"down", 10, 3, 0x07, E + "[4B", 10, 7, 0x07, 0, ""},
      {"right past column 80 is ignored", 78, 1, 0x07, E + "[3C", 78, 1, 0x07, 0, ""},
      {"right to column 80", 78, 1, 0x07, E + "[2C", 80, 1, 0x07, 0, ""},
      {"left", 10, 1, 0x07, E + "[9D", 1, 1, 0x07, 0, ""},
      {"home ESC[H", 10, 5, 0x07, E + "[H", 1, 1, 0x07, 0, ""},
      {"home ESC[;H", 10, 5, 0x07, E + "[;H", 1, 1, 0x07, 0, ""},
      {"row and column", 1, 1, 0x07, E + "[10;5H", 5, 10, 0x07, 0, ""},
      {"row only", 1, 1, 0x07, E + "[10H", 1, 10, 0x07, 0, ""},
      {"f positions like H", 1, 1, 0x07, E + "[3;7f", 7, 3, 0x07, 0, ""},
      {"save and restore the cursor", 5, 6, 0x07, E + "[s" + E + "[20;30H" + E + "[u", 5, 6, 0x07,
       0, ""},
      {"bold alone brightens", 1, 1, 0x07, E + "[0m" + E + "[1m", 1, 1, 0x0F, 0, ""},
      {"bold alone brightens blue", 1, 1, 0x07, E + "[0;34m" + E + "[1m", 1, 1, 0x09, 0, ""},
      {"reset gives grey on black", 1, 1, 0x9E, E + "[5m" + E + "[1m" + E + "[0m", 1, 1, 0x07, 0,
       ""},
      {"reset clears bold and blink", 1, 1, 0x07, E + "[1;5m" + E + "[0m" + E + "[33m", 1, 1, 0x06,
       0, ""},
      {"blink carries into the next colour", 1, 1, 0x07, E + "[5m" + E + "[0;32m", 1, 1, 0x82, 0,
       ""},
      {"yellow on blue", 1, 1, 0x07, E + "[1;33;44m", 1, 1, 0x1E, 0, ""},
      {"a foreground after reset blacks the background", 1, 1, 0x17, E + "[0;31m", 1, 1, 0x04, 0,
       ""},
      {"background after reset keeps grey", 1, 1, 0x0E, E + "[0;42m", 1, 1, 0x27, 0, ""},
      {"three digits: 12 then 3, both ignored", 1, 1, 0x07, E + "[0m" + E + "[123m", 1, 1, 0x0F, 0,
       ""},
      {"four digits are two numbers", 1, 1, 0x07, E + "[0m" + E + "[4131m", 1, 1, 0x44, 0, ""},
      {"253 digits still execute", 1, 1, 0x07, E + "[0m" + longest_seq, 1, 1, 0x0F, 1, "....."},
      {"a sequence cut at 255 is written out", 1, 1, 0x07, long_seq, 1, 5, 0x07, 1, "[1111"},
      {"CR inside drops the sequence and the CR", 1, 1, 0x07, E + "[1\r;31mX", 6, 1, 0x07, 1,
       ";31mX."},
      {"tab in column 8 writes eight spaces", 8, 1, 0x07, "\t", 16, 1, 0x07, 1,
       ".......        ."},
      {"tab in column 1 writes seven", 1, 1, 0x07, "\t", 8, 1, 0x07, 1, "       ."},
      {"ESC without [ shows both characters", 1, 1, 0x07, E + "X", 3, 1, 0x07, 1, "\x1bX."},
      {"ESC without [ ends bold", 1, 1, 0x07, E + "[0m" + E + "[1m" + E + "X" + E + "[32m", 3, 1,
       0x02, 0, ""},
      {"ESC inside a sequence keeps what came before", 1, 1, 0x07, E + "[1" + E + "[31m", 1, 1,
       0x0C, 0, ""},
      {"restore before any save stays put", 5, 6, 0x07, E + "[u", 5, 6, 0x07, 0, ""},
      {"music cut at C moves right", 1, 1, 0x07, E + "[MT120C\x0e", 3, 1, 0x07, 1, ".\x0e."},
  };
}

TEST(Renderer, FixturesWholeAndSplit) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Prepare(c.x0, c.y0, c.attr0);
    DoorShowLocal(c.in);
    Screen whole = Capture();
    EXPECT_EQ(whole.x, c.x);
    EXPECT_EQ(whole.y, c.y);
    EXPECT_EQ(whole.attr, c.attr);
    if (c.row) {
      EXPECT_EQ(tb_screen_row(c.row).substr(0, c.row_text.size()), c.row_text);
    }
    EXPECT_EQ(tb_now(), 0.0);
    for (size_t k = 1; k < c.in.size(); ++k) {
      Prepare(c.x0, c.y0, c.attr0);
      DoorShowLocal(c.in.substr(0, k));
      DoorShowLocal(c.in.substr(k));
      Screen split = Capture();
      ASSERT_TRUE(split.image == whole.image && split.x == whole.x && split.y == whole.y &&
                  split.attr == whole.attr)
          << "split at " << k;
    }
  }
}

TEST(Renderer, ClearUsesTheWindowAndAttribute) {
  Prepare(1, 1, 0x07);
  con_window(1, 1, 80, 23);
  DoorShowLocal(E + "[0;44m" + E + "[2J");
  EXPECT_EQ(con_cell_attr(40, 23), 0x17);
  EXPECT_EQ(con_cell_char(40, 24), '.');  // the status rows stay
}

// Music: each case's playing time in milliseconds. No tone exists, but the
// waits happen and the speaker ends switched off. Notes are written in lower
// case: "A" to "D" would end the sequence as cursor moves.
TEST(Renderer, MusicTiming) {
  struct Tune {
    std::string text;
    double ms;
  };
  const Tune tunes[] = {
      {"o9c", 437 + 62},      // octave 9 is taken as 4; quarter note at 120
      {"c8", 218 + 31},       // eighth note
      {"c.", 655 + 62},       // a dot lengthens the sounding part only
      {"MSc", 375 + 125},     // staccato
      {"MLc", 500},           // legato
      {"L8c", 218 + 31},
      {"L0c", 437 + 62},      // L0 ignored
      {"c0", 437 + 62},       // a length of 0 after the note: the current length
      {"T0c", 437 + 62},      // T0 ignored
      {"T60c", 875 + 125},    // quarter note of a second
      {"P0", 2000},           // a whole note
      {"P99", 31},            // limited to 1/64
      {"N85", 0},             // out of the table: nothing
      {"N0", 437},            // a rest of the sounding part
      {"N49", 437 + 62},
      {"c-c#c+", 3 * 499},
      {"MXc", 499},           // unknown articulation consumed
      {"ZZ!", 0},             // unknown commands ignored
      // A text of dots stops lengthening the note at the longest count.
      {"c" + std::string(200, '.'), 2147483647.0 + 62},
  };
  for (const Tune& t : tunes) {
    SCOPED_TRACE(t.text);
    Prepare(1, 1, 0x07);
    DoorShowLocal(E + "[M" + t.text + "\x0e");
    EXPECT_NEAR(tb_now() * 1000, t.ms, 1e-6);
    EXPECT_EQ(con_sound_hz(), 0);
    EXPECT_EQ(con_wherex(), 1);  // nothing written
  }
}

TEST(Renderer, MusicSettingsLastUntilInit) {
  Prepare(1, 1, 0x07);
  DoorShowLocal(E + "[MT60\x0e");
  DoorShowLocal(E + "[MP4\x0e");
  EXPECT_NEAR(tb_now(), 1.0, 1e-9);
  InitRenderer();
  double t0 = tb_now();
  DoorShowLocal(E + "[MP4\x0e");
  EXPECT_NEAR(tb_now() - t0, 0.5, 1e-9);
}

TEST(Renderer, BellRingsLocally) {
  Prepare(1, 1, 0x07);
  DoorShowLocal("a\x07" "b");
  EXPECT_EQ(con_beep_count(), 1);
  EXPECT_EQ(tb_screen_row(1).substr(0, 3), "ab.");
}

}  // namespace

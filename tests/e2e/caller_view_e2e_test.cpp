// The caller's view against the SysOp's: the door game on a socket line, its
// local screen in one real terminal and a caller's BBS terminal
// (pg_caller_term) in another, the caller typing. After every step the
// caller's screen and the SysOp's rows 1-23 (rows 24-25 are the SysOp's
// status bar) must hold the same glyphs in the same colours.
//
// The caller's terminal behaves as a BBS terminal does where it differs from
// the emulator underneath it, and pg_caller_term supplies those two
// behaviours (see there). The door's screens rely on both, as the local
// renderer implements them:
//   - ESC[2J also puts the cursor home (locally the clear of the window does);
//   - a character in column 80 wraps at once: the main menu's 80-character
//     rule followed by a cursor move, the instruction rules and the maze's
//     full rows are drawn for that.
// (The door sends the home after each clear and puts the cursor on the next
// row after column 80 itself, for VT-style terminals; on this terminal both
// change nothing.)
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/door_dir.h"
#include "support/pty_session.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// One cell of a terminal screen as a person sees it: the glyph, and PC
// colours (foreground 0-15, background 0-7, blink).
struct Cell {
  std::string glyph = " ";
  int fg = 7, bg = 0;
  bool blink = false;
};
using Grid = std::vector<std::vector<Cell>>;

// The SGR state while reading a captured screen.
struct Pen {
  int fg = -1, bg = -1;  // -1: the terminal's default (grey on black)
  bool bold = false, blink = false, reverse = false;
};

void ApplySgr(Pen& pen, const std::string& params) {
  std::vector<int> n;
  std::stringstream in(params);
  std::string part;
  while (std::getline(in, part, ';')) n.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
  if (n.empty()) n.push_back(0);
  for (size_t i = 0; i < n.size(); ++i) {
    int p = n[i];
    if (p == 0) pen = Pen();
    else if (p == 1) pen.bold = true;
    else if (p == 22) pen.bold = false;
    else if (p == 5) pen.blink = true;
    else if (p == 25) pen.blink = false;
    else if (p == 7) pen.reverse = true;
    else if (p == 27) pen.reverse = false;
    else if (p >= 30 && p <= 37) pen.fg = p - 30;
    else if (p == 39) pen.fg = -1;
    else if (p >= 40 && p <= 47) pen.bg = p - 40;
    else if (p == 49) pen.bg = -1;
    else if (p >= 90 && p <= 97) pen.fg = p - 90 + 8;
    else if (p >= 100 && p <= 107) pen.bg = p - 100 + 8;
    else if ((p == 38 || p == 48) && i + 2 < n.size() && n[i + 1] == 5) {
      (p == 38 ? pen.fg : pen.bg) = n[i + 2];
      i += 2;
    }
  }
}

// ANSI colour order to PC colour order (red and blue swap places).
int PcColour(int ansi) {
  static const int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (ansi & 8) | kPc[ansi & 7];
}

Cell MakeCell(const std::string& glyph, const Pen& pen) {
  Cell c;
  c.glyph = glyph;
  int fg = pen.fg < 0 ? 7 : pen.fg;
  int bg = pen.bg < 0 ? 0 : pen.bg;
  if (pen.reverse) std::swap(fg, bg);
  if (pen.bold) fg |= 8;
  c.fg = PcColour(fg);
  c.bg = PcColour(bg & 7);
  c.blink = pen.blink;
  return c;
}

// A screen captured with its SGR sequences, as 25 rows of 80 cells. The
// capture carries the pen from one line to the next.
Grid ParseScreen(const std::string& captured) {
  Grid grid(25, std::vector<Cell>(80));
  Pen pen;
  int row = 0;
  size_t col = 0;
  for (size_t i = 0; i < captured.size() && row < 25;) {
    unsigned char b = static_cast<unsigned char>(captured[i]);
    if (b == '\n') {
      ++row;
      col = 0;
      ++i;
    } else if (b == 0x1b && i + 1 < captured.size() && captured[i + 1] == '[') {
      size_t end = i + 2;
      while (end < captured.size() && !(captured[end] >= 0x40 && captured[end] <= 0x7e)) ++end;
      if (end < captured.size() && captured[end] == 'm') ApplySgr(pen, captured.substr(i + 2, end - i - 2));
      i = end + 1;
    } else {
      size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (col < 80) grid[row][col++] = MakeCell(captured.substr(i, len), pen);
      i += len;
    }
  }
  return grid;
}

std::string RowText(const std::vector<Cell>& row) {
  std::string s;
  for (const Cell& c : row) s += c.glyph;
  return s;
}

// The differences between the caller's rows and the SysOp's rows 1-23 (at
// most a few, described), or "" when they are the same glyph for glyph and
// colour for colour. Blanks are compared by background only.
std::string Differences(const Grid& caller, const Grid& sysop) {
  std::string out;
  int shown = 0;
  for (int r = 0; r < 23; ++r) {
    for (int c = 0; c < 80; ++c) {
      const Cell& a = caller[r][c];
      const Cell& b = sysop[r][c];
      bool blank = a.glyph == " " && b.glyph == " ";
      bool same = a.glyph == b.glyph && a.bg == b.bg && (blank || (a.fg == b.fg && a.blink == b.blink));
      if (same) continue;
      if (shown++ < 6) {
        out += "row " + std::to_string(r + 1) + " col " + std::to_string(c + 1) + ": caller '" + a.glyph +
               "' " + std::to_string(a.fg) + "/" + std::to_string(a.bg) + (a.blink ? "+blink" : "") +
               ", sysop '" + b.glyph + "' " + std::to_string(b.fg) + "/" + std::to_string(b.bg) +
               (b.blink ? "+blink" : "") + "\n";
        out += "  caller: " + RowText(caller[r]) + "\n  sysop:  " + RowText(sysop[r]) + "\n";
      }
    }
  }
  if (shown > 6) out += std::to_string(shown) + " cells differ in all\n";
  return out;
}

class CallerView : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pty_available()) GTEST_SKIP() << "tmux is not installed";
    // The shipped levels, the default configuration.
    PrepareDoorDirShipped();
  }

  // The caller's terminal waits on the line's socket; the door connects.
  void Connect(const std::string& terminal_args = "") {
    const std::string term = pty_quote(pg_build_path("e2e_helpers/pg_caller_term"));
    ASSERT_TRUE(pty_start(caller, term + " " + terminal_args + " -l line.sock"));
    for (int i = 0; i < 250 && !fs::exists("line.sock"); ++i) usleep(20 * 1000);
    ASSERT_TRUE(fs::exists("line.sock")) << pty_screen(caller);
    ASSERT_TRUE(pty_start(sysop, pty_quote(pg_build_path("e2e_helpers/pg_on_socket")) + " line.sock 5 ./pelgrim"));
  }

  // Both screens show `text`, then settle to the same picture (bounded).
  void Mirrored(const std::string& step, const std::string& text) {
    ASSERT_TRUE(pty_wait_for_text(caller, text, 10)) << step << "\n" << pty_screen(caller);
    ASSERT_TRUE(pty_wait_for_text(sysop, text, 10)) << step << "\n" << pty_screen(sysop);
    std::string diff;
    for (int tries = 0; tries < 100; ++tries) {
      diff = Differences(ParseScreen(pty_screen(caller, true)), ParseScreen(pty_screen(sysop, true)));
      if (diff.empty()) return;
      usleep(30 * 1000);
    }
    ADD_FAILURE() << step << ": the caller's screen differs from the SysOp's\n"
                  << diff << "caller:\n" << pty_screen(caller) << "\nsysop:\n" << pty_screen(sysop);
  }

  void Type(const std::vector<std::string>& keys) { pty_send_keys(caller, keys); }

  TempDir dir;
  PtySession caller, sysop;
};

TEST_F(CallerView, EveryScreenMirrorsTheCallersTerminal) {
  Connect();
  Mirrored("title screen", "Initializing Pelgrim files...");
  Mirrored("main menu", "Difficulty level : [2] [Normal]");

  // Instructions: all six pages, then back to the menu.
  Type({"Down", "Down", "Enter"});
  Mirrored("instructions, page 1", "Description");
  for (int page = 2; page <= 5; ++page) {
    Type({"y"});
    Mirrored("instructions, page " + std::to_string(page), "More?");
  }
  Type({"y"});
  Mirrored("instructions, page 6", "Now, go kick some ghost's ass!");
  Type({"x"});
  Mirrored("main menu after the instructions", "Difficulty level : [2] [Normal]");

  // High scores: the menu and this month's (empty) table.
  Type({"Down", "Enter"});
  Mirrored("high scores menu", "Select :");
  Type({"1"});
  Mirrored("high score table", "Press any key to continue");
  Type({"x"});
  Mirrored("high scores menu again", "Select :");
  Type({"x"});
  Mirrored("main menu after the high scores", "Difficulty level : [2] [Normal]");

  // A game: no codeword, the first level drawn, the abort question, the menu.
  Type({"Up", "Up", "Enter"});
  Mirrored("codeword entry", "CodeWord :");
  Type({"Enter"});
  Mirrored("level start", "Press space bar to continue");
  Type({"Space"});
  Mirrored("level 1", "Pellets:");
  Type({"Escape"});
  Mirrored("abort question", "Do you wish to abort this game");
  Type({"y"});
  Mirrored("main menu after the game", "Difficulty level : [2] [Normal]");

  // Quit: the door says goodbye on both screens before it hangs up.
  Type({"Escape"});
  ASSERT_TRUE(pty_wait_for_text(sysop, "Returning to BBS", 10)) << pty_screen(sysop);
}

}  // namespace

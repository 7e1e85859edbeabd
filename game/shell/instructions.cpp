// The six instruction pages: the game, the item legend with its fixed
// colours, and the in-game keys.
#include <string>
#include <vector>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/shell/shell.h"

namespace {

// Exactly as wide as an 80-column screen. A shorter rule would not wrap, and HeadingTop's
// CursorForward would then count from the end of the rule instead of from column 1.
const std::string kRule80(80, '\xC4');
const char* const kItemsHeading = "Items, Characters, and more!";

// The first line of a heading block: 80 line characters fill a row and wrap,
// so the heading stands on the next row at column n + 1.
void HeadingTop(int n, const std::string& heading) {
  // A centred heading takes n = (80 - its length) / 2: "The Game" has 8 characters, so 36, and
  // stands in columns 37 to 44.
  DoorSendLn(Fg(GameColors.BarColor) + kRule80 + CursorForward(n) + Fg(GameColors.HighliteColor) +
             heading);
}

// Pages 2 to 6: the second rule ends the colours; `white` sets bright white
// for the first line of the page, otherwise an empty line follows.
void PageHeading(int n, const std::string& heading, bool white) {
  HeadingTop(n, heading);
  // Sent without a line end, since the 80th character has already wrapped to the next row. The
  // reset keeps the rule's colour from running on into the page.
  DoorSend(Fg(GameColors.BarColor) + kRule80 + "\x1b[0m");
  // The line end goes out in both cases; `white` only puts the colour in front of it.
  DoorSendLn(white ? "\x1b[1;37m" : "");
}

// Sends no colour of its own, so a line goes on in whatever colour the last one ended with. A
// paragraph sets its colour once, and text that switches colour in between must switch back.
void Body(const std::string& text) { DoorSendLn("    " + text); }

// A legend entry, then an empty line. Each glyph (its colour sequence with
// it) heads one line of the text in column 5, so an item of several glyphs
// shows them one under the other and every line's text starts in column 12;
// the lines after the glyphs are continuation lines.
void Legend(const std::vector<std::string>& glyphs, const std::vector<std::string>& text) {
  // The text drives the loop: a glyph beyond the last text line would not be shown, so an item
  // needs at least as many lines as glyphs.
  for (size_t i = 0; i < text.size(); i++) {
    // Both branches reach column 12: 4 spaces, 1 glyph and 6 columns forward make 11, the same as
    // CursorForward(11). The Highlite colour is set again after each glyph, and the continuation
    // lines inherit it.
    if (i < glyphs.size())
      DoorSendLn("    " + glyphs[i] + CursorForward(6) + Fg(GameColors.HighliteColor) + text[i]);
    else
      DoorSendLn(CursorForward(11) + text[i]);
  }
  DoorSendLn("");
}

void KeyLine(char key, const std::string& text) {
  // The quoted key fills columns 5 to 7, and 5 columns forward put the text in column 13.
  DoorSendLn("    \x1b[0;34m'\x1b[1;34m" + std::string(1, key) + "\x1b[0;34m'" + CursorForward(5) +
             Fg(GameColors.HighliteColor) + text);
  DoorSendLn("");
}

bool PageOne() {
  const std::string hi = Fg(GameColors.HighliteColor), text = Fg(GameColors.TextColor),
                    bar = Fg(GameColors.BarColor);
  // Black is chosen before the clear because many terminals fill the erased screen with the
  // current background.
  DoorSend("\x1b[40m\x1b[2J");
  HeadingTop(34, "Description");
  DoorSendLn(bar + kRule80);
  Body(hi + "Pelgrim is an online arcade-type door for your BBS.  You guide your");
  Body("character through dozens of action-packed mazes, eating pellets,");
  Body("finding secrets and grabbing bonuses, all while avoiding the ghosts.");
  Body("Eat a Power Pellet and the tables turn: for a short while you can");
  Body("hunt the ghosts down and gobble them up!");
  DoorSendLn("");
  HeadingTop(36, "The Game");
  DoorSendLn(bar + kRule80);
  Body(hi + "You control your character with the keys " + text + "1" + hi + ", " + text + "2" + hi +
       ", " + text + "3" + hi + ", " + text + "4" + hi + ", " + text + "6" + hi + ", " + text + "7" +
       hi + ", " + text + "8" + hi + " and " + text + "9");
  Body(hi + "of your numeric keypad, with Num-Lock turned " + bar + "ON" + hi + ".  If your terminal");
  Body("supports ANSI keyboard translation, the regular " + text + "arrow keys" + hi +
       " work too.");
  DoorSendLn("");
  return AskMore();
}

bool PageTwo() {
  DoorClrScr();
  PageHeading(25, kItemsHeading, true);
  // Five spaces and one step back put the figure in column 5, in line with the legend glyphs. It
  // brings no colour and shows in the bright white that PageHeading has just set.
  DoorSendLn("     \x1b[D" CP_SMILEY + CursorForward(6) + Fg(GameColors.HighliteColor) +
             "This is you, the player's figure.");
  DoorSendLn("");
  Legend({"\x1b[1;30m" CP_FULL_BLOCK},
         {"A wall.  Nothing gets through a wall: not you, not the ghosts",
          "and not your arrows.  Find your way around it, the maze always",
          "has one."});
  Legend({"\x1b[1;31m" CP_SHADE_DARK, "\x1b[1;34m" CP_SHADE_DARK},
         {"Doors, a red one and a blue one.  A door opens only with the",
          "key of the same colour."});
  Legend({"\x1b[1;30m" CP_UPPER_HALF, "\x1b[1;30m" CP_LOWER_HALF},
         {"More walls: the top and bottom walls.  They are every bit as",
          "solid as the walls above."});
  // The leading 0 drops the bold left by earlier text, which gives the normal cyan; with 1 it
  // would be the bright one.
  Legend({"\x1b[0;36m\xEF"},
         {"Your home base.  This is only where you start the level and",
          "where you come back after losing a life."});
  return AskMore();
}

bool PageThree() {
  DoorClrScr();
  PageHeading(25, kItemsHeading, false);
  Legend({"\x1b[0;36m" CP_SMALL_SQUARE},
         {"The ghosts' home base.  Every ghost starts out from here, and a",
          "ghost that you have gobbled must first run back home before it",
          "can attack you again.  While it runs home it cannot hurt you,",
          "it even shields you from the other ghosts."});
  Legend({"\x1b[1;33m" CP_BULLET},
         {"A pellet.  Every pellet you eat raises your score; eat all of",
          "them and the level is finished, so leave none of them behind",
          "you."});
  Legend({"\x1b[1;32m\xE9"},
         {"A power pellet.  Eat one and the ghosts turn dark blue and flee",
          "from you.  Now you can eat them!  Each ghost you eat is paid out",
          "as a bonus at the end of the level.  Keep an eye on their",
          "colour: when a ghost turns a lighter blue, only 3 seconds are",
          "left before it hunts you again.  Get away from it in time, or",
          "eat it quickly."});
  return AskMore();
}

// The fullest page: 4 heading rows, then entries of 3, 4, 3 and 3 lines with an empty line after
// each, make 21 rows, and the question stands on row 22. A few more lines would scroll the heading
// off a 24-row screen.
bool PageFour() {
  DoorClrScr();
  PageHeading(25, kItemsHeading, false);
  Legend({"\x1b[1;31m\xF5", "\x1b[1;34m\xF4"},
         {"Keys, a red one and a blue one.  Pick up a key and walk into",
          "the door of the same colour to open it.  A key is good only in",
          "the level where you found it."});
  // The one-way walls' lines each write a space before backing onto it.
  const std::string one_way = "\x1b[1;30m \x1b[D";
  // Four glyphs need all four text lines, so shortening the text would lose a wall. Each glyph
  // repeats the colour because Legend changes to Highlite after the one before.
  Legend({one_way + ">", one_way + "<", one_way + CP_TRIANGLE_UP, one_way + CP_TRIANGLE_DOWN},
         {"One-way walls.  You can pass one only in the direction it",
          "points to, and never the other way.  Think before you step",
          "through: there may be no way back, and the ghosts know their",
          "way around them."});
  Legend({"\x1b[1;31m" CP_ANGLE_LEFT, "\x1b[1;31m" CP_ANGLE_RIGHT},
         {"Teleporters.  Touch one and you are moved to its destination",
          "teleporter, somewhere else in the maze.  Watch out for what",
          "waits for you on the other side."});
  Legend({"\x1b[1;36m?"},
         {"A bonus.  Grab it for a random number of points, sometimes a",
          "free life, and sometimes a curse that turns your directions",
          "around for a while.  It is worth the risk!"});
  return AskMore();
}

bool PageFive() {
  DoorClrScr();
  PageHeading(25, kItemsHeading, false);
  Legend({"\x1b[0;31m\xF0"},
         {"Arrows.  With one of them you can shoot a ghost.  Load an arrow",
          "with '5' or the space bar, then give the direction to shoot in;",
          "press '5' or the space bar again to unload it."});
  return AskMore();
}

void PageSix() {
  DoorClrScr();
  // The nine spaces belong to the centring: 25 + 9 = 34 columns before the 12 characters of the
  // title.
  PageHeading(25, "         In-Game keys", true);
  KeyLine('R', "Redraw the current level you are playing");
  KeyLine('P', "Pause your game until you are ready to continue");
  KeyLine('S', "Save the current game to continue it another time");
  // Written out because KeyLine takes a single character. "[esc]" is two columns wider than a
  // quoted key, so 3 columns forward instead of 5 reach the same column 13.
  DoorSendLn("    \x1b[0;34m[\x1b[1;34mesc\x1b[0;34m]" + CursorForward(3) +
             Fg(GameColors.HighliteColor) + "This will abort the current game");
  DoorSendLn("");
  PageHeading(25, "Now, go kick some ghost's ass!", true);
  // No question follows the last page, so this wait is what keeps it on the screen before the
  // clear.
  DoorReadKey();
  DoorClrScr();
}

}  // namespace

// Asks whether to go on and returns false only for N. Enter counts as yes, and other keys, Esc
// among them, are passed over without repeating the question.
bool AskMore() {
  DoorSend(Fg(GameColors.HighliteColor) + "More? " + Fg(GameColors.BarColor) + "(" +
           Fg(GameColors.PromptColor) + "Y" + Fg(GameColors.BarColor) + "/" +
           Fg(GameColors.PromptColor) + "n" + Fg(GameColors.BarColor) + ") ");
  uint8_t key;
  do {
    // Only capitals are compared below, so the key has to arrive in upper case.
    key = ReadKeyUpper();
  } while (key != 13 && key != 'N' && key != 'Y');
  return key != 'N';
}

// Shows the pages in order until one of them returns false, the caller's N at its question.
// Leaving early does not clear the page; MenuLoop draws the whole main menu afterwards, as item 3
// is still selected.
void ShowInstructions() {
  if (!PageOne()) return;
  if (!PageTwo()) return;
  if (!PageThree()) return;
  if (!PageFour()) return;
  if (!PageFive()) return;
  PageSix();
}

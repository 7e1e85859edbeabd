#include "editor/help.h"

#include <string>

#include "common/common.h"
#include "common/cp437.h"
#include "editor/screen.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/waiting.h"
#include "records/tiles.h"

const char* const Help_Credit_Line = "Draws the mazes of Pelgrim and keeps them in USERLVL.PLG";

namespace {

std::string Repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The entry of one tile: its key in light cyan, "Add" and its name in white.
std::string Tile_Entry(uint8_t tile) {
  return std::string("^\\1B") + static_cast<char>(TileKey(tile)) + "^\\1F Add " + TileName(tile);
}

void Markup_At(int x, int y, const std::string& text) {
  con_gotoxy(x, y);
  Write_Markup(text);
}

struct Command_Entry {
  int row;
  const char* text;
};

const Command_Entry Commands[] = {
    {5, "^\\1BC ^\\1FClear Level"},         {6, "^\\1BD ^\\1FDraw Toggle"},
    {7, "^\\1B* ^\\1FInit Frame"},          {9, "^\\1BHome ^\\1FLine Start"},
    {10, "^\\1BEnd  ^\\1FLine End"},        {11, "^\\1BPgUp ^\\1FTop Screen"},
    {12, "^\\1BPgDn ^\\1FBottom Screen"},   {14, "^\\1BF1 ^\\1FHelp"},
    {15, "^\\1BF2 ^\\1FSave Level"},        {16, "^\\1BF3 ^\\1FLoad Level"},
    {17, "^\\1BF4 ^\\1FErase Level"},       {19, "^\\1BF5 ^\\1FEnter Level Name"},
    {20, "^\\1BF6 ^\\1FEnter Author Name"},
};

// One framed text row of the 64-column information box: the text in white,
// the filling spaces and the frame in the box's colour.
std::string Info_Row(const std::string& text) {
  std::string t = text.substr(0, 61);
  return "^\\19" CP_VLINE_S " ^\\1F" + t + "^\\19" + std::string(61 - t.size(), ' ') + CP_VLINE_S;
}

}  // namespace

void Show_Help() {
  Save_Screen_11();

  // The help frame, 47 columns from column 15, with the tiles 0..18 down its
  // left half and Arrows in the right half of row 22. RandomBonus is not listed.
  Markup_At(15, 4,
            "^\\19" CP_TL_S CP_HLINE_S CP_TEE_R_S " ^\\1FHelp^\\19 " CP_TEE_L_S +
                Repeat(CP_HLINE_S, 36) + CP_TR_S);
  for (int i = 0; i <= 18; ++i) {
    Markup_At(15, 5 + i, "^\\19" CP_VLINE_S + std::string(45, ' ') + CP_VLINE_S);
    Markup_At(17, 5 + i, Tile_Entry(static_cast<uint8_t>(i)));
  }
  Markup_At(40, 22, Tile_Entry(TILE_ARROWS));
  Markup_At(15, 24, "^\\19" CP_BL_S + Repeat(CP_HLINE_S, 45) + CP_BR_S);

  for (const Command_Entry& c : Commands) Markup_At(40, c.row, c.text);

  // The information box, 64 columns from column 7, rows 1..4.
  Markup_At(7, 1,
            "^\\19" CP_TL_S CP_HLINE_S CP_TEE_R_S " ^\\1FInformation^\\19 " CP_TEE_L_S +
                Repeat(CP_HLINE_S, 46) + CP_TR_S);
  Markup_At(7, 2, Info_Row("Pelgrim Level Editor"));
  Markup_At(7, 3, Info_Row(Help_Credit_Line));
  Markup_At(7, 4, "^\\19" CP_BL_S + Repeat(CP_HLINE_S, 62) + CP_BR_S);

  Cursor_Hide();
  if (kbd_read() == 0) kbd_read();  // an extended key is one press
  Restore_Screen_11();
  Cursor_Normal();
}

/*
 * Paints the setup screen at fixed text positions and writes the setting values into the gaps left
 * for them. The drawing runs from back to front: title and footer, the repeated background, then
 * the box over it. Values have to be written after the screen is drawn, because drawing covers
 * their places. The column numbers in the header and the lengths of the label strings here depend
 * on each other.
 */
#include "setup/screen.h"

#include "common/common.h"
#include "common/version.h"
#include "common/cp437.h"
#include "platform/console.h"
#include "setup/fields.h"

const char* const SETUP_FOOTER =
    " A, B or D: change a setting            Enter or Esc: save and exit";
const char* const SETUP_FOOTER_SHORT_FILE =
    " PLGR.CFG was shorter than one record: missing settings were set to defaults";

namespace {

constexpr int BOX_COL = 7;

std::string rep(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Writes `text` at (x, y) in `attr`, leaving the cursor behind it.
void put(int x, int y, uint8_t attr, const std::string& text) {
  con_gotoxy(x, y);
  con_set_attr(attr);
  con_write(text);
}

void put_more(uint8_t attr, const std::string& text) {
  con_set_attr(attr);
  con_write(text);
}

// One half block, 66 fill characters and another half block take 68 columns, 7 to 74. The other
// box rows must end in column 74 too, or the right edge gets ragged.
void box_edge(int y, const char* fill) {
  put(BOX_COL, y, SETUP_ATTR_DIM, CP_LEFT_HALF + rep(fill, 66) + CP_RIGHT_HALF);
}

// "(A) BBS Name         :" and the blank rest of the row.
void box_field_row(int y, const char* key, const char* label) {
  put(BOX_COL, y, SETUP_ATTR_DIM, CP_LEFT_HALF "  (");
  put_more(SETUP_ATTR_KEY, key);
  put_more(SETUP_ATTR_DIM, ")");
  put_more(SETUP_ATTR_BRIGHT, label);
  // The label must be 18 characters long: it then fills columns 13 to 30, the colon stands in 31,
  // the 42 blanks reach 73 and the edge falls in 74.
  put_more(SETUP_ATTR_DIM, ":" + std::string(42, ' ') + CP_RIGHT_HALF);
}

}  // namespace

void Setup_Draw_Screen(const std::string& footer) {
  con_set_attr(0x07);
  con_clrscr();

  put(1, 1, SETUP_ATTR_BRIGHT,
      Pad_Right(std::string(24, ' ') + "Pelgrim v" + PELGRIM_VERSION + " - Setup Program", 80));

  // 79 columns: a write into the bottom row's last column would scroll.
  put(1, 25, SETUP_ATTR_BRIGHT, Pad_Right(footer, 79).substr(0, 79));

  // Rows 2 to 24: the product name again and again, the cut end blank.
  const int cells = 23 * CON_COLS;
  // Ten characters, so on 80 columns the 1840 cells take exactly 184 copies and each row starts
  // with the same text. A motif of another length would shift from row to row and leave a rest to
  // be blanked.
  const std::string motif = "   Pelgrim";
  std::string back;
  while (static_cast<int>(back.size() + motif.size()) <= cells) back += motif;
  back.append(static_cast<size_t>(cells) - back.size(), ' ');
  put(1, 2, 0x08, back);

  box_edge(9, CP_UPPER_HALF);
  put(BOX_COL, 10, SETUP_ATTR_DIM,
      CP_LEFT_HALF CP_LEFT_HALF + std::string(17, ' ') + CP_ANGLE_LEFT);
  put_more(SETUP_ATTR_KEY, CP_ANGLE_LEFT);
  put_more(SETUP_ATTR_BRIGHT, CP_ANGLE_LEFT " Pelgrim Configuration " CP_ANGLE_RIGHT);
  put_more(SETUP_ATTR_KEY, CP_ANGLE_RIGHT);
  put_more(SETUP_ATTR_DIM, CP_ANGLE_RIGHT);
  // Spaces up to the two right halves that end the row in column 74.
  put_more(SETUP_ATTR_DIM, std::string(static_cast<size_t>(73 - con_wherex()), ' ') +
                               CP_RIGHT_HALF CP_RIGHT_HALF);
  box_edge(11, CP_LOWER_HALF);
  for (int y : {12, 15, 17}) box_edge(y, " ");
  box_field_row(13, "A", " BBS Name         ");
  box_field_row(14, "B", " SysOp Name       ");

  put(BOX_COL, 16, SETUP_ATTR_DIM, CP_LEFT_HALF "  (");
  put_more(SETUP_ATTR_KEY, "D");
  put_more(SETUP_ATTR_DIM, ")");
  put_more(SETUP_ATTR_BRIGHT, " Colors           ");
  put_more(SETUP_ATTR_DIM, ":");
  // The four blanks behind each label hold a two-digit value with one blank on either side:
  // "Highlite:" ends in column 41 and its value stands in 43 and 44. Changing a label's length
  // means moving the SETUP_*_COL constants as well.
  put_more(SETUP_ATTR_BRIGHT, " Highlite:    Text:    Prompt:    Bar:    ");
  put_more(SETUP_ATTR_DIM, CP_RIGHT_HALF);
  box_edge(18, CP_LOWER_HALF);
}

void Setup_Show_Name(int row, const std::string& name, bool pad) {
  std::string shown = name.substr(0, SETUP_NAME_WIDTH);
  // After an edit the blanks cover the fill characters that the entry field left behind the name.
  // On a freshly drawn screen the row is blank already, so Setup_Show_Values does without them.
  if (pad) shown = Pad_Right(shown, SETUP_NAME_WIDTH);
  con_gotoxy(SETUP_NAME_COL, row);
  con_set_attr(SETUP_ATTR_BRIGHT);
  Write_Glyphs(shown);
}

void Setup_Show_Color(int col, int value) {
  put(col, SETUP_COLOR_ROW, SETUP_ATTR_BRIGHT, Zero_Pad(value, 2));
}

void Setup_Show_Values(const ConfigRecord& rec) {
  Setup_Show_Name(SETUP_BBS_ROW, rec.bbs_name, false);
  Setup_Show_Name(SETUP_SYSOP_ROW, rec.sysop_name, false);
  Setup_Show_Color(SETUP_HIGHLITE_COL, rec.highlite_color);
  Setup_Show_Color(SETUP_TEXT_COL, rec.text_color);
  Setup_Show_Color(SETUP_PROMPT_COL, rec.prompt_color);
  Setup_Show_Color(SETUP_BAR_COL, rec.bar_color);
}

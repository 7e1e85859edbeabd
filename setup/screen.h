#pragma once
// The setup screen: title row, the "   Pelgrim" background, the box with its
// labels, and the values at their places.
#include <string>

#include "records/config_record.h"

inline constexpr uint8_t SETUP_ATTR_DIM = 0x19;     // light blue on blue
inline constexpr uint8_t SETUP_ATTR_KEY = 0x1B;     // light cyan on blue
inline constexpr uint8_t SETUP_ATTR_BRIGHT = 0x1F;  // white on blue

// Where the values stand.
inline constexpr int SETUP_NAME_COL = 33, SETUP_BBS_ROW = 13, SETUP_SYSOP_ROW = 14;
inline constexpr int SETUP_NAME_WIDTH = 40;
inline constexpr int SETUP_COLOR_ROW = 16;
inline constexpr int SETUP_HIGHLITE_COL = 43, SETUP_TEXT_COL = 52, SETUP_PROMPT_COL = 63,
                     SETUP_BAR_COL = 71;

// The footer row's texts (79 columns once padded).
extern const char* const SETUP_FOOTER;
extern const char* const SETUP_FOOTER_SHORT_FILE;

// Clears the screen and draws everything but the values; `footer` is cut or
// padded to 79 columns.
void Setup_Draw_Screen(const std::string& footer);

// Writes a name at its row: at most the field's 40 characters are shown (a
// file written by another tool may hold 50), padded with blanks to 40 columns
// when `pad` is set.
void Setup_Show_Name(int row, const std::string& name, bool pad);
// Writes one colour value (two digits) at its column.
void Setup_Show_Color(int col, int value);
// All six values.
void Setup_Show_Values(const ConfigRecord& rec);

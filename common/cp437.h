#pragma once
// Code page 437 box-drawing, block and symbol codes, named once. The screens
// are byte strings; build them by concatenation ("\xC4" "A" or CP_HLINE_S) so
// that a hex escape never swallows the digit after it.
//
// Shared by every unit: add constants, never remove or rename others'.

// ---- Single-line box drawing ---------------------------------------------
#define CP_HLINE_S "\xC4"    // horizontal line
#define CP_VLINE_S "\xB3"    // vertical line
#define CP_TL_S "\xDA"       // top-left corner
#define CP_TR_S "\xBF"       // top-right corner
#define CP_BL_S "\xC0"       // bottom-left corner
#define CP_BR_S "\xD9"       // bottom-right corner
#define CP_TEE_L_S "\xC3"    // vertical line with a branch to the right
#define CP_TEE_R_S "\xB4"    // vertical line with a branch to the left
#define CP_TEE_T_S "\xC2"    // horizontal line with a branch down
#define CP_TEE_B_S "\xC1"    // horizontal line with a branch up
#define CP_CROSS_S "\xC5"

// ---- Double-line box drawing ---------------------------------------------
#define CP_HLINE_D "\xCD"
#define CP_VLINE_D "\xBA"
#define CP_TL_D "\xC9"
#define CP_TR_D "\xBB"
#define CP_BL_D "\xC8"
#define CP_BR_D "\xBC"
#define CP_TEE_L_D "\xCC"
#define CP_TEE_R_D "\xB9"
#define CP_TEE_T_D "\xCB"
#define CP_TEE_B_D "\xCA"
#define CP_CROSS_D "\xCE"

// ---- Blocks and shades ----------------------------------------------------
#define CP_FULL_BLOCK "\xDB"
#define CP_LOWER_HALF "\xDC"
#define CP_UPPER_HALF "\xDF"
#define CP_LEFT_HALF "\xDD"
#define CP_RIGHT_HALF "\xDE"
#define CP_SHADE_LIGHT "\xB0"
#define CP_SHADE_MEDIUM "\xB1"
#define CP_SHADE_DARK "\xB2"

// ---- Symbols --------------------------------------------------------------
#define CP_SMALL_SQUARE "\xFE"
#define CP_BULLET "\xF9"
#define CP_MIDDLE_DOT "\xFA"
#define CP_ANGLE_LEFT "\xAE"    // double angle quotation mark, pointing left
#define CP_ANGLE_RIGHT "\xAF"   // double angle quotation mark, pointing right
#define CP_TRIANGLE_UP "\x1E"
#define CP_TRIANGLE_DOWN "\x1F"
#define CP_ARROW_DOWN "\x19"
#define CP_SMILEY "\x01"
#define CP_INV_QUESTION "\xA8"  // inverted question mark

// The same codes as byte values, for cell-level work.
inline constexpr unsigned char CPB_HLINE_S = 0xC4, CPB_VLINE_S = 0xB3, CPB_TL_S = 0xDA,
                               CPB_TR_S = 0xBF, CPB_BL_S = 0xC0, CPB_BR_S = 0xD9;
inline constexpr unsigned char CPB_HLINE_D = 0xCD, CPB_VLINE_D = 0xBA, CPB_TL_D = 0xC9,
                               CPB_TR_D = 0xBB, CPB_BL_D = 0xC8, CPB_BR_D = 0xBC;
inline constexpr unsigned char CPB_FULL_BLOCK = 0xDB, CPB_LOWER_HALF = 0xDC,
                               CPB_UPPER_HALF = 0xDF, CPB_LEFT_HALF = 0xDD,
                               CPB_RIGHT_HALF = 0xDE, CPB_SHADE_LIGHT = 0xB0,
                               CPB_SHADE_MEDIUM = 0xB1, CPB_SHADE_DARK = 0xB2;
inline constexpr unsigned char CPB_SMALL_SQUARE = 0xFE, CPB_BULLET = 0xF9,
                               CPB_MIDDLE_DOT = 0xFA, CPB_ANGLE_LEFT = 0xAE,
                               CPB_ANGLE_RIGHT = 0xAF, CPB_INV_QUESTION = 0xA8;

// Line_Input and Number_Input driven by scripted local keys.
#include <gtest/gtest.h>

#include "common/common.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/testbackend.h"

namespace {

// Keys: plain bytes; "\x01" followed by a scan code stands for an extended key.
void script(const std::string& keys) {
  // All keys are queued at time 0, before the input routine starts, so a script has to end with a
  // key that ends the entry. A "\x01" that is the last character has no scan code behind it and is
  // queued as a plain key.
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '\x01' && i + 1 < keys.size())
      tb_ext_key_at(0, uint8_t(keys[++i]));
    else
      tb_key_at(0, uint8_t(keys[i]));
  }
}

const std::string HOME = std::string("\x01") + char(KBD_HOME);
const std::string END = std::string("\x01") + char(KBD_END);
const std::string INS = std::string("\x01") + char(KBD_INS);
const std::string DEL = std::string("\x01") + char(KBD_DEL);
const std::string LEFT = std::string("\x01") + char(KBD_LEFT);
const std::string RIGHT = std::string("\x01") + char(KBD_RIGHT);

// One run of Line_Input: the field's width and initial text, the keys, and the text expected after
// Enter.
struct LineCase {
  const char* what;
  int width;
  const char* initial;
  std::string keys;
  const char* result;
};

TEST(LineInput, KeyTable) {
  // The keys that must be ignored include an extended key with scan code 0x3B, which is also the
  // character ";". If the scan code were taken for a typed key, the result would be "a;b" and not
  // "ab".
  const LineCase cases[] = {
      {"append at the end", 10, "abc", "x\r", "abcx"},
      {"insert after Home", 10, "abc", HOME + "x\r", "xabc"},
      {"overwrite after Ins", 10, "abc", HOME + INS + "x\r", "xbc"},
      {"overwrite past the end appends", 10, "ab", INS + "xy\r", "abxy"},
      {"backspace at the end", 10, "abc", "\b\r", "ab"},
      {"backspace inside", 10, "abc", LEFT + "\b\r", "ac"},
      {"backspace at the start does nothing", 10, "abc", HOME + "\b\r", "abc"},
      {"del inside", 10, "abcd", LEFT + LEFT + DEL + "\r", "abd"},
      {"del at the start", 10, "abc", HOME + DEL + "\r", "bc"},
      {"del at the end does nothing", 10, "abc", DEL + "\r", "abc"},
      {"ctrl-y clears", 10, "abc", "\x19xy\r", "xy"},
      {"full field refuses in insert mode", 4, "abcd", "x" + HOME + "y\r", "abcd"},
      {"full field overwrites in overwrite mode", 4, "abcd", HOME + INS + "y\r", "ybcd"},
      {"right stops at the end of the text", 10, "ab", HOME + RIGHT + RIGHT + RIGHT + "x\r", "abx"},
      {"left stops at the field start", 10, "ab", LEFT + LEFT + LEFT + "x\r", "xab"},
      {"end after home", 10, "ab", HOME + END + "x\r", "abx"},
      {"escape and control keys are ignored", 10, "a", "\x1b\t\x01" "\x3b" "b\r", "ab"},
      {"ins twice is insert again", 10, "abc", HOME + INS + INS + "x\r", "xabc"},
  };
  for (const LineCase& c : cases) {
    tb_reset();
    script(c.keys);
    // No case expects this text, so a call that returns without storing a result fails its case.
    std::string s = "unchanged";
    ASSERT_EQ(tb_run([&] { Line_Input(s, c.width, c.initial); }), TB_RETURNED) << c.what;
    EXPECT_EQ(s, c.result) << c.what;
  }
}

TEST(LineInput, ScreenFollowsTheText) {
  tb_reset();
  con_gotoxy(5, 3);
  // The text goes from "abc" to "xabc"; End and Left put the cursor on the "c", and Del leaves
  // "xab".
  script(HOME + "x" + END + LEFT + DEL + "\r");
  std::string s;
  ASSERT_EQ(tb_run([&] { Line_Input(s, 8, "abc"); }), TB_RETURNED);
  EXPECT_EQ(s, "xab");
  // Screen columns count from 1 and the string from 0, so column 5 is index 4. The five blanks
  // show that the cell freed by Del was cleared.
  EXPECT_EQ(tb_screen_row(3).substr(4, 8), "xab     ");
  // Enter moves to the start of the next line and leaves the insert cursor.
  EXPECT_EQ(con_wherex(), 1);
  EXPECT_EQ(con_wherey(), 4);
  EXPECT_TRUE(con_cursor_visible());
}

// Del with the cursor behind a full field has nothing to delete and writes
// nothing into the cell after the field.
TEST(LineInput, DelBehindAFullFieldLeavesTheNextCell) {
  tb_reset();
  con_write("...........");
  con_gotoxy(2, 1);
  // The field covers columns 2 to 5, so End puts the cursor on the dot in column 6, which must
  // still be there afterwards.
  script(END + DEL + "\r");
  std::string s;
  ASSERT_EQ(tb_run([&] { Line_Input(s, 4, "abcd"); }), TB_RETURNED);
  EXPECT_EQ(s, "abcd");
  EXPECT_EQ(tb_screen_row(1).substr(0, 7), ".abcd..");
}

TEST(LineInput, FieldIsClearedToItsWidthFirst) {
  tb_reset();
  con_write("##########");
  con_gotoxy(2, 1);
  script("\r");
  std::string s;
  ASSERT_EQ(tb_run([&] { Line_Input(s, 5, "ab"); }), TB_RETURNED);
  // Only columns 2 to 6 belong to the field: two letters and three blanks replace the marks there,
  // and those on both sides stay.
  EXPECT_EQ(tb_screen_row(1).substr(0, 10), "#ab   ####");
}

// An initial text from a damaged file may hold control bytes: they show as
// glyphs inside the field, also when the text is rewritten after a Del, and
// nothing moves to another row, scrolls or rings.
TEST(LineInput, ControlBytesOfTheInitialTextStayInTheField) {
  tb_reset();
  // Row 24 leaves one row below the field, where a line feed carried out as a movement could show.
  // The checks of rows 23 and 25 would also notice a scroll.
  con_gotoxy(5, 24);
  script(HOME + DEL + "\r");
  std::string s;
  // Six characters; with the "a" in front they fit the field of 10. Deleting the "a" moves all of
  // them one cell to the left, which forces the rewrite.
  const std::string controls = "\r\n\b\t\x07z";
  ASSERT_EQ(tb_run([&] { Line_Input(s, 10, "a" + controls); }), TB_RETURNED);
  EXPECT_EQ(s, controls);
  EXPECT_EQ(tb_screen_row(24), std::string(4, ' ') + controls + std::string(70, ' '));
  EXPECT_EQ(tb_screen_row(25), std::string(80, ' '));
  EXPECT_EQ(tb_screen_row(23), std::string(80, ' '));
  EXPECT_EQ(con_beep_count(), 0);
}

struct NumberCase {
  const char* what;
  int32_t max;
  int32_t initial;
  std::string keys;
  int32_t result;
};

TEST(NumberInput, KeyTable) {
  // In the overflow case 8 would make 2147483648, one above the largest int32_t, so both digits
  // are dropped. In the extended key case the scan code 0x35 is also the character "5": taken as a
  // digit it would give 15 and not 12.
  const NumberCase cases[] = {
      {"enter keeps the initial value", 10, 4, "\r", 4},
      {"max 5 refuses 7", 5, 0, "\b7\r", -1},
      {"no second leading zero but 3 after 0", 100, 0, "03\r", 3},
      {"digits append", 1000, 1, "23\r", 123},
      {"a digit beyond max is refused", 50, 0, "\b" "57\r", 5},
      {"escape gives -1", 10, 4, "\x1b", -1},
      {"empty entry gives -1", 10, 4, "\b\r", -1},
      {"ctrl-y clears", 999, 12, "\x19" "7\r", 7},
      {"letters are refused", 99, 0, "\bx9\r", 9},
      {"an extended key is read and ignored", 99, 1, "\x01" "\x35" "2\r", 12},
      {"zero is a number", 9, 5, "\b0\r", 0},
      {"32-bit overflow is refused", 2147483647, 214748364, "89\r", 214748364},
  };
  for (const NumberCase& c : cases) {
    tb_reset();
    script(c.keys);
    // Differs from every expected result, -1 included, so a value that was never stored shows up.
    int32_t v = 777;
    ASSERT_EQ(tb_run([&] { Number_Input(v, c.max, c.initial); }), TB_RETURNED) << c.what;
    EXPECT_EQ(v, c.result) << c.what;
  }
}

TEST(NumberInput, ScreenShowsTheEntry) {
  tb_reset();
  con_gotoxy(52, 25);
  // Two Backspaces empty the initial "12" before the 3 is typed; the cell of the second digit must
  // be blank again.
  script("\b\b3\r");
  int32_t v = 0;
  ASSERT_EQ(tb_run([&] { Number_Input(v, 50, 12); }), TB_RETURNED);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(tb_screen_row(25).substr(51, 3), "3  ");

  // Ctrl-Y blanks the shown digits and starts again at the first of them.
  tb_reset();
  con_gotoxy(52, 25);
  script("\x19" "7\r");
  ASSERT_EQ(tb_run([&] { Number_Input(v, 999, 123); }), TB_RETURNED);
  EXPECT_EQ(v, 7);
  // The slice starts at column 51, one before the field, to show that the 7 stands in column 52,
  // where the 1 of "123" was.
  EXPECT_EQ(tb_screen_row(25).substr(50, 5), " 7   ");
}

}  // namespace

// The setup screen's text and number fields: the fill character, the keys,
// and the refusals of the number field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/testbackend.h"
#include "setup/fields.h"

namespace {

constexpr char FILL = '\xB0';

// The cells of one row from column x, as characters.
std::string Cells(int x, int y, int n) { return tb_screen_row(y).substr(size_t(x - 1), size_t(n)); }

// One scripted key press; ext decides whether Script queues the code as an extended scan code or
// as a plain character.
struct Key {
  bool ext;
  uint8_t code;
};
Key K(char c) { return {false, static_cast<uint8_t>(c)}; }
Key X(uint8_t scan) { return {true, scan}; }

// Scripts the keys a tenth of a second apart, then Enter.
void Script(const std::vector<Key>& keys) {
  // Times rise from 0.1 so the keys keep their order: two keys arrive at 0.1 and 0.2, and Enter at
  // 0.3.
  double t = 0.1;
  for (const Key& k : keys) {
    if (k.ext)
      tb_ext_key_at(t, k.code);
    else
      tb_key_at(t, k.code);
    t += 0.1;
  }
  tb_key_at(t, '\r');
}

// Runs one text field on a freshly reset backend and returns the text it stored. The screen stays
// as the field left it, so callers can check its cells afterwards.
std::string RunText(int width, const std::string& initial, const std::vector<Key>& keys) {
  tb_reset();
  Script(keys);
  // No case expects this text, so a field that never stores its result fails the comparison.
  std::string s = "unset";
  int rc = tb_run([&] {
    con_gotoxy(33, 13);
    Setup_Text_Field(s, width, initial);
  });
  EXPECT_EQ(rc, TB_RETURNED) << tb_stuck_reason();
  return s;
}

TEST(SetupTextField, ShowsTheFillBehindTheTextAndEndsOnTheNextLine) {
  EXPECT_EQ(RunText(10, "abc", {}), "abc");
  // Three letters and seven fills make up the width of 10; the eleventh cell, column 43, lies
  // outside and stays blank.
  EXPECT_EQ(Cells(33, 13, 11), "abc" + std::string(7, FILL) + " ");
  EXPECT_EQ(con_cell_attr(33, 13), 0x3F);
  // The field's last column is 33 + 10 - 1 = 42, so this checks the attribute of a fill cell.
  EXPECT_EQ(con_cell_attr(42, 13), 0x3F);
  EXPECT_EQ(con_wherex(), 1);
  EXPECT_EQ(con_wherey(), 14);
}

struct TextCase {
  const char* what;
  std::string initial;
  std::vector<Key> keys;
  std::string result;
  std::string shown;  // the field's 10 cells afterwards
};

TEST(SetupTextField, Keys) {
  // The cursor starts behind the initial text, so a lone x appends. In "backspace inside", Left
  // moves it between b and c; the backspace then removes b, and the text closes up to "ac" with
  // eight fills.
  const TextCase cases[] = {
      {"append", "abc", {K('x')}, "abcx", "abcx" + std::string(6, FILL)},
      {"backspace blanks with the fill", "abc", {K(8)}, "ab", "ab" + std::string(8, FILL)},
      {"backspace inside", "abc", {X(KBD_LEFT), K(8)}, "ac", "ac" + std::string(8, FILL)},
      {"ctrl-y clears to fill", "abc", {K(25)}, "", std::string(10, FILL)},
      {"home then insert", "abc", {X(KBD_HOME), K('x')}, "xabc", "xabc" + std::string(6, FILL)},
      {"overwrite", "abc", {X(KBD_HOME), X(KBD_INS), K('x')}, "xbc", "xbc" + std::string(7, FILL)},
      {"del at the start", "abc", {X(KBD_HOME), X(KBD_DEL)}, "bc", "bc" + std::string(8, FILL)},
      {"del in the middle", "abc", {X(KBD_HOME), X(KBD_RIGHT), X(KBD_DEL)}, "ac",
       "ac" + std::string(8, FILL)},
      {"esc is ignored", "abc", {K(27)}, "abc", "abc" + std::string(7, FILL)},
      {"full field refuses more", "abcdefghij", {K('k')}, "abcdefghij", "abcdefghij"},
      {"full field, overwrite inside", "abcdefghij", {X(KBD_HOME), X(KBD_INS), K('z')},
       "zbcdefghij", "zbcdefghij"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    tb_reset();
    Script(c.keys);
    std::string s;
    ASSERT_EQ(tb_run([&] {
                con_gotoxy(33, 13);
                Setup_Text_Field(s, 10, c.initial);
              }),
              TB_RETURNED);
    EXPECT_EQ(s, c.result);
    EXPECT_EQ(Cells(33, 13, 10), c.shown);
    EXPECT_EQ(Cells(43, 13, 1), " ");  // nothing written past the field
  }
}

TEST(SetupTextField, DelBehindAFullFieldWritesNothingOutsideIt) {
  // End puts the cursor behind the tenth character, where Del has nothing to remove.
  EXPECT_EQ(RunText(10, "abcdefghij", {X(KBD_END), X(KBD_DEL)}), "abcdefghij");
  EXPECT_EQ(Cells(33, 13, 11), "abcdefghij ");
}

struct NumberCase {
  const char* what;
  int32_t max, initial;
  std::vector<Key> keys;  // Enter follows unless the keys end the entry
  int32_t result;
  std::string shown;  // the two field cells and the one after
};

TEST(SetupNumberField, Keys) {
  const std::string f(1, FILL);
  // A digit is judged by the value it would produce: two backspaces clear "15", 1 is taken, 6
  // would make 16 and is refused, so Enter gives 1. An entry emptied by backspaces gives -1, but
  // Ctrl-Y gives 0. In "nothing past the field", 0 and 1 fill both cells, so 5 is refused although
  // 015 is within the maximum.
  const NumberCase cases[] = {
      {"enter keeps the initial value", 15, 11, {}, 11, "11 "},
      {"one digit shows one fill", 15, 9, {}, 9, "9" + f + " "},
      {"1 then 6 refused above 15", 15, 15, {K(8), K(8), K('1'), K('6')}, 1, "1" + f + " "},
      {"1 then 5 gives 15", 15, 15, {K(8), K(8), K('1'), K('5')}, 15, "15 "},
      {"8 refused for bar", 7, 1, {K(8), K('8')}, -1, f + f + " "},
      {"7 taken for bar", 7, 1, {K(8), K('7')}, 7, "7" + f + " "},
      {"esc gives -1", 15, 11, {K(27)}, -1, "11 "},
      {"empty entry gives -1", 15, 11, {K(8), K(8)}, -1, f + f + " "},
      {"ctrl-y gives 0", 15, 11, {K(25)}, 0, f + f + " "},
      {"ctrl-y then digits", 15, 11, {K(25), K('1'), K('5')}, 15, "15 "},
      {"no second leading zero", 15, 5, {K(8), K('0'), K('0'), K('3')}, 3, "03 "},
      {"letters refused", 15, 5, {K(8), K('a'), K('-'), K('4')}, 4, "4" + f + " "},
      {"nothing past the field", 15, 5, {K(8), K('0'), K('1'), K('5')}, 1, "01 "},
      {"backspace after ctrl-y stays in the field", 15, 11, {K(25), K(8), K(8), K('6')}, 6,
       "6" + f + " "},
      {"extended keys ignored", 15, 4, {X(KBD_LEFT), X(KBD_DEL)}, 4, "4" + f + " "},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.what);
    tb_reset();
    Script(c.keys);
    // 99 is above both maximums and no case's result, so a field that leaves v alone is noticed.
    int32_t v = 99;
    ASSERT_EQ(tb_run([&] {
                con_gotoxy(43, 16);
                Setup_Number_Field(v, c.max, c.initial, 2);
              }),
              TB_RETURNED);
    EXPECT_EQ(v, c.result);
    EXPECT_EQ(Cells(43, 16, 3), c.shown);
    EXPECT_EQ(Cells(42, 16, 1), " ");  // nothing written before the field
    EXPECT_EQ(con_cell_attr(43, 16), 0x3F);
  }
}

}  // namespace

// Screen slots and cursor shapes on the console model.
#include <gtest/gtest.h>

#include "common/common.h"
#include "platform/console.h"
#include "platform/testbackend.h"

namespace {

// Slots outlive a test run; each test starts with all of them empty.
void empty_slots() { Screen_Slots_Clear(); }

// Slots are cleared after each test as well as before, because the first test ends with slot 3
// full again.
struct ScreenSlots : ::testing::Test {
  void SetUp() override {
    tb_reset();
    empty_slots();
  }
  void TearDown() override { empty_slots(); }
};

TEST_F(ScreenSlots, RestoreBringsBackImageCursorAttributeAndWindow) {
  con_write("hello");
  con_window(10, 5, 50, 20);
  con_gotoxy(3, 4);
  con_set_attr(0x1E);
  // A slot error ends the program instead of returning, so the call goes through tb_run, and
  // TB_RETURNED shows that the body came back.
  ASSERT_EQ(tb_run([] { Save_Screen(3); }), TB_RETURNED);

  // Everything saved is changed before the restore, so the checks below can't pass on leftovers.
  // The full window comes first so that "other" lands on row 1, over "hello".
  con_window(1, 1, 80, 25);
  con_set_attr(0x07);
  con_clrscr();
  con_write("other");
  con_window(20, 10, 70, 24);
  ASSERT_EQ(tb_run([] { Restore_Screen(3); }), TB_RETURNED);  // the slot was full
  EXPECT_EQ(tb_screen_row(1).substr(0, 5), "hello");
  int x1, y1, x2, y2;
  con_window_get(x1, y1, x2, y2);
  EXPECT_EQ(x1, 10);
  EXPECT_EQ(y1, 5);
  EXPECT_EQ(x2, 50);
  EXPECT_EQ(y2, 20);
  // Saved at (3,4) of the window at (10,5); put back relative to the window
  // in force at the call (20,10): the screen position (22,13) stays.
  int ax, ay;
  con_cursor_abs(ax, ay);
  // 20 + 3 - 1 = 22 and 10 + 4 - 1 = 13. Measured from the saved window at (10,5), the cursor
  // would be at (12,8).
  EXPECT_EQ(ax, 22);
  EXPECT_EQ(ay, 13);
  EXPECT_EQ(con_attr(), 0x1E);
  // The restore emptied the slot: it takes a screen again.
  EXPECT_EQ(tb_run([] { Save_Screen(3); }), TB_RETURNED);
}

TEST_F(ScreenSlots, SlotErrorsWriteTheirMessageAndEndWithCodeZero) {
  struct Case {
    std::function<void()> body;
    const char* message;
    // 1-based column of the message's leading space. It depends on the routine and not on the text
    // length: 19 for saving, 18 for restoring.
    int column;
  } cases[] = {
      {[] { Save_Screen(0); }, " Save_Screen ptr 0 out of range, cannot save! ", 19},
      {[] { Save_Screen(11); }, " Save_Screen ptr 11 out of range, cannot save! ", 19},
      {[] { Restore_Screen(0); }, " Restore_Screen ptr 0 out of range, cannot restore! ", 18},
      {[] { Restore_Screen(4); }, " Restore_Screen ptr 4 nil, cannot restore! ", 18},
      {[] { Restore_Screen_11(); }, " Restore_Screen ptr 11 nil, cannot restore! ", 18},
      {[] { Save_Screen(2); Save_Screen(2); }, " Save_Screen ptr 2 not nil, cannot save! ", 19},
      {[] { Save_Screen_11(); Save_Screen_11(); }, " Save_Screen ptr 11 not nil, cannot save! ", 19},
  };
  for (const Case& c : cases) {
    tb_reset();
    // A colour other than 7, so the attribute check below shows that the message does not take the
    // current one.
    con_set_attr(0x4F);
    EXPECT_EQ(tb_run(c.body), 0) << c.message;
    std::string row = tb_screen_row(12);
    EXPECT_EQ(row.substr(size_t(c.column - 1), std::string(c.message).size()), c.message);
    EXPECT_EQ(con_cell_attr(c.column, 12), 7);
    // The double saves leave their slot full. Without this, the "ptr 11 nil" case would fail if it
    // were moved after the double save of slot 11.
    empty_slots();
  }
}

// Both slots are full at the same time with different images. If they shared storage, the second
// save would end the run with "not nil" instead of returning.
TEST_F(ScreenSlots, EleventhSlotIsSeparateFromTheNumberedOnes) {
  con_write("A");
  ASSERT_EQ(tb_run([] { Save_Screen_11(); }), TB_RETURNED);
  con_clrscr();
  con_write("B");
  ASSERT_EQ(tb_run([] { Save_Screen(1); }), TB_RETURNED);
  con_clrscr();
  ASSERT_EQ(tb_run([] { Restore_Screen_11(); }), TB_RETURNED);
  EXPECT_EQ(con_cell_char(1, 1), 'A');
  ASSERT_EQ(tb_run([] { Restore_Screen(1); }), TB_RETURNED);
  EXPECT_EQ(con_cell_char(1, 1), 'B');
}

TEST(CursorShapes, HideAndShow) {
  tb_reset();
  Cursor_Hide();
  EXPECT_FALSE(con_cursor_visible());
  Cursor_Insert();
  EXPECT_TRUE(con_cursor_visible());
  // Hidden again so that Cursor_Normal has to bring the cursor back itself.
  Cursor_Hide();
  Cursor_Normal();
  EXPECT_TRUE(con_cursor_visible());
  Cursor_Overwrite();
  EXPECT_TRUE(con_cursor_visible());
}

}  // namespace

/*
 * Runs the setup screen's two kinds of field at the cursor. Text entry is handed on to
 * Line_Input_Blank, while number entry has its own key loop that keeps the typed digits and their
 * picture on the screen in step and converts them once, after the loop ends.
 */
#include "setup/fields.h"

#include "common/common.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/waiting.h"

namespace {

constexpr uint8_t kBackspace = 8, kEnter = 13, kEsc = 27, kCtrlY = 25;

void write_fill(int count) {
  for (int i = 0; i < count; ++i) con_write(SETUP_FILL);
}

}  // namespace

void Setup_Text_Field(std::string& s, int width, const std::string& initial) {
  con_set_attr(SETUP_FIELD_ATTR);
  Line_Input_Blank(s, width, initial, SETUP_FILL);
}

void Setup_Number_Field(int32_t& v, int32_t max, int32_t initial, int width) {
  con_set_attr(SETUP_FIELD_ATTR);
  v = initial;
  std::string e = Long_To_Str(initial);
  con_write(e);
  const int y = con_wherey();
  // The cursor returns here after the fill is written, so that the first typed digit follows the
  // initial text.
  const int behind = con_wherex();
  write_fill(width - static_cast<int>(e.size()));
  con_gotoxy(behind, y);
  // Characters of e that stand on the screen: after Ctrl-Y the entry is "0"
  // with nothing shown, and Backspace must not walk out of the field.
  int shown = static_cast<int>(e.size());

  for (;;) {
    const uint8_t k = kbd_read();
    if (k == kEnter) break;
    if (k == kEsc) {
      e.clear();
      break;
    }
    if (k == 0) {
      // The second byte is a scan code; left unread, 0x35 would be taken for the digit 5.
      kbd_read();
    } else if (k == kBackspace) {
      if (e.empty()) continue;
      if (shown > 0) {
        con_write(kBackspace);
        con_write(SETUP_FILL);
        con_write(kBackspace);
        --shown;
      }
      e.pop_back();
    } else if (k == kCtrlY) {
      const int x = con_wherex();
      con_gotoxy(x - shown, y);
      write_fill(shown);
      con_gotoxy(x - shown, y);
      shown = 0;
      e.assign(1, '0');
    } else if (k >= '0' && k <= '9') {
      // With max 15 and "1" entered, 6 would make 16 and is dropped, 5 makes 15. After Ctrl-Y a 7
      // makes "07" with one digit shown, so the width is checked against shown.
      const std::string next = e + static_cast<char>(k);
      const int32_t value = Str_To_Long(next);
      if (value == -1 || value > max) continue;
      if (e == "0" && k == '0') continue;
      if (shown >= width) continue;
      con_write(k);
      ++shown;
      e = next;
    }
  }
  v = Str_To_Long(e);
}

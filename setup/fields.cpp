#include "setup/fields.h"

#include <algorithm>

#include "common/common.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace {

constexpr uint8_t KEY_BS = 8, KEY_ENTER = 13, KEY_ESC = 27, KEY_CTRL_Y = 25;

void write_fill(int count) {
  for (int i = 0; i < count; ++i) con_write(SETUP_FILL);
}

}  // namespace

void Setup_Write_Glyphs(std::string_view text) {
  for (const char ch : text) {
    const auto b = static_cast<uint8_t>(ch);
    if (b == 7 || b == 8 || b == 9 || b == 10 || b == 13) {
      int x = 0, y = 0;
      con_cursor_abs(x, y);
      con_put_cell(x, y, b, con_attr());
      con_gotoxy(con_wherex() + 1, con_wherey());
    } else {
      con_write(b);
    }
  }
}

void Setup_Text_Field(std::string& s, int width, const std::string& initial) {
  bool insert = true;
  Cursor_Insert();
  con_set_attr(SETUP_FIELD_ATTR);
  const int y = con_wherey();
  const int c = con_wherex();
  for (int i = 0; i < width; ++i) con_write(' ');
  con_gotoxy(c, y);
  std::string t = initial;
  Setup_Write_Glyphs(t);
  write_fill(width - static_cast<int>(t.size()));
  con_gotoxy(c + static_cast<int>(t.size()), y);

  for (;;) {
    const int x = con_wherex();
    const int p = x - c;
    const int len = static_cast<int>(t.size());
    const uint8_t k = kbd_read();
    if (k == KEY_ENTER) break;
    if (k == KEY_BS) {
      if (t.empty() || p <= 0) continue;
      // Delete the character left of the cursor and close the gap.
      t.erase(static_cast<size_t>(p - 1), 1);
      con_gotoxy(x - 1, y);
      Setup_Write_Glyphs(std::string_view(t).substr(static_cast<size_t>(p - 1)));
      con_write(SETUP_FILL);
      con_gotoxy(x - 1, y);
    } else if (k == KEY_CTRL_Y) {
      t.clear();
      con_gotoxy(c, y);
      write_fill(width);
      con_gotoxy(c, y);
    } else if (k == 0) {
      const uint8_t scan = kbd_read();
      if (scan == KEY_HOME) {
        con_gotoxy(c, y);
      } else if (scan == KEY_END) {
        con_gotoxy(c + len, y);
      } else if (scan == KEY_INS) {
        insert = !insert;
        if (insert)
          Cursor_Insert();
        else
          Cursor_Overwrite();
      } else if (scan == KEY_DEL) {
        // Delete the character under the cursor; the cursor stays. Behind
        // the text there is nothing to delete, and nothing is written there
        // (behind a full field that would be outside it).
        if (p < len) {
          t.erase(static_cast<size_t>(p), 1);
          Setup_Write_Glyphs(std::string_view(t).substr(static_cast<size_t>(p)));
          con_write(SETUP_FILL);
          con_gotoxy(x, y);
        }
      } else if (scan == KEY_LEFT) {
        if (x > c) con_gotoxy(x - 1, y);
      } else if (scan == KEY_RIGHT) {
        if (x < c + width && x < c + len) con_gotoxy(x + 1, y);
      }
    } else if (k >= 32) {
      if (!(len < width || (!insert && p < len))) continue;
      if (p < len) {
        if (insert)
          t.insert(t.begin() + p, static_cast<char>(k));
        else
          t[static_cast<size_t>(p)] = static_cast<char>(k);
        Setup_Write_Glyphs(std::string_view(t).substr(static_cast<size_t>(p)));
        con_gotoxy(x + 1, y);
      } else {
        con_write(k);
        t.push_back(static_cast<char>(k));
      }
    }
  }
  s = t;
  con_write("\r\n");
  Cursor_Insert();
}

void Setup_Number_Field(int32_t& v, int32_t max, int32_t initial, int width) {
  con_set_attr(SETUP_FIELD_ATTR);
  v = initial;
  std::string e = Long_To_Str(initial);
  con_write(e);
  const int y = con_wherey();
  const int behind = con_wherex();
  write_fill(width - static_cast<int>(e.size()));
  con_gotoxy(behind, y);
  // Characters of e that stand on the screen: after Ctrl-Y the entry is "0"
  // with nothing shown, and Backspace must not walk out of the field.
  int shown = static_cast<int>(e.size());

  for (;;) {
    const uint8_t k = kbd_read();
    if (k == KEY_ENTER) break;
    if (k == KEY_ESC) {
      e.clear();
      break;
    }
    if (k == 0) {
      kbd_read();
    } else if (k == KEY_BS) {
      if (e.empty()) continue;
      if (shown > 0) {
        con_write(KEY_BS);
        con_write(SETUP_FILL);
        con_write(KEY_BS);
        --shown;
      }
      e.pop_back();
    } else if (k == KEY_CTRL_Y) {
      const int x = con_wherex();
      con_gotoxy(x - shown, y);
      write_fill(shown);
      con_gotoxy(x - shown, y);
      shown = 0;
      e.assign(1, '0');
    } else if (k >= '0' && k <= '9') {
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

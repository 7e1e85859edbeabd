// Field entry on the local keyboard and screen, at the cursor, in the current
// attribute. Both routines block in the keyboard read (the platform's wait).
#include <algorithm>
#include <string_view>

#include "common/common.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/waiting.h"

namespace {
constexpr uint8_t kBackspace = 8, kEnter = 13, kCtrlY = 25, kEsc = 27;

void move_to(int x) { con_gotoxy(x, con_wherey()); }
}  // namespace

// A carriage return, line feed, backspace, tab or bell in a text handed in
// (a name from a damaged file) must not move the writing out of its field,
// scroll the screen or ring: those bytes are put as cells.
void Write_Glyphs(std::string_view text) {
  for (char ch : text) {
    uint8_t b = static_cast<uint8_t>(ch);
    if (b == 7 || b == 8 || b == 9 || b == 10 || b == 13) {
      int x = 0, y = 0;
      con_cursor_abs(x, y);
      con_put_cell(x, y, b, con_attr());
      move_to(con_wherex() + 1);
    } else {
      con_write(b);
    }
  }
}

void Line_Input(std::string& s, int width, const std::string& initial) {
  Line_Input_Blank(s, width, initial, ' ');
}

// The field's start column c and the position p in the text are kept here and
// the cursor is put at c + p after every key, so that the editing does not
// depend on where the console left the cursor after writing the field's last
// column. The text never grows past the field width nor past 255 characters.
void Line_Input_Blank(std::string& s, int width, const std::string& initial, uint8_t blank) {
  bool insert = true;
  Cursor_Insert();
  width = std::clamp(width, 0, 0xFFFF);
  const size_t limit = size_t(std::min(width, TEXT_MAX));
  auto blanks = [&](int n) {
    for (int i = 0; i < n; ++i) con_write(blank);
  };

  const int c = con_wherex();
  const int row = con_wherey();
  blanks(width);
  con_gotoxy(c, row);
  std::string t = initial.substr(0, size_t(TEXT_MAX));
  Write_Glyphs(t);
  size_t p = t.size();
  auto place = [&] { con_gotoxy(c + int(p), row); };
  place();

  for (;;) {
    uint8_t k = kbd_read();
    if (k == kEnter) break;
    if (k == kBackspace) {
      if (t.empty()) continue;
      if (p > t.size()) {
        t.pop_back();
        p = t.size();
        place();
        blanks(1);
      } else if (p > 0) {
        t.erase(p - 1, 1);
        --p;
        place();
        Write_Glyphs(std::string_view(t).substr(p));
        blanks(1);
      }
      place();
    } else if (k == kCtrlY) {
      t.clear();
      p = 0;
      place();
      blanks(width);
      place();
    } else if (k >= 32) {
      bool inside = p < t.size();
      if (!(t.size() < limit || (!insert && inside))) continue;
      if (inside) {
        if (insert)
          t.insert(t.begin() + long(p), char(k));
        else
          t[p] = char(k);
        place();
        Write_Glyphs(std::string_view(t).substr(p));
      } else {
        con_write(k);
        t.push_back(char(k));
      }
      ++p;
      place();
    } else if (k == 0) {
      uint8_t scan = kbd_read();
      switch (scan) {
        case KBD_HOME: p = 0; break;
        case KBD_END: p = t.size(); break;
        case KBD_INS:
          insert = !insert;
          if (insert)
            Cursor_Insert();
          else
            Cursor_Overwrite();
          break;
        case KBD_DEL:
          // Behind the text there is nothing to delete, and nothing is
          // written: behind a full field that cell lies outside it.
          if (p < t.size()) {
            t.erase(p, 1);
            place();
            Write_Glyphs(std::string_view(t).substr(p));
            blanks(1);
          }
          break;
        case KBD_LEFT:
          if (p > 0) --p;
          break;
        case KBD_RIGHT:
          if (p < size_t(width) && p < t.size()) ++p;
          break;
        default: break;
      }
      place();
    }
    // Other control characters (Esc among them) mean nothing here.
  }
  s = t;
  con_write('\r');
  con_write('\n');
  Cursor_Insert();
}

// A digit is taken only while the value stays within 0..max (a value too large
// for 32 bits is refused too, rather than read back as -1).
void Number_Input(int32_t& v, int32_t max, int32_t initial) {
  v = initial;
  std::string e = Long_To_Str(initial);
  con_write(e);
  for (;;) {
    uint8_t k = kbd_read();
    if (k == kEnter) break;
    if (k == kEsc) {
      e.clear();
      break;
    }
    if (k == 0) {
      kbd_read();
      continue;
    }
    if (k == kBackspace) {
      if (!e.empty()) {
        move_to(con_wherex() - 1);
        con_write(' ');
        move_to(con_wherex() - 1);
        e.pop_back();
      }
      continue;
    }
    if (k == kCtrlY) {
      int n = int(e.size());
      move_to(con_wherex() - n);
      for (int i = 0; i < n; ++i) con_write(' ');
      move_to(con_wherex() - n);
      e.clear();
      continue;
    }
    if (k < '0' || k > '9') continue;
    if (e == "0" && k == '0') continue;
    if (e.size() >= size_t(TEXT_MAX)) continue;
    int32_t next = Str_To_Long(e + char(k));
    if (next < 0 || next > max) continue;
    con_write(k);
    e.push_back(char(k));
  }
  v = Str_To_Long(e);
}

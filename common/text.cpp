// Text routines. Results never exceed the 255 characters of a text.
#include <algorithm>

#include "common/common.h"

namespace {
// Plain ASCII ranges, independent of the locale: accented letters of code page 437 count as
// non-letters, so Proper_Name upper-cases a letter that follows one.
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
char upper_char(char c) { return is_lower(c) ? char(c - 'a' + 'A') : c; }
// A negative width becomes 0 here, so the callers' conversion to size_t cannot wrap to a huge
// padding length.
int clamp_width(int width) { return std::clamp(width, 0, TEXT_MAX); }
std::string cut(const std::string& s) { return s.size() > size_t(TEXT_MAX) ? s.substr(0, TEXT_MAX) : s; }
}  // namespace

std::string Proper_Name(const std::string& s) {
  std::string t = cut(s);
  // Writing i + 1 < size keeps an empty text out of the loop, where size - 1 would wrap. "o'NEIL
  // bbs" leaves it as "o'neil Bbs" and ends as "O'neil BBS".
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    char c = t[i];
    if (c == '\'' || is_upper(c) || is_lower(c))
      t[i + 1] = Lower_Char(t[i + 1]);
    else
      t[i + 1] = upper_char(t[i + 1]);
  }
  // Upper_Str maps byte for byte, so a position found in its copy is valid in t.
  size_t at = Upper_Str(t).find("BBS");
  if (at != std::string::npos) t.replace(at, 3, "BBS");
  if (!t.empty()) t[0] = upper_char(t[0]);
  return t;
}

std::string Upper_Str(const std::string& s) {
  std::string t = s;
  for (char& c : t) c = upper_char(c);
  return t;
}

char Lower_Char(char c) { return is_upper(c) ? char(c - 'A' + 'a') : c; }

std::string Pad_Right(const std::string& s, int width) {
  std::string t = cut(s);
  size_t w = size_t(clamp_width(width));
  if (t.size() < w) t.append(w - t.size(), ' ');
  return t;
}

std::string Pad_Left(const std::string& s, int width) {
  std::string t = cut(s);
  size_t w = size_t(clamp_width(width));
  if (t.size() < w) t.insert(0, w - t.size(), ' ');
  return t;
}

std::string Zero_Pad_Str(const std::string& s, int width) {
  std::string t = cut(s);
  size_t w = size_t(clamp_width(width));
  if (t.size() < w) t.insert(0, w - t.size(), '0');
  return t;
}

std::string Zero_Pad(int32_t n, int width) { return Zero_Pad_Str(Long_To_Str(n), width); }

std::string Two_Digits(uint16_t n) {
  // n is unsigned, so a single character can only be a digit, never a sign.
  std::string t = Long_To_Str(n);
  return t.size() == 1 ? "0" + t : t;
}

// The door kit's copies of the text and number routines (see text.h).
#include "doorkit/text.h"

#include <algorithm>

namespace dk {

namespace {

bool is_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
// A negative width becomes 0, so the cast to size_t in the padding routines cannot turn it into a
// huge count.
int clamp_width(int width) { return std::clamp(width, 0, TEXT_MAX); }

}  // namespace

std::string Long_To_Str(int32_t n) { return std::to_string(n); }

std::string Pad_Right(const std::string& s, int width) {
  size_t w = static_cast<size_t>(clamp_width(width));
  return s.size() >= w ? s : s + std::string(w - s.size(), ' ');
}

std::string Pad_Left(const std::string& s, int width) {
  size_t w = static_cast<size_t>(clamp_width(width));
  return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}

std::string Zero_Pad(int32_t n, int width) {
  std::string s = Long_To_Str(n);
  size_t w = static_cast<size_t>(clamp_width(width));
  return s.size() >= w ? s : std::string(w - s.size(), '0') + s;
}

std::string Upper_Str(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = upper(c);
  return r;
}

// "o'neil bbs" becomes "O'neil BBS": the loop leaves "o'neil Bbs", and the two steps after it do
// the rest. Bytes above 0x7F are no letters here, so a letter after one is upper-cased.
std::string Proper_Name(const std::string& s) {
  std::string r = s;
  // Each character decides the case of the one after it, as changed so far.
  for (size_t i = 0; i + 1 < r.size(); ++i) {
    auto c = static_cast<uint8_t>(r[i]);
    if (c == '\'' || is_letter(c))
      r[i + 1] = lower(r[i + 1]);
    else
      r[i + 1] = upper(r[i + 1]);
  }
  // Upper_Str keeps every byte in its place, so the index found in its copy fits r. A match inside
  // a word counts too: "rabbs" gives "RaBBS".
  size_t bbs = Upper_Str(r).find("BBS");
  if (bbs != std::string::npos) r.replace(bbs, 3, "BBS");
  if (!r.empty()) r[0] = upper(r[0]);
  return r;
}

int32_t Str_To_Long(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size()) return -1;
  int64_t v = 0;
  if (s[i] == '$') {
    // Hexadecimal: up to 32 bits, read as a signed 32-bit pattern.
    if (++i >= s.size()) return -1;
    for (; i < s.size(); ++i) {
      char c = s[i];
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else
        return -1;
      v = v * 16 + d;
      // Checked after each digit, v stays below 2^36, so a text of any length cannot overflow the
      // int64_t.
      if (v > 0xFFFFFFFFLL) return -1;
    }
    auto bits = static_cast<int32_t>(static_cast<uint32_t>(v));
    // Negated as unsigned, since -$80000000 has no positive int32_t; "-$FFFFFFFF" gives 1.
    return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(bits)) : bits;
  }
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
    // One past the largest int32_t may pass here, because "-2147483648" is valid; without the
    // minus sign the check after the loop refuses it.
    if (v > 2147483648LL) return -1;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return -1;
  return static_cast<int32_t>(v);
}

int16_t Str_To_Int(const std::string& s) {
  // An error stays -1 in 16 bits, while "40000" wraps to -25536.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(Str_To_Long(s))));
}

}  // namespace dk

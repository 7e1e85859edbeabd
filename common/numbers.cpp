// Number conversions. Str_To_Int and Str_To_Long report every error as -1;
// Str_To_Int_Low16 keeps the low 16 bits of a 32-bit value instead.
#include <cmath>
#include <cstdint>

#include "common/common.h"

int16_t Real_To_Int(double r) {
  if (std::isnan(r)) return 0;
  if (r > 32767.0) return 32767;
  if (r < -32768.0) return -32768;
  return int16_t(std::trunc(r));
}

int32_t Real_To_Long(double r) {
  if (std::isnan(r)) return 0;
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483648.0) return INT32_MIN;
  return int32_t(std::trunc(r));
}

int16_t Word_To_Int(uint16_t w) { return w > 32767 ? int16_t(32767) : int16_t(w); }

std::string Long_To_Str(int32_t n) { return std::to_string(n); }

namespace {
// Reads the text as a 32-bit number: optional leading spaces, an optional sign,
// decimal digits or "$" and hexadecimal digits (up to 32 bits, taken as the
// signed value of those bits). Nothing may follow the digits.
bool parse_long(const std::string& s, int32_t& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  bool hex = i < s.size() && s[i] == '$';
  if (hex) ++i;
  if (i >= s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return false;
    v = v * (hex ? 16 : 10) + d;
    if (v > (hex ? int64_t(0xFFFFFFFF) : int64_t(2147483648))) return false;
  }
  if (hex) {
    int32_t bits = int32_t(uint32_t(v));
    out = neg ? int32_t(0u - uint32_t(bits)) : bits;
    return true;
  }
  if (neg) {
    out = int32_t(-v);
    return true;
  }
  if (v > 2147483647) return false;
  out = int32_t(v);
  return true;
}
}  // namespace

int32_t Str_To_Long(const std::string& s) {
  int32_t v;
  return parse_long(s, v) ? v : -1;
}

int16_t Str_To_Int(const std::string& s) {
  int32_t v;
  if (!parse_long(s, v) || v < -32768 || v > 32767) return -1;
  return int16_t(v);
}

int16_t Str_To_Int_Low16(const std::string& s) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(Str_To_Long(s))));
}

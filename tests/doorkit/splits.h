#pragma once
// Feeding a machine a fixture whole and split: the input machines of the
// caller's line must give the same result however the bytes arrive.
#include <string>
#include <vector>

// Every way of cutting `in` once (including not at all, at 0), and byte by
// byte: each entry is the list of pieces to feed in order.
inline std::vector<std::vector<std::string>> EverySplit(const std::string& in) {
  std::vector<std::vector<std::string>> ways;
  for (size_t i = 0; i <= in.size(); ++i) ways.push_back({in.substr(0, i), in.substr(i)});
  std::vector<std::string> bytes;
  for (char c : in) bytes.emplace_back(1, c);
  ways.push_back(bytes);
  return ways;
}

// Shows control bytes in a failure message.
inline std::string Visible(const std::string& s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

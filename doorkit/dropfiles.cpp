// The drop-file layouts a BBS hands a door, DORINFOn.DEF (twelve lines),
// DOOR.SYS (of which lines 1-20 are used) and DOOR32.SYS (eleven lines), and
// the table of formats.
// A file that ends early reads as empty lines, so missing texts are empty and
// missing numbers 0; no field is ever read past its line.
#include "doorkit/dropfiles.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/common.h"

namespace {

const DropFormat kDropFormats[] = {
    {0, "DORINFO%d.DEF", ReadDorinfo},
    {'!', "DOOR.SYS", ReadDoorSys},
    {'3', "DOOR32.SYS", ReadDoor32Sys},
};

// The run time's "Invalid numeric format".
constexpr int kInvalidNumber = 106;

DropRead Refused(int run_error) {
  DropRead r;
  r.run_error = run_error;
  return r;
}

// Line n (1-based) of the file, empty when the file is shorter.
const std::string& Line(const std::vector<std::string>& lines, size_t n) {
  static const std::string kEmpty;
  return n >= 1 && n <= lines.size() ? lines[n - 1] : kEmpty;
}

// A text field of the file: control bytes (0-31) are dropped, then the text
// is cut to its 50 characters. The names and the location are shown to the
// caller and on the local screen inside fixed fields; a CR, BS or ESC from a
// damaged or hostile file would move the writing out of its field there, or
// send the caller's terminal a command. Code-page-437 letters (128-255) stay.
std::string Text50(const std::string& line) {
  std::string s;
  for (char c : line) {
    if (static_cast<uint8_t>(c) >= 32) s += c;
    if (s.size() == 50) break;
  }
  return s;
}

// The number at the start of a line: leading blanks skipped, the token runs
// to the next blank, the rest of the line is skipped. A blank line reads as 0.
std::string NumberToken(const std::string& line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  size_t end = line.find_first_of(" \t", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Whole number; nothing for a token that is not one, or one beyond 32 bits.
std::optional<int64_t> ReadInteger(const std::string& line) {
  std::string token = NumberToken(line);
  if (token.empty()) return 0;
  const char* first = token.data();
  const char* last = first + token.size();
  if (*first == '+') ++first;
  int64_t value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last || first == last || value > INT32_MAX ||
      value < INT32_MIN) {
    return std::nullopt;
  }
  return value;
}

// Decimal number with an optional fraction and exponent ("30", "12.5");
// nothing for a token that is not one, or one beyond the range of a double.
std::optional<double> ReadReal(const std::string& line) {
  std::string token = NumberToken(line);
  if (token.empty()) return 0.0;
  const char* first = token.data();
  const char* last = first + token.size();
  if (*first == '+') ++first;
  // from_chars would also take "inf" and "nan"; a drop file holds digits.
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.')) {
    return std::nullopt;
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

// "COM1" or "COM1:": the fourth character as a digit. A shorter line, or one
// whose fourth character is no digit, gives 0: local operation, as "COM0".
int ComPortOf(const std::string& line) {
  if (line.size() < 4 || !std::isdigit(static_cast<unsigned char>(line[3]))) return 0;
  return line[3] - '0';
}

// The caller's speed is kept whole (115200 is 115200); a damaged file's
// figure stays within what the status bar and the speed floor compare, and a
// negative one reads as none given.
constexpr uint32_t kBaudMax = INT32_MAX;
uint32_t Baud(int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, kBaudMax)); }

// "2400 BAUD,N,8,1": the leading digits.
uint32_t LeadingDigits(const std::string& line) {
  size_t i = line.find_first_not_of(' ');
  int64_t value = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
    value = std::min<int64_t>(value * 10 + (line[i] - '0'), kBaudMax);
    ++i;
  }
  return Baud(value);
}

// 16-bit fields keep the low 16 bits of what the file holds.
unsigned Low16(int64_t v) { return static_cast<unsigned>(static_cast<uint16_t>(v)); }

}  // namespace

DropRead ReadDorinfo(const std::vector<std::string>& lines) {
  const std::optional<int64_t> level = ReadInteger(Line(lines, 11));
  const std::optional<double> minutes = ReadReal(Line(lines, 12));
  if (!level || !minutes) return Refused(kInvalidNumber);
  DropRead r;
  DropInfo& d = r.info;
  d.bbs_name = Text50(Line(lines, 1));
  d.sysop_first_name = Text50(Line(lines, 2));
  d.sysop_last_name = Text50(Line(lines, 3));
  d.com_port = ComPortOf(Line(lines, 4));
  d.baud_rate = LeadingDigits(Line(lines, 5));
  d.user_first_name = Text50(Line(lines, 7));
  d.user_last_name = Text50(Line(lines, 8));
  d.user_location = Text50(Line(lines, 9));
  const std::string& graphics = Line(lines, 10);
  d.ansi = !graphics.empty() && (graphics[0] == '1' || graphics[0] == '3');
  d.security_level = static_cast<int>(Low16(*level));
  d.time_allowed = *minutes * 60;
  return r;
}

DropRead ReadDoorSys(const std::vector<std::string>& lines) {
  const std::optional<int64_t> baud = ReadInteger(Line(lines, 2));
  const std::optional<int64_t> level = ReadInteger(Line(lines, 15));
  const std::optional<double> seconds = ReadReal(Line(lines, 18));
  if (!baud || !level || !seconds) return Refused(kInvalidNumber);
  DropRead r;
  DropInfo& d = r.info;
  d.whole_names = true;
  d.com_port = ComPortOf(Line(lines, 1));
  d.baud_rate = Baud(*baud);
  d.user_name = Text50(Line(lines, 10));
  d.user_location = Text50(Line(lines, 11));
  d.security_level = static_cast<int>(Low16(*level));
  d.time_allowed = *seconds;
  d.ansi = Line(lines, 20) == "GR";
  // The node (line 4) counts when the command line gives none.
  const std::optional<int64_t> node = ReadInteger(Line(lines, 4));
  if (node && *node >= 1 && *node <= 0xFFFF) d.node = static_cast<int>(*node);
  return r;
}

// DOOR32.SYS, line by line: comm type (0 local, 1 serial, 2 telnet), comm
// handle, baud rate, BBS software and version, user record number, real name,
// alias, security level, minutes left, emulation (0 ASCII, 1 ANSI, 2 Avatar,
// 3 RIP, 4 Max Graphics), node number.
DropRead ReadDoor32Sys(const std::vector<std::string>& lines) {
  const std::optional<int64_t> type = ReadInteger(Line(lines, 1));
  const std::optional<int64_t> baud = ReadInteger(Line(lines, 3));
  const std::optional<int64_t> level = ReadInteger(Line(lines, 8));
  const std::optional<double> minutes = ReadReal(Line(lines, 9));
  if (!type || !baud || !level || !minutes) return Refused(kInvalidNumber);
  DropRead r;
  DropInfo& d = r.info;
  d.whole_names = true;
  d.comm_type = static_cast<int>(*type);
  if (*type != 0) {
    // Serial and telnet callers are remote, as DOOR.SYS's "COM1:". The handle
    // must be a descriptor number: a blank or missing one names no line
    // rather than standard input and output, which "0" does, and so does any
    // negative number (BBSes that run doors on stdio write -1).
    d.com_port = 1;
    const std::optional<int64_t> handle = ReadInteger(Line(lines, 2));
    const bool known = *type == 1 || *type == 2;
    d.comm_handle = known && handle && !NumberToken(Line(lines, 2)).empty()
                        ? static_cast<int>(std::max<int64_t>(*handle, 0))
                        : DROP_HANDLE_BAD;
  }
  d.baud_rate = Baud(*baud);
  // The BBS software (line 4) is not the BBS's name, which the door's own
  // configuration gives; the record number (line 5) means nothing here.
  const std::string real_name = Text50(Line(lines, 6));
  d.user_name = real_name.empty() ? Text50(Line(lines, 7)) : real_name;
  d.security_level = static_cast<int>(Low16(*level));
  // At most a day: a larger time is a damaged file, and a negative one is
  // none left.
  d.time_allowed = std::clamp(*minutes, 0.0, 24.0 * 60) * 60;
  const std::optional<int64_t> emulation = ReadInteger(Line(lines, 10));
  d.ansi = emulation && *emulation >= 1 && *emulation <= 4;
  const std::optional<int64_t> node = ReadInteger(Line(lines, 11));
  if (node && *node >= 1 && *node <= 0xFFFF) d.node = static_cast<int>(*node);
  return r;
}

std::span<const DropFormat> DropFormats() { return kDropFormats; }

const DropFormat* DropFormatFor(char option) {
  if (option == 0) return nullptr;
  for (const DropFormat& f : kDropFormats) {
    if (f.option == option) return &f;
  }
  return nullptr;
}

const DropFormat& DefaultDropFormat() { return kDropFormats[0]; }

std::string DropFileName(const DropFormat& format, int node) {
  std::string name = format.name;
  size_t at = name.find("%d");
  if (at != std::string::npos) name.replace(at, 2, Long_To_Str(node));
  return name;
}

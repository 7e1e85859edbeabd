// The two drop-file layouts a BBS hands a door: DORINFOn.DEF (twelve lines)
// and DOOR.SYS (of which lines 1-20 are used). Lines are already split (CR LF or LF). A file that
// ends early reads as empty lines, so missing texts are empty and missing
// numbers 0; no field is ever read past its line.
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "doorkit/doorkit.h"
#include "platform/program.h"

namespace {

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
  }
  return s.substr(0, 50);
}

// The number at the start of a line: leading blanks skipped, the token runs
// to the next blank, the rest of the line is skipped. A blank line reads as 0.
// A token that is not a number is the run-time error "Invalid numeric format".
std::string NumberToken(const std::string& line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  size_t end = line.find_first_of(" \t", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Whole number; a value beyond 32 bits is not a number either.
int64_t ReadInteger(const std::string& line) {
  std::string token = NumberToken(line);
  if (token.empty()) return 0;
  const char* first = token.data();
  const char* last = first + token.size();
  if (*first == '+') ++first;
  int64_t value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last || first == last || value > INT32_MAX ||
      value < INT32_MIN) {
    prog_run_error(106);
  }
  return value;
}

// Decimal number with an optional fraction and exponent ("30", "12.5").
double ReadReal(const std::string& line) {
  std::string token = NumberToken(line);
  if (token.empty()) return 0;
  const char* first = token.data();
  const char* last = first + token.size();
  if (*first == '+') ++first;
  // from_chars would also take "inf" and "nan"; a drop file holds digits.
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.')) {
    prog_run_error(106);
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec != std::errc() || ptr != last) prog_run_error(106);
  return value;
}

// "COM1" or "COM1:": the fourth character as a digit. A shorter line, or one
// whose fourth character is no digit, gives 0: local operation, as "COM0".
int ComPortOf(const std::string& line) {
  if (line.size() < 4 || !std::isdigit(static_cast<unsigned char>(line[3]))) return 0;
  return line[3] - '0';
}

// 16-bit fields keep the low 16 bits of what the file holds.
unsigned Low16(int64_t v) { return static_cast<unsigned>(static_cast<uint16_t>(v)); }

}  // namespace

void ReadDorinfo(const std::vector<std::string>& lines) {
  BbsName = Text50(Line(lines, 1));
  SysopFirstName = Text50(Line(lines, 2));
  SysopLastName = Text50(Line(lines, 3));
  ComPort = ComPortOf(Line(lines, 4));
  // "2400 BAUD,N,8,1": the leading digits; above 65535 only the low 16 bits.
  {
    const std::string& baud = Line(lines, 5);
    size_t i = baud.find_first_not_of(' ');
    unsigned value = 0;
    while (i < baud.size() && std::isdigit(static_cast<unsigned char>(baud[i]))) {
      value = (value * 10 + static_cast<unsigned>(baud[i] - '0')) & 0xFFFF;
      ++i;
    }
    BaudRate = value;
  }
  UserFirstName = Text50(Line(lines, 7));
  UserLastName = Text50(Line(lines, 8));
  UserLocation = Text50(Line(lines, 9));
  const std::string& graphics = Line(lines, 10);
  AnsiEnabled = !graphics.empty() && (graphics[0] == '1' || graphics[0] == '3');
  SecurityLevel = static_cast<int>(Low16(ReadInteger(Line(lines, 11))));
  TimeAllowed = ReadReal(Line(lines, 12)) * 60;
}

void ReadDoorSys(const std::vector<std::string>& lines) {
  ComPort = ComPortOf(Line(lines, 1));
  BaudRate = Low16(ReadInteger(Line(lines, 2)));
  UserName = Text50(Line(lines, 10));
  UserLocation = Text50(Line(lines, 11));
  SecurityLevel = static_cast<int>(Low16(ReadInteger(Line(lines, 15))));
  TimeAllowed = ReadReal(Line(lines, 18));
  AnsiEnabled = Line(lines, 20) == "GR";
}

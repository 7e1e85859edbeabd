// The caller's input normalised (see callerinput.h for the table). The held
// bytes are always a prefix of one of ESC O x, ESC [ digits ; digits R or a
// device attributes reply, so deciding is a look at the held text and the
// next byte.
#include "doorkit/callerinput.h"

namespace {

constexpr char ESC = 27;
constexpr size_t kDigitsMax = 4;  // per number of a cursor report; longer is not one
constexpr size_t kAttributesMax = 48;  // held bytes of a device attributes reply

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where a held "ESC [" sequence stands: digits of the row, then ';', then
// digits of the column.
struct ReportShape {
  size_t row_digits = 0, col_digits = 0;
  bool semicolon = false;
};

ReportShape ShapeOf(const std::string& held) {
  ReportShape s;
  for (size_t i = 2; i < held.size(); ++i) {
    if (held[i] == ';') s.semicolon = true;
    else if (s.semicolon) ++s.col_digits;
    else ++s.row_digits;
  }
  return s;
}

int NumberAt(const std::string& text, size_t& i) {
  int n = 0;
  while (i < text.size() && IsDigit(text[i])) n = n * 10 + (text[i++] - '0');
  return n;
}

void ReportArrived(CallerInput& m) {
  if (!m.probe_waiting) return;  // a late or unasked report: dropped
  size_t i = 2;
  m.report_row = NumberAt(m.held, i);
  ++i;
  m.report_col = NumberAt(m.held, i);
  m.has_report = true;
  m.probe_waiting = false;
}

// ESC [ ? or ESC [ =: the rest can only be a device attributes reply.
bool AttributesLead(const std::string& held) {
  return held.size() > 2 && (held[2] == '?' || held[2] == '=');
}

void AttributesArrived(CallerInput& m) {
  if (!m.attributes_waiting) return;  // late or unasked: dropped
  m.has_attributes = true;
  m.attributes_vt = m.held[2] == '?';
  m.attributes_waiting = false;
}

// The byte after a held "ESC O": true when it completes a key.
bool ApplicationKey(char c, std::string& keys) {
  char final = 0;
  switch (c) {
    case 'A': case 'B': case 'C': case 'D': case 'H': final = c; break;
    case 'F': final = 'K'; break;
    default: return false;
  }
  keys += ESC;
  keys += '[';
  keys += final;
  return true;
}

// Takes `c` into the held sequence. False when `c` does not continue it; the
// caller then releases the held bytes and takes `c` afresh.
bool Continue(CallerInput& m, char c, std::string& keys) {
  if (m.held.size() == 1) {
    if (c != 'O' && c != '[') return false;
    m.held += c;
    return true;
  }
  if (m.held[1] == 'O') {
    if (!ApplicationKey(c, keys)) return false;
    m.held.clear();
    return true;
  }
  if (m.held.size() == 2 && (c == '?' || c == '=')) {
    m.held += c;
    return true;
  }
  if (AttributesLead(m.held)) {
    if (c == 'c') {
      AttributesArrived(m);
      m.held.clear();
      return true;
    }
    if (!(IsDigit(c) || c == ';') || m.held.size() >= kAttributesMax) return false;
    m.held += c;
    return true;
  }
  ReportShape s = ShapeOf(m.held);
  if (c == 'c' && s.row_digits > 0 && (!s.semicolon || s.col_digits > 0)) {
    AttributesArrived(m);
    m.held.clear();
    return true;
  }
  if (IsDigit(c)) {
    size_t& digits = s.semicolon ? s.col_digits : s.row_digits;
    if (digits >= kDigitsMax) return false;
    m.held += c;
    return true;
  }
  if (c == ';' && !s.semicolon && s.row_digits > 0) {
    m.held += c;
    return true;
  }
  if (c == 'R' && s.semicolon && s.col_digits > 0) {
    ReportArrived(m);
    m.held.clear();
    return true;
  }
  return false;
}

void Ground(CallerInput& m, char c, std::string& keys) {
  bool paired = m.after_cr;
  m.after_cr = false;
  if (paired && (c == 0 || c == '\n')) return;  // the second half of an Enter
  switch (c) {
    case '\r':
      keys += '\r';
      m.after_cr = true;
      break;
    case '\n': keys += '\r'; break;
    case 0x7F: keys += '\b'; break;
    case ESC: m.held = ESC; break;
    default: keys += c; break;
  }
}

}  // namespace

void CallerInputReset(CallerInput& m) { m = CallerInput(); }

void CallerInputFeed(CallerInput& m, std::string_view bytes, std::string& keys) {
  for (char c : bytes) {
    if (!m.held.empty()) {
      if (Continue(m, c, keys)) continue;
      keys += m.held;
      m.held.clear();
    }
    Ground(m, c, keys);
  }
}

bool CallerInputHolding(const CallerInput& m) { return !m.held.empty() || m.after_cr; }

void CallerInputRelease(CallerInput& m, std::string& keys) {
  keys += m.held;
  m.held.clear();
  m.after_cr = false;
}

void CallerInputAwait(CallerInput& m, bool report, bool attributes) {
  m.probe_waiting = report;
  m.attributes_waiting = attributes;
  if (report) m.has_report = false;
  if (attributes) m.has_attributes = false;
}

bool CallerInputTakeAttributes(CallerInput& m, bool& vt) {
  if (!m.has_attributes) return false;
  vt = m.attributes_vt;
  m.has_attributes = false;
  return true;
}

void CallerInputPurge(CallerInput& m) {
  m.held.clear();
  m.after_cr = false;
  m.has_report = m.has_attributes = false;
}

bool CallerInputTakeReport(CallerInput& m, int& row, int& col) {
  if (!m.has_report) return false;
  row = m.report_row;
  col = m.report_col;
  m.has_report = false;
  return true;
}

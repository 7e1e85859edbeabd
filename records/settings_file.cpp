/*
 * Reads and edits settings text held in memory. A table pairs a setting's name with a function
 * that checks a value and stores it; decoding and changing both go through that table, so a value
 * is judged by the same rule in either. The text is split into views that keep each line's own
 * ending, which lets a change copy the other lines byte for byte. A changed text is decoded again
 * before it is handed out.
 */
#include "records/settings_file.h"

#include <algorithm>
#include <cctype>

namespace {

// The cast is needed because tolower is undefined for negative values other than EOF, which bytes
// from 128 up would be where char is signed.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One line of the text: its bytes without the end, and the end as written
// ("\r\n", "\n" or "" for a last line without one).
struct TextLine {
  std::string_view body;
  std::string_view end;
};

// Body and end joined give back the text exactly, which ChangeSetting relies on: "a\r\nb" becomes
// {"a", "\r\n"} and {"b", ""}. The views point into `text`, so its bytes must outlive the result.
// A CR in the middle of a line stays in the body, where DecodeSettings refuses it.
std::vector<TextLine> Lines(std::string_view text) {
  std::vector<TextLine> lines;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = lf == std::string_view::npos ? text : text.substr(0, lf + 1);
    text.remove_prefix(line.size());
    size_t end = line.size();
    if (end > 0 && line[end - 1] == '\n') --end;
    if (end > 0 && line[end - 1] == '\r') --end;
    lines.push_back({line.substr(0, end), line.substr(end)});
  }
  return lines;
}

// Only the first character after the indent counts. A '#' further on belongs to the value: "league
// = A # B" gives the name "A # B".
bool IsComment(std::string_view body) {
  const std::string_view t = Trim(body);
  return t.empty() || t.front() == '#' || t.front() == ';';
}

// Compares the whole value, so spaces around it must already be gone. An empty value is neither
// yes nor no.
std::optional<bool> YesOrNo(std::string_view value) {
  const std::string v = Lower(value);
  if (v == "yes" || v == "on" || v == "true" || v == "1") return true;
  if (v == "no" || v == "off" || v == "false" || v == "0") return false;
  return std::nullopt;
}

// A league or board name: printable, at most 40 characters (the league
// table's field), no leading or trailing space (the line is trimmed anyway).
std::string TakeName(std::string_view value, std::string& into) {
  if (value.size() > SETTINGS_LEAGUE_NAME_MAX) return "longer than 40 characters";
  into = std::string(value);
  return "";
}

std::string TakePath(std::string_view value, std::string& into) {
  if (value.size() > SETTINGS_PATH_MAX) return "longer than 4096 characters";
  into = std::string(value);
  return "";
}

// One known setting: its name and how its value is taken into the values;
// the refusal's text when the value is not one it takes.
struct Setting {
  const char* name;
  std::string (*take)(std::string_view value, GameSettings& into);
};

// A new setting needs a row here to be decoded or changed. Names must be in lower case, because
// Known lowers only the name it is asked for.
const Setting kSettings[] = {
    {"shared",
     [](std::string_view value, GameSettings& into) -> std::string {
       const std::optional<bool> v = YesOrNo(value);
       if (!v) return "not yes or no";
       into.shared = *v;
       return "";
     }},
    {"league", [](std::string_view v, GameSettings& into) { return TakeName(v, into.league); }},
    {"league_board", [](std::string_view v, GameSettings& into) { return TakeName(v, into.league_board); }},
    {"league_outbound", [](std::string_view v, GameSettings& into) { return TakePath(v, into.league_outbound); }},
    {"league_inbound", [](std::string_view v, GameSettings& into) { return TakePath(v, into.league_inbound); }},
    {"league_key", [](std::string_view v, GameSettings& into) { return TakePath(v, into.league_key); }},
    {"league_members", [](std::string_view v, GameSettings& into) { return TakePath(v, into.league_members); }},
    {"league_hub",
     [](std::string_view value, GameSettings& into) -> std::string {
       const std::optional<bool> v = YesOrNo(value);
       if (!v) return "not yes or no";
       into.league_hub = *v;
       return "";
     }},
};

// The pointer leads into the static table, so two spellings of one name give the same pointer and
// can be compared by it.
const Setting* Known(std::string_view name) {
  const std::string n = Lower(name);
  for (const Setting& s : kSettings)
    if (n == s.name) return &s;
  return nullptr;
}

std::string LineRefusal(size_t number, const std::string& why) { return "line " + std::to_string(number) + ": " + why; }

}  // namespace

// Later '=' signs stay in the value: "a = b=c" gives "a" and "b=c". An empty name is passed on,
// and DecodeSettings refuses it.
std::optional<std::pair<std::string, std::string>> SplitSettingAssignment(std::string_view text) {
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::make_pair(std::string(Trim(text.substr(0, eq))), std::string(Trim(text.substr(eq + 1))));
}

SettingsRead DecodeSettings(std::string_view text) {
  SettingsRead read;
  if (text.size() > SETTINGS_MAX_BYTES) {
    read.refusal = "larger than " + std::to_string(SETTINGS_MAX_BYTES) + " bytes";
    return read;
  }
  // Filled apart from `read`, so that a refusal on a later line returns the defaults and not the
  // settings taken so far.
  GameSettings values;
  std::vector<std::string> unknown, unknown_lower;
  const std::vector<TextLine> lines = Lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view body = lines[i].body;
    // A control byte (a NUL of a binary file, a lone CR) says the file is
    // not the text it should be.
    if (std::any_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) < 32 && c != '\t'; })) {
      read.refusal = LineRefusal(i + 1, "holds a control character");
      return read;
    }
    if (IsComment(body)) continue;
    const auto pair = SplitSettingAssignment(body);
    if (!pair || pair->first.empty()) {
      read.refusal = LineRefusal(i + 1, "not a setting (name = value)");
      return read;
    }
    const auto& [name, value] = *pair;
    if (const Setting* s = Known(name)) {
      // A repeated name simply overwrites the earlier value, but each of its lines must be
      // acceptable by itself.
      const std::string why = s->take(value, values);
      if (!why.empty()) {
        read.refusal = LineRefusal(i + 1, name + " = " + value + ": " + why);
        return read;
      }
    } else if (std::find(unknown_lower.begin(), unknown_lower.end(), Lower(name)) == unknown_lower.end()) {
      // The lower-case list finds repeats while the other keeps the spelling: "Foo" and then "foo"
      // are listed once, as "Foo".
      unknown_lower.push_back(Lower(name));
      unknown.push_back(name);
    }
  }
  read.values = values;
  read.unknown = std::move(unknown);
  return read;
}

// Checks the name and value first, then copies the text line by line, replacing the value wherever
// the setting is named. If no line named it, an assignment is added at the end.
SettingsChange ChangeSetting(std::string_view text, std::string_view name, std::string_view value) {
  SettingsChange change;
  const Setting* s = Known(name);
  if (!s) {
    change.refusal = std::string(name) + ": not a setting";
    return change;
  }
  // Takes the value only to test it; its contents are not used.
  GameSettings scratch;
  if (const std::string why = s->take(value, scratch); !why.empty()) {
    change.refusal = std::string(name) + " = " + std::string(value) + ": " + why;
    return change;
  }
  // Uses the table's spelling, so asking for "LEAGUE" adds a line that begins with "league".
  const std::string assignment = std::string(s->name) + " = " + std::string(value);
  bool replaced = false;
  std::string out;
  std::string_view last_end = "\n";
  for (const TextLine& line : Lines(text)) {
    // A commented-out assignment is not a match and is copied unchanged.
    const auto pair = IsComment(line.body) ? std::nullopt : SplitSettingAssignment(line.body);
    if (pair && Known(pair->first) == s) {
      // The line keeps its indent and its name as written.
      const size_t eq = line.body.find('=');
      std::string_view before = line.body.substr(0, eq);
      out += std::string(before);
      // Only a missing space is added: "  League=Old" set to "New" becomes "  League = New", and
      // "League = Old" does not gain a second space before the '='.
      if (before.empty() || before.back() != ' ') out += ' ';
      out += "= " + std::string(value);
      replaced = true;
    } else {
      out += std::string(line.body);
    }
    out += std::string(line.end);
    // Remembers the latest complete line end, so a line added to a CR LF file also ends in CR LF;
    // a text without any falls back to LF.
    if (!line.end.empty() && line.end.back() == '\n') last_end = line.end;
  }
  if (!replaced) {
    // A last line without its end gets one: LF after a lone CR, otherwise
    // the file's own.
    if (!out.empty() && out.back() == '\r')
      out += '\n';
    else if (!out.empty() && out.back() != '\n')
      out += std::string(last_end);
    out += assignment + std::string(last_end);
  }
  // Besides damage on other lines, this catches a text that the change has made larger than
  // SETTINGS_MAX_BYTES.
  const SettingsRead again = DecodeSettings(out);
  if (!again.refusal.empty()) {
    change.refusal = again.refusal;
    return change;
  }
  change.text = std::move(out);
  return change;
}

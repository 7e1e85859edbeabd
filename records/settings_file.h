#pragma once
// "PLGR.INI", the game directory's settings that "PLGR.CFG" has no room for:
// plain text beside it, one `name = value` a line. Blank lines and lines
// that begin with '#' or ';' are comments; names are matched without regard
// to letter case and spaces around the name and the value do not count.
// Names this version does not know are kept (a later version's settings, a
// SysOp's own) and listed for the SysOp; a known name given twice takes its
// last value. Nothing here opens a file: the text comes in, the values or a
// refusal go out, and the setup program's change comes back as the new text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* SETTINGS_FILE_NAME = "PLGR.INI";
// More than any hand-written settings file holds; a larger file is refused
// unread.
inline constexpr size_t SETTINGS_MAX_BYTES = 64 * 1024;

struct GameSettings {
  // Several nodes play in this game directory at once, each holding a node
  // file of its own node number.
  bool shared = false;
  // The inter-BBS league this board plays in ("" when none: no league
  // screen, nothing for the league tool to do), and this board's name in it.
  std::string league;
  std::string league_board;
  // The mailer's file boxes: packets are written into the outbound directory
  // and taken from the inbound one. Paths, relative to the game directory
  // unless they start with '/'.
  std::string league_outbound;
  std::string league_inbound;
  // This board's secret signing key (made by the league tool, mode 0600) and
  // the coordinator's list of the league's members and their public keys.
  std::string league_key;
  std::string league_members;
  // This board is the league's hub: what it imports it also sends on.
  bool league_hub = false;
};

// The longest league or board name (the league table's board field).
inline constexpr size_t SETTINGS_LEAGUE_NAME_MAX = 40;
inline constexpr size_t SETTINGS_PATH_MAX = 4096;

struct SettingsRead {
  GameSettings values;
  std::vector<std::string> unknown;  // names not known, as written, each once
  std::string refusal;               // why the text cannot be used; "" when it can
};

// The settings a text holds. A refusal ("line 3: ...") leaves `values` at
// their defaults and `unknown` empty: a damaged file is used not at all
// rather than in part.
SettingsRead DecodeSettings(std::string_view text);

// `text` with `name` set to `value`: the value of every line naming it is
// replaced (its comments, the other lines and their line ends kept as they
// are), or a line "name = value" is added at the end. A refusal when the name
// is not a setting, the value not one it takes, or the new text would not
// decode (the file is damaged elsewhere).
struct SettingsChange {
  std::string text;
  std::string refusal;  // "" when `text` is the new file
};
SettingsChange ChangeSetting(std::string_view text, std::string_view name, std::string_view value);

// "name=value" split at its first '=', both trimmed; nothing without one.
std::optional<std::pair<std::string, std::string>> SplitSettingAssignment(std::string_view text);

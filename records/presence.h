#pragma once
// Who is playing on a node of a game directory that several nodes share: a
// small text file beside the node's node file ("PLGR0012.WHO" beside
// "PLGR0012.FLG"), put in place whole by each door when its caller comes in,
// at each level change and at the end of a game, and removed when the door
// ends. Other doors' main menus read it to show who else is playing. Five
// lines, each ended by CR LF:
//
//   PLGRWHO1       the tag and the layout's version
//   12             node number, 1..65535
//   John Smith     the caller's name, at most 40 characters
//   3              the level being played, 0 while the caller is not in a game
//   1230           the score as of that level's start
//
// A file that a door killed outright left behind counts only while that
// node's node file is still held (the next door of that node writes it anew).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr const char* PRESENCE_SUFFIX = ".WHO";
inline constexpr int PRESENCE_NAME_MAX = 40;
// The most bytes a reader takes: the five lines at their longest, with room.
inline constexpr size_t PRESENCE_MAX_BYTES = 128;

struct Presence {
  uint16_t node = 0;
  std::string name;   // at most 40 characters, no control bytes
  int32_t level = 0;  // 0: not in a game
  int32_t score = 0;
};

// The file's bytes; the name is cut to its field and its control bytes left
// out, so that what is written always reads back.
std::string EncodePresence(const Presence& who);
// The bytes as a Presence, or nothing: another tag, fewer than five lines, a
// node outside 1..65535, a level or score that is not a whole number of
// 32-bit range (a level below 0 too), more than PRESENCE_MAX_BYTES. A name
// longer than its field is cut, its control bytes left out.
std::optional<Presence> DecodePresence(std::span<const uint8_t> bytes);

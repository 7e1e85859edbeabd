#pragma once
// A saved-game record's 104 bytes as a test writes them into PLGRSAVE.DAT:
// the name (length byte and text), then level, lives and difficulty (1..3)
// in the last three bytes. `length`, when given, overrides the length byte.
#include <string>

inline std::string SavedGameBytes(const std::string& name, int level, int lives, int difficulty,
                                  int length = -1) {
  std::string r(104, '\0');
  r[0] = static_cast<char>(length >= 0 ? length : int(name.size()));
  r.replace(1, name.size(), name);
  r[101] = static_cast<char>(level);
  r[102] = static_cast<char>(lives);
  r[103] = static_cast<char>(difficulty);
  return r;
}

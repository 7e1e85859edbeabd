#pragma once
// What a caller's terminal receives, written out byte for byte: the expected
// values of the tests, kept apart from the kit's own tables so that a wrong
// entry there shows. The cursor's position, the colour commands for PC
// colours 0-15 (0 is the plain reset) and the two backgrounds the game uses.
#include <string>

inline std::string Esc(const std::string& s) { return "\x1b" + s; }
// ESC "[" y ";" x "H".
inline std::string At(int x, int y) {
  return Esc("[" + std::to_string(y) + ";" + std::to_string(x) + "H");
}
// True when the stream so far ends with `tail`.
inline bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

inline const std::string ANSI_RESET = "\x1b[0m";
inline const std::string ANSI_BLUE = "\x1b[0;34m";
inline const std::string ANSI_GREEN = "\x1b[0;32m";
inline const std::string ANSI_CYAN = "\x1b[0;36m";
inline const std::string ANSI_RED = "\x1b[0;31m";
inline const std::string ANSI_MAGENTA = "\x1b[0;35m";
inline const std::string ANSI_BROWN = "\x1b[0;33m";
inline const std::string ANSI_LIGHT_GREY = "\x1b[0;37m";
inline const std::string ANSI_DARK_GREY = "\x1b[1;30m";
inline const std::string ANSI_LIGHT_BLUE = "\x1b[1;34m";
inline const std::string ANSI_LIGHT_GREEN = "\x1b[1;32m";
inline const std::string ANSI_LIGHT_CYAN = "\x1b[1;36m";
inline const std::string ANSI_LIGHT_RED = "\x1b[1;31m";
inline const std::string ANSI_LIGHT_MAGENTA = "\x1b[1;35m";
inline const std::string ANSI_YELLOW = "\x1b[1;33m";
inline const std::string ANSI_WHITE = "\x1b[1;37m";
inline const std::string ANSI_ON_BLACK = "\x1b[40m";
inline const std::string ANSI_ON_BLUE = "\x1b[44m";

#pragma once
// The DORINFO1.DEF a test hands the door: twelve lines, each field as the
// test wants it, CR LF ended. The defaults are a remote caller with ANSI,
// John Smith on COM1 at 38400 baud, ten security, thirty minutes.
#include <string>
#include <vector>

struct DorinfoFields {
  std::string bbs = "The Door BBS", sysop_first = "Admin", sysop_last = "Sysop";
  std::string com = "COM1", baud = "38400";
  std::string user_first = "John", user_last = "Smith", location = "Springfield";
  std::string graphics = "1", security = "10", minutes = "30";
};

inline std::vector<std::string> DorinfoFileLines(const DorinfoFields& f) {
  return {f.bbs,      f.sysop_first, f.sysop_last, f.com,      f.baud + " BAUD,N,8,1",
          " 0",       f.user_first,  f.user_last,  f.location, f.graphics,
          f.security, f.minutes};
}

inline std::string DorinfoText(const DorinfoFields& f = {}) {
  std::string s;
  for (const std::string& l : DorinfoFileLines(f)) s += l + "\r\n";
  return s;
}

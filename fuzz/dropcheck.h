#pragma once
// What every drop-file reader promises whatever the file holds: a refusal is
// "Invalid numeric format" (106) or nothing, and every text it gives is at most
// 50 characters with no control byte, so that it stays inside its field on the
// caller's and the SysOp's screens; the caller's speed stays a positive 32-bit
// number.
#include <cstdlib>
#include <string>

#include "doorkit/dropfiles.h"

inline void CheckDropText(const std::string& s) {
  if (s.size() > 50) std::abort();
  for (char c : s)
    if (static_cast<unsigned char>(c) < 32) std::abort();
}

inline void CheckDropRead(const DropRead& r) {
  if (r.run_error != 0 && r.run_error != 106) std::abort();
  if (r.run_error != 0) return;
  const DropInfo& i = r.info;
  for (const std::string* s : {&i.bbs_name, &i.sysop_first_name, &i.sysop_last_name,
                               &i.sysop_name, &i.user_first_name, &i.user_last_name,
                               &i.user_name, &i.user_location})
    CheckDropText(*s);
  if (i.security_level < 0 || i.security_level > 65535) std::abort();
  // The rate is whole, but within what the status bar and the floor compare.
  if (i.baud_rate > 2147483647u) std::abort();
}

#pragma once
// The test backend started on the real local date, for tests whose files
// must count as written today (the month's scores, the log's date).
#include <ctime>

#include "platform/testbackend.h"

inline TbOptions TodayOptions() {
  TbOptions o;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  o.year = tm.tm_year + 1900;
  o.month = tm.tm_mon + 1;
  o.day = tm.tm_mday;
  return o;
}

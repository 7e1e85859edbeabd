#pragma once
// A high score row as a test wants it (level 1), for writing fixtures and
// encoding examples.
#include <cstdint>
#include <string>

#include "records/score_row.h"

inline ScoreRow MakeRow(const std::string& name, int32_t score, const std::string& diff = "Normal",
                        uint16_t month = 1, uint16_t year = 2025) {
  ScoreRow r;
  r.name = name;
  r.score = score;
  r.level = 1;
  r.difficulty = diff;
  r.month = month;
  r.year = year;
  return r;
}

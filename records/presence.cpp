/*
 * Turns a Presence into lines of text and back again. Both directions pass the name through one
 * filter, and the number lines go through one strict parse before their ranges are checked. The
 * result is filled in only after the tag and the numbers have been accepted, so a caller gets a
 * complete Presence or nothing.
 */
#include "records/presence.h"

#include <charconv>
#include <vector>

namespace {

constexpr const char* kTag = "PLGRWHO1";

std::string CleanName(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Without the cast, bytes from 128 up would be negative where char is signed and would be
    // dropped as control bytes.
    if (static_cast<uint8_t>(c) < 32 || c == 127) continue;
    if (out.size() == static_cast<size_t>(PRESENCE_NAME_MAX)) break;
    out += c;
  }
  return out;
}

// A whole decimal number, a leading '-' allowed, nothing else on the line.
std::optional<int64_t> Whole(const std::string& s) {
  // Eleven characters just hold "-2147483648", so the parse cannot overflow 64 bits; the caller
  // narrows the range.
  if (s.empty() || s.size() > 11) return std::nullopt;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string EncodePresence(const Presence& who) {
  return std::string(kTag) + "\r\n" + std::to_string(who.node) + "\r\n" + CleanName(who.name) +
         "\r\n" + std::to_string(who.level) + "\r\n" + std::to_string(who.score) + "\r\n";
}

std::optional<Presence> DecodePresence(std::span<const uint8_t> bytes) {
  if (bytes.size() > PRESENCE_MAX_BYTES) return std::nullopt;
  // Five lines, each ended: a file cut short never passes for a score.
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t b : bytes) {
    if (b != '\n') {
      line += static_cast<char>(b);
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // A moved-from string has no guaranteed content, so it is emptied before the next line.
    line.clear();
    if (lines.size() == 5) break;
  }
  if (lines.size() < 5 || lines[0] != kTag) return std::nullopt;
  const auto node = Whole(lines[1]);
  const auto level = Whole(lines[3]);
  const auto score = Whole(lines[4]);
  if (!node || *node < 1 || *node > 65535) return std::nullopt;
  if (!level || *level < 0 || *level > INT32_MAX) return std::nullopt;
  if (!score || *score < INT32_MIN || *score > INT32_MAX) return std::nullopt;
  Presence who;
  who.node = static_cast<uint16_t>(*node);
  who.name = CleanName(lines[2]);
  who.level = static_cast<int32_t>(*level);
  who.score = static_cast<int32_t>(*score);
  return who;
}

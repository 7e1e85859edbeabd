/*
 * Converts between the fixed byte layout of the configuration record and plain values. The strict
 * decoder only checks the length and then hands over to the tolerant one, which takes each field
 * as far as the bytes reach. Decoding also keeps the raw bytes in the image, and encoding compares
 * the names with it to decide what goes behind them. The repairs of names and colours are separate
 * steps that neither direction performs, so a decoded record can hold empty names or odd colours
 * until they are called.
 */
#include "records/config_record.h"

#include <algorithm>

#include "platform/files.h"

namespace {

// A text field cut at the end of the bytes: the length byte and as many of
// the announced characters as the bytes hold.
std::string get_text_cut(const uint8_t* field, size_t avail, size_t max) {
  if (avail == 0) return std::string();
  uint8_t tmp[1 + CONFIG_NAME_MAX] = {};
  // `avail` runs to the end of the input, not of the field, hence the limit; the zeroed buffer
  // lets get_text work on a full-size field even when the input is cut.
  std::copy(field, field + std::min(avail, sizeof tmp), tmp);
  size_t len = std::min<size_t>(tmp[0], max);
  // One of the available bytes is the length byte itself: with 4 bytes left and an announced
  // length of 10, three characters remain.
  len = std::min(len, avail - 1);
  tmp[0] = static_cast<uint8_t>(len);
  return get_text(tmp, max);
}

// A name as its length byte and characters. A name that is the one the image
// holds keeps the image's bytes behind it; any other name is followed by zeros.
void put_name(uint8_t* field, const uint8_t* as_read, const std::string& name) {
  if (name.size() <= CONFIG_NAME_MAX && get_text(as_read, CONFIG_NAME_MAX) == name &&
      as_read[0] == name.size()) {
    std::copy(as_read, as_read + 1 + CONFIG_NAME_MAX, field);
    return;
  }
  put_text(field, CONFIG_NAME_MAX, name);
}

}  // namespace

ConfigRecord DefaultConfigRecord() {
  ConfigRecord rec;
  rec.sysop_name = CONFIG_DEFAULT_SYSOP;
  rec.bbs_name = CONFIG_DEFAULT_BBS;
  rec.highlite_color = 15;
  rec.text_color = 11;
  rec.prompt_color = 9;
  rec.bar_color = 1;
  return rec;
}

ConfigBytes EncodeConfigRecord(const ConfigRecord& rec) {
  ConfigBytes out{};
  put_name(out.data() + CFG_OFS_SYSOP, rec.image.data() + CFG_OFS_SYSOP, rec.sysop_name);
  put_name(out.data() + CFG_OFS_BBS, rec.image.data() + CFG_OFS_BBS, rec.bbs_name);
  std::copy(rec.reserved.begin(), rec.reserved.end(), out.begin() + CFG_OFS_RESERVED);
  put_u16(out.data() + CFG_OFS_HIGHLITE, static_cast<uint16_t>(rec.highlite_color));
  put_u16(out.data() + CFG_OFS_TEXT, static_cast<uint16_t>(rec.text_color));
  put_u16(out.data() + CFG_OFS_PROMPT, static_cast<uint16_t>(rec.prompt_color));
  put_u16(out.data() + CFG_OFS_BAR, static_cast<uint16_t>(rec.bar_color));
  return out;
}

ConfigRecord DecodeConfigRecordCut(std::span<const uint8_t> in, ConfigRecord rec) {
  const size_t n = std::min(in.size(), CONFIG_RECORD_SIZE);
  const uint8_t* bytes = in.data();
  // Guards the unsigned subtraction, which would wrap to a huge count for a field beyond the end.
  auto avail = [n](size_t ofs) { return n > ofs ? n - ofs : size_t{0}; };
  rec.image.fill(0);
  std::copy(bytes, bytes + n, rec.image.begin());
  if (avail(CFG_OFS_SYSOP) > 0)
    rec.sysop_name = get_text_cut(bytes + CFG_OFS_SYSOP, avail(CFG_OFS_SYSOP), CONFIG_NAME_MAX);
  if (avail(CFG_OFS_BBS) > 0)
    rec.bbs_name = get_text_cut(bytes + CFG_OFS_BBS, avail(CFG_OFS_BBS), CONFIG_NAME_MAX);
  for (size_t i = 0; i < rec.reserved.size() && i < avail(CFG_OFS_RESERVED); ++i)
    rec.reserved[i] = bytes[CFG_OFS_RESERVED + i];
  auto colour = [&](size_t ofs, int16_t& c) {
    // Half a colour is not used: with 107 bytes the highlight colour has one byte and keeps its
    // earlier value.
    if (avail(ofs) >= 2) c = get_i16(bytes + ofs);
  };
  colour(CFG_OFS_HIGHLITE, rec.highlite_color);
  colour(CFG_OFS_TEXT, rec.text_color);
  colour(CFG_OFS_PROMPT, rec.prompt_color);
  colour(CFG_OFS_BAR, rec.bar_color);
  return rec;
}

std::optional<ConfigRecord> DecodeConfigRecord(std::span<const uint8_t> bytes) {
  if (bytes.size() < CONFIG_RECORD_SIZE) return std::nullopt;
  return DecodeConfigRecordCut(bytes, ConfigRecord());
}

void FillEmptyConfigNames(ConfigRecord& rec) {
  if (rec.sysop_name.empty()) rec.sysop_name = CONFIG_DEFAULT_SYSOP;
  if (rec.bbs_name.empty()) rec.bbs_name = CONFIG_DEFAULT_BBS;
}

void BringConfigColoursIntoRange(ConfigRecord& rec) {
  auto bring = [](int16_t& c, int16_t low_bits) {
    // -1 becomes 15 with the mask 15, and a bar colour of 20 becomes 4 with the mask 7, while a
    // bar colour of 12 passes untouched.
    if (c < 0 || c > 15) c = static_cast<int16_t>(c & low_bits);
  };
  bring(rec.highlite_color, 15);
  bring(rec.text_color, 15);
  bring(rec.prompt_color, 15);
  bring(rec.bar_color, 7);
}

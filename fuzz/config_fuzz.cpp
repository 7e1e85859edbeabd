// PLGR.CFG: the fuzz bytes are the file. The record is decoded whole, as the
// game reads it, and as far as the bytes reach, as the setup program salvages
// a cut file; the two agree on a whole file. It is brought into range as the
// setup program does and written back: what it writes must decode to the same
// record, and a file left unchanged must be written back byte for byte when
// its name lengths fit their fields.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>

#include "records/config_record.h"

namespace {

bool SameFields(const ConfigRecord& a, const ConfigRecord& b) {
  return a.sysop_name == b.sysop_name && a.bbs_name == b.bbs_name && a.reserved == b.reserved &&
         a.highlite_color == b.highlite_color && a.text_color == b.text_color &&
         a.prompt_color == b.prompt_color && a.bar_color == b.bar_color;
}

bool InRange(const ConfigRecord& r) {
  for (int16_t c : {r.highlite_color, r.text_color, r.prompt_color, r.bar_color})
    if (c < 0 || c > 15) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::optional<ConfigRecord> whole = DecodeConfigRecord(bytes);
  ConfigRecord rec = DecodeConfigRecordCut(bytes, DefaultConfigRecord());
  if (whole.has_value() != (size >= CONFIG_RECORD_SIZE)) std::abort();
  if (whole && (!SameFields(*whole, rec) || whole->image != rec.image)) std::abort();
  if (rec.sysop_name.size() > CONFIG_NAME_MAX || rec.bbs_name.size() > CONFIG_NAME_MAX)
    std::abort();

  // A length byte above 50 is cut to 50, so only a file whose lengths fit
  // comes back byte for byte.
  if (whole && data[CFG_OFS_SYSOP] <= CONFIG_NAME_MAX && data[CFG_OFS_BBS] <= CONFIG_NAME_MAX) {
    const ConfigBytes out = EncodeConfigRecord(*whole);
    if (!std::equal(out.begin(), out.end(), data)) std::abort();
  }

  FillEmptyConfigNames(rec);
  BringConfigColoursIntoRange(rec);
  if (rec.sysop_name.empty() || rec.bbs_name.empty() || !InRange(rec)) std::abort();
  const ConfigBytes out = EncodeConfigRecord(rec);
  const std::optional<ConfigRecord> again = DecodeConfigRecord(out);
  if (!again || !SameFields(rec, *again)) std::abort();
  return 0;
}

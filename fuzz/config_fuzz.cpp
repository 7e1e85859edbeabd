// PLGR.CFG: the fuzz bytes are the file. The record is decoded as far as the
// bytes reach, as both the game and the setup program read it, brought into
// range as the setup program does, and written back: what it writes must
// decode to the same record, and a file left unchanged must be written back
// byte for byte when its name lengths fit their fields.
#include <cstdlib>
#include <cstring>

#include "fuzz/door.h"
#include "setup/config_record.h"

namespace {

bool SameFields(const ConfigRecord& a, const ConfigRecord& b) {
  return a.sysop_name == b.sysop_name && a.bbs_name == b.bbs_name && a.reserved == b.reserved &&
         a.highlite_color == b.highlite_color && a.text_color == b.text_color &&
         a.prompt_color == b.prompt_color && a.bar_color == b.bar_color;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ConfigRecord rec = DefaultConfigRecord();
  bool whole = DecodeConfigRecord(data, size, rec);
  if (whole != (size >= CONFIG_RECORD_SIZE)) std::abort();
  if (rec.sysop_name.size() > CONFIG_NAME_MAX || rec.bbs_name.size() > CONFIG_NAME_MAX)
    std::abort();

  uint8_t out[CONFIG_RECORD_SIZE];
  // A length byte above 50 is cut to 50, so only a file whose lengths fit
  // comes back byte for byte.
  if (whole && data[CFG_OFS_SYSOP] <= CONFIG_NAME_MAX && data[CFG_OFS_BBS] <= CONFIG_NAME_MAX) {
    EncodeConfigRecord(rec, out);
    if (std::memcmp(out, data, CONFIG_RECORD_SIZE) != 0) std::abort();
  }

  FillEmptyConfigNames(rec);
  BringConfigColoursIntoRange(rec);
  EncodeConfigRecord(rec, out);
  ConfigRecord again;
  if (!DecodeConfigRecord(out, sizeof out, again) || !SameFields(rec, again)) std::abort();
  return 0;
}

// PLGR.INI: the fuzz bytes are a settings file. A text that is taken keeps
// taking a change of a setting, which reads back with the new value and the
// same unknown names; a refused one leaves every default and refuses every
// change but one that mends it.
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SettingsRead read = DecodeSettings(text);
  if (!read.refusal.empty()) {
    if (read.values.shared || !read.unknown.empty()) std::abort();
    return 0;
  }
  for (const char* value : {"yes", "no"}) {
    const SettingsChange change = ChangeSetting(text, "shared", value);
    // Only a change that makes the text too large may be refused.
    if (!change.refusal.empty() && change.refusal.rfind("larger than", 0) != 0) std::abort();
    if (!change.refusal.empty()) continue;
    const SettingsRead again = DecodeSettings(change.text);
    if (!again.refusal.empty() || again.values.shared != (value[0] == 'y') || again.unknown != read.unknown)
      std::abort();
  }
  return 0;
}

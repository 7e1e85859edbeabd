// PLGRSAVE.DAT: the first fuzz byte is the caller's answer to the saved-game
// question, the rest is the file. The caller's game is looked up and the
// saved-game menu shown as a new game starts (with codeword entry when there
// is nothing to load, Enter ending it). The file afterwards is as long as
// before, or, when the answer deleted the caller's record, one whole record
// shorter with any cut-off tail gone.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "fuzz/door.h"
#include "fuzz/files.h"

namespace {

constexpr const char* kSaveFile = "PLGRSAVE.DAT";
constexpr long kRecordBytes = 104;

long FileSize() {
  struct stat st{};
  return stat(kSaveFile, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FuzzEnterDir();
  const int descriptors = FuzzOpenDescriptors();
  const long before = static_cast<long>(size - 1);
  FuzzWriteFile(kSaveFile, FuzzBytes(data + 1, size - 1));
  FuzzDoorStart();
  tb_caller_at(1, std::string(1, static_cast<char>(data[0])));
  tb_caller_at(2, "\r");
  tb_caller_at(3, "\r");
  tb_run([] { SavedGameMenu(); });
  const long after = FileSize();
  const long count = before / kRecordBytes;
  const bool deleted = count > 0 && after == (count - 1) * kRecordBytes;
  if (after != before && !deleted) std::abort();
  if (FuzzOpenDescriptors() != descriptors) std::abort();
  return 0;
}

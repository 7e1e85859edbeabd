// PLGRSAVE.DAT: the first fuzz byte is the caller's answer to the saved-game
// question, the rest is the file. Every whole record is decoded from the bytes
// (the name inside its field, a record encoded again reads as the same), and
// the caller's record is found among them. Since the menu reads the file
// itself, the bytes are then written to it and the saved-game menu shown as a
// new game starts (with codeword entry when there is nothing to load, Enter
// ending it). A playable record loaded with Y or Enter starts the game at its
// level with its lives. The file afterwards is as long as before, or, when
// the answer deleted the caller's record, one whole record shorter with any
// cut-off tail gone.
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "common/common.h"
#include "fuzz/door.h"
#include "fuzz/files.h"
#include "records/saved_game.h"

namespace {

constexpr const char* kCaller = "Fuzz Caller";

long FileSize() {
  struct stat st{};
  return stat(SAVED_GAME_FILE, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The caller's record as the menu finds it (the last one with the caller's
// name), checking every record on the way.
std::optional<SavedGameRecord> CallersRecord(std::span<const uint8_t> bytes) {
  std::optional<SavedGameRecord> found;
  const std::string caller = Upper_Str(kCaller);
  for (size_t at = 0; at < bytes.size(); at += SAVED_GAME_BYTES) {
    const std::optional<SavedGameRecord> r = DecodeSavedGame(bytes.subspan(at));
    if (r.has_value() != (bytes.size() - at >= static_cast<size_t>(SAVED_GAME_BYTES)))
      std::abort();
    if (!r) break;
    if (r->name.size() > static_cast<size_t>(SAVED_GAME_NAME_MAX) || (!r->named && !r->name.empty()))
      std::abort();
    if (r->named) {
      const std::optional<SavedGameRecord> again = DecodeSavedGame(EncodeSavedGame(*r));
      if (!again || !again->named || again->name != r->name || again->level != r->level ||
          again->lives != r->lives || again->difficulty != r->difficulty)
        std::abort();
      if (Upper_Str(r->name) == caller) found = r;
    }
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::optional<SavedGameRecord> mine = CallersRecord(std::span(data + 1, size - 1));
  FuzzEnterDir();
  const int descriptors = FuzzOpenDescriptors();
  const long before = static_cast<long>(size - 1);
  WriteFile(SAVED_GAME_FILE, FuzzBytes(data + 1, size - 1));
  FuzzDoorStart();
  const char answer = static_cast<char>(data[0]);
  tb_caller_at(1, std::string(1, answer));
  tb_caller_at(2, "\r");
  tb_caller_at(3, "\r");
  tb_run([] { SavedGameMenu(); });
  const long after = FileSize();
  const long count = before / SAVED_GAME_BYTES;
  const bool deleted = count > 0 && after == (count - 1) * SAVED_GAME_BYTES;
  if (after != before && !deleted) std::abort();
  if (deleted && !(mine && SavedGamePlayable(*mine))) std::abort();
  if (mine && SavedGamePlayable(*mine) && (answer == 'Y' || answer == 'y' || answer == '\r') &&
      (GameState.Level != mine->level || GameState.Lives != mine->lives))
    std::abort();
  if (FuzzOpenDescriptors() != descriptors) std::abort();
  return 0;
}

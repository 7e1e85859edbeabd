// The caller's claim on his saved game: of two visits of the same caller at
// once (two nodes of one game directory), only the one holding the claim
// looks for, loads, saves or deletes his saved game. The claim is one byte of
// the claims file "PLGRUSER.LCK" at an offset taken from a 64-bit hash of the
// caller's name as the saved-game look-up compares it (upper-cased), locked
// for the whole visit; the kernel lets it go however the door ends.
//
// It is taken when the caller first starts a game (the first look for his
// saved game) and kept to the end of the visit. A visit that finds it held
// tries again whenever it would touch the saved game (a game's start, the
// "S" key), and keeps it from then on: once the other visit has ended, his
// saved game is his again. A claims file that cannot be used (a link, a
// FIFO, the directory not writable) leaves the SysOp a note, and the visit
// plays as if it were alone.
#include <cstdint>
#include <string>

#include "common/common.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "platform/files.h"

SaveClaimRecord SaveClaim;

// FNV-1a, 64 bits, over the upper-cased name's bytes.
uint64_t CallerClaimKey(const std::string& caller_name) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : Upper_Str(caller_name)) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

void SaveClaimReset() {
  claim_release(SaveClaim.Held);
  SaveClaim = SaveClaimRecord();
}

void TakeSaveClaim() {
  if (SaveClaim.Held.fd >= 0 || SaveClaim.Unusable) return;
  const int err = claim_take(SaveClaim.Held, SAVE_CLAIM_FILE, CallerClaimKey(DoorSettings.UserName));
  if (err != 0 && err != HELD_ELSEWHERE) {
    file_note_failure();
    SaveClaim.Unusable = true;
  }
}

bool SaveClaimHeld() {
  TakeSaveClaim();
  return SaveClaim.Held.fd >= 0 || SaveClaim.Unusable;
}

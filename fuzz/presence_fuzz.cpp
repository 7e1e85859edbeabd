// The file of another node's door ("PLGR0007.WHO"): the fuzz bytes through
// the pure reader, whose name stays in its field without control bytes and
// whose value reads the same written again; then as the file of a door that
// holds its node file, under the main menu's rows, which never reach the
// 80th column and leave no file open.
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "fuzz/door.h"
#include "fuzz/files.h"
#include "game/shell/shell.h"
#include "platform/files.h"
#include "records/presence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<Presence> who = DecodePresence(std::span(data, size));
  if (who) {
    if (who->name.size() > static_cast<size_t>(PRESENCE_NAME_MAX)) std::abort();
    for (char c : who->name)
      if (static_cast<uint8_t>(c) < 32) std::abort();
    if (who->node < 1 || who->level < 0) std::abort();
    const std::string again = EncodePresence(*who);
    const std::optional<Presence> back = DecodePresence(
        std::span(reinterpret_cast<const uint8_t*>(again.data()), again.size()));
    if (!back || back->node != who->node || back->name != who->name ||
        back->level != who->level || back->score != who->score)
      std::abort();
  }

  FuzzEnterDir();
  FuzzDoorStart();
  ShellState.Settings.shared = true;
  const int fds = FuzzOpenDescriptors();
  HeldFile other;
  if (held_open(other, SharedNodeFileName(7)) != 0) std::abort();
  WriteFile("PLGR0007.WHO", FuzzBytes(data, size));
  // This door as PresenceEnter leaves it, without its own file and watch.
  ShellState.Presence.On = true;
  ShellState.Presence.OwnFile = "PLGR0001.WHO";
  const int code = tb_run([] {
    DrawMainMenu("2", "Normal");
    PresenceShow();
  });
  if (code != TB_RETURNED) std::abort();
  const bool shown = ShellState.Presence.Others.size() == 1;
  if (shown != (who && who->node == 7)) std::abort();
  for (int y = 19; y <= 23; ++y)
    if (tb_screen_row(y)[79] != ' ') std::abort();
  held_remove(other);
  std::remove("PLGR0007.WHO");
  tb_reset();
  if (FuzzOpenDescriptors() != fds) std::abort();
  return 0;
}

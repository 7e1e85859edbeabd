// Eleven screen slots: 1..10 through Save_Screen / Restore_Screen, the
// eleventh through Save_Screen_11 / Restore_Screen_11. A save allocates the
// slot record, a restore puts it back and frees it.
#include <memory>

#include "common/common.h"
#include "platform/console.h"
#include "platform/program.h"

namespace {
struct SlotRecord {
  uint8_t bytes[SCREEN_SLOT_BYTES];
};
std::unique_ptr<SlotRecord> g_slots[SCREEN_SLOTS + 1];  // index 0 unused

// A slot error: its message at (x, 12) in attribute 7, then the program ends.
[[noreturn]] void slot_error(int x, const std::string& message) {
  con_gotoxy(x, 12);
  con_set_attr(7);
  con_write(message);
  prog_halt(0);
}

void save_into(int slot) {
  auto rec = std::make_unique<SlotRecord>();
  int x1, y1, x2, y2;
  con_window_get(x1, y1, x2, y2);
  rec->bytes[0] = uint8_t(con_wherex());
  rec->bytes[1] = uint8_t(con_wherey());
  rec->bytes[2] = con_attr();
  rec->bytes[3] = uint8_t(x1 - 1);
  rec->bytes[4] = uint8_t(y1 - 1);
  rec->bytes[5] = uint8_t(x2 - 1);
  rec->bytes[6] = uint8_t(y2 - 1);
  con_get_image(rec->bytes + 7);
  g_slots[slot] = std::move(rec);
}

// The cursor goes to the saved column and row relative to the window in force
// at the call, then the saved window comes back. Setting a window homes the
// console's cursor, so the cursor is put back at that same screen position
// afterwards (when it lies inside the restored window).
void restore_from(int slot) {
  const uint8_t* b = g_slots[slot]->bytes;
  int cx1, cy1, cx2, cy2;
  con_window_get(cx1, cy1, cx2, cy2);
  int abs_x = cx1 + b[0] - 1, abs_y = cy1 + b[1] - 1;
  con_set_attr(b[2]);
  con_put_image(b + 7);
  int x1 = b[3] + 1, y1 = b[4] + 1, x2 = b[5] + 1, y2 = b[6] + 1;
  con_window(x1, y1, x2, y2);
  con_window_get(x1, y1, x2, y2);
  con_gotoxy(abs_x - x1 + 1, abs_y - y1 + 1);
  g_slots[slot].reset();
}
}  // namespace

void Save_Screen(int slot) {
  if (slot < 1 || slot > 10)
    slot_error(19, " Save_Screen ptr " + Long_To_Str(slot) + " out of range, cannot save! ");
  if (g_slots[slot])
    slot_error(19, " Save_Screen ptr " + Long_To_Str(slot) + " not nil, cannot save! ");
  save_into(slot);
}

void Restore_Screen(int slot) {
  if (slot < 1 || slot > 10)
    slot_error(18, " Restore_Screen ptr " + Long_To_Str(slot) +
                       " out of range, cannot restore! ");
  if (!g_slots[slot])
    slot_error(18, " Restore_Screen ptr " + Long_To_Str(slot) + " nil, cannot restore! ");
  restore_from(slot);
}

void Save_Screen_11() {
  if (g_slots[11]) slot_error(19, " Save_Screen ptr 11 not nil, cannot save! ");
  save_into(11);
}

void Restore_Screen_11() {
  if (!g_slots[11]) slot_error(18, " Restore_Screen ptr 11 nil, cannot restore! ");
  restore_from(11);
}

void Screen_Slots_Clear() {
  for (auto& s : g_slots) s.reset();
}

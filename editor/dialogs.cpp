#include "editor/dialogs.h"

#include <string>

#include "common/common.h"
#include "common/cp437.h"
#include "editor/level.h"
#include "editor/screen.h"
#include "platform/console.h"

namespace {

std::string Repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A box of four rows from row 10 at column x: the title in its top edge, the
// prompt in row 11 and an empty field row 12. `width` is the whole box.
void Draw_Field_Box(int x, int width, const std::string& title, const std::string& prompt) {
  int inner = width - 2;
  con_gotoxy(x, 10);
  Write_Markup("^\\19" CP_TL_S CP_HLINE_S CP_TEE_R_S " ^\\1F" + title + "^\\19 " CP_TEE_L_S +
               Repeat(CP_HLINE_S, inner - 5 - static_cast<int>(title.size())) + CP_TR_S);
  con_gotoxy(x, 11);
  Write_Markup("^\\19" CP_VLINE_S " ^\\1F" + prompt +
               std::string(inner - 1 - prompt.size(), ' ') + "^\\19" CP_VLINE_S);
  con_gotoxy(x, 12);
  Write_Markup("^\\19" CP_VLINE_S " ^\\1F" + std::string(inner - 1, ' ') + "^\\19" CP_VLINE_S);
  con_gotoxy(x, 13);
  Write_Markup("^\\19" CP_BL_S + Repeat(CP_HLINE_S, inner) + CP_BR_S);
}

// The field itself: white on black over the box's empty row. Line_Input
// leaves the insert cursor shape, which the editor keeps.
void Edit_Field(int x, std::string& value, size_t max) {
  con_set_attr(15);
  con_gotoxy(x, 12);
  std::string result;
  Line_Input(result, static_cast<int>(max), value);
  value = result.substr(0, max);
}

}  // namespace

void Edit_Level_Name() {
  Save_Screen(1);
  Draw_Field_Box(13, 54, "Level Name", "Enter the name of this level:");
  Edit_Field(15, Editor_State.Work_Level.name, LEVEL_NAME_MAX);
  Restore_Screen(1);
}

void Edit_Level_Author() {
  Save_Screen(1);
  Draw_Field_Box(18, 44, "Level Author", "Enter your name:");
  Edit_Field(20, Editor_State.Work_Level.author, LEVEL_AUTHOR_MAX);
  Restore_Screen(1);
}

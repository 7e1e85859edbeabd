// Cursor shapes as BIOS scan lines.
#include "common/common.h"
#include "platform/console.h"

void Cursor_Normal() { con_set_cursor_shape(6, 7); }
void Cursor_Hide() { con_set_cursor_shape(14, 0); }
void Cursor_Insert() { con_set_cursor_shape(4, 5); }
void Cursor_Overwrite() { con_set_cursor_shape(1, 5); }

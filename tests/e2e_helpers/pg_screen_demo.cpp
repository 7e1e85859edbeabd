// A small program on the real platform for the end-to-end tests: draws a
// known screen through the console, shows each key it reads and each byte the
// caller sends, and ends in the ways a door can end.
//   pg_screen_demo [-Hn]
// Keys: q ends with exit code 3; S, B, F raise SIGSEGV, SIGBUS, SIGFPE;
// E is run-time error 101; R reads a missing record file (run-time error 2);
// X runs the SysOp's shell and shows its result.
// A lost carrier ends with exit code 4. Its exit procedure appends a line to
// "EXITPROC.TXT"; its process id is in "DEMO.PID".
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/cp437.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/program.h"
#include "platform/waiting.h"

namespace {

void exit_proc() { file_append("EXITPROC.TXT", "exit procedure ran\n"); }

void put_at(int x, int y, uint8_t attr, const std::string& text) {
  con_set_attr(attr);
  con_gotoxy(x, y);
  con_write(text);
}

void show_row(int y, const std::string& text) {
  std::string row = text;
  row.resize(40, ' ');
  put_at(1, y, 0x07, row);
}

void draw_screen() {
  con_set_attr(0x07);
  con_clrscr();
  std::string bar;
  for (int i = 0; i < 30; ++i) bar += CP_HLINE_S;
  put_at(1, 1, 0x1F, CP_TL_S + bar + CP_TR_S);
  put_at(1, 2, 0x1F, CP_VLINE_S "    Pelgrim platform check    " CP_VLINE_S);
  put_at(1, 3, 0x1F, CP_BL_S + bar + CP_BR_S);
  put_at(1, 5, 0x4E, "Yellow on red");
  put_at(20, 5, 0x8A, "Blinking green");
  put_at(1, 6, 0x07, "Blocks: " CP_FULL_BLOCK CP_SHADE_LIGHT CP_SHADE_MEDIUM CP_SHADE_DARK);
  show_row(8, "Last key: -");
  show_row(9, "Caller: -");
  put_at(1, 25, 0x70, "q quits  S B F signals  E R run-time errors");
  con_set_attr(0x07);
  con_gotoxy(1, 11);
}

}  // namespace

int main(int argc, char** argv) {
  prog_start(argc, argv);
  bool line = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.size() > 2 && a[0] == '-' && (a[1] == 'H' || a[1] == 'h')) {
      if (!line_open_fd(std::atoi(a.c_str() + 2))) {
        con_local_note("pg_screen_demo: the line cannot be used");
        prog_halt(9);
      }
      line = true;
    }
  }
  display_start();
  prog_add_exit_proc(exit_proc);
  file_replace("DEMO.PID", std::to_string(getpid()) + "\n");
  draw_screen();
  if (line) line_send("HELLO\r\n");
  for (;;) {
    unsigned ev = wait_for(WAIT_KEY | (line ? WAIT_LINE | WAIT_HANGUP : 0), WAIT_FOREVER);
    if (ev & WAIT_HANGUP) {
      show_row(10, "Carrier lost");
      prog_halt(4);
    }
    if (ev & WAIT_LINE) {
      int c;
      while ((c = line_receive()) >= 0) {
        show_row(9, "Caller: " + std::to_string(c));
        line_send("<" + std::string(1, static_cast<char>(c)) + ">");
      }
    }
    if (ev & WAIT_KEY) {
      int k = kbd_read();
      std::string shown = std::to_string(k);
      if (k == 0) shown += " " + std::to_string(kbd_read());
      show_row(8, "Last key: " + shown);
      RecFile f;
      switch (k) {
        case 'q': prog_halt(3);
        case 'S': raise(SIGSEGV); break;
        case 'B': raise(SIGBUS); break;
        case 'F': raise(SIGFPE); break;
        case 'E': prog_run_error(101);
        case 'R': rec_check(rec_open(f, "MISSING.DAT", REC_READ)); break;
        case 'X': show_row(10, "Shell: " + std::to_string(prog_run_shell())); break;
        default: break;
      }
    }
  }
}

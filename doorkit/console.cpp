// The SysOp console: the status bar in the bottom rows of the local screen and
// the function keys F1-F10 (pages, forced exit, beep, disconnect, line noise,
// shell, tasker setup, chat). Only the local keyboard reaches these routines:
// DoorReadKey hands them the SysOp's extended keys, which a caller cannot send.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/common.h"
#include "doorkit/doorkit.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/program.h"
#include "platform/waiting.h"

DoorConsoleState DoorConsole;

namespace {

constexpr int SHELL_SLOT = 7;
constexpr uint8_t BAR_ATTR = 0x1F;  // white on blue
constexpr int BAR_WIDTH = 79;

// Line noise draws from the kit's own generator, stepped like the game's.
int noise_below(int n) {
  uint32_t& seed = DoorConsole.NoiseSeed;
  seed = seed * 134775813u + 1u;
  return static_cast<int>((static_cast<uint64_t>(seed) * static_cast<uint64_t>(n)) >> 32);
}

void noise_reseed() {
  DosTime t = clock_time();
  DoorConsole.NoiseSeed = (static_cast<uint32_t>(t.hour) << 24) |
                          (static_cast<uint32_t>(t.minute) << 16) |
                          (static_cast<uint32_t>(t.second) << 8) |
                          static_cast<uint32_t>(t.hundredths);
}

void text_window() { con_window(1, 1, 80, DoorHost.OneLineStatusBar ? 24 : 23); }

// The framing every status write shares: cursor hidden, the whole screen as
// window while writing, then window, cursor, attribute and position back.
template <typename Write>
void framed(Write write) {
  con_set_cursor_shape(14, 0);
  uint8_t attr = con_attr();
  int x = con_wherex(), y = con_wherey();
  con_window(1, 1, 80, 25);
  write();
  text_window();
  con_set_cursor_shape(7, 7);
  con_set_attr(attr);
  con_gotoxy(x, y);
}

// Two characters: a leading zero for one digit, longer values cut.
std::string two(long n) {
  std::string s = Long_To_Str(static_cast<int32_t>(n));
  if (s.size() == 1) s = "0" + s;
  return s.substr(0, 2);
}

std::string port_text() { return Long_To_Str(DoorSettings.ComPort); }
std::string node_text() { return Long_To_Str(DoorSettings.NodeNumber); }

// The callers in a game directory that several nodes share, after the node:
// " [3 in game]"; nothing for a game of one node.
std::string in_game() {
  return DoorConsole.CallersInGame > 0 ? " [" + Long_To_Str(DoorConsole.CallersInGame) + " in game]"
                                       : "";
}
std::string node_field() { return " (Node " + node_text() + ")" + in_game(); }

// Waits up to ten seconds for the SysOp to confirm with Y; `suffix` ends the
// one-line bar's count. Returns true when confirmed.
bool confirm(const std::string& question, const std::string& one_line_suffix) {
  auto count_text = [&](int left) {
    std::string s = "Please press Y to confirm [" + Long_To_Str(left);
    return DoorHost.OneLineStatusBar ? s + one_line_suffix : s + "]";
  };
  if (DoorHost.OneLineStatusBar) {
    DoorStatusLine(1, count_text(10));
  } else {
    DoorStatusLine(1, question);
    DoorStatusLine(2, count_text(10));
  }
  double start = DoorClock();
  double last_tick = start;
  int e = 0;
  for (;;) {
    TimeSliceCheck();
    if (ClockElapsed(DoorClock(), last_tick) >= 1.0) {
      last_tick = DoorClock();
      e = static_cast<int>(std::floor(ClockElapsed(last_tick, start)));
      DoorStatusLine(DoorHost.OneLineStatusBar ? 1 : 2, count_text(10 - e));
    }
    if (kbd_pressed() || e >= 11) break;
    double wait = ClockSecondsUntil(last_tick, 1.0);
    double slice = SliceDueIn();
    if (slice < wait) wait = slice;
    DoorWait(WAIT_KEY, clock_mono() + (wait > 0.001 ? wait : 0.001), false);
  }
  if (!kbd_pressed()) return false;
  uint8_t k = kbd_read();
  if (k == 0) kbd_read();  // an extended key answers "no" as a whole
  return k == 'Y' || k == 'y';
}

void forced_exit() {
  if (!confirm("User will be returned to BBS.", "] (user will be returned to BBS)")) return;
  if (DoorHost.OneLineStatusBar) {
    DoorStatusLine(1, "Program terminated by SysOp, returning to BBS");
  } else {
    DoorStatusLine(1, "Program terminated by SysOp!");
    DoorStatusLine(2, "Returning to BBS...");
  }
  DoorDelay(1500);
  prog_halt(0);
}

void disconnect() {
  if (!confirm("User will be terminated.", "] (user will be disconnected)")) return;
  DoorHangUp();
  prog_halt(0);
}

void beep_key() {
  DoorStatusLine(1, "Beep!");
  if (!DoorHost.OneLineStatusBar) DoorStatusLine(2, "");
  for (int hz : {500, 1000, 500}) {
    con_sound(hz);
    DoorWait(0, clock_mono() + 0.020, false);
  }
  con_nosound();
  con_beep();
  DoorCheckIfDue();
}

void line_noise() {
  noise_reseed();
  int n = noise_below(64);
  for (int i = 0; i < n; ++i) {
    int c = noise_below(256);
    if (c != 7) DoorSend(std::string(1, static_cast<char>(c)));
  }
}

const char* const SELECTOR[6] = {
    "Tasker: [None] DESQview  DoubleDOS  Windows  OS/2  NetWare  ",
    "Tasker:  None [DESQview] DoubleDOS  Windows  OS/2  NetWare  ",
    "Tasker:  None  DESQview [DoubleDOS] Windows  OS/2  NetWare  ",
    "Tasker:  None  DESQview  DoubleDOS [Windows] OS/2  NetWare  ",
    "Tasker:  None  DESQview  DoubleDOS  Windows [OS/2] NetWare  ",
    "Tasker:  None  DESQview  DoubleDOS  Windows  OS/2 [NetWare] ",
};

// The SysOp's next key, waited for in the kit's wait (the caller is on hold).
uint8_t sysop_key() {
  while (!kbd_pressed()) DoorWait(WAIT_KEY, WAIT_FOREVER, false);
  return kbd_read();
}

// Returns the scan code of the extended key that ended the setup, or 0.
uint8_t tasker_setup() {
  for (;;) {
    int type =
        DoorTasker.TaskerType < 0 ? 0 : (DoorTasker.TaskerType > 5 ? 5 : DoorTasker.TaskerType);
    DoorStatusLine(1, std::string(SELECTOR[type]) + "\xB3 Z/X to change ");
    int hundredths = static_cast<int>(DoorTasker.SliceInterval * 100.0);
    DoorStatusLine(2, "Slices: Released every " + Zero_Pad(hundredths, 3) +
                          "/100 seconds       [USER ON HOLD] \xB3 +/- to change");
    DoorLocalAt(47, 25, 154, "USER ON HOLD");
    uint8_t k = sysop_key();
    if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 32);
    if (k == 13 || k == 27) break;
    if (k == 0) {
      DoorTasker.SliceEnabled = DoorTasker.TaskerType != 0;
      return kbd_read();
    }
    if (k == '+') DoorTasker.SliceInterval = std::fmin(DoorTasker.SliceInterval + 0.05, 9.99);
    if (k == '-') DoorTasker.SliceInterval = std::fmax(DoorTasker.SliceInterval - 0.05, 0.05);
    if (k == 'X' && DoorTasker.TaskerType < 5) ++DoorTasker.TaskerType;
    if (k == 'Z' && DoorTasker.TaskerType > 0) --DoorTasker.TaskerType;
  }
  DoorTasker.SliceEnabled = DoorTasker.TaskerType != 0;
  return 0;
}

void send_ansi(const char* seq) {
  if (DoorSettings.AnsiEnabled) DoorSend(seq);
}

// Carries the word being typed at column 79 to the next line.
void chat_wrap(std::string& line, int& column) {
  std::string carry;
  do {
    if (line.find(' ') == std::string::npos) break;
    DoorSend("\b \b");
    carry.insert(carry.begin(), line.back());
    line.pop_back();
  } while (!line.empty() && line.back() != ' ' && line.find(' ') != std::string::npos);
  DoorSend("\r\n" + carry);
  line = carry;
  column = static_cast<int>(line.size());
}

}  // namespace

void DoorStatusLine(int line, const std::string& text) {
  framed([&] {
    int row = 0;
    if (line == 1) row = DoorHost.OneLineStatusBar ? 25 : 24;
    if (line == 2 && !DoorHost.OneLineStatusBar) row = 25;
    if (row == 0) return;
    con_set_attr(BAR_ATTR);
    con_gotoxy(1, row);
    con_write(std::string(BAR_WIDTH, ' '));
    con_gotoxy(1, row);
    // Cut to the bar: a longer text would wrap and scroll the whole screen.
    con_write(text.substr(0, BAR_WIDTH));
  });
}

void DoorLocalAt(int x, int y, uint8_t attr, const std::string& text) {
  framed([&] {
    if (x < 1 || x > 80 || y < 1 || y > 25) return;
    con_set_attr(attr);
    con_gotoxy(x, y);
    size_t room = static_cast<size_t>(y == 25 ? 80 - x : 81 - x);
    con_write(text.substr(0, room));
  });
}

std::string DoorTimeText(double seconds) {
  // Bounded before the conversion: a drop file may give any time at all.
  if (!(seconds > 0)) seconds = 0;
  if (seconds > 1e9) seconds = 1e9;
  long s = static_cast<long>(std::floor(seconds));
  long hours = s / 3600;
  if (hours > 12) hours -= 12;
  return two(hours) + ":" + two((s / 60) % 60) + ":" + two(s % 60);
}

void DrawStatusBar() {
  std::string t = DoorTimeText(DoorTimeLeft());
  if (DoorHost.OneLineStatusBar) {
    std::string row;
    switch (DoorConsole.StatusPage) {
      case 2:
        row = "Location: " + Pad_Right(DoorSettings.UserLocation, 49) + "Sec: " +
              Pad_Right(Long_To_Str(static_cast<uint16_t>(DoorSettings.SecurityLevel)), 5) +
              "  Port: " + port_text();
        break;
      case 3:
        row = "FKey: 1=Info1 2=Info2 3=Help 4=Exit 5=Beep 6=Hangup 7=Noise 8=Shell 10=Chat";
        break;
      default: {
        // A long name gives way, so that the node and the time stay whole.
        const size_t width = DoorHost.ShowSeconds ? 71 : 74;
        const std::string head = " " + DoorSettings.ProgramName + ": ", tail = node_field();
        const size_t room = width > head.size() + tail.size() ? width - head.size() - tail.size() : 0;
        const std::string who = head + DoorSettings.UserName.substr(0, room) + tail;
        row = DoorHost.ShowSeconds ? Pad_Right(who, 71) + t : Pad_Right(who, 74) + t.substr(0, 5);
      }
    }
    DoorStatusLine(1, row);
    return;
  }
  std::string l1, l2;
  switch (DoorConsole.StatusPage) {
    case 2:
      l1 = "Location: " + Pad_Right(DoorSettings.UserLocation, 54) + "ANSI: " +
           Pad_Left(DoorSettings.AnsiEnabled ? "On" : "Off", 8);
      l2 = "Security: " +
           Pad_Right(Long_To_Str(static_cast<uint16_t>(DoorSettings.SecurityLevel)), 54) +
           "Port: " + Pad_Left(port_text(), 8);
      break;
    case 3:
      l1 = " F1 Info Bar    F2 Info Bar 2  F3 Hotkeys     F4 Forced Exit   F5 Beep User";
      l2 = " F6 Disconnect  F7 Line Noise  F8 DOS Shell   F9 Tasker Setup  F10 Chat Mode";
      break;
    default: {
      l1 = DoorHost.ShowSeconds
               ? Pad_Right(DoorSettings.UserName, 54) + "[F3=Help] Time: " + t
               : Pad_Right(DoorSettings.UserName, 54) + "[F3=Help] Time:    " + t.substr(0, 5);
      std::string n = DoorSettings.ProgramName.empty()
                          ? "Node: " + node_text() + in_game()
                          : DoorSettings.ProgramName + node_field();
      // A rate of more than eight digits takes its room from the name's field.
      const std::string bps = Long_To_Str(static_cast<int32_t>(DoorSettings.BaudRate));
      int width = 61 - static_cast<int>(DoorTasker.TaskerName.size()) -
                  std::max(0, static_cast<int>(bps.size()) - 8);
      l2 = Pad_Right(n, width) + "[" + DoorTasker.TaskerName + "] BPS : " + Pad_Left(bps, 8);
    }
  }
  DoorStatusLine(1, l1);
  DoorStatusLine(2, l2);
}

void DoorSysopKey(uint8_t scan) {
  switch (scan) {
    case 59:
    case 60:
    case 61:
      DoorConsole.StatusPage = scan - 58;
      DoorCheck();
      break;
    case 62:
      forced_exit();
      break;
    case 63:
      beep_key();
      break;
    case 64:
      disconnect();
      break;
    case 65:
      line_noise();
      break;
    case 66:
      if (DoorConsole.ShellProc) DoorConsole.ShellProc();
      break;
    case 67:
      // An extended key that ends the setup goes back to the keyboard
      // buffer, so that DoorReadKey handles it at once like any other.
      if (!DoorHost.OneLineStatusBar) {
        if (uint8_t next = tasker_setup()) kbd_stuff(0, next);
      }
      break;
    case 68:
      if (DoorConsole.ChatProc) DoorConsole.ChatProc();
      break;
    default:
      break;
  }
}

void DoorShell() {
  if (!prog_has_local_terminal()) return;
  DoorSendLn((DoorSettings.AnsiEnabled ? "\x1b[1;37m" : "") + DoorHost.MsgShell);
  // The shell does not return to the platform's wait, which would drain the
  // transmit buffer: the caller gets the message now, not after the shell.
  line_flush();
  Save_Screen(SHELL_SLOT);
  int error = prog_run_shell();
  Restore_Screen(SHELL_SLOT);
  if (error != 0) con_write("DOS Error: " + Long_To_Str(error));
  DoorSendLn((DoorSettings.AnsiEnabled ? "\x1b[1;37m" : "") + DoorHost.MsgShellBack);
}

void DoorChat() {
  if (DoorConsole.InChat || !DoorSettings.ChatAllowed) return;
  DoorConsole.InChat = true;
  send_ansi("\x1b[0m\x1b[1;37m");
  DoorSendLn("");
  DoorSendLn(DoorHost.MsgChatStart);
  DoorSendLn("");
  send_ansi("\x1b[1;34m");
  std::string line;
  int column = 0;
  for (;;) {
    uint8_t c = DoorReadKey();
    if (c == 27 && DoorKeys.LastKeyLocal) break;
    if (c == 8) {
      if (column > 0) {
        DoorSend("\b \b");
        --column;
        if (!line.empty()) line.pop_back();
      }
    } else if (c == 13) {
      DoorSend("\r\n");
      column = 0;
      line.clear();
    } else if (c >= 32 && c <= 126) {
      if (DoorKeys.LastKeyRemote) send_ansi("\x1b[1;34m");
      DoorSend(std::string(1, static_cast<char>(c)));
      ++column;
      line += static_cast<char>(c);
      if (column >= 79) chat_wrap(line, column);
    }
  }
  send_ansi("\x1b[1;37m");
  DoorSendLn("");
  DoorSendLn(DoorHost.MsgChatEnd);
  DoorSendLn("");
  DoorConsole.InChat = false;
}

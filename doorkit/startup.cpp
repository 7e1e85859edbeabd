// Door start-up: the command line, the drop file (dropfiles.cpp), the local
// test mode's name prompts and the opening of the caller's line. Every refusal
// here is written to the local screen only (and noted for a headless SysOp)
// and ends the program with exit code 0.
#include <cctype>
#include <string>
#include <vector>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "doorkit/dropfiles.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/program.h"

namespace {

const std::string kRule(79, '\xC4');
// A drop file is a few dozen short lines; a reader takes no more than this of
// one (a file of gigabytes is neither read whole nor held in memory).
constexpr size_t kDropFileMaxBytes = 64 * 1024;
const std::string kMarker = " " CP_SMALL_SQUARE " ";

// One full line on the local screen only, in attribute `attr`.
void LocalLine(uint8_t attr, const std::string& text) {
  con_set_attr(attr);
  con_write(text);
  con_write("\r\n");
  con_local_note(text);
}

// A line of two colours: the marker in `mark_attr`, the text in `text_attr`.
void LocalMarkedLine(uint8_t mark_attr, uint8_t text_attr, const std::string& text) {
  con_set_attr(mark_attr);
  con_write(kMarker);
  con_set_attr(text_attr);
  con_write(text);
  con_write("\r\n");
  con_local_note(kMarker + text);
}

const char* const kUsage[] = {
    "  -L        Local test mode",
    "  -P        Specify path to your dropfiles (*MUST* be used!)",
    "  -N<#>     Specify node, replace <#> with the number",
    "  -1        Force DORINFO1.DEF (do not use DORINFO2.DEF for node 2, etc.)",
    "  -!        Force DOOR.SYS usage",
    "  -@<x>     Force multitasker, replace <x> with one of the following:",
    "             D = DESQview       W = Windows     N = NetWare",
    "             2 = DoubleDOS      O = OS/2        X = Force NO detection",
    "            If you don't use this parameter, the multitasker will be detected",
    "  -%        Flush modem buffer after every modem write (usually NOT used)",
    "  -S<###>   Releace timeslice every <###>/100ths of a second (default is",
    "             100/100ths, or every 1 second.  If this door is running slow,",
    "             play around with this (should speed it up).  Or use the F9 key.",
};
// This system's options for the caller's line and terminal, after the basic
// ones, two to a row so that the whole text stays on one 25-row screen.
const char* const kLinuxUsage[] = {
    "  -H<n>     Caller on descriptor <n>    -D<dev>   Caller on serial device",
    "  -3        Force DOOR32.SYS usage      -R        No telnet on its socket",
    "  -T        Speak telnet to the caller  -U        UTF-8 terminal",
    "  -A        Detect a UTF-8 terminal     -V        VT terminal, code page 437",
    "  -7        Plain ASCII terminal        -C<port>  Connect to 127.0.0.1:<port>",
};

void ShowUsage() {
  LocalLine(9, " Doorkite Error: No parameters specified!");
  LocalLine(1, kRule);
  LocalLine(15, " Basic Doorkite parameters (refer to doc file for more):");
  LocalLine(15, "");
  for (const std::string& line : DoorUsageLines()) LocalLine(15, line);
  LocalLine(1, kRule);
}

void ShowDropFileMissing(const std::string& name) {
  if (ParamsRequired) {
    LocalLine(9, " Doorkite Error: Dropfile not found");
    LocalLine(1, kRule);
    LocalMarkedLine(9, 15, "Cannot find " + DropPath + name + "!");
    LocalMarkedLine(9, 15, "Please ensure that you specify the correct path with the -P parameter");
    LocalLine(1, kRule);
  } else {
    LocalLine(con_attr(), kMarker + DropPath + name + " not found!");
  }
}

// The descriptor `fd` handed over as the caller's line (by -H or DOOR32.SYS):
// itself, or LINE_OPTION_BAD when it was not open at the start or is neither
// a socket nor a terminal (a pipe, a file, /dev/null would take the door's
// screens without a caller behind them).
int HandedLine(int32_t fd, const std::string& given_as) {
  if (fd < 0 || !prog_fd_open_at_start(fd)) {
    DoorSettings.LineRefusal = given_as + ": descriptor " + Long_To_Str(fd) + " is not open";
    return LINE_OPTION_BAD;
  }
  const std::string why = fd == 0 ? "" : prog_fd_not_a_line(fd);
  if (why.empty()) return fd;
  DoorSettings.LineRefusal =
      given_as + ": descriptor " + Long_To_Str(fd) + " is " + why + ", not a socket or terminal";
  return LINE_OPTION_BAD;
}

void ShowLineFailure() {
  if (!DoorSettings.LineRefusal.empty()) con_sysop_note("The caller's line: " + DoorSettings.LineRefusal);
  if (ParamsRequired) {
    LocalLine(9, " Doorkite Error: FOSSIL Initialization Failed");
    LocalLine(1, kRule);
    LocalMarkedLine(9, 15, "Cannot initialize your FOSSIL driver");
    LocalMarkedLine(9, 15, "Please ensure that BNU, X00, or a compatible driver is installed");
    LocalLine(1, kRule);
  } else {
    LocalLine(con_attr(), kMarker + "Fossil initialization error!");
  }
}

// Splits a typed name at its first space: "Mary Ann Smith" gives "Mary" and
// "Ann Smith"; a name without a space is all first name.
void SplitName(const std::string& name, std::string& first, std::string& last) {
  auto space = name.find(' ');
  if (space == std::string::npos) {
    first = name;
    last.clear();
  } else {
    first = name.substr(0, space);
    last = name.substr(space + 1);
  }
}

// One name prompt's field: typed in white on blue, then rewritten in white
// on black, padded to the field.
std::string NameField(int x, int y, const std::string& initial) {
  const int kWidth = 40;
  std::string typed;
  con_gotoxy(x, y);
  con_set_attr(31);
  Line_Input(typed, kWidth, initial.substr(0, kWidth));
  con_gotoxy(x, y);
  con_set_attr(15);
  con_write(Pad_Right(typed, kWidth));
  return typed;
}

// Local test mode: the SysOp types both names on the local keyboard.
void LocalModePrompts() {
  BbsName = "Local Mode";
  ComPort = 0;
  BaudRate = 0;
  UserLocation = "Local Mode";
  AnsiEnabled = true;
  SecurityLevel = 0;
  TimeAllowed = 3600;

  con_set_attr(9);
  con_clrscr();
  con_write(" Local Mode\r\n");
  con_set_attr(1);
  con_write(kRule + "\r\n\r\n\r\n" + kRule + "\r\n");
  // The names can only be typed on the local keyboard; without one the
  // prompts would wait for ever.
  if (!prog_has_local_terminal()) {
    con_local_note("Local mode needs the local terminal to type the names; exiting.");
    prog_halt(0);
  }
  con_gotoxy(1, 3);
  con_set_attr(9);
  con_write(kMarker);
  con_set_attr(15);
  con_write("Please enter the SysOp's name: ");
  con_gotoxy(1, 4);
  con_set_attr(9);
  con_write(kMarker);
  con_set_attr(15);
  con_write("Please enter your name: ");

  SplitName(NameField(35, 3, ""), SysopFirstName, SysopLastName);
  SplitName(NameField(28, 4, SysopFirstName + " " + SysopLastName), UserFirstName,
            UserLastName);
  con_set_attr(1);
}

// The SysOp's screen and keyboard, unless the caller's line is the door's own
// terminal (a BBS that runs doors on a pseudo-terminal and passes -H0 or its
// descriptor): then not one byte of the screen's set-up may reach the caller.
void StartSysopScreen() {
  if (LineHandle >= 0 && prog_fd_is_own_terminal(LineHandle)) return;
  display_start();
}

// Texts of the door settings hold at most 50 characters.
std::string Cut50(const std::string& s) { return s.substr(0, 50); }

// What the command line chose that a drop file does not override.
struct CommandLineChoices {
  bool node = false;       // -N
  bool line = false;       // -H or -D: the line, whatever the file names
  bool no_telnet = false;  // -R: the BBS keeps serving the socket it passes
};

// The one place where a drop file's data becomes the door settings. Every
// field is written: those the format does not carry keep their start values.
void ApplyDropInfo(const DropInfo& d, const CommandLineChoices& given) {
  BbsName = d.bbs_name;
  SysopFirstName = d.sysop_first_name;
  SysopLastName = d.sysop_last_name;
  SysopName = d.sysop_name;
  UserFirstName = d.user_first_name;
  UserLastName = d.user_last_name;
  UserName = d.user_name;
  UserLocation = d.user_location;
  ComPort = d.com_port;
  BaudRate = d.baud_rate;
  SecurityLevel = d.security_level;
  TimeAllowed = d.time_allowed;
  AnsiEnabled = d.ansi;
  if (d.node != 0 && !given.node) NodeNumber = d.node;
  // The file's own line (DOOR32.SYS). A descriptor the door was not started
  // with is none the BBS passed: by now it may even be one the door opened.
  if (d.comm_handle != kDropHandleNone && !given.line) {
    if (d.comm_handle == kDropHandleBad)
      LineHandle = LINE_OPTION_BAD;
    else if (d.comm_handle > 0)
      LineHandle = HandedLine(d.comm_handle, "DOOR32.SYS");
    // Handle 0 is standard input and output, byte-transparent: a BBS that
    // writes it speaks telnet itself.
    if (d.comm_type == 2 && d.comm_handle > 0 && !given.no_telnet) LineTelnet = true;
    // A line that is not stdio leaves the terminal to the SysOp, as -H does;
    // a refusal is then shown there.
    if (LineHandle != -1) StartSysopScreen();
  }
}

}  // namespace

DoorStartupSettings DoorSettings;

std::vector<std::string> DoorUsageLines() {
  std::vector<std::string> lines(std::begin(kUsage), std::end(kUsage));
  lines.insert(lines.end(), std::begin(kLinuxUsage), std::end(kLinuxUsage));
  return lines;
}

// Every setting starts from its record's start value (a door calls this once,
// in a fresh process); the steps below set only what they name.
void InitDoorkite(int argc, char** argv) {
  // 1. The kit's exit procedure first, so that every later failure is tidied.
  prog_add_exit_proc(DoorExitProc);
  bool local = false, force_dorinfo1 = false;
  CommandLineChoices given;
  const DropFormat* drop_format = &DefaultDropFormat();
  double slice_hundredths = 100;  // "-S": every second unless given

  // 2. A door started with nothing to go on explains itself.
  if (argc <= 1 && ParamsRequired && file_find_nocase("", "DORINFO1.DEF").empty()) {
    prog_remove_exit_proc(DoorExitProc);
    // No line is chosen, so a terminal here is the SysOp's own: the usage
    // text is shown on it in its colours, and stays there after the end.
    display_start();
    ShowUsage();
    prog_halt(0);
  }

  // 3. Options: only the second character counts; unknown letters are ignored.
  for (int i = 1; i < argc; ++i) {
    const std::string p = argv[i] ? argv[i] : "";
    if (p.size() < 2) continue;
    const std::string rest = p.substr(2);
    const std::string third = p.substr(2, 1);
    switch (std::toupper(static_cast<unsigned char>(p[1]))) {
      case 'L':
        local = true;
        break;
      case 'P':
        // The directory separator of this system is '/'. The path is kept
        // whole: a cut path would name another directory.
        DropPath = rest;
        if (DropPath.empty() || DropPath.back() != '/') DropPath += '/';
        break;
      case 'N':
        NodeNumber = Str_To_Int_Low16(third);
        given.node = true;
        break;
      case '1':
        force_dorinfo1 = true;
        break;
      case '@':
        TaskerForce = third.empty() ? 0 : static_cast<char>(std::toupper(
                                              static_cast<unsigned char>(third[0])));
        break;
      case '%':
        FlushAfterWrite = true;
        break;
      case 'S':
        slice_hundredths = Str_To_Long(rest);
        break;
      case '+':
        OS2SleepValue = Str_To_Int_Low16(third);
        break;
      case 'H': {
        // Only a descriptor the door was started with can be the caller's:
        // a closed one may by now be one the door opened itself.
        LineHandle = HandedLine(Str_To_Long(rest), "-H" + rest);
        given.line = true;
        break;
      }
      case 'D':
        LineDevice = rest;
        if (rest.empty()) LineHandle = LINE_OPTION_BAD;
        given.line = true;
        break;
      case 'C': {
        // A BBS that waits for its door to connect back names its port.
        const int32_t port = Str_To_Long(rest);
        if (port >= 1 && port <= 65535) {
          DoorSettings.LineConnectPort = port;
        } else {
          LineHandle = LINE_OPTION_BAD;
          DoorSettings.LineRefusal = "-C" + rest + ": not a port number (1 to 65535)";
        }
        given.line = true;
        break;
      }
      case 'R':
        given.no_telnet = true;
        break;
      case 'T':
        LineTelnet = true;
        break;
      case 'U':
        LineUtf8 = true;
        break;
      case 'A':
        LineUtf8Detect = true;
        break;
      case 'V':
        DoorSettings.LineVt437 = true;
        break;
      case '7':
        DoorSettings.LineAscii = true;
        break;
      default:
        // A drop-file format's own letter ("-!" DOOR.SYS, "-3" DOOR32.SYS);
        // the last one given counts.
        if (const DropFormat* f =
                DropFormatFor(static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])))))
          drop_format = f;
        break;
    }
  }
  SliceInterval = slice_hundredths / 100;
  DetectTasker();

  // The SysOp's screen comes up as soon as it is known not to be the caller's
  // line: at once in local mode and with -H or -D, so that the prompts and
  // any refusal below are seen there. With the line on stdio it stays headless.
  if (local || LineHandle >= 0 || LineHandle == LINE_OPTION_BAD || !LineDevice.empty() ||
      DoorSettings.LineConnectPort > 0)
    StartSysopScreen();

  // 4. The drop file's name: "-1" puts node 1 in it whatever the node.
  const std::string drop_name = DropFileName(*drop_format, force_dorinfo1 ? 1 : NodeNumber);

  // 5. The drop file must be there unless in local mode.
  std::vector<std::string> drop_lines;
  if (!local) {
    std::string found = file_find_nocase(DropPath, drop_name);
    if (found.empty() || text_read_lines(found, drop_lines, kDropFileMaxBytes) != 0) {
      file_note_failure();
      prog_remove_exit_proc(DoorExitProc);
      ShowDropFileMissing(drop_name);
      prog_halt(0);
    }
  }

  // 6. The run's start on the clock: the time allowed, the periodic check and
  // the time slices count from here.
  StartTime = DoorClock();
  DoorInitialized = true;
  LastCheck = LastSlice = StartTime;

  // 7. The caller's data. A drop file that the door cannot take ends the
  // program here with the run-time error its reader names.
  bool whole_names = false;
  if (!local) {
    const DropRead read = drop_format->read(drop_lines);
    if (read.run_error != 0) prog_run_error(read.run_error);
    ApplyDropInfo(read.info, given);
    whole_names = read.info.whole_names;
  } else {
    LocalModePrompts();
  }

  // 8. Names in proper case. The full names are built from their halves
  // whenever the halves were filled (DORINFO or the local prompts); DOOR.SYS
  // and DOOR32.SYS give the caller's full name only.
  SysopFirstName = Proper_Name(SysopFirstName);
  SysopLastName = Proper_Name(SysopLastName);
  UserFirstName = Proper_Name(UserFirstName);
  UserLastName = Proper_Name(UserLastName);
  if (!whole_names) {
    SysopName = Cut50(SysopFirstName + " " + SysopLastName);
    UserName = Cut50(UserFirstName + " " + UserLastName);
  } else {
    SysopName = Proper_Name(SysopName);
    UserName = Proper_Name(UserName);
  }
  BbsName = Proper_Name(BbsName);
  UserLocation = Proper_Name(UserLocation);

  // 9. Music defaults and the renderer's state.
  InitRenderer();

  // 10. The caller's line.
  if (ComPort != 0) {
    FossilPort = ComPort - 1;
    if (!DoorLineInit()) {
      ShowLineFailure();
      prog_halt(0);
    }
    // Telnet's offers first, so that a client is in character mode before
    // it is asked anything; then the UTF-8 probe.
    DoorLineStart();
    DoorDetectUtf8();
  } else {
    // A drop file naming COM0 runs locally: the SysOp's screen is free.
    display_start();
  }

  // 11. A first line to both sides, in plain grey.
  DoorSendLn(" ");
  DoorCheckIfDue();
  con_set_attr(7);
  DoorSetFg(7);
  DoorSetBg(0);
}

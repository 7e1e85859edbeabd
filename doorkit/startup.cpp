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
  if (DoorHost.ParamsRequired) {
    LocalLine(9, " Doorkite Error: Dropfile not found");
    LocalLine(1, kRule);
    LocalMarkedLine(9, 15, "Cannot find " + DoorSettings.DropPath + name + "!");
    LocalMarkedLine(9, 15, "Please ensure that you specify the correct path with the -P parameter");
    LocalLine(1, kRule);
  } else {
    LocalLine(con_attr(), kMarker + DoorSettings.DropPath + name + " not found!");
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
  if (!DoorSettings.LineRefusal.empty())
    con_sysop_note("The caller's line: " + DoorSettings.LineRefusal);
  if (DoorHost.ParamsRequired) {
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
  DoorSettings.BbsName = "Local Mode";
  DoorSettings.ComPort = 0;
  DoorSettings.BaudRate = 0;
  DoorSettings.UserLocation = "Local Mode";
  DoorSettings.AnsiEnabled = true;
  DoorSettings.SecurityLevel = 0;
  DoorSettings.TimeAllowed = 3600;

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

  SplitName(NameField(35, 3, ""), DoorSettings.SysopFirstName, DoorSettings.SysopLastName);
  SplitName(NameField(28, 4, DoorSettings.SysopFirstName + " " + DoorSettings.SysopLastName),
            DoorSettings.UserFirstName, DoorSettings.UserLastName);
  con_set_attr(1);
}

// The SysOp's screen and keyboard, unless the caller's line is the door's own
// terminal (a BBS that runs doors on a pseudo-terminal and passes -H0 or its
// descriptor): then not one byte of the screen's set-up may reach the caller.
void StartSysopScreen() {
  if (DoorSettings.LineHandle >= 0 && prog_fd_is_own_terminal(DoorSettings.LineHandle)) return;
  display_start();
}

// "-N"'s number: all its digits, 1..65535 (a large BBS has nodes in the
// hundreds); 0 for anything else.
int NodeOption(const std::string& digits) {
  if (digits.empty() || digits.size() > 5) return 0;
  long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= 0xFFFF ? static_cast<int>(n) : 0;
}

// Texts of the door settings hold at most 50 characters.
std::string Cut50(const std::string& s) { return s.substr(0, 50); }

// What the command line chose beyond the settings it writes: how the drop
// file is found, and what a drop file does not override.
struct CommandLineChoices {
  bool local = false;            // -L: no drop file, the names typed locally
  bool force_dorinfo1 = false;   // -1: node 1's DORINFO name whatever the node
  const DropFormat* drop_format = &DefaultDropFormat();
  bool node = false;       // -N
  bool line = false;       // -H or -D: the line, whatever the file names
  bool no_telnet = false;  // -R: the BBS keeps serving the socket it passes
};

// The one place where a drop file's data becomes the door settings. Every
// field is written: those the format does not carry keep their start values.
void ApplyDropInfo(const DropInfo& d, const CommandLineChoices& given) {
  DoorSettings.BbsName = d.bbs_name;
  DoorSettings.SysopFirstName = d.sysop_first_name;
  DoorSettings.SysopLastName = d.sysop_last_name;
  DoorSettings.SysopName = d.sysop_name;
  DoorSettings.UserFirstName = d.user_first_name;
  DoorSettings.UserLastName = d.user_last_name;
  DoorSettings.UserName = d.user_name;
  DoorSettings.UserLocation = d.user_location;
  DoorSettings.ComPort = d.com_port;
  DoorSettings.BaudRate = d.baud_rate;
  DoorSettings.SecurityLevel = d.security_level;
  DoorSettings.TimeAllowed = d.time_allowed;
  DoorSettings.AnsiEnabled = d.ansi;
  if (d.node != 0 && !given.node) {
    DoorSettings.NodeNumber = d.node;
    DoorSettings.NodeGiven = true;
  }
  // The file's own line (DOOR32.SYS). A descriptor the door was not started
  // with is none the BBS passed: by now it may even be one the door opened.
  if (d.comm_handle != DROP_HANDLE_NONE && !given.line) {
    if (d.comm_handle == DROP_HANDLE_BAD)
      DoorSettings.LineHandle = LINE_OPTION_BAD;
    else if (d.comm_handle > 0)
      DoorSettings.LineHandle = HandedLine(d.comm_handle, "DOOR32.SYS");
    // Handle 0 is standard input and output, byte-transparent: a BBS that
    // writes it speaks telnet itself.
    if (d.comm_type == 2 && d.comm_handle > 0 && !given.no_telnet) DoorSettings.LineTelnet = true;
    // A line that is not stdio leaves the terminal to the SysOp, as -H does;
    // a refusal is then shown there.
    if (DoorSettings.LineHandle != -1) StartSysopScreen();
  }
}

// A door started with nothing to go on explains itself: no option, and no
// DORINFO1.DEF in the current directory to run from.
void ExplainWhenNothingGiven(int argc) {
  if (argc > 1 || !DoorHost.ParamsRequired ||
      !file_find_nocase("", DropFileName(DefaultDropFormat(), 1)).empty())
    return;
  prog_remove_exit_proc(DoorExitProc);
  // No line is chosen, so a terminal here is the SysOp's own: the usage
  // text is shown on it in its colours, and stays there after the end.
  display_start();
  ShowUsage();
  prog_halt(0);
}

// The options into the door settings and the choices: only the second
// character counts, and unknown letters are ignored.
CommandLineChoices ReadCommandLine(int argc, char** argv) {
  CommandLineChoices given;
  double slice_hundredths = 100;  // "-S": every second unless given
  for (int i = 1; i < argc; ++i) {
    const std::string p = argv[i] ? argv[i] : "";
    if (p.size() < 2) continue;
    const std::string rest = p.substr(2);
    const std::string third = p.substr(2, 1);
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
    if (!IsStartupOption(letter)) {
      // A drop-file format's own letter ("-!" DOOR.SYS, "-3" DOOR32.SYS);
      // the last one given counts.
      if (const DropFormat* f = DropFormatFor(letter)) given.drop_format = f;
      continue;
    }
    switch (letter) {
      case 'L':
        given.local = true;
        break;
      case 'P':
        // The directory separator of this system is '/'. The path is kept
        // whole: a cut path would name another directory.
        DoorSettings.DropPath = rest;
        if (DoorSettings.DropPath.empty() || DoorSettings.DropPath.back() != '/')
          DoorSettings.DropPath += '/';
        break;
      case 'N':
        if (const int node = NodeOption(rest); node > 0) {
          DoorSettings.NodeNumber = node;
          DoorSettings.NodeGiven = true;
          given.node = true;
        } else {
          con_sysop_note("Option " + p + ": not a node number (1 to 65535); ignored");
        }
        break;
      case '1':
        given.force_dorinfo1 = true;
        break;
      case '@':
        DoorTasker.TaskerForce =
            third.empty() ? 0
                          : static_cast<char>(std::toupper(static_cast<unsigned char>(third[0])));
        break;
      case '%':
        DoorSettings.FlushAfterWrite = true;
        break;
      case 'S':
        slice_hundredths = Str_To_Long(rest);
        break;
      case '+':
        DoorTasker.OS2SleepValue = Str_To_Int_Low16(third);
        break;
      case 'H': {
        // Only a descriptor the door was started with can be the caller's:
        // a closed one may by now be one the door opened itself.
        DoorSettings.LineHandle = HandedLine(Str_To_Long(rest), "-H" + rest);
        given.line = true;
        break;
      }
      case 'D':
        DoorSettings.LineDevice = rest;
        if (rest.empty()) DoorSettings.LineHandle = LINE_OPTION_BAD;
        given.line = true;
        break;
      case 'C': {
        // A BBS that waits for its door to connect back names its port.
        const int32_t port = Str_To_Long(rest);
        if (port >= 1 && port <= 65535) {
          DoorSettings.LineConnectPort = port;
        } else {
          DoorSettings.LineHandle = LINE_OPTION_BAD;
          DoorSettings.LineRefusal = "-C" + rest + ": not a port number (1 to 65535)";
        }
        given.line = true;
        break;
      }
      case 'R':
        given.no_telnet = true;
        break;
      case 'T':
        DoorSettings.LineTelnet = true;
        break;
      case 'U':
        DoorSettings.LineUtf8 = true;
        break;
      case 'A':
        DoorSettings.LineUtf8Detect = true;
        break;
      case 'V':
        DoorSettings.LineVt437 = true;
        break;
      case '7':
        DoorSettings.LineAscii = true;
        break;
      default:  // a kept letter without an option of its own yet: ignored too
        break;
    }
  }
  DoorTasker.SliceInterval = slice_hundredths / 100;
  return given;
}

// The SysOp's screen comes up as soon as it is known not to be the caller's
// line: at once in local mode and with -H, -D or -C, so that the prompts and
// any refusal below are seen there. With the line on stdio it stays headless.
void ShowSysopScreenWhenFree(const CommandLineChoices& given) {
  if (given.local || DoorSettings.LineHandle >= 0 ||
      DoorSettings.LineHandle == LINE_OPTION_BAD || !DoorSettings.LineDevice.empty() ||
      DoorSettings.LineConnectPort > 0)
    StartSysopScreen();
}

// The drop file's lines; the program ends when the file is missing. None in
// local mode.
std::vector<std::string> ReadDropFileLines(const CommandLineChoices& given) {
  std::vector<std::string> lines;
  if (given.local) return lines;
  // "-1" puts node 1 in the name whatever the node.
  const std::string name = DropFileName(*given.drop_format,
                                        given.force_dorinfo1 ? 1 : DoorSettings.NodeNumber);
  std::string found = file_find_nocase(DoorSettings.DropPath, name);
  if (found.empty() || text_read_lines(found, lines, kDropFileMaxBytes) != 0) {
    file_note_failure();
    prog_remove_exit_proc(DoorExitProc);
    ShowDropFileMissing(name);
    prog_halt(0);
  }
  return lines;
}

// The caller's data from the drop file, or typed in local mode. A drop file
// that the door cannot take ends the program here with the run-time error
// its reader names. Returns true when the file gave the full names whole.
bool TakeCallerData(const CommandLineChoices& given, const std::vector<std::string>& lines) {
  if (given.local) {
    LocalModePrompts();
    return false;
  }
  const DropRead read = given.drop_format->read(lines);
  if (read.run_error != 0) prog_run_error(read.run_error);
  ApplyDropInfo(read.info, given);
  return read.info.whole_names;
}

// Names in proper case. The full names are built from their halves whenever
// the halves were filled (DORINFO or the local prompts); DOOR.SYS and
// DOOR32.SYS give the caller's full name only.
void ProperCaseNames(bool whole_names) {
  DoorStartupSettings& s = DoorSettings;
  s.SysopFirstName = Proper_Name(s.SysopFirstName);
  s.SysopLastName = Proper_Name(s.SysopLastName);
  s.UserFirstName = Proper_Name(s.UserFirstName);
  s.UserLastName = Proper_Name(s.UserLastName);
  if (!whole_names) {
    s.SysopName = Cut50(s.SysopFirstName + " " + s.SysopLastName);
    s.UserName = Cut50(s.UserFirstName + " " + s.UserLastName);
  } else {
    s.SysopName = Proper_Name(s.SysopName);
    s.UserName = Proper_Name(s.UserName);
  }
  s.BbsName = Proper_Name(s.BbsName);
  s.UserLocation = Proper_Name(s.UserLocation);
}

// The caller's line, when the caller is not local; the program ends when it
// cannot be used.
void OpenCallerLine() {
  if (DoorSettings.ComPort == 0) {
    // A drop file naming COM0 runs locally: the SysOp's screen is free.
    display_start();
    return;
  }
  DoorSettings.FossilPort = DoorSettings.ComPort - 1;
  if (!DoorLineInit()) {
    ShowLineFailure();
    prog_halt(0);
  }
  // Telnet's offers first, so that a client is in character mode before it
  // is asked anything; then the UTF-8 probe.
  DoorLineStart();
  DoorDetectUtf8();
}

// A first line to both sides, in plain grey.
void SendFirstLine() {
  DoorSendLn(" ");
  DoorCheckIfDue();
  con_set_attr(7);
  DoorSetFg(7);
  DoorSetBg(0);
}

}  // namespace

DoorStartupSettings DoorSettings;

std::vector<std::string> DoorUsageLines() {
  std::vector<std::string> lines(std::begin(kUsage), std::end(kUsage));
  lines.insert(lines.end(), std::begin(kLinuxUsage), std::end(kLinuxUsage));
  return lines;
}

void DoorStartRun() {
  DoorSettings.StartTime = DoorClock();
  DoorSettings.DoorInitialized = true;
  DoorWatch.LastCheck = DoorTasker.LastSlice = DoorSettings.StartTime;
}

// Every setting starts from its record's start value (a door calls this once,
// in a fresh process); each routine below sets only what it names.
void InitDoorkite(int argc, char** argv) {
  // The kit's exit procedure first, so that every later failure is tidied.
  prog_add_exit_proc(DoorExitProc);
  ExplainWhenNothingGiven(argc);
  const CommandLineChoices given = ReadCommandLine(argc, argv);
  DetectTasker();
  ShowSysopScreenWhenFree(given);
  const std::vector<std::string> drop_lines = ReadDropFileLines(given);
  DoorStartRun();
  ProperCaseNames(TakeCallerData(given, drop_lines));
  InitRenderer();  // the music defaults and the renderer's state
  OpenCallerLine();
  SendFirstLine();
}

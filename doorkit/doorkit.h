#pragma once
// The door kit: everything a door needs to talk to one caller over the line and
// to the SysOp on the local screen. One header for the whole kit, so that the
// host program sees one interface; the state lives in settings.cpp and each
// routine group in its own file (see README.md).
//
// Texts are byte strings of code page 437. Limits of the door settings (50
// characters and so on) are kept by the code that fills them.
#include <cstdint>
#include <string>
#include <vector>

// ---- Door settings (filled by InitDoorkite; startup.cpp) -----------------
extern std::string BbsName, SysopFirstName, SysopLastName, SysopName;
extern std::string UserFirstName, UserLastName, UserName, UserLocation;
extern int ComPort;        // 0 = local mode
extern int FossilPort;     // ComPort - 1
extern unsigned BaudRate;  // 16-bit unsigned
extern int SecurityLevel;
extern double TimeAllowed;  // seconds
extern bool AnsiEnabled;
extern int NodeNumber;
extern std::string DropPath;
extern bool FlushAfterWrite;
extern double StartTime;  // clock value
extern double IdleTimeout;  // seconds
extern bool IdleCheck, WatchCarrier, ChatAllowed;
extern bool InChat, ProperCaseInput, LocalArrowsAsAnsi, StatusBarOff;
extern int StatusPage;  // 1..3
extern std::string ProgramName;  // up to 62
extern bool DoorInitialized;  // InitDoorkite has run

// Set by the host before InitDoorkite.
extern bool ParamsRequired;
extern double StatusInterval;  // whole seconds
extern bool ShowSeconds, OneLineStatusBar;
extern int InputFg, InputBg;

// How the caller's line is reached on this system: "-H<n>" a descriptor,
// "-D<path>" a serial device, otherwise standard input and output.
// A line option that names no line ("-H" without a descriptor number, "-D"
// without a path) gives LINE_OPTION_BAD: the line then cannot be used, rather
// than the caller being looked for on standard input and output.
inline constexpr int LINE_OPTION_BAD = -2;
extern int LineHandle;          // -1 none given
extern std::string LineDevice;  // empty none given
// The line is a telnet socket whose negotiation the door answers itself
// (DOOR32.SYS comm type 2 with a descriptor, unless "-R").
extern bool LineTelnet;

// ---- Message texts (host may replace; at most 50 characters) --------------
extern std::string MsgTimeLimit, MsgCarrierLost, MsgIdleWarn, MsgIdle;
extern std::string MsgChatStart, MsgChatEnd, MsgShell, MsgShellBack;

// ---- Output layer (output.cpp) --------------------------------------------
extern const char* const ColorSeq[48];  // the colour sequence table
void DoorSendChar(uint8_t c);
void DoorSend(const std::string& text);
void DoorSendLn(const std::string& text);
void DoorSendRemote(const std::string& text);
void DoorShowLocal(const std::string& text);
void DoorGotoXY(int x, int y);
void DoorClrEol();
void DoorClrScr();
void DoorSetFg(int c);
void DoorSetBg(int b);
void DoorSetColor(int fg, int bg);
void DoorSaveColor();
void DoorRestoreColor();
void DoorDelay(long ms);
double DoorClock();
// The periodic check if due (DoorCheck once StatusInterval has passed).
void DoorCheckIfDue();
extern double LastCheck;  // clock of the last periodic check
// The clock ticks 18.2065 times a second and restarts from 0 at midnight.
inline constexpr double DOOR_TICKS_PER_SECOND = 18.2065;
// Clock seconds from `base` to `now`, counted across one midnight.
double ClockElapsed(double now, double base);
// Real seconds until the clock has run `interval` from `base` (0 when it has),
// for the deadline of a wait: the kit's waits block until the next thing due.
double ClockSecondsUntil(double base, double interval);

// ---- Local ANSI renderer (renderer.cpp) -----------------------------------
void InitRenderer();
void RenderLocal(uint8_t c);

// ---- Input, time limit, inactivity and carrier (input.cpp) ---------------
extern bool LastKeyRemote, LastKeyLocal;
uint8_t DoorReadKey();
bool DoorCharWaiting();
bool DoorKeyPressed();
void DoorInput(std::string& text, int max, const std::string& initial);
double DoorTimeLeft();
void DoorCheck(int ignored = 0);
// Blocks until a key is waiting on either side, the periodic check is due (it
// then runs), or clock_mono() reaches mono_deadline. Returns true when a key is
// waiting (DoorKeyPressed or DoorCharWaiting). A lost carrier runs DoorCheck,
// which ends the program while WatchCarrier is set. (wait.cpp)
bool DoorWaitForInput(double mono_deadline);

// ---- Caller's line (fossil.cpp) --------------------------------------------
bool DoorIsLocal();
bool DoorCarrier();
void DoorHangUp();
void DoorFossilControl(int what);
bool DoorDetectAnsi();
// Start-up of the line for ComPort >= 1; false when it cannot be used.
bool DoorLineInit();
int LineParamCode(unsigned baud);

// ---- Multitasker and time slices (tasker.cpp) ----------------------------
extern int TaskerType;  // 0 none .. 5 NetWare
extern std::string TaskerName;
extern bool SliceEnabled;
extern double SliceInterval;  // seconds
extern double LastSlice;
extern char TaskerForce;  // 0 none
extern int OS2SleepValue;
void DetectTasker();
void TimeSliceCheck();
void ReleaseTimeSlice();
// Seconds until TimeSliceCheck next releases (infinite while releasing is
// off), for the deadline of a wait.
double SliceDueIn();
extern unsigned long SliceReleases;  // releases made so far (diagnostics)

// ---- SysOp console (console.cpp) ------------------------------------------
void DoorStatusLine(int line, const std::string& text);
void DoorLocalAt(int x, int y, uint8_t attr, const std::string& text);
void DrawStatusBar();          // page StatusPage; part of DoorCheck
// Seconds as HH:MM:SS, hours above 12 less 12, each part two characters.
std::string DoorTimeText(double seconds);
void DoorSysopKey(uint8_t scan);  // F1..F10 from DoorReadKey
using DoorProc = void (*)();
extern DoorProc ChatProc, ShellProc;
void DoorChat();   // the kit's own chat
void DoorShell();  // the kit's own shell

// ---- Start-up (startup.cpp) ------------------------------------------------
// argv[1..] are the door's options ("-L", "-N2", "-H5", ...). May end the
// program (exit code 0) after a message on the local screen.
void InitDoorkite(int argc, char** argv);
// The drop-file formats and their readers: dropfiles.h.

// ---- Exit procedure, error log and node file (errors.cpp) -----------------
extern bool LogErrors;
extern std::string ErrorLogName, ErrorDataName, NodeFilePath;
extern bool NodeFileCreated;
void DoorExitProc();
void ErrorReport();
// Creates the node file `name` in the program's directory and returns 0, or
// returns the node (1.., 255 when unknown) that has been using it today.
int NodeFileCheck(const std::string& name);
// The report's text for an exit code ("Unknown error" outside the list).
const char* ErrorTextOf(int code);
void EraseNodeFile();

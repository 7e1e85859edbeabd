#pragma once
// The door kit: everything a door needs to talk to one caller over the line and
// to the SysOp on the local screen. One header for the whole kit, so that the
// host program sees one interface; each routine group lives in its own file
// (see README.md).
//
// The kit's state is a handful of records, each defined beside the code that
// writes it, with its start values as member initialisers. DoorKitReset puts
// every one of them back, as a fresh process has them. The settings keep the
// names the door's host programs use, as members of their record: the host
// reads and sets them there (DoorSettings.BbsName, DoorHost.StatusInterval).
//
// Texts are byte strings of code page 437. Limits of the door settings (50
// characters and so on) are kept by the code that fills them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

// Every record of the kit back to its start values (settings, run state, the
// renderer). For the start of each test and fuzz run; a door calls it never,
// its process starts with them.
void DoorKitReset();

// ---- Door settings (filled by InitDoorkite; startup.cpp) -----------------
// How the caller's line is reached on this system: "-H<n>" a descriptor,
// "-D<path>" a serial device, otherwise standard input and output.
// A line option that names no line ("-H" without a descriptor number, "-D"
// without a path) gives LINE_OPTION_BAD: the line then cannot be used, rather
// than the caller being looked for on standard input and output.
inline constexpr int LINE_OPTION_BAD = -2;

struct DoorStartupSettings {
  std::string BbsName, SysopFirstName, SysopLastName, SysopName;
  std::string UserFirstName, UserLastName, UserName, UserLocation;
  int ComPort = 0;        // 0 = local mode
  int FossilPort = -1;    // ComPort - 1
  uint32_t BaudRate = 0;  // the whole rate from the drop file
  int SecurityLevel = 0;
  double TimeAllowed = 3600;  // seconds
  bool AnsiEnabled = true;
  int NodeNumber = 1;
  bool NodeGiven = false;  // by -N or the drop file's node line (else 1 by default)
  std::string DropPath;
  bool FlushAfterWrite = false;
  double StartTime = 0;       // clock value
  double IdleTimeout = 120;   // seconds
  bool IdleCheck = true, WatchCarrier = true, ChatAllowed = true;
  bool ProperCaseInput = false, LocalArrowsAsAnsi = false, StatusBarOff = false;
  std::string ProgramName;       // up to 62
  bool DoorInitialized = false;  // InitDoorkite has run
  int LineHandle = -1;           // -1 none given
  std::string LineDevice;        // empty none given
  int LineConnectPort = 0;       // "-C<port>": connect to 127.0.0.1:<port>; 0 none
  // Why the line given cannot be the caller's (a descriptor not open, or
  // neither a socket nor a terminal), for the SysOp's note beside the line
  // failure text; empty when nothing more is known.
  std::string LineRefusal;
  // The caller's terminal and protocol: "-T" telnet on the line (also a
  // DOOR32.SYS comm type 2 with a descriptor, unless "-R"), "-U" a UTF-8
  // terminal, "-A" find out at the start whether it is one (the probe then
  // sets LineUtf8, or LineAscii for a VT-style terminal without UTF-8),
  // "-V" a VT-style terminal set to code page 437, "-7" plain ASCII. A
  // character set chosen by hand (-U, -V, -7) leaves the probe out.
  bool LineTelnet = false, LineUtf8 = false, LineUtf8Detect = false;
  bool LineVt437 = false, LineAscii = false;
};
extern DoorStartupSettings DoorSettings;

// ---- Settings the host program gives (settings.cpp) -----------------------
// Set by the host before InitDoorkite (the input colours also while it runs);
// the kit only reads them. Message texts: at most 50 characters.
struct DoorHostSettings {
  bool ParamsRequired = false;
  double StatusInterval = 1;  // whole seconds
  bool ShowSeconds = true, OneLineStatusBar = false;
  int InputFg = 15, InputBg = 1;
  std::string MsgTimeLimit = " \xFE Time limit exceeded, exiting!";
  std::string MsgCarrierLost = " \xFE Carrier lost, exiting!";
  std::string MsgIdleWarn = "20 Seconds to inactivity timeout!";
  std::string MsgIdle = "User inactive, disconnecting...";
  std::string MsgChatStart = "SysOp breaking in for chat...";
  std::string MsgChatEnd = "SysOp chat mode ended...";
  std::string MsgShell = "SysOp dropping to DOS, please wait..";
  std::string MsgShellBack = "SysOp has returned...";
  // While WakeProc is set, DoorReadKey's wait also wakes on the platform's
  // WakeEvents (waiting.h: WAIT_DIR, the game directory's watch) and runs
  // WakeProc, then waits on for the key with the same idle time: the host
  // redraws what changed without a wait of its own. WakeProc must take what
  // woke it, or the wait would wake at once again.
  unsigned WakeEvents = 0;
  void (*WakeProc)() = nullptr;
};
extern DoorHostSettings DoorHost;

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

// ---- The kit's clock (clock.cpp) ------------------------------------------
// The clock ticks 18.2065 times a second and restarts from 0 at midnight; it
// runs on the monotonic clock (platform/clock.h), from the time of day at
// start-up.
double DoorClock();
inline constexpr double DOOR_TICKS_PER_SECOND = 18.2065;
// Clock seconds from `base` to `now`, counted across one midnight.
double ClockElapsed(double now, double base);
// Real seconds until the clock has run `interval` from `base` (0 when it has),
// for the deadline of a wait: the kit's waits block until the next thing due.
double ClockSecondsUntil(double base, double interval);

// The colours DoorSaveColor remembers: PC foreground 0-15, background 0-7.
struct DoorOutputState {
  int SavedFg = 7, SavedBg = 0;
};
extern DoorOutputState DoorOutput;

// ---- The caller's bytes, both ways (line_bytes.cpp) ---------------------
// Every byte for the caller's line leaves through DoorLineSend, and every byte
// from the caller enters through DoorLineReceive. Both do nothing in local
// mode (DoorLineReceive gives -1, DoorLineWaiting false).
//
// Out: each ESC[2J is followed by ESC[H (a VT-style terminal does not home on
// the clear), then the encoder (encoder.h) keeps the PC terminal's rows and
// writes the glyphs in the caller's character set (UTF-8 with LineUtf8, plain
// ASCII with LineAscii, code page 437 without the control range with
// LineVt437, else as they are), then telnet's escaping while LineTelnet is set. In: telnet's commands are taken
// out (answers go back to the client at once), UTF-8 becomes code page 437
// keys, and what terminals send is normalised (callerinput.h).
void DoorLineSend(const uint8_t* bytes, size_t n);
void DoorLineSend(const std::string& bytes);
// True when DoorLineReceive has a byte to give. Never blocks. Takes what the
// line has into the stages, and releases bytes held for a sequence once the
// line has been quiet long enough.
bool DoorLineWaiting();
// The caller's next byte, or -1 when none is waiting.
int DoorLineReceive();
// The opening of the line's protocol: telnet's offers, with LineTelnet.
void DoorLineStart();
// Bytes past the encoder (the probe's own UTF-8), still through telnet.
void DoorLineSendPlain(const std::string& bytes);
// The stages back to their start (DoorKitReset).
void DoorLineReset();
// Drops what the stages and the line hold of the caller's input.
void DoorLinePurgeInput();
// A probe asks for a cursor report, the device attributes, both or neither:
// while asked, that reply is kept for DoorLineTakeReport or
// DoorLineTakeAttributes instead of being dropped.
void DoorLineAwait(bool report, bool attributes);
bool DoorLineTakeReport(int& row, int& col);
bool DoorLineTakeAttributes(bool& vt);
// While a probe waits for its replies, the keys the caller types are set
// aside (so that a wait for the line blocks until a reply or a key comes),
// and put back, ready in the order typed, when it stops.
void DoorLineSetAside(bool on);
// Bytes held for an undecided sequence go on as keys now (a probe whose wait
// has ended counts the line as quiet).
void DoorLineRelease();
// The monotonic time at which held bytes are due to be released (infinite
// when nothing is held): a wait for the line wakes then.
double DoorLineReleaseDue();

// ---- Local ANSI renderer (renderer.cpp) -----------------------------------
// The kit's one renderer draws what the kit sends onto the SysOp's screen
// (the machine itself: renderer.h). InitRenderer starts a run: no sequence in
// progress, plain text, the music defaults (the last colour and the saved
// cursor stay).
void InitRenderer();
void RenderLocal(uint8_t c);
// The renderer back to its start values, last colour and saved cursor too
// (DoorKitReset).
void RenderLocalReset();

// ---- Input, time limit, inactivity and carrier (input.cpp) ---------------
struct DoorInputState {
  bool LastKeyRemote = false, LastKeyLocal = false;  // the side of the last key
};
extern DoorInputState DoorKeys;
uint8_t DoorReadKey();
// DoorReadKey's inactivity watch, for a host loop that waits for keys itself
// (the play loop waits in DoorWaitForInput with its own timers): the same
// warning and disconnection at the same times. Each waiter keeps its own.
struct DoorIdleWatch {
  double Start = 0;  // monotonic clock of the last key
  bool Warned = false;
};
void DoorIdleStart(DoorIdleWatch& w);  // a key was read: a fresh IdleTimeout
// Gives the warning once IdleTimeout has passed and disconnects 20 s later
// (the program ends, exit code 0). `place` puts the cursor where the text
// goes (true for the warning, false for the disconnection); null sends a CR
// first, as DoorReadKey does. Returns the monotonic time the watch is next
// due, WAIT_FOREVER while IdleCheck is off.
double DoorIdleCheck(DoorIdleWatch& w, void (*place)(bool warning) = nullptr);
bool DoorCharWaiting();
bool DoorKeyPressed();
void DoorInput(std::string& text, int max, const std::string& initial);
double DoorTimeLeft();
void DoorCheck(int ignored = 0);

// ---- The periodic check's schedule and the kit's waits (wait.cpp) --------
struct DoorWatchState {
  double LastCheck = 0;     // clock of the last periodic check
  bool HangupSeen = false;  // a hang-up was acted on; no wait watches for it again
};
extern DoorWatchState DoorWatch;
// True when the periodic check is due: StatusInterval has passed on the clock
// since LastCheck, or the kit has not been started (the check then stops the
// program with the initialisation message).
bool DoorCheckDue();
// The periodic check if due (DoorCheck once StatusInterval has passed).
void DoorCheckIfDue();
// The monotonic time at which the periodic check is next due, `now` or later.
// With an interval of 0 or less it is the next clock tick, so that a wait
// sleeps between two checks instead of spinning.
double DoorCheckDeadline(double now);
// The one blocking wait of the kit: the platform's wait for `events` until
// `deadline`, watching the caller's line for a hang-up too while
// `watch_hangup` is set and none has been seen. A hang-up is acted on at
// once: DoorCheck runs, which ends the program while WatchCarrier is set.
// Returns the events of the platform's wait.
unsigned DoorWait(unsigned events, double deadline, bool watch_hangup);
// Blocks until a key is waiting on either side, the periodic check is due (it
// then runs), or clock_mono() reaches mono_deadline. Returns true when a key is
// waiting (DoorKeyPressed or DoorCharWaiting). A lost carrier runs DoorCheck,
// which ends the program while WatchCarrier is set.
bool DoorWaitForInput(double mono_deadline);
// After an Esc from either side: true when another key waits at once or
// after kEscFollowMs (the rest of a cursor key's sequence comes at once on any
// line), false when the Esc stands alone.
inline constexpr long kEscFollowMs = 125;
bool DoorKeyFollowsEsc();
// The one delay of the door: waits ms milliseconds on the monotonic clock
// (DoorWait), releasing time slices (TimeSliceCheck) on their schedule. It
// watches the line: a caller who hangs up during it ends it at once (with
// `end_on_hangup`), so that the program's next wait for keys or periodic check
// acts on the lost carrier without first sitting out the pause; the delay
// itself never ends the program. The kit's own hang-up holds DTR low for its
// whole delay (`end_on_hangup` false), and a delay begun without a caller
// runs its length.
void DoorDelay(long ms, bool end_on_hangup = true);

// ---- Caller's line (fossil.cpp) --------------------------------------------
bool DoorIsLocal();
bool DoorCarrier();
void DoorHangUp();
void DoorFossilControl(int what);

// ---- The terminal probes (probes.cpp) --------------------------------------
// True when the caller's terminal answers a cursor-position request.
bool DoorDetectAnsi();
// With LineUtf8Detect and no character set chosen by hand: asks the terminal
// whether it draws UTF-8 and what it is, and sets LineUtf8 or LineAscii by
// its answers (CallerFamilyDecide); no answer within UTF8_PROBE_TIME leaves
// code page 437.
inline constexpr double UTF8_PROBE_TIME = 2.0;  // seconds
void DoorDetectUtf8();
// Start-up of the line for ComPort >= 1; false when it cannot be used.
bool DoorLineInit();
int LineParamCode(unsigned baud);

// ---- Multitasker and time slices (tasker.cpp) ----------------------------
struct DoorTaskerState {
  int TaskerType = 0;  // 0 none .. 5 NetWare
  std::string TaskerName = "DOS";
  bool SliceEnabled = false;
  double SliceInterval = 1.0;  // seconds
  double LastSlice = 0;
  char TaskerForce = 0;  // 0 none
  int OS2SleepValue = 1;
  unsigned long SliceReleases = 0;  // releases made so far (diagnostics)
};
extern DoorTaskerState DoorTasker;
void DetectTasker();
void TimeSliceCheck();
void ReleaseTimeSlice();
// Seconds until TimeSliceCheck next releases (infinite while releasing is
// off), for the deadline of a wait.
double SliceDueIn();

// ---- SysOp console (console.cpp) ------------------------------------------
using DoorProc = void (*)();
void DoorChat();   // the kit's own chat
void DoorShell();  // the kit's own shell
struct DoorConsoleState {
  int StatusPage = 1;  // 1..3
  bool InChat = false;
  DoorProc ChatProc = DoorChat, ShellProc = DoorShell;  // the host may replace them
  uint32_t NoiseSeed = 0;  // the line noise's generator
  // Callers in the game directory, this one included, when several nodes
  // share it (the host counts them); 0: not shown.
  int CallersInGame = 0;
};
extern DoorConsoleState DoorConsole;
void DoorStatusLine(int line, const std::string& text);
void DoorLocalAt(int x, int y, uint8_t attr, const std::string& text);
void DrawStatusBar();          // page StatusPage; part of DoorCheck
// Seconds as HH:MM:SS, hours above 12 less 12, each part two characters.
std::string DoorTimeText(double seconds);
void DoorSysopKey(uint8_t scan);  // F1..F10 from DoorReadKey

// ---- Start-up (startup.cpp) ------------------------------------------------
// argv[1..] are the door's options ("-L", "-N2", "-H5", ...). May end the
// program (exit code 0) after a message on the local screen.
void InitDoorkite(int argc, char** argv);
// The run's start on the clock: the kit counts as started, and the time
// allowed, the periodic check and the time slices count from now.
// InitDoorkite does it once the drop file is found; a host that fills the
// settings itself calls it when they are set.
void DoorStartRun();
// The usage text's option lines: the kit's basic ones, then this system's
// options for the caller's line and terminal. Shown by a start with no
// parameters and by "--help".
std::vector<std::string> DoorUsageLines();
// The drop-file formats and their readers: dropfiles.h.

// ---- Exit procedure, error log and node file (errors.cpp) -----------------
struct DoorErrorState {
  bool LogErrors = false;  // set by the host: the error report on exit
  std::string ErrorLogName = "ERRORS.LOG", ErrorDataName = "ERRORS.DAT";
  std::string NodeFilePath;
  bool NodeFileCreated = false;
  // The node file, held while the door runs: the kernel lets it go when the
  // program dies, so a file nobody holds is known to be left over.
  HeldFile NodeFileHeld;
};
extern DoorErrorState DoorErrors;
void DoorExitProc();
void ErrorReport();
// Creates the node file `name` in the program's directory, holds it while the
// door runs and returns 0, or returns the node (1.., 255 when unknown) of the
// running door that holds it. A file that no running door holds is left
// over (a door killed outright, a power cut) and is taken over, whatever
// its date.
// The file is in the program's directory (the current one when that cannot
// be written); `in_game_dir` puts it in the current directory, the game
// directory that several nodes share.
int NodeFileCheck(const std::string& name, bool in_game_dir = false);
// The report's text for an exit code ("Unknown error" outside the list).
const char* ErrorTextOf(int code);
// Removes the node file this door holds, and lets it go; errors are ignored.
void EraseNodeFile();

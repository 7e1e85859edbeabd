// The door kit's settings and state, with their start values, in one place.
// InitDoorkite sets them again for the run; the host may change the ones the
// header says it may.
#include "doorkit/doorkit.h"

std::string BbsName, SysopFirstName, SysopLastName, SysopName;
std::string UserFirstName, UserLastName, UserName, UserLocation;
int ComPort = 0;
int FossilPort = -1;
unsigned BaudRate = 0;
int SecurityLevel = 0;
double TimeAllowed = 3600;
bool AnsiEnabled = true;
int NodeNumber = 1;
std::string DropPath;
bool FlushAfterWrite = false;
double StartTime = 0;
double IdleTimeout = 120;
bool IdleCheck = true, WatchCarrier = true, ChatAllowed = true;
bool InChat = false, ProperCaseInput = false, LocalArrowsAsAnsi = false, StatusBarOff = false;
int StatusPage = 1;
std::string ProgramName;
bool DoorInitialized = false;

bool ParamsRequired = false;
double StatusInterval = 1;
bool ShowSeconds = true, OneLineStatusBar = false;
int InputFg = 15, InputBg = 1;

int LineHandle = -1;
std::string LineDevice;
bool LineTelnet = false;

std::string MsgTimeLimit = " \xFE Time limit exceeded, exiting!";
std::string MsgCarrierLost = " \xFE Carrier lost, exiting!";
std::string MsgIdleWarn = "20 Seconds to inactivity timeout!";
std::string MsgIdle = "User inactive, disconnecting...";
std::string MsgChatStart = "SysOp breaking in for chat...";
std::string MsgChatEnd = "SysOp chat mode ended...";
std::string MsgShell = "SysOp dropping to DOS, please wait..";
std::string MsgShellBack = "SysOp has returned...";

double LastCheck = 0;
bool LastKeyRemote = false, LastKeyLocal = false;

int TaskerType = 0;
std::string TaskerName = "DOS";
bool SliceEnabled = false;
double SliceInterval = 1.0;
double LastSlice = 0;
char TaskerForce = 0;
int OS2SleepValue = 1;

DoorProc ChatProc = DoorChat;
DoorProc ShellProc = DoorShell;

bool LogErrors = false;
std::string ErrorLogName = "ERRORS.LOG", ErrorDataName = "ERRORS.DAT", NodeFilePath;
bool NodeFileCreated = false;

#pragma once
// Program life: start, exit procedures, exit codes and run-time errors,
// signals, the environment, the program's directory and the SysOp's shell.
#include <cstdint>
#include <string>

// Called first by every program's entry routine: remembers argv[0], installs
// the signal handlers (SIGHUP lost carrier, SIGTERM orderly end, SIGPIPE
// ignored, SIGSEGV/SIGBUS run-time error 216, SIGFPE 200; the heap running out
// is run-time error 203) and resets the model.
void prog_start(int argc, char** argv);

// The descriptors the program was started with (posix_program.cpp). Called by
// prog_start before anything else, so before the program opens anything of
// its own: notes which descriptors are open, then opens each closed one of 0,
// 1 and 2 on /dev/null, so that no later open takes a standard stream's
// number. Only the first call notes.
void prog_note_open_fds();
// The name the program was started as (argv[0]), for its directory; called
// by prog_start (posix_program.cpp keeps it).
void prog_note_started_as(const std::string& argv0);
// Whether `fd` was open when the note was taken: a descriptor the program was
// handed (a caller's socket) rather than one it opened itself since (its
// self-pipe, a file). False for a negative `fd`; before any note, whether it
// is open now. Under the test backend, whose line is the scripted caller
// whatever is opened, every descriptor counts as handed.
bool prog_fd_open_at_start(int fd);
// Whether a caller's line on descriptor `fd` is the program's own terminal:
// standard input or output itself (0, 1), or a terminal that is the one on
// standard input or output. A caller there leaves the SysOp no screen of his
// own. Under the test backend only 0 and 1 are.
bool prog_fd_is_own_terminal(int fd);
// What keeps the handed descriptor `fd` from being a caller's line: "" for a
// socket or a terminal, else what it is ("a pipe", "a regular file", "a
// directory", "a device", "not open"), for the SysOp's note. Under the test
// backend every descriptor is a line.
std::string prog_fd_not_a_line(int fd);

// Exit procedures run when the program ends, newest first, each once.
using ExitProc = void (*)();
void prog_add_exit_proc(ExitProc p);
void prog_remove_exit_proc(ExitProc p);

// What the exit procedures see and may change: the exit code, and the error
// address of a run-time error (has_error_addr false for an ordinary end).
// An exit procedure that clears has_error_addr stops the run-time message.
struct ExitState {
  int code = 0;
  bool has_error_addr = false;
  uint16_t error_seg = 0;
  uint16_t error_ofs = 0;
};
ExitState& prog_exit_state();

// End the program with exit code `code`: runs the exit procedures, brings the
// display up to date and restores the terminal, then exits. Under the test
// backend the program's end is reported to the test instead (testbackend.h).
[[noreturn]] void prog_halt(int code);
// A run-time error: the same end with the error's code and an error address.
// When no exit procedure cleared the address, "Runtime error N at SSSS:OOOO."
// is shown (stderr and the local screen) after the terminal is restored.
// Codes: 2 file not found, 3 path not found, 5 access denied, 100 disk read
// error, 101 disk write error, 103 file not open, 106 invalid numeric format,
// 200 division by zero, 203 heap overflow, 216 general protection fault.
[[noreturn]] void prog_run_error(int code);

// Writes `text` to standard output, or standard error, at once: a program's
// answer to its command line (its usage, its version, a refused option).
void prog_write_stdout(const std::string& text);
void prog_write_stderr(const std::string& text);

// A line for the SysOp, held until the program ends and then written on
// standard error after the terminal is restored (a full-screen program has
// no room for it while it runs), before a run-time error's own line.
void prog_note_at_end(const std::string& line);

// Whether a local terminal (screen and keyboard of the SysOp) exists.
bool prog_has_local_terminal();

// SIGHUP (or a hang-up seen on the line) has been noticed.
bool prog_hangup_signalled();

// The environment; empty when unset.
std::string prog_getenv(const std::string& name);

// The program's directory as it was started (argv[0] up to its last slash,
// symbolic links not followed), with a trailing '/'. A bare name (found on
// PATH) and a directory that cannot be written give the current directory
// ("./") instead.
std::string prog_dir();

// Runs the SysOp's shell ($COMSPEC, else $SHELL, else /bin/sh) on the local
// terminal in its normal mode and returns 0, or an error number when it could
// not be started (2 not found, 8 not enough memory and so on, errno-based).
// Without a local terminal it does nothing and returns 0. A SIGTERM while the
// shell runs hangs the shell up and returns, so that the next wait ends the
// program before the BBS has to kill it.
int prog_run_shell();

// Gives the processor away once (a multitasker's time-slice release).
void prog_yield();

// Program life: exit procedures, the end of the program, run-time errors and
// the flags the signal handlers set.
#include "platform/program.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"

namespace {

std::vector<ExitProc> exit_procs;
ExitState exit_state;
volatile std::sig_atomic_t hangup_seen = 0;
volatile std::sig_atomic_t term_seen = 0;
volatile std::sig_atomic_t term_received = 0;  // stays set once acted on
bool started = false;
std::string end_notes;  // prog_note_at_end's lines, each with its newline

std::string hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

// Runs the remaining exit procedures, newest first, each once. An exit
// procedure that ends the program again simply continues this chain.
[[noreturn]] void end_program() {
  while (!exit_procs.empty()) {
    ExitProc p = exit_procs.back();
    exit_procs.pop_back();
    p();
  }
  std::string message = end_notes;
  if (exit_state.has_error_addr && exit_state.code != 0)
    message += "Runtime error " + std::to_string(exit_state.code) + " at " +
               hex4(exit_state.error_seg) + ":" + hex4(exit_state.error_ofs) + ".";
  else if (!message.empty())
    message.pop_back();  // the backend ends the message's last line itself
  backend().finish(exit_state.code, message);
  // Every backend's finish leaves (or throws back to the test); a function
  // pointer cannot be marked as never returning, so this says it here.
  std::abort();
}

}  // namespace

void prog_write_stdout(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void prog_write_stderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void prog_note_at_end(const std::string& line) { end_notes += line + "\n"; }

void prog_start(int argc, char** argv) {
  prog_note_open_fds();
  if (argc > 0 && argv != nullptr && argv[0] != nullptr) prog_note_started_as(argv[0]);
  if (!started) {
    started = true;
    posix_install_signals();
  }
  con_reset();
}

void prog_add_exit_proc(ExitProc p) { exit_procs.push_back(p); }

void prog_remove_exit_proc(ExitProc p) {
  for (auto it = exit_procs.end(); it != exit_procs.begin();) {
    --it;
    if (*it == p) {
      exit_procs.erase(it);
      return;
    }
  }
}

ExitState& prog_exit_state() { return exit_state; }

void prog_halt(int code) {
  exit_state.code = code;
  exit_state.has_error_addr = false;
  exit_state.error_seg = exit_state.error_ofs = 0;
  end_program();
}

void prog_run_error(int code) {
  // The error address is where the failing call came from, folded into the
  // segment:offset pair that the error report prints.
  auto a = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  exit_state.code = code;
  exit_state.has_error_addr = true;
  exit_state.error_seg = static_cast<uint16_t>(a >> 16);
  exit_state.error_ofs = static_cast<uint16_t>(a);
  end_program();
}

bool prog_has_local_terminal() { return backend().local_terminal(); }
bool prog_hangup_signalled() { return hangup_seen != 0; }
bool prog_term_pending() { return term_seen != 0; }
bool prog_term_received() { return term_received != 0; }
bool prog_take_term() {
  if (!term_seen) return false;
  term_seen = 0;
  return true;
}

void prog_note_signal(int sig) {
  if (sig == SIGHUP) hangup_seen = 1;
  if (sig == SIGTERM) {
    term_seen = 1;
    term_received = 1;
  }
}

int prog_run_shell() { return backend().run_shell(); }

void prog_reset_for_test() {
  exit_procs.clear();
  exit_state = ExitState();
  hangup_seen = 0;
  term_seen = 0;
  term_received = 0;
  end_notes.clear();
  started = true;  // no real signal handlers under the test backend
}

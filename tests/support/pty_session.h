#pragma once
// End-to-end runs of built programs in a real pseudo-terminal of 80 x 25, read
// back as a person sees the screen. The terminal is a detached tmux session on
// a private server (its own socket name), so tests run in parallel and need
// no terminal of their own:
//
//   PtySession s;
//   ASSERT_TRUE(pty_start(s, pty_quote(pg_build_path("pgsetup"))));
//   ASSERT_TRUE(pty_wait_for_text(s, "Setup", 5));
//   pty_send_keys(s, {"Down", "Enter"});   // tmux key names
//   std::string screen = pty_screen(s);    // 25 lines joined by '\n'
//   pty_stop(s);                           // also done by the destructor
//
// The command runs under /bin/sh in the current directory, with TERM=screen
// and a UTF-8 locale unless the command sets its own. When it ends the pane
// stays, showing its last screen, and pty_wait_for_exit gives its exit status.
//
// The caller's line on a socket: CallerSocket listens on a Unix socket, and
// pg_on_socket (built beside the tests) connects a program to it:
//   CallerSocket c;  caller_listen(c);
//   pty_start(s, pty_on_socket_command(c, 5, program));
//   caller_accept(c, 5);  caller_read_until(c, "HELLO", 5);  caller_write(c, "x");
#include <functional>
#include <string>
#include <vector>

struct PtySession {
  std::string server;   // tmux socket name (-L)
  std::string conf;     // the server's configuration file
  bool running = false;
  ~PtySession();
};

// The path of a built program in the build tree ("pgsetup",
// "e2e_helpers/pg_screen_demo").
std::string pg_build_path(const std::string& name);
// Quotes one word for /bin/sh.
std::string pty_quote(const std::string& word);
// True when tmux can be run at all (tests skip otherwise).
bool pty_available();

// Starts `command` in a fresh 80 x 25 terminal. `term` is the terminal type
// the program sees.
bool pty_start(PtySession& s, const std::string& command, const std::string& term = "screen");
// Keys by tmux name ("Up", "F1", "Escape", "Enter", "BSpace", "C-c", "q").
void pty_send_keys(PtySession& s, const std::vector<std::string>& keys);
// Text typed literally.
void pty_send_text(PtySession& s, const std::string& text);
// The visible screen, 25 lines of up to 80 characters (UTF-8), trailing blanks
// cut; with `colours` the lines carry the terminal's SGR sequences as well.
// `history` lines of scroll-back come first.
std::string pty_screen(PtySession& s, bool colours = false, int history = 0);
// One row (1..25) of the visible screen.
std::string pty_row(PtySession& s, int row);
// Waits (bounded) until the screen holds `text`; false on time-out.
bool pty_wait_for_text(PtySession& s, const std::string& text, double timeout_seconds);
// Waits (bounded) until row `row` (1-based) satisfies `ok`.
bool pty_row_becomes(PtySession& s, int row, const std::function<bool(const std::string&)>& ok,
                     double timeout_seconds);
// Waits (bounded) until the program has ended; its exit status, or -1 on
// time-out.
int pty_wait_for_exit(PtySession& s, double timeout_seconds);
void pty_resize(PtySession& s, int cols, int rows);
void pty_stop(PtySession& s);

// ---- A program framed for its exit code and the terminal's modes ----------
// A test's shell command runs the program, then writes its exit code to "rc"
// (and may write `stty -g` to "stty.before" and "stty.after" around it).
// A file's whole text, "" when it cannot be read.
std::string file_text(const std::string& name);
// Waits (bounded) until the framed program has ended; the exit code it left
// in `dir`/rc, or -1 on time-out or when there is none.
int framed_exit(PtySession& s, const std::string& dir = ".");
// The terminal's modes after the program are those before it.
void expect_terminal_restored();

// ---- The caller's line on a Unix socket --------------------------------------
struct CallerSocket {
  std::string path;
  int listen_fd = -1;
  int fd = -1;  // the accepted connection
  ~CallerSocket();
};
bool caller_listen(CallerSocket& c);  // a fresh socket in the current directory
bool caller_accept(CallerSocket& c, double timeout_seconds);
// Reads until `text` has arrived (bounded); returns everything read.
std::string caller_read_until(CallerSocket& c, const std::string& text, double timeout_seconds);
void caller_write(CallerSocket& c, const std::string& bytes);
void caller_close(CallerSocket& c);
// The command that starts `program` (with `args`, already quoted) with its
// line on descriptor `fd` connected to `c`.
std::string pty_on_socket_command(const CallerSocket& c, int fd, const std::string& program,
                                  const std::string& args = "");

// Where the SysOp's notes go when no display is up: standard error, unless
// that is the caller's line, as under inetd (the connection as descriptors 0,
// 1 and 2) or a telnet daemon (the caller's terminal on all three). Then they
// go to a log of their own, with the date and time before each line, as do
// the notes made while the display is up. When the log cannot take a line,
// the system log gets it, so that no failure goes unrecorded.
#include <sys/stat.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/posix.h"

namespace {

// The same open file (socket, terminal, pipe) behind both descriptors.
bool same_file(int a, int b) {
  struct stat sa, sb;
  return a >= 0 && b >= 0 && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool stderr_is_callers() {
  const int err = STDERR_FILENO;
  const int r = posix_line_read_fd(), w = posix_line_write_fd();
  if (r >= 0 || w >= 0) return same_file(err, r) || same_file(err, w);
  // No line open (before it is opened, or after it is closed): a socket
  // shared with standard input or output is the connection a door started
  // inetd-style is given.
  struct stat st;
  return fstat(err, &st) == 0 && S_ISSOCK(st.st_mode) &&
         (same_file(err, STDIN_FILENO) || same_file(err, STDOUT_FILENO));
}

}  // namespace

void posix_note_log(const std::string& line) {
  time_t now = time(nullptr);
  struct tm t = {};
  localtime_r(&now, &t);
  char stamp[32];
  const size_t n = strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &t);
  const std::string entry = std::string(stamp, n) + line;
  if (file_append(NOTES_LOG_NAME, entry) == 0) return;
  // Nothing fails in silence: the system log gets the note and why the log
  // could not take it.
  const std::string why = file_failure_text();
  syslog(LOG_USER | LOG_WARNING, "%s (%s)", line.substr(0, line.size() - (line.empty() ? 0 : 1)).c_str(),
         why.c_str());
}

void posix_note_out(const std::string& line) {
  if (!stderr_is_callers() && fputs(line.c_str(), stderr) >= 0 && fflush(stderr) == 0) return;
  posix_note_log(line);
}

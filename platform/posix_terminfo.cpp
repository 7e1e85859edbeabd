// The terminal's description as the display needs it.
//
// The display must stay on the terminal's normal screen, so that the last
// screen a program drew stays readable after it ends. curses switches to the
// alternate screen with the smcup capability on its first refresh and back
// with rmcup in endwin, and offers no way to skip that. So the display starts
// curses over a copy of the terminal's compiled description (term(5)) in which
// those two capabilities are marked absent, in a private directory named by
// TERMINFO for the moment of newterm only; the copy is removed right after.
// When no compiled description can be found, curses starts over the real one.
//
// term.h defines every capability as a macro (lines, columns, clear_screen,
// ...), so it is kept out of every other file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include "platform/posix.h"

namespace {

// Positions of smcup and rmcup among the standard string capabilities.
constexpr int SMCUP_INDEX = 28, RMCUP_INDEX = 40;
constexpr size_t MAX_ENTRY = 1 << 20;

bool present(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s; }

bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.clear();
  uint8_t buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0 && bytes.size() < MAX_ENTRY) bytes.insert(bytes.end(), buf, buf + n);
  close(fd);
  return n == 0 && !bytes.empty();
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  return ok;
}

// Where curses would look for `name`, in its order.
bool find_entry(const std::string& name, std::vector<uint8_t>& bytes) {
  std::vector<std::string> dirs;
  if (const char* t = std::getenv("TERMINFO"); t && *t) dirs.push_back(t);
  if (const char* h = std::getenv("HOME"); h && *h) dirs.push_back(std::string(h) + "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
    std::string s = list;
    size_t start = 0;
    for (;;) {
      size_t end = s.find(':', start);
      std::string d = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!d.empty()) dirs.push_back(d);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  for (const char* d : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) dirs.push_back(d);
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const std::string& d : dirs)
    for (const std::string& sub : {std::string(1, name[0]), std::string(hex)})
      if (read_file(d + "/" + sub + "/" + name, bytes)) return true;
  return false;
}

uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// Marks smcup and rmcup absent in a compiled entry (legacy or 32-bit-number
// format). False when the bytes are no entry of either format.
bool drop_alternate_screen(std::vector<uint8_t>& b) {
  if (b.size() < 12) return false;
  uint16_t magic = u16(b, 0);
  size_t number_size = magic == 0432 ? 2 : magic == 01036 ? 4 : 0;
  if (number_size == 0) return false;
  size_t names = u16(b, 2), bools = u16(b, 4), nums = u16(b, 6), strs = u16(b, 8);
  size_t at = 12 + names + bools;
  if (at % 2) ++at;
  at += nums * number_size;
  if (strs <= RMCUP_INDEX || at + strs * 2 > b.size()) return false;
  for (int i : {SMCUP_INDEX, RMCUP_INDEX}) b[at + i * 2] = b[at + i * 2 + 1] = 0xFF;
  return true;
}

}  // namespace

bool terminfo_usable() {
  if (cur_term == nullptr) return false;
  return present(tigetstr("cup")) && present(tigetstr("clear")) && tigetflag("hc") <= 0;
}

std::string terminfo_normal_screen_copy(const char* term) {
  if (term == nullptr || *term == 0 || std::string(term).find('/') != std::string::npos) return "";
  std::vector<uint8_t> bytes;
  if (!find_entry(term, bytes) || !drop_alternate_screen(bytes)) return "";
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelgrim-term-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) return "";
  std::string sub = dir + "/" + std::string(1, term[0]);
  if (mkdir(sub.c_str(), 0700) != 0 || !write_file(sub + "/" + term, bytes)) {
    terminfo_remove_copy(dir);
    return "";
  }
  return dir;
}

void terminfo_remove_copy(const std::string& dir) {
  if (dir.empty()) return;
  const char* term = std::getenv("TERM");
  if (term && *term) {
    std::string sub = dir + "/" + std::string(1, term[0]);
    unlink((sub + "/" + term).c_str());
    rmdir(sub.c_str());
  }
  rmdir(dir.c_str());
}

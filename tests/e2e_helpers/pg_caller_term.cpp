// A caller's BBS terminal on the door's socket line, for a real terminal
// emulator to show:
//   pg_caller_term SOCKET-PATH       connects to a door listening there
//   pg_caller_term -l SOCKET-PATH    listens there and takes one door (as
//                                    pg_on_socket connects it)
// Its terminal goes into raw mode. The door's bytes are code page 437: each
// byte 0x80-0xFF, 0x7F and each glyph byte below 0x20 is written out as the
// UTF-8 of the glyph a PC shows for it; the controls ESC, CR, LF, BS, BEL,
// TAB and FF pass as controls, so the emulator interprets the door's
// sequences itself. Keys typed go to the door unchanged (Up arrives as
// ESC [ A). It ends when the door closes the line, or its own input ends.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp437_unicode.h"

namespace {

termios saved_mode;
bool mode_saved = false;

void restore_terminal() {
  if (mode_saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_mode);
}

bool passes_as_control(unsigned char b) {
  return b == 27 || b == 13 || b == 10 || b == 8 || b == 7 || b == 9 || b == 12;
}

void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// The terminal's cursor column as a BBS terminal keeps it, followed through
// the door's sequences, so that the two ways a BBS terminal differs from the
// emulator underneath can be supplied here:
//   - ESC[2J clears the screen and puts the cursor home;
//   - a character written in column 80 wraps at once, so a following cursor
//     move or CR LF starts from column 1 of the next row (the emulator would
//     hold the cursor in column 80 until the next character).
struct Terminal {
  int col = 1, saved_col = 1;
  bool in_escape = false, in_csi = false;
  std::string params;
};
Terminal term;

int first_param(const std::string& p, int fallback) {
  int n = 0;
  bool any = false;
  size_t i = 0;
  for (; i < p.size() && p[i] >= '0' && p[i] <= '9'; ++i) {
    any = true;
    if (n < 1000) n = n * 10 + (p[i] - '0');
  }
  return any && n > 0 ? n : fallback;
}

int second_param(const std::string& p) {
  size_t semi = p.find(';');
  return semi == std::string::npos ? 1 : first_param(p.substr(semi + 1), 1);
}

// A CSI sequence has ended with `final`: the column afterwards, and what the
// BBS terminal does beyond the emulator.
void csi_done(char final, std::string& out) {
  const std::string& p = term.params;
  switch (final) {
    case 'H':
    case 'f': term.col = std::min(80, second_param(p)); break;
    case 'C': term.col = std::min(80, term.col + first_param(p, 1)); break;
    case 'D': term.col = std::max(1, term.col - first_param(p, 1)); break;
    case 's': term.saved_col = term.col; break;
    case 'u': term.col = term.saved_col; break;
    case 'J':
      if (p == "2") {
        out += "\x1b[H";
        term.col = 1;
      }
      break;
    default: break;
  }
}

void printed(std::string& out) {
  if (term.col < 80) {
    ++term.col;
  } else {
    out += "\r\n";
    term.col = 1;
  }
}

std::string translate(const unsigned char* bytes, size_t n) {
  std::string out;
  out.reserve(n * 3);
  for (size_t i = 0; i < n; ++i) {
    unsigned char b = bytes[i];
    if (term.in_csi) {
      out += static_cast<char>(b);
      if (b >= 0x40 && b <= 0x7E) {
        term.in_csi = false;
        csi_done(static_cast<char>(b), out);
      } else {
        term.params += static_cast<char>(b);
      }
      continue;
    }
    if (term.in_escape) {
      term.in_escape = false;
      out += static_cast<char>(b);
      if (b == '[') {
        term.in_csi = true;
        term.params.clear();
      }
      continue;
    }
    if (passes_as_control(b)) {
      out += static_cast<char>(b);
      if (b == 27) term.in_escape = true;
      if (b == 13) term.col = 1;
      if (b == 8 && term.col > 1) --term.col;
      if (b == 9) term.col = std::min(80, (term.col - 1) / 8 * 8 + 9);
      continue;
    }
    if (b >= 0x20 && b < 0x7F)
      out += static_cast<char>(b);
    else
      append_utf8(out, CP437_UNICODE[b]);
    printed(out);
  }
  return out;
}

bool write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

int open_line(bool listen_mode, const char* path) {
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof addr.sun_path) {
    std::fprintf(stderr, "pg_caller_term: socket path too long\n");
    return -1;
  }
  std::strcpy(addr.sun_path, path);
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  auto* a = reinterpret_cast<sockaddr*>(&addr);
  if (!listen_mode) {
    if (connect(s, a, sizeof addr) != 0) {
      std::perror("pg_caller_term: connect");
      return -1;
    }
    return s;
  }
  unlink(path);
  if (bind(s, a, sizeof addr) != 0 || listen(s, 1) != 0) {
    std::perror("pg_caller_term: listen");
    return -1;
  }
  int c;
  while ((c = accept4(s, nullptr, nullptr, SOCK_CLOEXEC)) < 0 && errno == EINTR) {
  }
  close(s);
  unlink(path);
  if (c < 0) std::perror("pg_caller_term: accept");
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  bool listen_mode = argc == 3 && std::strcmp(argv[1], "-l") == 0;
  if (argc != 2 && !listen_mode) {
    std::fprintf(stderr, "usage: pg_caller_term [-l] SOCKET-PATH\n");
    return 2;
  }
  int line = open_line(listen_mode, argv[argc - 1]);
  if (line < 0) return 1;

  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_mode) == 0) {
    mode_saved = true;
    termios raw = saved_mode;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  }

  pollfd fds[2] = {{line, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  unsigned char buf[4096];
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) {
      ssize_t n = read(line, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // the door hung up
      std::string out = translate(buf, static_cast<size_t>(n));
      if (!write_all(STDOUT_FILENO, out.data(), out.size())) break;
    }
    if (fds[1].revents) {
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fds[1].fd = -1;  // no more keys; keep showing the door
        continue;
      }
      if (!write_all(line, reinterpret_cast<const char*>(buf), static_cast<size_t>(n))) break;
    }
  }
  close(line);
  restore_terminal();
  return 0;
}

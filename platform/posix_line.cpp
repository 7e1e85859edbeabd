// The caller's line on the real machine: a descriptor handed over by the BBS
// (socket or tty), a serial device, standard input and output, or a TCP
// connection to a loopback port that the door opens itself. The
// portable line code (line.cpp) keeps the buffers and the carrier; these are
// its descriptor operations.
//
// For the run the descriptor is non-blocking and close-on-exec, and a tty is
// in raw 8-bit mode. A normal close puts the terminal mode and the blocking
// mode back and leaves the descriptor open: the BBS goes on with the call, so
// a socket is never shut down then. Lowering DTR is the door's hang-up: a
// socket is shut down, a serial device (or a tty) drops DTR, stdio is closed.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/posix.h"

namespace {

enum Kind { NONE = -1, FD = 0, DEVICE = 1, STDIO = 2, LOOPBACK = 3 };

// Plain data only: the crash path reads it from a signal handler.
struct LineState {
  int kind = NONE;
  int rfd = -1, wfd = -1;
  bool is_socket = false;
  bool tty = false;
  struct termios saved_tio;
  int saved_flags_r = 0, saved_flags_w = 0;
  int saved_nodelay = -1;  // TCP_NODELAY before the run; -1 not a TCP socket
  bool modes_changed = false;
  // When a wait or a read last found nothing to read; -INFINITY when the
  // line may have something.
  double empty_at = -INFINITY;
};
LineState st;

// Speeds termios knows; a rate without its own constant keeps the current one.
speed_t speed_of(long baud) {
  switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    default: return 0;
  }
}

// Raw 8-bit mode: no echo, no line editing, no signals from keys, no
// translation of bytes either way. A device also gets 8N1 and its speed.
void make_raw(int fd, const struct termios& from, bool device, long baud) {
  struct termios t = from;
  cfmakeraw(&t);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (device) {
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    if (speed_t s = speed_of(baud)) {
      cfsetispeed(&t, s);
      cfsetospeed(&t, s);
    }
  }
  tcsetattr(fd, TCSANOW, &t);
}

bool fd_valid(int fd) { return fd >= 0 && fcntl(fd, F_GETFL) != -1; }

bool fd_is_socket(int fd) {
  struct stat s;
  return fstat(fd, &s) == 0 && S_ISSOCK(s.st_mode);
}

void set_nonblock(int fd, int flags) { fcntl(fd, F_SETFL, flags | O_NONBLOCK); }

// Takes over an open descriptor (or the stdio pair) for the run.
bool take(int kind, int rfd, int wfd, long baud) {
  if (!fd_valid(rfd) || !fd_valid(wfd)) return false;
  st = LineState();
  st.kind = kind;
  st.rfd = rfd;
  st.wfd = wfd;
  st.is_socket = fd_is_socket(rfd);
  st.saved_flags_r = fcntl(rfd, F_GETFL);
  st.saved_flags_w = fcntl(wfd, F_GETFL);
  st.tty = isatty(rfd) && tcgetattr(rfd, &st.saved_tio) == 0;
  if (st.tty) make_raw(rfd, st.saved_tio, kind == DEVICE, baud);
  // The door writes what it has in one go; on TCP, Nagle's rule would hold a
  // small write (one move's glyphs) back until the caller's side acknowledged
  // the last one, adding a round trip to a key's echo.
  if (fd_is_socket(wfd)) {
    int was = 0;
    socklen_t len = sizeof was;
    if (getsockopt(wfd, IPPROTO_TCP, TCP_NODELAY, &was, &len) == 0) {
      const int one = 1;
      if (setsockopt(wfd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0) st.saved_nodelay = was;
    }
  }
  set_nonblock(rfd, st.saved_flags_r);
  if (wfd != rfd) set_nonblock(wfd, st.saved_flags_w);
  // Standard input and output stay inheritable: they are the program's own.
  if (kind != STDIO) fcntl(rfd, F_SETFD, fcntl(rfd, F_GETFD) | FD_CLOEXEC);
  st.modes_changed = true;
  return true;
}

// Connects to 127.0.0.1:`port` within kConnectWait; the socket, or -1. A
// loopback connection is made or refused at once; the bound is for a
// listener whose queue is full. The socket's send time-out bounds the
// connect, so no wait of its own is needed; it is cleared again afterwards.
constexpr struct timeval kConnectWait = {10, 0};
int connect_loopback(int port) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const struct timeval none = {0, 0};
  int r = setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &kConnectWait, sizeof kConnectWait);
  if (r == 0) r = connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  if (r != 0 || setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none) != 0) {
    close(s);
    return -1;
  }
  return s;
}

bool posix_line_open(int kind, int fd, const std::string& path, long baud) {
  if (st.kind != NONE) return false;
  // Standard input or output carrying the caller: the terminal is the
  // caller's, not the SysOp's. The display lets go of it first, so that its
  // restore cannot undo the line's raw mode.
  if (kind == STDIO || (kind == FD && fd >= 0 && fd <= STDOUT_FILENO)) {
    if (kind == STDIO ? !fd_valid(STDIN_FILENO) || !fd_valid(STDOUT_FILENO) : !fd_valid(fd)) return false;
    posix_display_yield_to_line();
  }
  if (kind == FD) return take(FD, fd, fd, 0);
  if (kind == STDIO) return take(STDIO, STDIN_FILENO, STDOUT_FILENO, 0);
  if (kind == LOOPBACK) {
    int s = connect_loopback(fd);
    if (s < 0) return false;
    if (!take(LOOPBACK, s, s, 0)) {
      close(s);
      return false;
    }
    return true;
  }
  if (kind != DEVICE) return false;
  int dfd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (dfd < 0) {
    con_sysop_note("The caller's line: " + path + ": " + std::strerror(errno));
    return false;
  }
  // Our own descriptor: its mode to restore is that of a plain open.
  fcntl(dfd, F_SETFL, fcntl(dfd, F_GETFL) & ~O_NONBLOCK);
  if (!take(DEVICE, dfd, dfd, baud)) {
    close(dfd);
    return false;
  }
  return true;
}

// Reads only what the last wait reported: once after it said there is
// something, again only while a read fills the whole buffer.
ssize_t posix_line_read(uint8_t* buf, size_t cap) {
  if (st.kind == NONE) return -1;
  if (clock_mono() - st.empty_at < POSIX_WAIT_ANSWER_HOLDS) return 0;
  for (;;) {
    ssize_t n = read(st.rfd, buf, cap);
    if (n > 0) {
      if (static_cast<size_t>(n) < cap) st.empty_at = clock_mono();
      return n;
    }
    if (n == 0) return -1;  // end of file: the caller is gone
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      st.empty_at = clock_mono();
      return 0;
    }
    return -1;
  }
}

ssize_t posix_line_write(const uint8_t* buf, size_t n) {
  if (st.kind == NONE) return -1;
  for (;;) {
    ssize_t w = write(st.wfd, buf, n);
    if (w >= 0) return w;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

bool posix_line_dcd() {
  if (st.kind != DEVICE) return true;
  int bits = 0;
  if (ioctl(st.rfd, TIOCMGET, &bits) != 0) return true;  // no modem lines to read
  return (bits & TIOCM_CAR) != 0;
}

void posix_line_set_speed(long baud) {
  if (st.kind != DEVICE || !st.tty) return;
  speed_t s = speed_of(baud);
  struct termios t;
  if (s == 0 || tcgetattr(st.rfd, &t) != 0) return;
  cfsetispeed(&t, s);
  cfsetospeed(&t, s);
  tcsetattr(st.rfd, TCSANOW, &t);
}

void posix_line_dtr(bool up) {
  if (st.kind == NONE) return;
  if (!up) {
    if (st.is_socket) {
      shutdown(st.rfd, SHUT_RDWR);
    } else if (st.kind == STDIO) {
      // Closing the line: the descriptors become /dev/null, so that no file
      // opened later can take their numbers and receive stray output.
      posix_line_restore();
      int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
      if (null_fd >= 0) {
        dup2(null_fd, STDIN_FILENO);
        dup2(null_fd, STDOUT_FILENO);
        close(null_fd);
      }
      st.kind = NONE;
      st.rfd = st.wfd = -1;
    } else if (st.tty) {
      int bit = TIOCM_DTR;
      ioctl(st.rfd, TIOCMBIC, &bit);
    }
    return;
  }
  if (st.kind == DEVICE || (st.kind == FD && st.tty && !st.is_socket)) {
    int bit = TIOCM_DTR;
    ioctl(st.rfd, TIOCMBIS, &bit);
  }
}

void posix_line_close() {
  if (st.kind == NONE) return;
  posix_line_restore();
  if (st.kind == DEVICE || st.kind == LOOPBACK) close(st.rfd);
  st = LineState();
}

int posix_line_poll_fd() { return st.rfd; }

}  // namespace

int posix_line_read_fd() { return st.rfd; }

void posix_line_note_input(bool may) { st.empty_at = may ? -INFINITY : clock_mono(); }
int posix_line_write_fd() { return st.wfd; }

void posix_line_restore() {
  if (st.kind == NONE || !st.modes_changed) return;
  st.modes_changed = false;
  if (st.tty) tcsetattr(st.rfd, TCSANOW, &st.saved_tio);
  fcntl(st.rfd, F_SETFL, st.saved_flags_r);
  if (st.wfd != st.rfd) fcntl(st.wfd, F_SETFL, st.saved_flags_w);
  if (st.saved_nodelay >= 0)
    setsockopt(st.wfd, IPPROTO_TCP, TCP_NODELAY, &st.saved_nodelay, sizeof st.saved_nodelay);
}

// The hooks, for posix_backend.cpp's table.
void posix_line_hooks(PlatformBackend& b) {
  b.line_open = posix_line_open;
  b.line_read = posix_line_read;
  b.line_write = posix_line_write;
  b.line_dcd = posix_line_dcd;
  b.line_set_speed = posix_line_set_speed;
  b.line_dtr = posix_line_dtr;
  b.line_close = posix_line_close;
  b.line_poll_fd = posix_line_poll_fd;
}

// The caller's line on the real machine: a socket pair or a pseudo-terminal
// stands in for the BBS's connection, driven through line.h and the real wait.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/line.h"
#include "platform/posix.h"
#include "platform/testbackend.h"
#include "platform/waiting.h"

namespace {

// Sums user and system time of the whole process, all threads included. Time spent asleep in a
// wait adds nothing, so the difference between two calls shows whether a wait slept or looped.
double cpu_seconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// What the peer can read without waiting.
std::string peer_read_now(int fd) {
  // Stops at end of file as well as at an empty socket, so the result can't tell the two apart;
  // tests that care call recv themselves. MSG_DONTWAIT keeps it from blocking whatever the
  // descriptor's mode. It needs a socket: the terminal tests use read instead.
  std::string got;
  char buf[8192];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// Each test gets a fresh connected pair: `ours` is handed to the line and the test plays the
// caller on `peer`. A test that closes `peer` early sets it to -1, or TearDown would close that
// number a second time.
class PosixLine : public ::testing::Test {
 protected:
  int ours = -1, peer = -1;
  void SetUp() override {
    tb_reset_real_machine();
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ours = sv[0];
    peer = sv[1];
  }
  void TearDown() override {
    // The line comes first: closing it puts back the descriptor's flags, which needs `ours` still
    // open. This also runs after tests that closed the line themselves or never got one open.
    line_close();
    tb_reset();
    if (ours >= 0) close(ours);
    if (peer >= 0) close(peer);
  }
};

TEST_F(PosixLine, BytesPassBothWaysUntouched) {
  ASSERT_TRUE(line_open_fd(ours));
  std::string out = "\x1b[2J\xdb\xb0\r\n\x00\xff" "end";
  out += std::string(1, '\0');
  line_send(out);
  line_flush();
  EXPECT_EQ(peer_read_now(peer), out);

  std::string in = "6\x1b[A\x00\xe9";
  in += std::string(1, '\0');
  ASSERT_EQ(send(peer, in.data(), in.size(), 0), static_cast<ssize_t>(in.size()));
  EXPECT_TRUE(wait_for(WAIT_LINE, clock_mono() + 5) & WAIT_LINE);
  std::string got;
  // Only a negative value means nothing is left. A NUL byte comes back as 0 and has to be kept, so
  // the loop tests for >= 0.
  for (int c; (c = line_receive()) >= 0;) got += static_cast<char>(c);
  EXPECT_EQ(got, in);
}

TEST_F(PosixLine, TransmitBufferDrainsAtFourKiB) {
  ASSERT_TRUE(line_open_fd(ours));
  line_send(std::string(4095, 'a'));
  EXPECT_EQ(peer_read_now(peer), "");
  // The first 4095 bytes stay in the buffer; this one makes 4096 and sends them all, with no
  // line_flush.
  line_send('b');
  EXPECT_EQ(peer_read_now(peer), std::string(4095, 'a') + "b");
}

TEST_F(PosixLine, LargeBurstToASlowPeerKeepsEveryByteInOrder) {
  ASSERT_TRUE(line_open_fd(ours));
  std::string sent;
  // The i / 251 term keeps the pattern from repeating every 256 bytes, which could hide a lost or
  // swapped block: offset 0 holds 0, but offset 256 holds 1792 + 1, whose low byte is 1.
  for (int i = 0; i < (1 << 20); ++i) sent += static_cast<char>(i * 7 + i / 251);
  std::string got;
  // The peer has to be read while line_send runs, since a socket buffer may hold far less than 1
  // MiB. Only this thread touches `got` until the join, so the comparison must come after it.
  std::thread reader([&] {
    char buf[1000];
    while (got.size() < sent.size()) {
      ssize_t n = read(peer, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
  });
  line_send(sent);
  line_flush();
  reader.join();
  EXPECT_TRUE(got == sent);
  EXPECT_TRUE(line_carrier());
}

TEST_F(PosixLine, CarrierDropsWhenThePeerCloses_AfterItsLastBytes) {
  ASSERT_TRUE(line_open_fd(ours));
  ASSERT_EQ(send(peer, "xy", 2, 0), 2);
  close(peer);
  peer = -1;
  // The hang-up may be reported together with the data, so only the WAIT_LINE bit is tested. Both
  // queued bytes must still come out before the carrier counts as lost.
  unsigned ev = wait_for(WAIT_LINE | WAIT_HANGUP, clock_mono() + 5);
  ASSERT_TRUE(ev & WAIT_LINE);
  EXPECT_EQ(line_receive(), 'x');
  EXPECT_EQ(line_receive(), 'y');
  EXPECT_TRUE(wait_for(WAIT_LINE | WAIT_HANGUP, clock_mono() + 5) & WAIT_HANGUP);
  EXPECT_FALSE(line_carrier());
}

TEST_F(PosixLine, HangUpWhileWaitingOnlyForIt) {
  ASSERT_TRUE(line_open_fd(ours));
  close(peer);
  peer = -1;
  // Compared whole, not by bit: no event that wasn't asked for may be reported.
  EXPECT_EQ(wait_for(WAIT_HANGUP, clock_mono() + 5), unsigned(WAIT_HANGUP));
}

TEST_F(PosixLine, LoweringDtrShutsTheSocketDown) {
  ASSERT_TRUE(line_open_fd(ours));
  line_set_dtr(false);
  EXPECT_FALSE(line_carrier());
  char c;
  // `ours` is still open here, so the end of file comes from a shutdown and not from a close. A
  // live but silent connection would give -1.
  EXPECT_EQ(recv(peer, &c, 1, MSG_DONTWAIT), 0);  // end of file at the peer
}

TEST_F(PosixLine, NormalCloseLeavesTheSocketOpenInItsBlockingMode) {
  // Both starting modes are tried, because the line sets O_NONBLOCK for itself and must put back
  // what it found. That flag belongs to the open socket, so every process sharing it would see a
  // change left behind.
  for (bool nonblocking : {false, true}) {
    int before = fcntl(ours, F_GETFL);
    fcntl(ours, F_SETFL, nonblocking ? before | O_NONBLOCK : before & ~O_NONBLOCK);
    int flags_in = fcntl(ours, F_GETFL);
    ASSERT_TRUE(line_open_fd(ours));
    EXPECT_TRUE(fcntl(ours, F_GETFL) & O_NONBLOCK);
    EXPECT_TRUE(fcntl(ours, F_GETFD) & FD_CLOEXEC);  // the SysOp's shell never inherits it
    line_send("bye");
    // There is no line_flush before this: closing must itself send the three bytes still in the
    // buffer.
    line_close();
    EXPECT_EQ(fcntl(ours, F_GETFL), flags_in) << "non-blocking at start: " << nonblocking;
    EXPECT_EQ(peer_read_now(peer), "bye");
    char c;
    EXPECT_EQ(recv(peer, &c, 1, MSG_DONTWAIT), -1);  // no end of file: still connected
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(write(ours, "z", 1), 1);
    EXPECT_EQ(peer_read_now(peer), "z");
  }
}

// On a TCP connection small writes go out at once for the run (no waiting
// for the caller's acknowledgement of the last one), and the BBS gets its
// socket back as it gave it.
TEST_F(PosixLine, ATcpLineSendsSmallWritesAtOnceForTheRun) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t alen = sizeof a;
  // The port is 0, so the system picks a free one; getsockname then writes it into `a` for the
  // connect. The backlog lets connect finish before accept is called, so one thread can play both
  // ends.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &alen), 0);
  int caller = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  int door = accept(listener, nullptr, nullptr);
  ASSERT_GE(door, 0);
  auto nodelay = [&] {
    // Starting at -1 keeps a failed getsockopt from passing for "option off".
    int v = -1;
    socklen_t len = sizeof v;
    getsockopt(door, IPPROTO_TCP, TCP_NODELAY, &v, &len);
    return v;
  };
  EXPECT_EQ(nodelay(), 0);
  ASSERT_TRUE(line_open_fd(door));
  EXPECT_NE(nodelay(), 0);
  line_close();
  EXPECT_EQ(nodelay(), 0);
  close(door);
  close(caller);
  close(listener);
}

TEST_F(PosixLine, UnusableLinesAreRefused) {
  EXPECT_FALSE(line_open_fd(-1));
  // A number that was valid a moment ago but now refers to nothing; `ours` itself stays open.
  int closed = dup(ours);
  close(closed);
  EXPECT_FALSE(line_open_fd(closed));
  EXPECT_FALSE(line_open_device("/nonexistent/ttyS9", 9600));
  EXPECT_FALSE(line_is_open());
}

TEST_F(PosixLine, WaitEndsAtItsDeadline) {
  ASSERT_TRUE(line_open_fd(ours));
  double t0 = clock_mono();
  EXPECT_EQ(wait_for(WAIT_LINE | WAIT_HANGUP | WAIT_KEY, t0 + 0.05), unsigned(WAIT_TIMEOUT));
  double took = clock_mono() - t0;
  EXPECT_GE(took, 0.05);
  EXPECT_LT(took, 1.0);
}

TEST_F(PosixLine, WaitDoesNotSpinOnALineNobodyWaitsFor) {
  // A peer that has gone while the program waits for something else must
  // not wake the wait over and over.
  ASSERT_TRUE(line_open_fd(ours));
  close(peer);
  peer = -1;
  double cpu = cpu_seconds();
  // poll reports a hang-up even when no events are asked for, so a closed peer left in the set
  // would end each sleep at once. Looping that way could burn up to 0.3 s of CPU, against the 0.05
  // allowed.
  EXPECT_EQ(wait_for(WAIT_KEY, clock_mono() + 0.3), unsigned(WAIT_TIMEOUT));
  EXPECT_LT(cpu_seconds() - cpu, 0.05);
}

// The line is read only when the wait reports it: a byte that comes just
// after a wait found nothing is still taken by the next wait, and a burst
// larger than one read is taken whole without a wait between the reads.
TEST_F(PosixLine, WhatTheWaitDidNotSeeIsTakenByTheNext) {
  ASSERT_TRUE(line_open_fd(ours));
  EXPECT_EQ(wait_for(WAIT_LINE | WAIT_HANGUP, clock_mono() + 0.02), unsigned(WAIT_TIMEOUT));
  ASSERT_EQ(send(peer, "k", 1, 0), 1);
  const double t0 = clock_mono();
  EXPECT_TRUE(wait_for(WAIT_LINE | WAIT_HANGUP, t0 + 5) & WAIT_LINE);
  // Well short of the 5 second deadline, so it was the byte that ended the wait.
  EXPECT_LT(clock_mono() - t0, 1.0);
  EXPECT_EQ(line_receive(), 'k');
  EXPECT_EQ(line_receive(), -1);
  EXPECT_TRUE(line_carrier());
}

TEST_F(PosixLine, ABurstBeyondOneReadIsTakenWhole) {
  ASSERT_TRUE(line_open_fd(ours));
  std::string sent;
  for (int i = 0; i < 3000; ++i) sent += static_cast<char>('a' + i % 26);
  ASSERT_EQ(send(peer, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
  ASSERT_TRUE(wait_for(WAIT_LINE, clock_mono() + 5) & WAIT_LINE);
  std::string got;
  // The loop ends at the first -1, so a gap reported between two reads would leave `got` short.
  for (int c; (c = line_receive()) >= 0;) got += static_cast<char>(c);
  EXPECT_EQ(got, sent);
}

// ---- Lines that are terminals ----------------------------------------------

struct Pty {
  int master = -1, slave = -1;
  Pty() { openpty(&master, &slave, nullptr, nullptr, nullptr); }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

// Compares the four mode words only; control characters and speeds are not looked at.
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag;
}

TEST_F(PosixLine, TerminalLineIsRawForTheRunAndRestoredAfter) {
  Pty p;
  ASSERT_GE(p.slave, 0);
  termios before;
  ASSERT_EQ(tcgetattr(p.slave, &before), 0);
  // The terminal must start in line mode, or the raw check and the restore check below would prove
  // nothing.
  ASSERT_TRUE(before.c_lflag & ICANON);
  ASSERT_TRUE(line_open_fd(p.slave));
  termios during;
  tcgetattr(p.slave, &during);
  EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(during.c_oflag & OPOST);
  EXPECT_EQ(during.c_cflag & CSIZE, unsigned(CS8));

  // No translation either way: LF stays LF, a ^C is a byte, not a signal.
  line_send("a\n");
  line_flush();
  char buf[16];
  // With output processing left on, the LF would become CR LF and three bytes would arrive.
  EXPECT_EQ(read(p.master, buf, sizeof buf), 2);
  EXPECT_EQ(std::string(buf, 2), "a\n");
  ASSERT_EQ(write(p.master, "\x03\r", 2), 2);
  ASSERT_TRUE(wait_for(WAIT_LINE, clock_mono() + 5) & WAIT_LINE);
  EXPECT_EQ(line_receive(), 3);
  // The two bytes may arrive separately, so it waits again only if the CR isn't here yet.
  if (!line_data_waiting()) wait_for(WAIT_LINE, clock_mono() + 5);
  EXPECT_EQ(line_receive(), '\r');

  line_close();
  termios after;
  tcgetattr(p.slave, &after);
  EXPECT_TRUE(same_modes(before, after));
}

TEST_F(PosixLine, TerminalLineHangsUpWhenTheOtherSideCloses) {
  Pty p;
  ASSERT_TRUE(line_open_fd(p.slave));
  close(p.master);
  p.master = -1;
  EXPECT_TRUE(wait_for(WAIT_LINE | WAIT_HANGUP, clock_mono() + 5) & WAIT_HANGUP);
  EXPECT_FALSE(line_carrier());
}

TEST_F(PosixLine, SerialDeviceIs8N1AtTheGivenSpeed) {
  Pty p;
  char name[256];
  ASSERT_EQ(ttyname_r(p.slave, name, sizeof name), 0);
  ASSERT_TRUE(line_open_device(name, 19200));
  int fd = posix_line_read_fd();
  ASSERT_GE(fd, 0);
  EXPECT_NE(fd, p.slave);  // its own descriptor
  EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
  termios t;
  tcgetattr(fd, &t);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
  // CSIZE is a field of several bits, so it is masked and compared: eight data bits, with the
  // parity and second stop bit flags both clear.
  EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB), unsigned(CS8));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));

  struct {
    long baud;
    speed_t speed;
  } speeds[] = {{38400, B38400}, {14400, B38400}, {57600, B57600}, {2400, B2400}};
  for (const auto& s : speeds) {
    line_set_speed(s.baud);
    tcgetattr(fd, &t);
    EXPECT_EQ(cfgetospeed(&t), s.speed) << s.baud << " baud (no rate of its own keeps the last)";
  }
  EXPECT_TRUE(line_carrier());  // a pseudo-terminal has no carrier line to read
  line_send("ok");
  line_flush();
  char buf[8];
  EXPECT_EQ(read(p.master, buf, sizeof buf), 2);
  line_close();
  // Unlike a descriptor passed to line_open_fd, this one is closed with the line. Nothing may be
  // opened between the two calls, or the number could be in use again.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // the device's descriptor was the line's own
}

}  // namespace

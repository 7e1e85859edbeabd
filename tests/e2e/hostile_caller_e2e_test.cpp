// A hostile caller: a megabyte of random bytes on the line at every prompt
// and in play. The visit goes on or ends the normal way (an Esc or a NUL in
// the flood may well quit), never with a crash or a hang, and the door's
// memory stays flat. After a flood of bytes that play ignores, a move is
// still drawn at once. Each case runs on the plain line; a line stage (such
// as telnet) is one more row of `kStages`.
#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/door_dir.h"
#include "support/door_process.h"
#include "support/tempdir.h"

namespace {

const std::vector<std::string> kOneLevel = {"#####", "#S.!#", "#####", "##G##", "#####"};
const char* const kPressSpace = "Press space bar to continue";
constexpr size_t kFloodBytes = 1 << 20;
// Play draws the player again after every key, ignored or not, so a flood of
// ignored bytes is worked through at only some 100 kB a second: a quarter of
// a megabyte keeps that case short.
constexpr size_t kIgnoredFloodBytes = 256 << 10;
// AddressSanitizer's allocator keeps caches of its own that grow by a few
// megabytes under any churn, so in a sanitizer build the flood runs for its
// crashes and reports and the flat-memory figure is not held against it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif

struct Stage {
  const char* name;
  std::vector<std::string> args;  // the door's options for it
};
const std::vector<Stage> kStages = {{"PlainLine", {}}, {"TelnetLine", {"-T"}}};

struct Prompt {
  const char* name;
  std::function<bool(DoorProcess&)> reach;
};

// Named in the test's parameters instead of dumped as bytes.
void PrintTo(const Prompt& p, std::ostream* os) { *os << p.name; }
void PrintTo(const Stage& s, std::ostream* os) { *os << s.name; }

bool Menu(DoorProcess& d) { return d.Await("Quit Game"); }
bool Key(DoorProcess& d, const std::string& keys, const std::string& waits) {
  d.caller.Type(keys);
  return d.Await(waits);
}
bool Play(DoorProcess& d) {
  return Menu(d) && Key(d, "2\r", "CodeWord : ") && Key(d, "\r", kPressSpace) && Key(d, " ", "\x1b[2;2H");
}

const std::vector<Prompt> kPrompts = {
    {"Menu", Menu},
    {"Play", Play},
    {"HighScoreSelect", [](DoorProcess& d) { return Menu(d) && Key(d, "222\r", "   Select : "); }},
    {"Codeword", [](DoorProcess& d) { return Menu(d) && Key(d, "2\r", "CodeWord : "); }},
    {"SpaceWait", [](DoorProcess& d) { return Menu(d) && Key(d, "2\r", "CodeWord : ") && Key(d, "\r", kPressSpace); }},
    {"SaveQuestion", [](DoorProcess& d) { return Play(d) && Key(d, "s", "(Y/n)? "); }},
    {"Instructions", [](DoorProcess& d) { return Menu(d) && Key(d, "22\r", "Pelgrim is an online arcade-type door"); }},
};

// The door's peak resident size in kB, -1 when it has gone.
long PeakRss(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Writes `bytes` while reading what the door sends (so neither side stalls);
// stops early when the line closes. The door's peak size is sampled as it goes.
void Flood(DoorProcess& d, const std::string& bytes, long& peak) {
  size_t sent = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (sent < bytes.size() && std::chrono::steady_clock::now() < deadline) {
    pollfd p = {d.caller.socket.fd, POLLIN | POLLOUT, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    if (p.revents & (POLLHUP | POLLERR)) return;
    if (p.revents & POLLIN) d.caller.Drain(0);
    if (p.revents & POLLOUT) {
      const ssize_t n = send(d.caller.socket.fd, bytes.data() + sent, std::min<size_t>(bytes.size() - sent, 65536),
                             MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN) return;
      if (n > 0) sent += static_cast<size_t>(n);
    }
    const long now = PeakRss(d.pid);
    if (now > peak) peak = now;
    d.caller.pending.clear();
  }
}

// Waits until the door has read everything the caller sent (nothing left in
// the line's queue) or has ended, reading what it draws meanwhile so that it
// never blocks on a full line; gives what is still queued.
int AwaitFloodRead(DoorProcess& d, double seconds) {
  int queued = 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (queued > 0 && !d.exited && std::chrono::steady_clock::now() < deadline) {
    if (ioctl(d.caller.socket.fd, SIOCOUTQ, &queued) != 0) break;
    if (queued > 0) {
      // The door draws as it reads: its next output, or a short while.
      pollfd p = {d.caller.socket.fd, POLLIN, 0};
      poll(&p, 1, 20);
    }
    d.caller.Drain(0);
    d.caller.pending.clear();
    d.Poll();
  }
  return d.exited ? 0 : queued;
}

class HostileCaller : public ::testing::TestWithParam<std::tuple<Prompt, Stage>> {
 protected:
  void SetUp() override { PrepareDoorDir({kOneLevel}); }
  TempDir dir;
};

TEST_P(HostileCaller, AMegabyteOfRandomBytes) {
  if (HasFatalFailure()) return;
  const Prompt& prompt = std::get<0>(GetParam());
  DoorProcess d;
  ASSERT_TRUE(d.Start(0, {}, std::get<1>(GetParam()).args));
  ASSERT_TRUE(prompt.reach(d)) << file_text("door.err");
  const long before = PeakRss(d.pid);
  ASSERT_GT(before, 0);
  std::mt19937 random(static_cast<unsigned>(std::hash<std::string>()(prompt.name)));
  std::string flood(kFloodBytes, '\0');
  for (char& c : flood) c = static_cast<char>(random() & 0xFF);
  long peak = before;
  Flood(d, flood, peak);
  // Random keys play the game, with its own pauses, so the door may still be
  // working through the flood long after the last byte was sent: a busy
  // machine makes that slower, never a fault.
  AwaitFloodRead(d, 90);
  // Ended the normal way or still there; a door still there quits on Esc Esc
  // (Esc ends the menu, and answers every question on the way back to it).
  d.Poll();
  for (int i = 0; i < 20 && !d.exited; ++i) {
    d.caller.Type(i % 2 ? "\x1b" : "n\x1b");
    d.caller.Drain(0.2);
    d.Poll();
  }
  EXPECT_EQ(d.WaitExit(10), 0) << "the door ends with exit code 0, not by a signal\n" << file_text("door.err");
  if (kMemoryMeasured) {
    EXPECT_LT(peak - before, 2048) << "kB more at peak after the flood";
  }
  EXPECT_FALSE(file_exists("PLGRUSE.FLG"));
}

// Bytes 0x80-0xFF are no key of the play loop: after a flood of them the
// next move is drawn within 100 ms of the door having read the last one.
class IgnoredFlood : public ::testing::TestWithParam<Stage> {
 protected:
  void SetUp() override { PrepareDoorDir({kOneLevel}); }
  TempDir dir;
};

TEST_P(IgnoredFlood, AMoveIsDrawnAtOnceAfterIt) {
  if (HasFatalFailure()) return;
  DoorProcess d;
  ASSERT_TRUE(d.Start(0, {}, GetParam().args));
  ASSERT_TRUE(Play(d)) << file_text("door.err");
  const long before = PeakRss(d.pid);
  std::mt19937 random(7);
  std::string flood(kIgnoredFloodBytes, '\0');
  for (char& c : flood) c = static_cast<char>(0x80 | (random() & 0x7F));
  long peak = before;
  Flood(d, flood, peak);
  ASSERT_EQ(AwaitFloodRead(d, 10), 0) << "the door reads the whole flood";
  d.caller.Drain(0);
  d.caller.pending.clear();
  const auto start = std::chrono::steady_clock::now();
  d.caller.Type("6");
  ASSERT_NE(d.caller.Until("\x1b[2;3H", 5), "") << "the move is drawn";
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 100.0);
  if (kMemoryMeasured) {
    EXPECT_LT(peak - before, 2048) << "kB more at peak after the flood";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryStage, IgnoredFlood, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<Stage>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(EveryPrompt, HostileCaller,
                         ::testing::Combine(::testing::ValuesIn(kPrompts), ::testing::ValuesIn(kStages)),
                         [](const ::testing::TestParamInfo<std::tuple<Prompt, Stage>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace

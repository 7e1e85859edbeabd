#pragma once
// The caller's end of a door's socket line, read as a stream: bytes that
// arrive after an awaited text stay for the next wait, so a test can follow
// the door's output from one screen to the next. Header only.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/pty_session.h"

struct CallerLine {
  CallerSocket socket;
  std::string pending;
  bool closed = false;  // the door closed its end

  // Everything up to and including `text` (bounded); "" on time-out or when
  // the line closes first.
  std::string Until(const std::string& text, double seconds = 15) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    for (;;) {
      const size_t at = pending.find(text);
      if (at != std::string::npos) {
        std::string out = pending.substr(0, at + text.size());
        pending.erase(0, at + text.size());
        return out;
      }
      if (!ReadSome(deadline)) return "";
    }
  }
  // Reads what arrives until `seconds` have passed or the line closes; what
  // has already arrived is read even with no time at all, so that Drain(0)
  // keeps the door from blocking on a full line.
  void Drain(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    if (!ReadSome(deadline, true)) return;
    while (ReadSome(deadline)) {
    }
  }
  void Type(const std::string& bytes) { caller_write(socket, bytes); }

 private:
  // `look` reads what is there even when the deadline has passed.
  bool ReadSome(std::chrono::steady_clock::time_point deadline, bool look = false) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (closed || socket.fd < 0 || (left.count() <= 0 && !look)) return false;
    pollfd p = {socket.fd, POLLIN, 0};
    if (poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) + 1 : 0) != 1) return false;
    char buf[65536];
    const ssize_t n = read(socket.fd, buf, sizeof buf);
    if (n <= 0) {
      closed = true;
      return false;
    }
    pending.append(buf, static_cast<size_t>(n));
    return true;
  }
};

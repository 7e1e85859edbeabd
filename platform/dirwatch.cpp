// The game directory's watch: inotify on ".", or a look a second where it
// cannot be had.
#include "platform/dirwatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/clock.h"
#include "platform/waiting.h"

namespace {

struct WatchState {
  int fd = -1;  // inotify, -1 in the fallback or without a watch
  bool on = false;
  bool (*wanted)(const std::string&) = nullptr;
  bool changed = false;  // a wanted change not yet taken
  double next_look = WAIT_FOREVER;
  WatchCounts counts;
  bool refuse_inotify = false;
};
WatchState watch;

constexpr double kLookEvery = 1.0;  // seconds, in the fallback

// What other doors do to the game directory's files: a node file closed by a
// door that ended (or was killed), a file written and closed, one put in
// place by a rename, one removed. Opens and reads are left out, so that the
// watcher's own looks never wake it.
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

// Reads every event the system holds now, without blocking.
void drain() {
  if (watch.fd < 0) return;
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = ::read(watch.fd, buf, sizeof buf);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      ++watch.counts.events;
      // An overflowed queue lost events: anything may have changed.
      if (e->mask & IN_Q_OVERFLOW)
        watch.changed = true;
      else if (e->len > 0 && (!watch.wanted || watch.wanted(std::string(e->name))))
        watch.changed = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
}

}  // namespace

bool watch_start(bool (*wanted)(const std::string& name)) {
  watch_stop();
  watch.on = true;
  watch.wanted = wanted;
  watch.counts = {};
  if (!watch.refuse_inotify) {
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0 && ::inotify_add_watch(fd, ".", kEvents | IN_ONLYDIR) >= 0) {
      watch.fd = fd;
      return true;
    }
    if (fd >= 0) ::close(fd);
  }
  watch.next_look = clock_mono() + kLookEvery;
  return false;
}

void watch_stop() {
  if (watch.fd >= 0) ::close(watch.fd);
  const bool refuse = watch.refuse_inotify;
  watch = {};
  watch.refuse_inotify = refuse;
}

bool watch_active() { return watch.on; }

bool watch_pending() {
  if (!watch.on) return false;
  if (watch.fd < 0) return clock_mono() >= watch.next_look;
  drain();
  return watch.changed;
}

bool watch_take() {
  if (!watch.on) return false;
  if (watch.fd < 0) {
    watch.next_look = clock_mono() + kLookEvery;
    ++watch.counts.changes;
    return true;
  }
  drain();
  const bool was = watch.changed;
  watch.changed = false;
  if (was) ++watch.counts.changes;
  return was;
}

double watch_next_look() { return watch.on && watch.fd < 0 ? watch.next_look : WAIT_FOREVER; }
int watch_fd() { return watch.fd; }
WatchCounts watch_counts() { return watch.counts; }
void watch_refuse_inotify(bool refuse) { watch.refuse_inotify = refuse; }

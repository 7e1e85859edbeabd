#pragma once
// The game directory watched for what other programs change in it: a file
// written and closed, one put in place by a rename, one removed. The wait
// (waiting.h) wakes on a change when asked for WAIT_DIR; the watcher then
// takes the change and looks at the files it cares about, so that nothing is
// read while nothing changes. Where inotify cannot be had (missing, out of
// watches, refused) the watch falls back to one look a second: WAIT_DIR then
// comes once a second, changed or not.
//
// Called by the door game's main menu (game/shell/presence.cpp) only.
#include <string>

// Starts watching the current directory. A change of a name for which
// `wanted` is false (the program's own files, the update lock) wakes
// nobody. Returns true when inotify watches it, false when the watch falls
// back to a look a second. A second start replaces the first. Never blocks.
bool watch_start(bool (*wanted)(const std::string& name));
// Ends the watch (nothing pending afterwards).
void watch_stop();
bool watch_active();
// True when a wanted change has come since the last watch_take (in the
// fallback: when the next look is due). Takes the events the system holds
// without blocking. False without a watch.
bool watch_pending();
// Takes what is pending: true when there was a change to look at. In the
// fallback it always is, and the next look is due a second from now.
bool watch_take();
// The monotonic time of the fallback's next look; WAIT_FOREVER with inotify
// or without a watch. The wait wakes then.
double watch_next_look();
// The descriptor the real machine's wait polls, -1 without inotify.
int watch_fd();

// What the watch has done since it started, for the tests and benchmarks.
struct WatchCounts {
  long events = 0;   // events the system reported, wanted or not
  long changes = 0;  // watch_take calls that found a change
};
WatchCounts watch_counts();
// For the tests and benchmarks of the fallback: the next starts do without
// inotify, as on a system that has none.
void watch_refuse_inotify(bool refuse);

#pragma once
// Boards that move files between their mailers' file boxes with Debian's
// binkd, each its own binkd: a configuration of its own (its FTN address, a
// loopback port chosen free at run time, a node line with a session password
// and file box for every link), its server run in the foreground as a child
// of the test, and polls run to their end. One board is the hub: it never
// calls, and keeps a file box per link for the members to fetch; a member
// has one link, the hub, and one outbound box to it. Received files land in
// the board's secure inbound; binkd's partial files stay in a folder of their
// own beside it. Nothing is waited for by a fixed sleep: the server by its
// port, a poll by its end.
#include <sys/types.h>

#include <string>
#include <vector>

struct BinkdBoard {
  std::string id;       // the link's name in file boxes ("east")
  std::string address;  // "2:5/2@leaguenet"
  std::string dir;      // absolute: the board's game directory
  std::string outbound; // absolute: the member's box to the hub, the hub's folder of boxes
  std::string inbound;  // absolute: the secure inbound
  int port = 0;
  pid_t server = -1;
};

// The binkd program, or "" when it is not installed.
std::string binkd_program();
// A loopback TCP port nobody listens on now.
int binkd_free_port();

// Writes `board`'s configuration (binkd.cfg and binkd's folders under
// dir/binkd) for its links: a member's `links` is the hub alone; a hub's, its
// members, each with the box outbound/<id>. The session password of a link
// is binkd_password(member). `rate` ("2k" a second) slows what a member sends
// (to cut a transfer in the middle); "" for none.
void binkd_configure(const BinkdBoard& board, const std::vector<BinkdBoard>& links, bool hub,
                     const std::string& rate = "");
std::string binkd_password(const BinkdBoard& member);
// Starts the board's server and waits (bounded) until it takes connections.
bool binkd_start(BinkdBoard& board);
void binkd_stop(BinkdBoard& board);
// One poll of `hub` from `member` to its end (bounded); true when binkd ended
// with status 0.
bool binkd_poll(const BinkdBoard& member, const BinkdBoard& hub, double seconds = 20);
// A poll started in the background; binkd_poll_kill ends it with SIGKILL and
// removes the busy flags the killed binkd leaves in its outbound (which would
// hold every later poll back until they are old).
pid_t binkd_poll_start(const BinkdBoard& member, const BinkdBoard& hub);
void binkd_poll_kill(const BinkdBoard& member, pid_t pid);
// Where binkd keeps the partial files it receives.
std::string binkd_partial_dir(const BinkdBoard& board);
// binkd's log of the board, for a failure's message.
std::string binkd_log(const BinkdBoard& board);

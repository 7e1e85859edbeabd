// Every shipped level played to its end through the real game: a route is
// planned from the map alone (level_rules.h), then a scripted caller starts a
// game with the level's codeword and presses the route's keys, one whenever
// the play loop waits for a key, until "Level Completed" appears.
//
// The ghosts are kept out of the contest: on every wait the power pellet is
// made to last, so the ghosts stay frightened and a ghost that meets the
// player is eaten instead of taking a life. They still move and are drawn by
// the game's own code; what the test shows is that no level is unfinishable
// by its map, whatever the ghosts do. A bonus that curses the player is
// answered as a caller would, by pressing the reversed key.
//
// The caller's keys are sent from inside the program's waits: the test
// backend hands each wait of the run to the caller first, so that each key is
// chosen when the game is ready for it (not during a transporter ride or a
// bonus message) and the player's cell is compared with the plan before every
// key.
#include <gtest/gtest.h>

#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "level_rules.h"
#include "platform/line.h"
#include "platform/testbackend.h"
#include "platform/waiting.h"
#include "support/fresh_game.h"
#include "support/tempdir.h"
#include "tools/pglevels.h"

namespace level_rules {
namespace {

constexpr double kKeyGap = 0.1;        // seconds between two keys of the caller
constexpr double kGiveUpAt = 3000.0;   // virtual seconds; a route takes far less

char Reversed(char k) {
  switch (k) {
    case '8': return '2';
    case '2': return '8';
    case '4': return '6';
    case '6': return '4';
    default: return k;
  }
}

// The scripted caller; lives for one run.
struct Caller {
  Route route;
  size_t next = 0;              // index of the next route key
  double pending_until = -1;    // a key sent arrives at this virtual time
  bool playing = false;         // the first "Press space bar" has been answered
  bool aborted = false;
  std::string failure;
};
Caller* caller = nullptr;

void Send(const std::string& bytes, double delay = kKeyGap) {
  caller->pending_until = tb_now() + delay;
  tb_caller_at(caller->pending_until, bytes);
}

// Gives up the game through the abort prompt (a lone Esc, then "Y").
void Abort(const std::string& why) {
  if (caller->failure.empty()) caller->failure = why;
  caller->aborted = true;
  tb_caller_at(tb_now() + kKeyGap, "\x1b");
  tb_caller_at(tb_now() + 1.0, "Y");
  caller->pending_until = tb_now() + 1.0;
}

// Runs before every wait of the program.
void CallerTurn(unsigned events) {
  Caller& c = *caller;
  GameStateRecord& s = GameState;
  // The power pellet never wears off.
  s.PowerStart = GameClock();
  // Only a wait for the caller's keys is a turn; not while a key is on its way
  // or unread, and never after giving up.
  if (!(events & WAIT_LINE) || c.aborted) return;
  if (tb_now() < c.pending_until || line_data_waiting()) return;
  if (tb_now() > kGiveUpAt) return Abort("the route took too long");
  if (tb_screen_row(22).find("Press space bar to continue") != std::string::npos) {
    c.playing = true;
    return Send(" ");
  }
  if (!c.playing || s.OnTransporter) return;
  GamePos expected = c.next == 0 ? c.route.start : c.route.after[c.next - 1];
  if (!(s.PlayerPos == expected)) {
    return Abort("after " + std::to_string(c.next) + " moves the player stands at (" +
                 std::to_string(s.PlayerPos.col) + "," + std::to_string(s.PlayerPos.row) +
                 "), the route expects (" + std::to_string(expected.col) + "," +
                 std::to_string(expected.row) + ") (lives left: " + std::to_string(s.Lives) + ")");
  }
  if (c.next == c.route.keys.size())
    return Abort("the route is done with " + std::to_string(s.PelletsLeft) + " pellets left");
  char k = c.route.keys[c.next++];
  Send(std::string(1, s.Cursed ? Reversed(k) : k));
}

class Playthrough : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { FreshGameForRemoteCaller("Level Tester"); }
  TempDir dir_;
};

TEST_P(Playthrough, RouteFromTheMapFinishesTheLevel) {
  const int n = GetParam();
  std::vector<ShippedMap> maps = ShippedMaps();
  ASSERT_LE(size_t(n), maps.size());
  const ShippedMap& map = maps[size_t(n - 1)];
  SCOPED_TRACE(map.file);

  // The level file as the build makes it, from every map in play order.
  std::vector<std::string> args = {"build", "PLGR.LVL"};
  for (const ShippedMap& m : maps) args.push_back(std::string(PG_SOURCE_DIR) + "/levels/" + m.file);
  std::string out, err;
  ASSERT_EQ(PgLevelsRun(args, out, err, false), 0) << err;

  Caller c;
  c.route = PlanRoute(map.level.grid);
  ASSERT_TRUE(c.route.complete) << c.route.problem;
  caller = &c;
  tb_before_wait(CallerTurn);

  // A new game: no saved game, so the codeword prompt comes first; the
  // level's codeword starts the game at that level.
  tb_caller_at(0.5, MakeCodeword(n, 2) + "\r");
  c.pending_until = 0.5;
  int code = tb_run([] { PlayLevel(); });
  tb_before_wait(nullptr);
  caller = nullptr;

  ASSERT_EQ(code, TB_RETURNED) << tb_stuck_reason();
  RecordProperty("moves", int(c.route.keys.size()));
  RecordProperty("virtual_seconds", int(tb_now()));
  EXPECT_EQ(c.failure, "");
  line_flush();
  EXPECT_NE(tb_line_output().find("Level Completed"), std::string::npos);
  EXPECT_EQ(c.next, c.route.keys.size()) << "keys of the route pressed";
  EXPECT_EQ(GameState.PelletsLeft, 0);
  EXPECT_EQ(GameState.Level, n + 1);
  EXPECT_FALSE(GameState.GameEnded);
  EXPECT_GE(GameState.Lives, 5) << "no life lost";
}

std::vector<int> LevelNumbers() {
  std::vector<int> v;
  for (size_t i = 1; i <= ShippedMaps().size(); ++i) v.push_back(int(i));
  return v;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, Playthrough, ::testing::ValuesIn(LevelNumbers()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = "Level" + std::to_string(info.param);
                           return info.param < 10 ? "Level0" + std::to_string(info.param) : name;
                         });

}  // namespace
}  // namespace level_rules

// Many real doors in one game directory with sharing on, each on its own node
// and socket line: thirty callers whose games end at one moment (their last
// key sent to all at once), game after game; thirty callers saving, loading
// and deleting their games at once; the same caller on two nodes; and doors
// killed outright in the middle of those updates. Every score lands in the
// tables as the exchange sort puts it, every game is in the results file
// once, every saved game is its caller's, and every shared file stays whole.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/common.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/shell/shell.h"
#include "platform/files.h"
#include "records/game_result.h"
#include "records/score_row.h"
#include "support/door_dir.h"
#include "support/door_process.h"
#include "support/dorinfo.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 30;
// Up to six moves right, a pellet each (five points): the level never ends,
// and the ghost is walled in, so that only the keys decide.
const std::vector<std::string> kLevel = {"###########", "#S.......!#", "###########", "#####G#####",
                                         "###########"};
const char* const kDifficultyNames[4] = {"", "Granny", "Normal", "Expert"};

struct SavedGame {
  std::string name;
  int level, lives, difficulty;
};

struct Visit {
  int node = 0;
  std::string last;  // the caller is "Caller <last>"
  std::unique_ptr<DoorProcess> door;
  int difficulty = 2;
  std::string Name() const { return "Caller " + last; }
};

class SharedGameE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<LevelRows> levels(10, kLevel);  // codewords open levels 1..10
    PrepareDoorDir(levels, "");
    ASSERT_EQ(file_replace("PLGR.INI", "shared = yes\n"), 0);
  }

  // A visit of `last` on `node`, up to the main menu.
  static void Start(Visit& v, int node, const std::string& last) {
    v.node = node;
    v.last = last;
    v.difficulty = 2;
    ASSERT_EQ(file_replace("DORINFO" + std::to_string(node) + ".DEF",
                           DorinfoText({.user_first = "Caller", .user_last = last})),
              0);
    v.door = std::make_unique<DoorProcess>();
    ASSERT_TRUE(v.door->Start(0, {}, {"-N" + std::to_string(node)}));
  }
  static void AwaitAll(std::vector<Visit>& visits, const std::string& text, const char* what) {
    for (Visit& v : visits) ASSERT_TRUE(v.door->Await(text, 20)) << what << " on node " << v.node;
  }
  static void TypeAll(std::vector<Visit>& visits, const std::string& bytes) {
    for (Visit& v : visits) v.door->caller.Type(bytes);
  }
  // Thirty visits of thirty callers, each at its menu; the difficulty of
  // visit i is Normal, Expert, Granny in turn (Enter on "Change Difficulty").
  static void StartAll(std::vector<Visit>& visits) {
    visits.resize(kNodes);
    for (int i = 0; i < kNodes; i++) Start(visits[size_t(i)], i + 1, "N" + std::to_string(100 + i));
    AwaitAll(visits, "Quit Game", "the menu");
    for (int i = 0; i < kNodes; i++) {
      Visit& v = visits[size_t(i)];
      const int steps = i % 3;
      v.difficulty = steps == 0 ? 2 : steps == 1 ? 3 : 1;
      v.door->caller.Type(std::string(size_t(steps), '\r') + "2");  // then the bar on "Play Game"
    }
  }
  // Enter on "Play Game" in each visit, then the prompts of the game's start
  // up to the level: a caller with a saved game answers `answer` ("y" loads
  // it; "n" declines it, then no codeword), the others give no codeword.
  static void StartGames(std::vector<Visit>& visits, const std::string& answer) {
    const std::map<std::string, SavedGame> saved = SavedGames();
    TypeAll(visits, "\r");
    for (Visit& v : visits) {
      const bool has_one = saved.count(Upper_Str(v.Name())) > 0;
      ASSERT_TRUE(v.door->Await(has_one ? "Load saved game" : "CodeWord :", 20)) << v.Name();
      if (has_one) {
        v.door->caller.Type(answer);
        if (answer == "y") continue;
        ASSERT_TRUE(v.door->Await("CodeWord :", 20)) << v.Name();
      }
      v.door->caller.Type("\r");
    }
    AwaitAll(visits, "Press space bar to continue", "the level's start");
  }
  // Each visit plays a game up to the abort question: its start, space,
  // `moves(i)` moves, Esc.
  template <typename Moves>
  static void PlayToAbortQuestion(std::vector<Visit>& visits, Moves moves) {
    StartGames(visits, "n");
    for (size_t i = 0; i < visits.size(); i++) visits[i].door->caller.Type(" " + std::string(size_t(moves(i)), '6') + "\x1b");
    AwaitAll(visits, "Do you wish to abort this game", "the abort question");
  }
  static void QuitAll(std::vector<Visit>& visits) {
    TypeAll(visits, "\x1b");
    for (Visit& v : visits) EXPECT_EQ(v.door->WaitExit(20), 0) << "node " << v.node;
  }

  static std::vector<GameResult> Results(size_t* cut_tail = nullptr) {
    std::string bytes;
    if (file_read_all(RESULTS_FILE, bytes) != 0) return {};
    if (cut_tail) *cut_tail = bytes.size() % RESULT_RECORD_BYTES;
    std::vector<GameResult> games;
    for (size_t at = 0; at + RESULT_RECORD_BYTES <= bytes.size(); at += RESULT_RECORD_BYTES) {
      const auto g = DecodeGameResult(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()) + at, RESULT_RECORD_BYTES));
      EXPECT_TRUE(g.has_value()) << "record " << at / RESULT_RECORD_BYTES;
      if (g) games.push_back(*g);
    }
    return games;
  }
  static ScoreFileBytes ScoreFile() {
    std::string bytes;
    EXPECT_EQ(file_read_all(HIGH_SCORE_FILE, bytes), 0);
    EXPECT_EQ(bytes.size(), size_t(SCORE_RECORDS * SCORE_RECORD_BYTES));
    ScoreFileBytes f;
    f.bytes.assign(bytes.begin(), bytes.end());
    f.bytes.resize(size_t(SCORE_RECORDS * SCORE_RECORD_BYTES));
    return f;
  }
  // The tables as entering `games` one after the other into new ones makes
  // them, with the exchange sort the door uses; and each game's record says
  // which tables showed it right after its entry.
  static ScoreFileBytes TablesOf(const std::vector<GameResult>& games) {
    ScoreFileBytes f;
    f.bytes = EncodeNewScoreFile();
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    for (const GameResult& g : games) {
      ScoreRow e;
      e.name = g.name;
      e.score = g.score;
      e.level = 1;
      e.difficulty = g.difficulty;
      e.month = uint16_t(today.tm_mon + 1);
      e.year = uint16_t(today.tm_year + 1900);
      uint8_t shown = 0;
      for (int t = 1; t <= 5; t++) {
        const bool enters = (t == 1 && g.difficulty == "Expert") || (t == 2 && g.difficulty == "Normal") ||
                            (t == 3 && g.difficulty == "Granny") || t >= 4;
        if (enters) PutScoreRow(f, ScoreTableFirst(t) + 10, e);
        if (SortScoreTable(f, t) < 11 && enters) shown |= uint8_t(1 << (t - 1));
      }
      EXPECT_EQ(int(g.tables), int(shown)) << g.name << " " << g.score;
    }
    return f;
  }
  static void ExpectTablesAre(const ScoreFileBytes& want, const ScoreFileBytes& got) {
    for (int t = 1; t <= 5; t++)
      for (int r = 0; r < 11; r++) {
        const int n = ScoreTableFirst(t) + r;
        const ScoreRow a = ScoreRowAt(want, n), b = ScoreRowAt(got, n);
        EXPECT_EQ(b.name, a.name) << "table " << t << " row " << r + 1;
        EXPECT_EQ(b.score, a.score) << "table " << t << " row " << r + 1;
        EXPECT_EQ(b.difficulty, a.difficulty) << "table " << t << " row " << r + 1;
      }
  }
  // Every score table ordered from high to low.
  static void ExpectTablesOrdered(const ScoreFileBytes& f) {
    for (int t = 1; t <= 5; t++)
      for (int r = 1; r < 11; r++)
        EXPECT_GE(ScoreRowAt(f, ScoreTableFirst(t) + r - 1).score, ScoreRowAt(f, ScoreTableFirst(t) + r).score)
            << "table " << t << " row " << r;
  }
  // The saved games (104-byte records: the name as a length byte and 100
  // bytes, level, lives, difficulty) as name -> record; every record whole,
  // no name twice.
  static std::map<std::string, SavedGame> SavedGames() {
    std::string bytes;
    std::map<std::string, SavedGame> games;
    if (file_read_all("PLGRSAVE.DAT", bytes) != 0) return games;
    EXPECT_EQ(bytes.size() % 104, 0u);
    for (size_t at = 0; at + 104 <= bytes.size(); at += 104) {
      const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
      SavedGame r{std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], 100)), p[101], p[102],
                  p[103]};
      EXPECT_EQ(games.count(r.name), 0u) << r.name << " twice";
      games[r.name] = r;
    }
    return games;
  }

  TempDir dir;
};

// The moves of visit i in round r: between one and six, so that scores tie.
int Moves(size_t i, int round) { return 1 + int((i * 7 + size_t(round) * 3) % 6); }

TEST_F(SharedGameE2e, ThirtyGamesEndingAtOnceLoseNoScore) {
  constexpr int kRounds = 4;
  std::vector<Visit> visits;
  StartAll(visits);
  for (int round = 0; round < kRounds; round++) {
    SCOPED_TRACE(round);
    PlayToAbortQuestion(visits, [&](size_t i) { return Moves(i, round); });
    TypeAll(visits, "y");  // thirty games end at once
    AwaitAll(visits, "Quit Game", "the menu after the game");
  }
  QuitAll(visits);

  size_t cut = 0;
  const std::vector<GameResult> games = Results(&cut);
  EXPECT_EQ(cut, 0u);
  ASSERT_EQ(games.size(), size_t(kNodes * kRounds));
  // Each caller's games, each once, with his node, difficulty and scores.
  for (size_t i = 0; i < visits.size(); i++) {
    std::multiset<int32_t> want, got;
    for (int round = 0; round < kRounds; round++) want.insert(5 * Moves(i, round));
    for (const GameResult& g : games)
      if (g.name == visits[i].Name()) {
        got.insert(g.score);
        EXPECT_EQ(g.node, visits[i].node);
        EXPECT_EQ(g.difficulty, kDifficultyNames[visits[i].difficulty]);
      }
    EXPECT_EQ(got, want) << visits[i].Name();
  }
  // The tables hold what entering the games in the order of the results file
  // makes of them: nothing lost, nothing twice, ties as the sort puts them.
  const ScoreFileBytes tables = ScoreFile();
  ExpectTablesAre(TablesOf(games), tables);
  ExpectTablesOrdered(tables);
}

TEST_F(SharedGameE2e, ThirtyCallersSaveLoadAndDeleteAtOnce) {
  std::vector<Visit> visits;
  StartAll(visits);
  // Caller i saves level 1 + i % 10 at difficulty 1 + i / 10, opened by its
  // codeword: thirty different saved games, written at once.
  auto level_of = [](size_t i) { return 1 + int(i % 10); };
  auto difficulty_of = [](size_t i) { return 1 + int(i / 10); };
  TypeAll(visits, "\r");
  AwaitAll(visits, "CodeWord :", "the codeword prompt");
  for (size_t i = 0; i < visits.size(); i++) {
    DoorSettings.UserName = visits[i].Name();
    DoorSettings.SysopName = "Admin Sysop";
    visits[i].door->caller.Type(MakeCodeword(level_of(i), difficulty_of(i)) + "\r");
  }
  AwaitAll(visits, "Press space bar to continue", "the level's start");
  TypeAll(visits, " s");
  AwaitAll(visits, "Do you wish to save this game?", "the save question");
  TypeAll(visits, "y");
  TypeAll(visits, "\x1b");
  AwaitAll(visits, "Do you wish to abort this game", "the abort question");
  TypeAll(visits, "y");
  AwaitAll(visits, "Quit Game", "the menu");
  std::map<std::string, SavedGame> saved = SavedGames();
  ASSERT_EQ(saved.size(), visits.size());
  for (size_t i = 0; i < visits.size(); i++) {
    const SavedGame& r = saved[Upper_Str(visits[i].Name())];
    EXPECT_EQ(r.level, level_of(i)) << i;
    EXPECT_EQ(r.lives, 5) << i;
    EXPECT_EQ(r.difficulty, difficulty_of(i)) << i;
  }

  // The next game of each: his own game offered; the even ones delete it,
  // the odd ones load it, all at once.
  TypeAll(visits, "\r");
  for (size_t i = 0; i < visits.size(); i++) {
    char level[32];
    std::snprintf(level, sizeof level, " Level : \x1b[0;34m[\x1b[1;34m%02d", level_of(i));
    ASSERT_TRUE(visits[i].door->Await(level, 20)) << i;
    ASSERT_TRUE(visits[i].door->Await(kDifficultyNames[difficulty_of(i)], 20)) << i;
    ASSERT_TRUE(visits[i].door->Await("Load saved game", 20)) << i;
  }
  for (size_t i = 0; i < visits.size(); i += 2) visits[i].door->caller.Type("d");
  for (size_t i = 0; i < visits.size(); i += 2) ASSERT_TRUE(visits[i].door->Await("Delete saved game", 20)) << i;
  TypeAll(visits, "y");  // the even ones: yes, delete; the odd ones: yes, load
  AwaitAll(visits, "Press space bar to continue", "the level's start");
  TypeAll(visits, " \x1b");
  AwaitAll(visits, "Do you wish to abort this game", "the abort question");
  TypeAll(visits, "y");
  AwaitAll(visits, "Quit Game", "the menu");
  QuitAll(visits);

  saved = SavedGames();
  EXPECT_EQ(saved.size(), visits.size() / 2);
  for (size_t i = 0; i < visits.size(); i++) {
    const std::string name = Upper_Str(visits[i].Name());
    if (i % 2 == 0) {
      EXPECT_EQ(saved.count(name), 0u) << name << " deleted, and back";
    } else {
      ASSERT_EQ(saved.count(name), 1u) << name;
      EXPECT_EQ(saved[name].level, level_of(i)) << name;
      EXPECT_EQ(saved[name].difficulty, difficulty_of(i)) << name;
    }
  }
}

// One caller on nodes 4 and 9: the visit that starts a game first holds his
// saved game; the other is told so, plays a new game and cannot save it.
// Once the first has gone, the other's next game is his own again.
TEST_F(SharedGameE2e, TheSameCallerOnTwoNodes) {
  std::vector<Visit> first(1), second(1);
  Start(first[0], 4, "Twin");
  Start(second[0], 9, "Twin");
  AwaitAll(first, "Quit Game", "the first menu");
  AwaitAll(second, "Quit Game", "the second menu");
  // The first saves level 1 at Normal; the second's game starts after that.
  first[0].door->caller.Type("2\r");
  ASSERT_TRUE(first[0].door->Await("CodeWord :"));
  first[0].door->caller.Type("\r");
  ASSERT_TRUE(first[0].door->Await("Press space bar to continue"));
  first[0].door->caller.Type(" 66s");
  ASSERT_TRUE(first[0].door->Await("Do you wish to save this game?"));
  first[0].door->caller.Type("y");
  // Saved: the file holds his game.
  for (int i = 0; i < 500 && SavedGames().size() != 1; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string saved_before = [] {
    std::string b;
    file_read_all("PLGRSAVE.DAT", b);
    return b;
  }();
  ASSERT_EQ(saved_before.size(), 104u);

  second[0].door->caller.Type("2\r");
  ASSERT_TRUE(second[0].door->Await("You are playing on another node too: this game cannot be saved"));
  ASSERT_TRUE(second[0].door->Await("CodeWord :"));
  second[0].door->caller.Type("\r");
  ASSERT_TRUE(second[0].door->Await("Press space bar to continue"));
  second[0].door->caller.Type(" 6666s");
  ASSERT_TRUE(second[0].door->Await("Not saved: you are playing on another node too"));
  second[0].door->caller.Type("\x1b");
  ASSERT_TRUE(second[0].door->Await("Do you wish to abort this game"));
  second[0].door->caller.Type("y");
  ASSERT_TRUE(second[0].door->Await("Quit Game"));
  std::string saved_now;
  file_read_all("PLGRSAVE.DAT", saved_now);
  EXPECT_EQ(saved_now, saved_before);

  // The first caller hangs up in the middle of his game; the second's next
  // game offers the saved game.
  caller_close(first[0].door->caller.socket);
  EXPECT_EQ(first[0].door->WaitExit(20), 0);
  second[0].door->caller.Type("\r");
  ASSERT_TRUE(second[0].door->Await("Load saved game"));
  second[0].door->caller.Type("y");
  ASSERT_TRUE(second[0].door->Await("Press space bar to continue"));
  second[0].door->caller.Type(" \x1b");
  ASSERT_TRUE(second[0].door->Await("Do you wish to abort this game"));
  second[0].door->caller.Type("y");
  ASSERT_TRUE(second[0].door->Await("Quit Game"));
  QuitAll(second);
  // The two games that ended are in the results, on their node.
  std::multiset<int> nodes;
  for (const GameResult& g : Results()) nodes.insert(g.node);
  EXPECT_EQ(nodes, (std::multiset<int>{9, 9}));
}

// Doors killed outright while thirty games are saved and thirty games end
// at once, round after round: the high score file is always whole and
// ordered, the results file whole records but for a cut last one (which the
// next append removes), the saved games whole records, none twice; and the
// next visits, on the killed doors' nodes too, play.
TEST_F(SharedGameE2e, DoorsKilledDuringTheUpdatesLeaveEveryFileWhole) {
  constexpr int kRounds = 3;
  constexpr int kKilled = 5;  // at each of the two barriers
  std::mt19937 random(12345);
  std::vector<Visit> visits;
  StartAll(visits);
  // Kills kKilled of `alive` at random moments of the first milliseconds
  // after the barrier's key went to all; returns the others.
  auto kill_some = [&](std::vector<size_t> alive) {
    std::shuffle(alive.begin(), alive.end(), random);
    for (int k = 0; k < kKilled; k++) {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
      visits[alive[size_t(k)]].door->Kill();
    }
    return std::vector<size_t>(alive.begin() + kKilled, alive.end());
  };
  for (int round = 0; round < kRounds; round++) {
    SCOPED_TRACE(round);
    // A caller whose save of an earlier round went through declines it.
    StartGames(visits, "n");
    for (size_t i = 0; i < visits.size(); i++)
      visits[i].door->caller.Type(" " + std::string(size_t(Moves(i, round)), '6') + "s");
    AwaitAll(visits, "Do you wish to save this game?", "the save question");
    // Yes, and yes again to save over the game of an earlier round.
    TypeAll(visits, "yy");
    std::vector<size_t> all(visits.size());
    for (size_t i = 0; i < all.size(); i++) all[i] = i;
    std::vector<size_t> alive = kill_some(all);
    for (size_t i : alive) visits[i].door->caller.Type("\x1b");
    for (size_t i : alive) ASSERT_TRUE(visits[i].door->Await("Do you wish to abort this game", 20)) << i;
    for (size_t i : alive) visits[i].door->caller.Type("y");
    alive = kill_some(alive);
    for (size_t i : alive) ASSERT_TRUE(visits[i].door->Await("Quit Game", 20)) << "node " << visits[i].node;

    ExpectTablesOrdered(ScoreFile());
    const std::vector<GameResult> games = Results();
    EXPECT_GE(games.size(), size_t((kNodes - 2 * kKilled) * (round + 1)));
    EXPECT_LE(games.size(), size_t((kNodes - kKilled) * (round + 1)));
    for (const auto& [name, record] : SavedGames()) EXPECT_EQ(record.name.rfind("CALLER N", 0), 0u) << name;
    // The killed doors' callers come back on their nodes, all at once.
    std::vector<size_t> back;
    for (size_t i = 0; i < visits.size(); i++) {
      Visit& v = visits[i];
      if (!v.door->exited) continue;
      const int difficulty = v.difficulty;
      Start(v, v.node, v.last);
      v.difficulty = difficulty;
      back.push_back(i);
    }
    for (size_t i : back) {
      Visit& v = visits[i];
      ASSERT_TRUE(v.door->Await("Quit Game", 20)) << "node " << v.node;
      v.door->caller.Type(std::string(size_t(v.difficulty == 3 ? 1 : v.difficulty == 1 ? 2 : 0), '\r') + "2");
    }
  }
  // One more round with nobody killed: every file whole again, every door
  // plays (loading the game it saved, when its save went through). A record
  // cut off half way, as a door killed in its append leaves it, is removed
  // by the first append.
  const size_t whole = Results().size();
  ASSERT_EQ(file_append(RESULTS_FILE, std::string(37, 'x')), 0);
  StartGames(visits, "y");
  TypeAll(visits, " 6\x1b");
  AwaitAll(visits, "Do you wish to abort this game", "the abort question");
  TypeAll(visits, "y");
  AwaitAll(visits, "Quit Game", "the menu after the last game");
  QuitAll(visits);
  size_t cut = 0;
  const std::vector<GameResult> games = Results(&cut);
  EXPECT_EQ(cut, 0u);
  EXPECT_EQ(games.size(), whole + kNodes);
  ExpectTablesOrdered(ScoreFile());
  std::map<std::string, int> per_caller;
  for (const GameResult& g : games) per_caller[g.name]++;
  for (const Visit& v : visits) {
    EXPECT_GE(per_caller[v.Name()], 1) << v.Name();
    EXPECT_LE(per_caller[v.Name()], kRounds + 1) << v.Name();
  }
}

}  // namespace

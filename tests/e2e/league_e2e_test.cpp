// A league of three boards on one machine, each game directory with its own
// binkd on a loopback port: the hub and two members that poll it. Games are
// entered into each board's results file as the door appends them; the
// league tool exports, binkd carries, the tool imports, and every board ends
// with the same table. Forged, changed, replayed, foreign and cut packets are
// refused and change no table. A board's door shows the table it imported.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "records/game_result.h"
#include "records/league_row.h"
#include "records/results_file.h"
#include "support/binkd_link.h"
#include "support/command_line.h"
#include "support/files.h"
#include "support/maze_text.h"
#include "support/pty_session.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The boards' level file: one small level; its CRC-32 is the league's level
// set, which the door shows.
const std::string kLevels = LevelFileBytes({{"#####", "#S.!#", "#####", "##G##", "#####"}});
const uint32_t kLevelSet = FileCrc32(std::span(reinterpret_cast<const uint8_t*>(kLevels.data()), kLevels.size()));
constexpr uint32_t kOtherLevelSet = 0x0BADCAFE;

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// pgleague with `args` in the game directory `dir`, to its end.
ToolRun League(const std::string& dir, const std::vector<std::string>& args) {
  const std::string out = dir + "/.tool-out", err = dir + "/.tool-err";
  std::vector<std::string> words = {"--dir", dir};
  words.insert(words.end(), args.begin(), args.end());
  CommandLine line(pg_build_path("pgleague"), words);
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    execv(line.argv()[0], line.argv());
    _exit(127);
  }
  ToolRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

// The files of a folder (not its sub-folders), by name.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// True once `dir` holds a file (bounded wait).
bool AwaitFileIn(const std::string& dir, double seconds = 10) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (FilesIn(dir).empty()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The league table file's rows of one level set, in file order, as
// "name@board score".
std::vector<std::string> TableOf(const std::string& dir, uint32_t level_set) {
  const std::string bytes = ReadFile(dir + "/" + LEAGUE_TABLE_FILE);
  std::vector<std::string> rows;
  for (size_t at = 0; at + LEAGUE_ROW_BYTES <= bytes.size(); at += LEAGUE_ROW_BYTES) {
    const auto row = DecodeLeagueRow(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()) + at, size_t(LEAGUE_ROW_BYTES)));
    if (row && row->level_set_crc == level_set)
      rows.push_back(row->name + "@" + row->board + " " + std::to_string(row->score));
  }
  return rows;
}

class LeagueE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (binkd_program().empty()) GTEST_SKIP() << "binkd is not installed (Debian's binkd package)";
    const char* ids[3] = {"hub", "east", "west"};
    for (int i = 0; i < 3; i++) {
      BinkdBoard& b = boards_[i];
      b.id = ids[i];
      b.address = "2:5/" + std::to_string(i + 1) + "@leaguenet";
      b.dir = dir_.path + "/" + b.id;
      b.outbound = b.dir + "/outbound";
      b.inbound = b.dir + "/inbound";
      b.port = binkd_free_port();
      ASSERT_GT(b.port, 0);
      fs::create_directories(b.dir);
    }
    binkd_configure(hub(), {east(), west()}, true);
    for (BinkdBoard* m : {&east(), &west()}) binkd_configure(*m, {hub()}, false);
    for (BinkdBoard& b : boards_) ASSERT_TRUE(binkd_start(b)) << b.id << "\n" << binkd_log(b);
  }
  void TearDown() override {
    for (BinkdBoard& b : boards_) binkd_stop(b);
  }
  BinkdBoard& hub() { return boards_[0]; }
  BinkdBoard& east() { return boards_[1]; }
  BinkdBoard& west() { return boards_[2]; }
  void Poll(const BinkdBoard& member) { ASSERT_TRUE(binkd_poll(member, hub())) << binkd_log(member); }

  TempDir dir_;
  BinkdBoard boards_[3];
};

class LeagueGameE2e : public LeagueE2e {
 protected:
  void SetUp() override {
    LeagueE2e::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(fs::exists(pg_build_path("pgleague")));
    const char* names[3] = {"Night Owl BBS", "East Side BBS", "Westward Ho"};
    std::string members = "# The league's members\n\n";
    for (int i = 0; i < 3; i++) {
      BinkdBoard& b = boards_[i];
      WriteSettings(b.dir, "Maze Masters", names[i], i == 0);
      WriteFile(b.dir + "/PLGR.LVL", kLevels);
      const ToolRun key = League(b.dir, {"keygen"});
      ASSERT_EQ(key.status, 0) << key.err;
      ASSERT_EQ(key.out.size(), 65u) << key.out;  // 64 hexadecimal digits and the line's end
      keys_[b.id] = key.out.substr(0, 64);
      members += b.id + " " + keys_[b.id] + " " + names[i] + "\n";
      struct stat st{};
      ASSERT_EQ(stat((b.dir + "/league.key").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    members_ = members;
    for (BinkdBoard& b : boards_) WriteFile(b.dir + "/members.txt", members_);
  }

  static void WriteSettings(const std::string& dir, const std::string& league, const std::string& board,
                            bool hub) {
    WriteFile(dir + "/PLGR.INI", "league = " + league + "\nleague_board = " + board +
                                     "\nleague_outbound = outbound\nleague_inbound = inbound\n"
                                     "league_key = league.key\nleague_members = members.txt\n"
                                     "league_hub = " + (hub ? "yes" : "no") + "\n");
  }

  // A finished game appended to a board's results file, as the door does.
  static void Play(const std::string& dir, const std::string& name, int32_t score,
                   uint32_t level_set = kLevelSet) {
    static int64_t clock = 1767225600;  // 2026-01-01 00:00 UTC, a minute a game
    GameResult game;
    game.ended = clock += 60;
    game.node = 1;
    game.name = name;
    game.difficulty = "Normal";
    game.score = score;
    game.level = 2;
    game.level_set_crc = level_set;
    RecFile f;
    const std::string path = dir + "/" + RESULTS_FILE;
    ASSERT_EQ(fs::exists(path) ? rec_open(f, path, REC_READ_WRITE) : rec_create(f, path), 0);
    ASSERT_EQ(ResultsFileAppend(f, game), 0);
    rec_close(f);
  }

  // The command on a board, which must run; its notes on standard error.
  std::string Run(const BinkdBoard& b, const std::string& command) {
    const ToolRun run = League(b.dir, {command});
    EXPECT_EQ(run.status, 0) << b.id << " " << command << ": " << run.err;
    return run.err;
  }

  // A game directory beside the boards: its settings, its members list (made
  // from the public key of its own new key pair, or given), the key file of
  // `key_from` when given, and one game exported; its packet.
  std::string Outsider(const std::string& id, const std::string& league, const std::string& board,
                       const std::function<std::string(const std::string&)>& members,
                       const std::string& key_from = "") {
    const std::string dir = dir_.path + "/" + id;
    fs::create_directories(dir);
    WriteSettings(dir, league, board, false);
    std::string key;
    if (!key_from.empty()) {
      fs::copy_file(key_from + "/league.key", dir + "/league.key");
    } else {
      const ToolRun made = League(dir, {"keygen"});
      EXPECT_EQ(made.status, 0) << made.err;
      key = made.out.substr(0, 64);
    }
    WriteFile(dir + "/members.txt", members(key));
    Play(dir, "Sneaky Pete", 999999);
    const ToolRun run = League(dir, {"export"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> out = FilesIn(dir + "/outbound");
    return out.size() == 1 ? ReadFile(dir + "/outbound/" + out[0]) : "";
  }

  // Exports on every board, polls, imports on the hub, imports on the
  // members, polls and imports on the members again: one night's events.
  // Keeps east's first packet as it was signed.
  void Round() {
    for (const BinkdBoard& b : boards_) Run(b, "export");
    ASSERT_EQ(FilesIn(east().outbound).size(), 1u);
    ASSERT_EQ(FilesIn(hub().outbound + "/east").size(), 1u);
    ASSERT_EQ(FilesIn(hub().outbound + "/west").size(), 1u);
    east_packet_name_ = FilesIn(east().outbound)[0];
    east_packet_ = ReadFile(east().outbound + "/" + east_packet_name_);
    // Nothing new: nothing written.
    Run(east(), "export");
    EXPECT_EQ(FilesIn(east().outbound).size(), 1u);

    Poll(east());
    Poll(west());
    Run(hub(), "import");
    EXPECT_EQ(FilesIn(hub().inbound).size(), 0u);
    // West has fetched the hub's own packet; east's waits in its box now,
    // byte for byte as east signed it.
    EXPECT_EQ(FilesIn(hub().outbound + "/west"), std::vector<std::string>{east_packet_name_});
    EXPECT_EQ(ReadFile(hub().outbound + "/west/" + east_packet_name_), east_packet_);
    Run(east(), "import");
    Run(west(), "import");
    Poll(east());
    Poll(west());
    Run(east(), "import");
    Run(west(), "import");
  }

  // A name of the form east's packet has, that no packet of the league has.
  std::string PacketName(const std::string& tag) const {
    const fs::path p(east_packet_name_);
    return p.stem().string() + tag + p.extension().string();
  }

  std::map<std::string, std::string> keys_;  // public keys by id
  std::string east_packet_, east_packet_name_;
  std::string members_;
};

// Every board's games reach every board through the hub, in order of score;
// the hub forwards the members' packets as they were signed; a game of
// another level set is kept apart.
TEST_F(LeagueGameE2e, EveryBoardHoldsTheGamesOfAllThree) {
  Play(hub().dir, "Hank Hub", 5000);
  Play(hub().dir, "Holly Hub", 1200);
  Play(east().dir, "Ed East", 7000);
  Play(east().dir, "Erin East", 300);
  Play(west().dir, "Walt West", 4000);
  Play(west().dir, "Wendy West", 2500);
  Play(west().dir, "Odd Levels", 9999, kOtherLevelSet);
  ASSERT_NO_FATAL_FAILURE(Round());
  const std::vector<std::string> want = {"Ed East@East Side BBS 7000",   "Hank Hub@Night Owl BBS 5000",
                                         "Walt West@Westward Ho 4000",   "Wendy West@Westward Ho 2500",
                                         "Holly Hub@Night Owl BBS 1200", "Erin East@East Side BBS 300"};
  for (const BinkdBoard& b : boards_) {
    SCOPED_TRACE(b.id);
    EXPECT_EQ(TableOf(b.dir, kLevelSet), want);
    EXPECT_EQ(TableOf(b.dir, kOtherLevelSet), std::vector<std::string>{"Odd Levels@Westward Ho 9999"});
    const ToolRun show = League(b.dir, {"show"});
    ASSERT_EQ(show.status, 0) << show.err;
    size_t at = 0;
    for (const char* name : {"Ed East", "Hank Hub", "Walt West", "Wendy West", "Holly Hub", "Erin East"}) {
      const size_t next = show.out.find(name, at);
      ASSERT_NE(next, std::string::npos) << name << "\n" << show.out;
      at = next;
    }
    EXPECT_NE(show.out.find("Odd Levels"), std::string::npos) << show.out;
  }

  // East's door shows the table of its level set under High Scores, key 7.
  if (!pty_available()) return;
  ASSERT_EQ(std::system(("cd " + pty_quote(east().dir) + " && " + pty_quote(pg_build_path("pgsetup")) +
                         " --defaults > /dev/null 2>&1")
                            .c_str()),
            0);
  PtySession door;
  ASSERT_TRUE(pty_start(door, "cd " + pty_quote(east().dir) + " && " + pty_quote(pg_build_path("pelgrim")) + " -L"));
  ASSERT_TRUE(pty_wait_for_text(door, "Please enter the SysOp's name:", 10)) << pty_screen(door);
  pty_send_text(door, "sam sysop");
  pty_send_keys(door, {"Enter"});
  ASSERT_TRUE(pty_wait_for_text(door, "Please enter your name: sam sysop", 5)) << pty_screen(door);
  pty_send_keys(door, {"Enter"});
  ASSERT_TRUE(pty_wait_for_text(door, "Difficulty level : [2] [Normal]", 10)) << pty_screen(door);
  pty_send_keys(door, {"Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(pty_wait_for_text(door, "League High Scores", 10)) << pty_screen(door);
  pty_send_text(door, "7");
  ASSERT_TRUE(pty_wait_for_text(door, "League High Scores [Maze Masters]", 10)) << pty_screen(door);
  ASSERT_TRUE(pty_wait_for_text(door, "Press any key to continue", 10)) << pty_screen(door);
  const char* rows[6][2] = {{"Ed East", "East Side BBS"},  {"Hank Hub", "Night Owl BBS"},
                            {"Walt West", "Westward Ho"},  {"Wendy West", "Westward Ho"},
                            {"Holly Hub", "Night Owl BBS"}, {"Erin East", "East Side BBS"}};
  for (int i = 0; i < 6; i++) {
    const std::string row = pty_row(door, 5 + i);
    EXPECT_NE(row.find(rows[i][0]), std::string::npos) << row;
    EXPECT_NE(row.find(rows[i][1]), std::string::npos) << row;
  }
  EXPECT_EQ(pty_screen(door).find("Odd Levels"), std::string::npos);
  pty_send_text(door, "x");
  ASSERT_TRUE(pty_wait_for_text(door, "Select :", 10));
  pty_send_text(door, "x");
  pty_send_keys(door, {"Escape"});
  EXPECT_EQ(pty_wait_for_exit(door, 10), 0) << pty_screen(door);
}

// What the hub refuses, each with its reason, changes no table and is sent on
// to nobody: a packet changed by one byte, one signed by a key not in the
// list (a board that claims to be east), one merged before, one of another
// league. A packet cut off by a killed transfer never reaches the inbound
// through binkd; one cut off by a transport that writes in place is refused,
// and the whole one that comes next is taken.
TEST_F(LeagueGameE2e, RefusedPacketsLeaveTheTablesAlone) {
  Play(hub().dir, "Hank Hub", 5000);
  Play(east().dir, "Ed East", 7000);
  Play(west().dir, "Walt West", 4000);
  ASSERT_NO_FATAL_FAILURE(Round());
  const std::string table = ReadFile(hub().dir + "/" + LEAGUE_TABLE_FILE);
  ASSERT_EQ(TableOf(hub().dir, kLevelSet).size(), 3u);

  std::string changed = east_packet_;
  changed[changed.size() / 2] ^= 0x20;
  // As east, signed with a key of its own that its own list gives east.
  const std::string forged = Outsider("forger", "Maze Masters", "East Side BBS", [&](const std::string& key) {
    std::string list = members_;
    return list.replace(list.find(keys_["east"]), 64, key);
  });
  // East's own key, in a league of another name.
  const std::string foreign = Outsider(
      "foreign", "Other League", "East Side BBS", [&](const std::string&) { return members_; }, east().dir);
  ASSERT_FALSE(forged.empty());
  ASSERT_FALSE(foreign.empty());
  struct Bad {
    std::string name, bytes, reason;
  };
  const std::vector<Bad> bad = {{PacketName("changed"), changed, "bad signature"},
                                {PacketName("forged"), forged, "bad signature"},
                                {PacketName("replayed"), east_packet_, "merged already"},
                                {PacketName("foreign"), foreign, "another league"}};
  for (const Bad& b : bad) WriteFile(east().outbound + "/" + b.name, b.bytes);
  Poll(east());
  ASSERT_EQ(FilesIn(hub().inbound).size(), bad.size()) << binkd_log(east());
  const std::string notes = Run(hub(), "import");
  EXPECT_EQ(FilesIn(hub().inbound + "/refused").size(), bad.size());
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    // One line per packet, naming it and its reason.
    const size_t at = notes.find(b.name);
    ASSERT_NE(at, std::string::npos) << notes;
    const std::string line = notes.substr(at, notes.find('\n', at) - at);
    EXPECT_NE(line.find(b.reason), std::string::npos) << line;
    EXPECT_EQ(ReadFile(hub().inbound + "/refused/" + b.name), b.bytes);
  }
  EXPECT_EQ(std::count(notes.begin(), notes.end(), '\n'), 4) << notes;
  EXPECT_EQ(ReadFile(hub().dir + "/" + LEAGUE_TABLE_FILE), table);
  EXPECT_EQ(FilesIn(hub().outbound + "/west").size(), 0u);  // nothing sent on

  // West's next night: games enough for a packet (about 58 KB) that takes
  // half a minute at 2 KiB a second; its poll is killed once the hub holds
  // part of it.
  for (int i = 0; i < 900; i++) Play(west().dir, "Busy West " + std::to_string(i), 100 + i);
  Run(west(), "export");
  const std::vector<std::string> out = FilesIn(west().outbound);
  ASSERT_EQ(out.size(), 1u);
  const std::string packet = ReadFile(west().outbound + "/" + out[0]);
  ASSERT_GT(packet.size(), 32768u);
  binkd_configure(west(), {hub()}, false, "2k");
  const pid_t poll = binkd_poll_start(west(), hub());
  ASSERT_TRUE(AwaitFileIn(binkd_partial_dir(hub()))) << binkd_log(west());
  binkd_poll_kill(west(), poll);
  EXPECT_EQ(FilesIn(hub().inbound).size(), 0u);
  EXPECT_EQ(Run(hub(), "import"), "");
  EXPECT_EQ(ReadFile(hub().dir + "/" + LEAGUE_TABLE_FILE), table);
  // The same packet cut where another transport left it.
  WriteFile(hub().inbound + "/" + out[0], packet.substr(0, packet.size() / 2));
  const std::string cut_note = Run(hub(), "import");
  EXPECT_NE(cut_note.find(out[0] + ": refused: cut short"), std::string::npos) << cut_note;
  EXPECT_EQ(ReadFile(hub().dir + "/" + LEAGUE_TABLE_FILE), table);
  // The next poll brings the whole packet, which is taken.
  binkd_configure(west(), {hub()}, false);
  Poll(west());
  EXPECT_EQ(ReadFile(hub().inbound + "/" + out[0]), packet);
  EXPECT_EQ(Run(hub(), "import"), "");
  const std::vector<std::string> rows = TableOf(hub().dir, kLevelSet);
  ASSERT_EQ(rows.size(), 100u);  // the best hundred of a level set
  EXPECT_EQ(rows[0], "Ed East@East Side BBS 7000");
  EXPECT_EQ(rows[3], "Busy West 899@Westward Ho 999");
}

// The transport alone: what a member puts in its outbound reaches the hub's
// secure inbound, what the hub puts in a member's box reaches that member,
// whole, and the boxes are empty afterwards.
TEST_F(LeagueE2e, MailersCarryFilesBetweenTheBoxes) {
  WriteFile(east().outbound + "/from-east", "east's file");
  WriteFile(west().outbound + "/from-west", "west's file");
  WriteFile(hub().outbound + "/east/to-east", "for east");
  WriteFile(hub().outbound + "/west/to-west", "for west");
  Poll(east());
  Poll(west());
  EXPECT_EQ(ReadFile(hub().inbound + "/from-east"), "east's file");
  EXPECT_EQ(ReadFile(hub().inbound + "/from-west"), "west's file");
  EXPECT_EQ(ReadFile(east().inbound + "/to-east"), "for east");
  EXPECT_EQ(ReadFile(west().inbound + "/to-west"), "for west");
  EXPECT_FALSE(fs::exists(east().inbound + "/to-west"));
  for (const std::string& box : {east().outbound, west().outbound, hub().outbound + "/east"})
    EXPECT_TRUE(fs::is_empty(box)) << box;
}

}  // namespace

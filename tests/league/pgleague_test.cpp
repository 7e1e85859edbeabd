// The league tool on three game directories of one machine, the mailer played
// by copying files from box to box: north is the hub, east and west members.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/testbackend.h"
#include "records/game_result.h"
#include "records/league_row.h"
#include "records/level_record.h"
#include "records/results_file.h"
#include "support/files.h"
#include "support/tempdir.h"
#include "support/victim_file.h"
#include "tools/league_store.h"
#include "tools/pgleague.h"

namespace fs = std::filesystem;

namespace {

// The tests run the league tool in this process through PgLeagueRun and compare its texts, packet
// files and tables with what each board should hold. SetUp gives each board a directory, settings,
// a key and the same members list. From there play adds games to a board's results file, export
// turns them into packets, carry moves those from box to box, and import merges them into the
// table that the table helper reads back. The process's current directory is shared state: run
// enters a board's directory and returns to the temporary one. One test starts the built program
// as a child instead, so that it can be killed.
struct Result {
  int code;
  std::string out, err;
};

const char* const kBoards[] = {"north", "east", "west"};
const char* const kNames[] = {"North Star BBS", "East End", "West Wind"};

struct League : ::testing::Test {
  TempDir tmp;
  std::string members;

  void SetUp() override {
    tb_reset();
    for (int i = 0; i < 3; ++i) {
      fs::create_directories(dir(i) + "/in");
      WriteFile(dir(i) + "/PLGR.INI", settings(i, "Pelgrim League"));
    }
    // Every board needs its key before the first members list is written, since each list names
    // all three boards. That is why the lists get a loop of their own afterwards.
    for (int i = 0; i < 3; ++i) {
      const Result r = run(i, {"keygen"});
      ASSERT_EQ(r.code, 0) << r.err;
      // The first 64 characters of keygen's output are the public key in hexadecimal; what follows
      // them is left out of the member's line.
      members += std::string(kBoards[i]) + " " + r.out.substr(0, 64) + " " + kNames[i] + "\n";
    }
    for (int i = 0; i < 3; ++i) WriteFile(dir(i) + "/members.txt", "# the league\n" + members);
  }

  std::string dir(int board) { return tmp.path + "/" + kBoards[board]; }

  // The box, key and members paths are relative, so they mean a different place for each board,
  // and run has to enter the board's directory first. Only board 0 is the hub.
  static std::string settings(int board, const std::string& league) {
    return "league = " + league + "\nleague_board = " + kNames[board] +
           "\nleague_outbound = out\nleague_inbound = in\nleague_key = secret.key\n"
           "league_members = members.txt\nleague_hub = " +
           (board == 0 ? "yes" : "no") + "\n";
  }

  // The directory changes are checked with EXPECT because ASSERT returns without a value and
  // cannot stand in a function that returns one.
  Result run(int board, const std::vector<std::string>& args) {
    Result r;
    EXPECT_EQ(file_change_dir(dir(board)), 0);
    r.code = PgLeagueRun(args, r.out, r.err);
    EXPECT_EQ(file_change_dir(tmp.path), 0);
    return r;
  }

  // Opens the results file if it is there and creates it otherwise, so repeated calls append to
  // one file; a test that wants a new file removes the old one first. `ended` counts seconds since
  // 1970, and the games of one play call share one level set.
  void play(int board, const std::string& name, int32_t score, int64_t ended, uint32_t levels = 0x1234) {
    RecFile f;
    const std::string file = dir(board) + "/" + RESULTS_FILE;
    if (rec_open(f, file, REC_READ_WRITE) != 0) {
      ASSERT_EQ(rec_create(f, file), 0);
    }
    GameResult g;
    g.ended = ended;
    g.name = name;
    g.difficulty = "Normal";
    g.score = score;
    g.level = 3;
    g.level_set_crc = levels;
    ASSERT_EQ(ResultsFileAppend(f, g), 0);
    rec_close(f);
  }

  // The mailer: every file of `from_box` into the inbound box of `to`.
  static std::vector<std::string> packets(const std::string& box) {
    std::vector<std::string> names;
    // A box that no command has made yet counts as empty. Folders inside a box are passed over, so
    // packets lying in `done` or `refused` are not listed with it.
    if (fs::is_directory(box))
      for (const auto& e : fs::directory_iterator(box))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order; sorting lets the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Moves rather than copies, as a mailer does: an emptied box shows what a later export adds. The
  // names are collected before the first removal, so the folder does not change while it is being
  // read.
  void carry(const std::string& box, int to) {
    for (const std::string& name : packets(box)) {
      fs::copy_file(box + "/" + name, dir(to) + "/in/" + name, fs::copy_options::overwrite_existing);
      fs::remove(box + "/" + name);
    }
  }
  // Members to the hub, the hub to each member.
  void poll() {
    // A member writes its packets straight into `out`, while the hub keeps one folder per member
    // under its own `out`, named after the member's id.
    carry(dir(1) + "/out", 0);
    carry(dir(2) + "/out", 0);
  }
  void deliver() {
    carry(dir(0) + "/out/east", 1);
    carry(dir(0) + "/out/west", 2);
  }

  std::vector<LeagueRow> table(int board) {
    const std::string bytes = ReadFile(dir(board) + "/" + LEAGUE_TABLE_FILE);
    std::vector<LeagueRow> rows;
    // Rows have a fixed size, so the file is cut into equal pieces. A rest shorter than one row
    // would end the loop without an error.
    for (size_t at = 0; at + LEAGUE_ROW_BYTES <= bytes.size(); at += LEAGUE_ROW_BYTES) {
      auto row = DecodeLeagueRow(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()) + at,
                                                          LEAGUE_ROW_BYTES));
      EXPECT_TRUE(row.has_value());
      if (row) rows.push_back(*row);
    }
    return rows;
  }
  static std::string rows_text(const std::vector<LeagueRow>& rows) {
    std::string s;
    for (const LeagueRow& r : rows) s += std::to_string(r.score) + " " + r.name + " @" + r.board + "\n";
    return s;
  }

  // The order matters: the hub can only forward what it has imported, so its import has to lie
  // between poll and deliver. An ASSERT that fails here leaves only this helper, and the calling
  // test goes on.
  void round_trip() {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(run(i, {"export"}).code, 0);
    poll();
    ASSERT_EQ(run(0, {"import"}).code, 0);
    deliver();
    for (int i = 1; i < 3; ++i) ASSERT_EQ(run(i, {"import"}).code, 0);
  }
};

TEST_F(League, EveryBoardHoldsTheGamesOfAllThreeInRankOrder) {
  // East plays other levels than the others: its own come first in its
  // table, apart from the rest.
  const std::string levels(LEVEL_RECORD_BYTES, '\0');
  WriteFile(dir(1) + "/PLGR.LVL", levels);
  // Only east has a level file, and Eve's game carries that file's CRC-32. The other games carry
  // 0x1234, the default of play, which makes two level sets in the league.
  const uint32_t east_levels = FileCrc32(std::span<const uint8_t>(
      reinterpret_cast<const uint8_t*>(levels.data()), levels.size()));
  play(0, "Ann", 500, 100);
  play(1, "Bob", 700, 200);
  play(1, "Cid", 500, 50);  // ties with Ann, ended first: above her
  play(2, "Dee", 900, 300);
  play(1, "Eve", 100, 400, east_levels);
  round_trip();
  const std::string common =
      "900 Dee @West Wind\n700 Bob @East End\n500 Cid @East End\n500 Ann @North Star BBS\n";
  // Within the common set the score decides, then the earlier end: Cid and Ann both have 500, but
  // Cid ended at 50 and Ann at 100. In east's table Eve's 100 stands above 900, because the
  // board's own level set comes before the others.
  EXPECT_EQ(rows_text(table(0)), common + "100 Eve @East End\n");
  EXPECT_EQ(rows_text(table(1)), "100 Eve @East End\n" + common);
  EXPECT_EQ(rows_text(table(2)), common + "100 Eve @East End\n");
  EXPECT_EQ(table(0).back().level_set_crc, east_levels);

  // Nothing new: nothing written.
  const auto written = [this] {
    // The time of the table's last write is part of the text, so a rewrite with equal bytes can be
    // noticed too.
    std::string all;
    for (const char* f : {LEAGUE_STORE_FILE, LEAGUE_TABLE_FILE}) all += ReadFile(dir(1) + "/" + f);
    return all + std::to_string(fs::last_write_time(dir(1) + "/" + LEAGUE_TABLE_FILE).time_since_epoch().count());
  };
  const std::string before = written();
  EXPECT_EQ(run(1, {"export"}).out, "nothing new to export\n");
  EXPECT_TRUE(packets(dir(1) + "/out").empty());
  EXPECT_EQ(written(), before);
  const Result shown = run(1, {"show"});
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", east_levels);
  // Eve ended at 400 seconds, which is 00:06 with the seconds dropped, and Dee at 300, which is
  // 00:05. Ranks start at 1 again under each level set, so both are first.
  EXPECT_EQ(shown.out.substr(0, shown.out.find("Other levels")),
            std::string("League \"Pelgrim League\", this board's levels (CRC-32 ") + crc + "):\n" +
                "Rank      Score  Level  Difficulty  Ended (UTC)       Caller, board\n"
                "   1        100      3  Normal      1970-01-01 00:06  Eve, East End\n\n");
  EXPECT_NE(shown.out.find("Other levels (CRC-32 00001234):\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("   1        900      3  Normal      1970-01-01 00:05  Dee, West Wind\n"),
            std::string::npos) << shown.out;
}

TEST_F(League, TheHubForwardsTheSignedFilesByteForByteToAllButTheirOrigin) {
  play(1, "Bob", 700, 200);
  ASSERT_EQ(run(1, {"export"}).code, 0);
  const std::vector<std::string> sent = packets(dir(1) + "/out");
  ASSERT_EQ(sent, std::vector<std::string>{"east-00000001.pgl"});
  // The bytes have to be read before poll, which takes the packet out of east's box.
  const std::string bytes = ReadFile(dir(1) + "/out/" + sent[0]);
  poll();
  const Result hub = run(0, {"import"});
  EXPECT_EQ(hub.out, "east-00000001.pgl: merged, 1 games of East End\n") << hub.err;
  // The forwarded file must equal the one east signed, since west checks it against east's key and
  // the hub has no key to sign for east. The origin gets no copy back, and the hub keeps its own
  // under `in/done`.
  EXPECT_EQ(ReadFile(dir(0) + "/out/west/" + sent[0]), bytes);
  EXPECT_FALSE(fs::exists(dir(0) + "/out/east/" + sent[0]));
  EXPECT_EQ(ReadFile(dir(0) + "/in/done/" + sent[0]), bytes);
  // The temporary folder stays out of every box.
  EXPECT_EQ(packets(dir(0) + "/out/west"), sent);
}

TEST_F(League, RefusedPacketsGoAsideWithTheirReasonAndChangeNoTable) {
  play(1, "Bob", 700, 200);
  play(2, "Dee", 900, 300);
  // After this round east has merged packet 1 of west, which makes the same bytes a repeat further
  // down.
  round_trip();
  const std::string before = ReadFile(dir(1) + "/" + LEAGUE_TABLE_FILE);
  const std::string good = ReadFile(dir(0) + "/in/done/west-00000001.pgl");
  ASSERT_FALSE(good.empty());

  // A replay of what was merged, a changed byte, a stranger's key, another
  // league, a cut body, and a file that is no packet of ours.
  WriteFile(dir(1) + "/in/west-00000001.pgl", good);
  std::string changed = good;
  // By its contents this is still packet 1 of west, whatever its file name says. The expected
  // reason is the signature, so that is checked before the question whether the packet was merged
  // already.
  changed[100] ^= 1;
  WriteFile(dir(1) + "/in/west-00000002.pgl", changed);
  WriteFile(dir(1) + "/in/west-00000003.pgl", good.substr(0, good.size() - 10));
  WriteFile(dir(1) + "/in/readme.txt", "hello");

  // A board outside the list, and a member's packet of another league.
  fs::create_directories(tmp.path + "/stranger/in");
  // The stranger has west's board name and, in a members list of its own, west's id. Only its key
  // differs from the one that east's list holds for west.
  WriteFile(tmp.path + "/stranger/PLGR.INI", settings(2, "Pelgrim League"));
  // The stranger is not one of the three boards that run knows, so the test enters the directory
  // itself and returns to tmp.path below.
  fs::current_path(tmp.path + "/stranger");
  Result r;
  ASSERT_EQ(PgLeagueRun({"keygen"}, r.out, r.err), 0);
  WriteFile("members.txt", "west " + r.out.substr(0, 64) + " West Wind\n");
  // With west's results file the stranger has games to export; without any there would be no
  // packet to copy.
  WriteFile(RESULTS_FILE, ReadFile(dir(2) + "/" + RESULTS_FILE));
  ASSERT_EQ(PgLeagueRun({"export"}, r.out, r.err), 0) << r.err;
  fs::copy_file("out/west-00000001.pgl", dir(1) + "/in/forged.pgl");
  fs::current_path(tmp.path);
  // This packet is signed with west's real key, so the league's name alone is the reason to refuse
  // it. The `x` in the copy's name keeps it from replacing the changed packet put there as
  // west-00000002.pgl.
  WriteFile(dir(2) + "/PLGR.INI", settings(2, "Other League"));
  play(2, "Eve", 100, 400);
  ASSERT_EQ(run(2, {"export"}).code, 0);
  fs::copy_file(dir(2) + "/out/west-00000002.pgl", dir(1) + "/in/west-00000002x.pgl");

  const Result east = run(1, {"import"});
  // Refusing packets is no failure of the command: the code stays 0, the reasons go to the error
  // text, and the output stays empty because nothing was merged.
  EXPECT_EQ(east.code, 0);
  EXPECT_EQ(east.out, "");
  for (const char* want : {"west-00000001.pgl: refused: packet 1 of \"west\" merged already",
                           "west-00000002.pgl: refused: bad signature", "west-00000003.pgl: refused: cut short",
                           "forged.pgl: refused: bad signature", "west-00000002x.pgl: refused: of another league"})
    EXPECT_NE(east.err.find(want), std::string::npos) << want << "\n" << east.err;
  EXPECT_EQ(ReadFile(dir(1) + "/" + LEAGUE_TABLE_FILE), before);
  // The text file has no packet name, so it stays where it lies, while the five refused packets
  // are moved to `in/refused`.
  EXPECT_EQ(packets(dir(1) + "/in"), std::vector<std::string>{"readme.txt"});
  EXPECT_EQ(packets(dir(1) + "/in/refused").size(), 5u);
  // The one refused as already merged came again: kept beside the first.
  WriteFile(dir(1) + "/in/west-00000001.pgl", good);
  run(1, {"import"});
  EXPECT_TRUE(fs::exists(dir(1) + "/in/refused/west-00000001.pgl.1"));
}

TEST_F(League, OutOfOrderLoopsAndACutTransferFollowedByTheWholeOne) {
  play(2, "Dee", 900, 300);
  ASSERT_EQ(run(2, {"export"}).code, 0);
  const std::string first = ReadFile(dir(2) + "/out/west-00000001.pgl");
  fs::remove(dir(2) + "/out/west-00000001.pgl");
  play(2, "Fay", 800, 310);
  ASSERT_EQ(run(2, {"export"}).code, 0);
  const std::string second = ReadFile(dir(2) + "/out/west-00000002.pgl");

  // The second arrives first, the first cut short by a broken transfer.
  WriteFile(dir(1) + "/in/west-00000002.pgl", second);
  // Half of packet 1 arrives beside the whole packet 2. The gap in the numbers must not hold Fay's
  // game back.
  WriteFile(dir(1) + "/in/west-00000001.pgl", first.substr(0, first.size() / 2));
  Result r = run(1, {"import"});
  EXPECT_NE(r.err.find("west-00000001.pgl: refused: cut short"), std::string::npos) << r.err;
  EXPECT_EQ(rows_text(table(1)), "800 Fay @West Wind\n");
  // The mailer sends it again whole; then a loop brings both back once more.
  WriteFile(dir(1) + "/in/west-00000001.pgl", first);
  r = run(1, {"import"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(rows_text(table(1)), "900 Dee @West Wind\n800 Fay @West Wind\n");
  WriteFile(dir(1) + "/in/west-00000001.pgl", first);
  WriteFile(dir(1) + "/in/west-00000002.pgl", second);
  // Both packets are repeats now. The table must keep two rows, not four.
  r = run(1, {"import"});
  EXPECT_EQ(rows_text(table(1)), "900 Dee @West Wind\n800 Fay @West Wind\n");
}

TEST_F(League, AnExportStoppedHalfWayWritesTheSamePacketAgain) {
  play(1, "Bob", 700, 200);
  ASSERT_EQ(run(1, {"export"}).code, 0);
  const std::string bytes = ReadFile(dir(1) + "/out/east-00000001.pgl");
  // What a kill right after the packet's write leaves: the plan saved, the
  // games not yet counted as this board's.
  const std::string file = ReadFile(dir(1) + "/" + LEAGUE_STORE_FILE);
  LeagueStore stopped;
  ASSERT_EQ(DecodeLeagueStore(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data()), file.size()),
                              stopped),
            "");
  // Decoding the real store and changing two lists keeps its other values as the finished export
  // left them. The last value of the pending entry is read from the packet written before, since
  // the repeated packet has to match that one byte for byte.
  stopped.games.clear();
  stopped.pending.push_back({1, 0x1234, 0, 1, get_u32(reinterpret_cast<const uint8_t*>(bytes.data()) + 62)});
  WriteFile(dir(1) + "/" + LEAGUE_STORE_FILE, EncodeLeagueStore(stopped));
  fs::remove(dir(1) + "/out/east-00000001.pgl");
  play(1, "Cid", 300, 250);  // ended meanwhile: the next packet's

  const Result r = run(1, {"export"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The plan fixes what packet 1 holds, so Cid's game does not slip into it although it is in the
  // results file by now. It goes into packet 2 of the same run.
  EXPECT_EQ(r.out, "east-00000001.pgl: 1 games\neast-00000002.pgl: 1 games\n");
  EXPECT_EQ(ReadFile(dir(1) + "/out/east-00000001.pgl"), bytes);
  EXPECT_EQ(rows_text(table(1)), "700 Bob @East End\n300 Cid @East End\n");
}

TEST_F(League, ANewResultsFileIsExportedFromItsStart) {
  play(1, "Bob", 700, 200);
  play(1, "Cid", 600, 210);
  ASSERT_EQ(run(1, {"export"}).code, 0);
  // Shorter than what was exported, and as long.
  fs::remove(dir(1) + "/" + RESULTS_FILE);
  // The new file holds one game where two were exported. Counting on from the old position would
  // pass over Dan, so the tool has to notice the change and start again.
  play(1, "Dan", 500, 300);
  Result r = run(1, {"export"});
  EXPECT_EQ(r.out, "east-00000002.pgl: 1 games\n");
  EXPECT_NE(r.err.find("is not the file exported before"), std::string::npos) << r.err;
  fs::remove(dir(1) + "/" + RESULTS_FILE);
  // Now the file has two games where the last export saw one, so its length does not give the
  // change away. Counting on from the old position would export only Fay; the expected packet has
  // both.
  play(1, "Eve", 400, 400);
  play(1, "Fay", 300, 410);
  r = run(1, {"export"});
  EXPECT_EQ(r.out, "east-00000003.pgl: 2 games\n");
  // This time the file only grew, so Gus alone is exported and no warning is given.
  play(1, "Gus", 200, 420);
  r = run(1, {"export"});
  EXPECT_EQ(r.out, "east-00000004.pgl: 1 games\n");
  EXPECT_EQ(r.err, "");
  // Games from the removed results files stay in the league's table; a new file adds to them and
  // replaces nothing.
  EXPECT_EQ(rows_text(table(1)),
            "700 Bob @East End\n600 Cid @East End\n500 Dan @East End\n400 Eve @East End\n300 Fay @East End\n"
            "200 Gus @East End\n");
}

// The built program, stopped before its n-th file write and killed there.
void KillBeforeWrite(const std::string& dir, int n) {
  // The variable, the directory and the redirected output are set in the child only, so the test
  // process keeps its own. If the program cannot be started, _exit ends the child without running
  // the test program's exit handlers, and code 127 makes the parent's check fail.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    setenv("PG_TEST_STOP_BEFORE_WRITE", std::to_string(n).c_str(), 1);
    if (chdir(dir.c_str()) == 0) execl(PG_BUILD_DIR "/pgleague", "pgleague", "export", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  // WUNTRACED makes waitpid return for a stopped child as well as for one that ended; without it
  // the test would wait forever for a child that stopped itself.
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  if (WIFSTOPPED(status)) {
    // SIGKILL also ends a stopped process, and it cannot be caught, so the program gets no chance
    // to tidy up. The second waitpid collects the dead child.
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
  } else {
    // An export with fewer than n writes never stops; it must then have ended normally with code
    // 0.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

TEST_F(League, AKillAtAnyWriteOfAnExportNeitherLosesNorDoublesAGame) {
  std::string want;
  // Round n stops the export before its n-th write, and a normal export follows to pick up what
  // was left. Scores fall by one each round, 999, 998 and so on, so adding a line at the end keeps
  // `want` in rank order.
  for (int round = 1; round <= 5; ++round) {
    const std::string name = "Caller " + std::to_string(round);
    play(1, name, 1000 - round, round);
    want += std::to_string(1000 - round) + " " + name + " @East End\n";
    KillBeforeWrite(dir(1), round);
    ASSERT_EQ(run(1, {"export"}).code, 0);
    // East's packets straight into west's inbound box.
    carry(dir(1) + "/out", 2);
    const Result west = run(2, {"import"});
    ASSERT_EQ(west.code, 0);
    // Only reasons that begin with "bad" are ruled out, such as a bad signature. The comparison of
    // both whole tables is what shows a lost or doubled game.
    EXPECT_EQ(west.err.find("refused: bad"), std::string::npos) << west.err;
    EXPECT_EQ(rows_text(table(2)), want) << "kill before write " << round;
    EXPECT_EQ(rows_text(table(1)), want) << "kill before write " << round;
  }
}

TEST_F(League, TheSecretKeyIsMadePrivateAndNeverOverwrittenOrTakenWhenOthersCanRead) {
  const std::string key = dir(1) + "/secret.key";
  const std::string before = ReadFile(key);
  struct stat st;
  ASSERT_EQ(::stat(key.c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type, which st_mode holds as well.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  Result r = run(1, {"keygen"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("never overwritten"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(key), before);

  // Key files the tool will not use: nothing exported, and never a byte of
  // the key in what it says.
  play(1, "Bob", 700, 200);
  const std::string kept = key + ".kept";
  // The real key waits under another name, so each case can put something else in its place and
  // still copy from it.
  fs::rename(key, kept);
  struct Case {
    const char* what;
    mode_t mode;        // a copy of the key with this mode, 0: not a copy
    const char* other;  // else: "link", "folder", "nobody" (a copy of another account's) or none
    const char* reason;
  } cases[] = {
      {"readable by the group", 0640, "", "group or others"},
      {"writable by others", 0602, "", "group or others"},
      {"another account's", 0600, "nobody", "not owned by this program's user"},
      {"a link to the key", 0, "link", "symbolic link"},
      {"a folder", 0, "folder", "a directory"},
      {"missing", 0, "", "No such file"},
  };
  for (const Case& c : cases) {
    const std::string other = c.other;
    // Only root can give a file to another account, so this case is skipped for other users.
    if (other == "nobody" && ::geteuid() != 0) continue;  // no other account to give it to
    // The case before may have left a file, a link or a folder. remove_all takes away a link
    // itself and not its target, so the kept key survives.
    fs::remove_all(key);
    if (c.mode != 0) {
      fs::copy_file(kept, key);
      // chmod sets the exact mode, whatever the copy received. The case of another account uses
      // 0600, so that only the owner can be the reason.
      ASSERT_EQ(::chmod(key.c_str(), c.mode), 0);
    }
    if (other == "nobody") {
      ASSERT_EQ(::chown(key.c_str(), NobodyUid(), NobodyGid()), 0);
    }
    if (other == "link") fs::create_symlink(kept, key);
    if (other == "folder") fs::create_directory(key);
    r = run(1, {"export"});
    EXPECT_EQ(r.code, 1) << c.what;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
    // The start of the key file's text must not turn up in the message; 16 characters are enough
    // to show a leak.
    EXPECT_EQ(r.err.find(before.substr(0, 16)), std::string::npos) << c.what;
    EXPECT_TRUE(packets(dir(1) + "/out").empty()) << c.what;
  }
}

// Code 2 stands for a command line that cannot be understood, code 1 for a command that was
// understood but could not be carried out, such as one with a missing directory.
TEST_F(League, CommandLineAndSettings) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* err;
  } cases[] = {
      {{}, 2, "usage: pgleague"},
      {{"frob"}, 2, "unknown command \"frob\""},
      {{"export", "import"}, 2, "usage: pgleague"},
      {{"--dir"}, 2, "--dir takes one directory"},
      {{"--bogus", "show"}, 2, "--bogus"},
      {{"--dir", "/nonexistent/x", "show"}, 1, "/nonexistent/x"},
  };
  for (const Case& c : cases) {
    Result r;
    r.code = PgLeagueRun(c.args, r.out, r.err);
    EXPECT_EQ(r.code, c.code) << c.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // A board the members list does not know.
  WriteFile(dir(1) + "/PLGR.INI", "league = Pelgrim League\nleague_board = Nowhere\nleague_outbound = out\n"
                                  "league_inbound = in\nleague_key = secret.key\nleague_members = members.txt\n");
  Result r = run(1, {"import"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no member is \"Nowhere\""), std::string::npos) << r.err;
  fs::remove(dir(1) + "/PLGR.INI");
  EXPECT_EQ(run(1, {"export"}).code, 1);
  // --dir makes the directory the current one for the command.
  r = Result{};
  r.code = PgLeagueRun({"--dir", dir(2), "show"}, r.out, r.err);
  fs::current_path(tmp.path);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "League \"Pelgrim League\": no games yet\n");
}

}  // namespace

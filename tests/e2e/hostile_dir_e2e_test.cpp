// The built programs in a game directory turned against the SysOp: links
// planted at every temporary name, at the node file and at every log, links
// to nothing, FIFOs, 2 GB sparse files, a pipe or a file handed over as the
// caller's line, and files the BBS's user may read but not write. Each time
// the file a link leads to keeps its bytes, mode and owner, nothing appears
// where a dangling link points, every program ends or goes on within its
// usual time, the game's own files are whole, and the SysOp gets a note that
// names the file, the path and the reason while the caller sees no path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "records/level_record.h"
#include "records/score_row.h"
#include "support/door_dir.h"
#include "support/door_process.h"
#include "support/stdio_door.h"
#include "support/tempdir.h"
#include "support/victim_file.h"

namespace {

// One level, done after two moves right.
const std::vector<std::string> kOneLevel = {"#####", "#S.!#", "#####", "##G##", "#####"};
const char* const kPressSpace = "Press space bar to continue";

std::string NewScoreFile() {
  const std::vector<uint8_t> b = EncodeNewScoreFile();
  return std::string(b.begin(), b.end());
}

class HostileDirE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDoorDir({kOneLevel});
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    victim = std::make_unique<VictimFile>(dir.path + "/elsewhere/victim");
  }
  // A link at `name`: to the victim, or to a file that does not exist.
  void Plant(const std::string& name, bool dangling, bool foreign) {
    const std::string to = dir.path + (dangling ? "/elsewhere/new" : "/elsewhere/victim");
    ASSERT_EQ(symlink(to.c_str(), name.c_str()), 0);
    if (foreign) {
      ASSERT_EQ(lchown(name.c_str(), NobodyUid(), static_cast<gid_t>(-1)), 0);
    }
  }
  void ExpectNothingReached(const std::string& what) {
    victim->ExpectUntouched(what);
    EXPECT_FALSE(PathExists("elsewhere/new")) << what << ": a file appeared where a dangling link points";
  }
  TempDir dir;
  std::unique_ptr<VictimFile> victim;
};

// From the first menu: Esc ends the visit.
void QuitAtMenu(DoorProcess& d) {
  d.caller.Type("\x1b");
  EXPECT_EQ(d.WaitExit(), 0);
}

// The temporary files of the door: the high score file made at the first
// visit, the saved games written anew when the caller deletes his.
TEST_F(HostileDirE2e, LinksAtTheDoorsTemporaryNamesAreNeverFollowed) {
  const struct {
    const char* temp;
    std::function<void()> prepare;
    std::function<bool(DoorProcess&)> drive;
    std::function<void()> check;
  } cases[] = {
      {"PLGRHIGH.TMP", [] { file_remove("PLGRHIGH.DAT"); },
       [](DoorProcess& d) { return d.Await("Quit Game"); },
       [] { EXPECT_EQ(file_text("PLGRHIGH.DAT"), NewScoreFile()); }},
      {"PLGRSAVE.TMP",
       [] {
         ASSERT_EQ(file_replace("PLGRSAVE.DAT", SavedGameBytes("JOHN SMITH", 2, 3, 2) +
                                                    SavedGameBytes("MARY JONES", 3, 2, 2)),
                   0);
       },
       [](DoorProcess& d) {
         if (!d.Await("Quit Game")) return false;
         d.caller.Type("2\r");
         if (!d.Await("Load saved game")) return false;
         d.caller.Type("d");
         if (!d.Await("Delete saved game")) return false;
         d.caller.Type("y");
         return d.Await(kPressSpace);
       },
       [] {
         EXPECT_EQ(file_text("PLGRSAVE.DAT"), SavedGameBytes("MARY JONES", 3, 2, 2));
       }},
  };
  for (const auto& c : cases) {
    for (bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(c.temp) + (dangling ? " to nothing" : " to the victim"));
      c.prepare();
      Plant(c.temp, dangling, false);
      {
        DoorProcess d;
        ASSERT_TRUE(d.Start());
        EXPECT_TRUE(c.drive(d)) << file_text("door.err");
      }
      ExpectNothingReached(c.temp);
      EXPECT_FALSE(PathExists(c.temp));
      c.check();
      EXPECT_TRUE(PathIsRegular("PLGRHIGH.DAT"));
      file_remove("PLGRUSE.FLG");
    }
  }
}

// pglevels names its temporary file after its process id: a link waiting
// there for it is removed, and the level file is written whole.
TEST_F(HostileDirE2e, ALinkAtPglevelsTemporaryNameIsNeverFollowed) {
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const std::string map = std::string(PG_SOURCE_DIR) + "/levels/01-first-steps.map";
  const pid_t pid = fork();
  if (pid == 0) {
    close(go[1]);
    char c;
    if (read(go[0], &c, 1) != 1) _exit(120);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    const std::string tool = pg_build_path("pglevels");
    execl(tool.c_str(), "pglevels", "build", "PLGR.LVL", map.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(go[0]);
  const std::string temp = ".pgtmp." + std::to_string(pid);
  Plant(temp, false, false);
  ASSERT_EQ(write(go[1], "x", 1), 1);
  close(go[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectNothingReached(temp);
  EXPECT_FALSE(PathExists(temp));
  EXPECT_TRUE(PathIsRegular("PLGR.LVL"));
  EXPECT_EQ(file_text("PLGR.LVL").size() % LEVEL_RECORD_BYTES, 0u);
  EXPECT_GT(file_text("PLGR.LVL").size(), 0u);
}

// A link at the node file, ours or another account's, to a file or to
// nothing: removed, and the door plays with a file of its own.
TEST_F(HostileDirE2e, TheNodeFileIsNeverALink) {
  for (bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "to nothing" : "to the victim");
    Plant("PLGRUSE.FLG", dangling, true);
    DoorProcess d;
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(d.Await("Quit Game")) << file_text("door.err");
    EXPECT_TRUE(PathIsRegular("PLGRUSE.FLG"));
    EXPECT_TRUE(file_held("PLGRUSE.FLG"));
    QuitAtMenu(d);
    EXPECT_FALSE(PathExists("PLGRUSE.FLG"));
    ExpectNothingReached("PLGRUSE.FLG");
  }
}

// Another account re-plants the link (and swaps it in over whatever file is
// there) while 30 doors start at once, round after round: every door plays
// or is refused at once, and the victim is never touched. (Whoever may write
// the directory may also remove a running door's file, so which doors play
// is not the point here.)
TEST_F(HostileDirE2e, TheNodeFileRaceNeverReachesTheVictim) {
  std::atomic<bool> stop{false};
  const std::string to = dir.path + "/elsewhere/victim";
  std::thread planter([&] {
    for (long i = 0; !stop; ++i) {
      const std::string fresh = "PLGRUSE.FLG." + std::to_string(i % 2);
      // Each step may lose the race with the door; the next round tries again.
      (void)!symlink(to.c_str(), fresh.c_str());
      (void)rename(fresh.c_str(), "PLGRUSE.FLG");
      (void)!symlink(to.c_str(), "PLGRUSE.FLG");
    }
  });
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::vector<std::unique_ptr<DoorProcess>> doors;
    for (int i = 0; i < 30; ++i) {
      doors.push_back(std::make_unique<DoorProcess>());
      ASSERT_TRUE(doors.back()->Start());
    }
    for (auto& d : doors) {
      const std::string seen = d->caller.Until("Quit Game", 15);
      EXPECT_TRUE(seen.find("Quit Game") != std::string::npos || d->caller.closed) << "a door neither played nor ended";
    }
    for (auto& d : doors) d->Kill();
    victim->ExpectUntouched("after the round");
  }
  stop = true;
  planter.join();
  victim->ExpectUntouched("at the end");
}

// A run-time error at start (a damaged high score file) writes ERRORS.LOG,
// ERRORS.DAT and, for a door whose standard error is the caller's line, the
// SysOp's note in PELGRIM.LOG. A link another account planted at any of
// them, to a file or to nothing, is refused; the others are written.
TEST_F(HostileDirE2e, LinksAtTheLogsAreRefusedAndTheOthersStillWritten) {
  const char* const logs[] = {"ERRORS.LOG", "ERRORS.DAT", "PELGRIM.LOG"};
  for (const char* planted : logs) {
    for (bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(planted) + (dangling ? " to nothing" : " to the victim"));
      for (const char* log : logs) file_remove(log);
      ASSERT_EQ(file_replace("PLGRHIGH.DAT", std::string(100, '\0')), 0);
      Plant(planted, dangling, true);
      StdioDoor d;
      ASSERT_TRUE(stdio_door_start(d, "./pelgrim", {"-P."}, ""));
      EXPECT_EQ(stdio_door_wait(d, 15), 0);
      ExpectNothingReached(planted);
      EXPECT_TRUE(PathIsLink(planted));
      for (const char* log : logs) {
        EXPECT_TRUE(std::string(log) == planted || PathIsRegular(log)) << log << " was not written";
      }
      if (std::string(planted) != "ERRORS.LOG") {
        EXPECT_NE(file_text("ERRORS.LOG").find("Error Code: 100"), std::string::npos);
      }
      if (std::string(planted) != "PELGRIM.LOG") {
        const std::string notes = file_text("PELGRIM.LOG");
        EXPECT_NE(notes.find("PLGRHIGH.DAT: " + dir.path + "/PLGRHIGH.DAT: "), std::string::npos) << notes;
        EXPECT_NE(notes.find(std::string(planted) + ": " + dir.path + "/" + planted + ": a symbolic link"),
                  std::string::npos)
            << notes;
      }
      EXPECT_EQ(d.seen.find(dir.path), std::string::npos) << "the caller saw a server path";
      EXPECT_FALSE(PathExists("PLGRUSE.FLG"));
      ASSERT_EQ(unlink(planted), 0);
    }
  }
}

// The SysOp's own link from ERRORS.LOG into a log directory keeps working.
TEST_F(HostileDirE2e, TheSysopsLinkedErrorLogKeepsWorking) {
  ASSERT_EQ(mkdir("logs", 0755), 0);
  ASSERT_EQ(symlink((dir.path + "/logs/pelgrim-errors.log").c_str(), "ERRORS.LOG"), 0);
  ASSERT_EQ(file_replace("PLGRHIGH.DAT", std::string(100, '\0')), 0);
  DoorProcess d;
  ASSERT_TRUE(d.Start());
  EXPECT_EQ(d.WaitExit(), 0);
  EXPECT_TRUE(PathIsLink("ERRORS.LOG"));
  EXPECT_NE(file_text("logs/pelgrim-errors.log").find("Error Code: 100"), std::string::npos);
}

// A FIFO at a log or at the node file: the door neither blocks in its open
// nor stays, and ends within its usual time, its node file removed.
TEST_F(HostileDirE2e, AFifoNeverHangsTheDoor) {
  for (const char* fifo : {"ERRORS.LOG", "ERRORS.DAT", "PELGRIM.LOG", "PLGRUSE.FLG"}) {
    SCOPED_TRACE(fifo);
    const bool node_file = std::string(fifo) == "PLGRUSE.FLG";
    // A damaged high score file for an error at start; the node file's FIFO
    // is an error of its own.
    ASSERT_EQ(file_replace("PLGRHIGH.DAT", node_file ? NewScoreFile() : std::string(100, '\0')), 0);
    ASSERT_EQ(mkfifo(fifo, 0666), 0);
    StdioDoor d;
    ASSERT_TRUE(stdio_door_start(d, "./pelgrim", {"-P."}, ""));
    EXPECT_EQ(stdio_door_wait(d, 15), 0);
    struct stat st;
    ASSERT_EQ(lstat(fifo, &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (!node_file) {
      EXPECT_FALSE(PathExists("PLGRUSE.FLG"));
    }
    // The SysOp's notes log names it (unless it is that log: then the
    // system log has the note).
    if (std::string(fifo) != "PELGRIM.LOG") {
      EXPECT_NE(file_text("PELGRIM.LOG").find(std::string(fifo) + ": " + dir.path + "/" + fifo + ": a FIFO"),
                std::string::npos)
          << file_text("PELGRIM.LOG");
    }
    ASSERT_EQ(unlink(fifo), 0);
    for (const char* log : {"ERRORS.LOG", "ERRORS.DAT", "PELGRIM.LOG"}) file_remove(log);
  }
}

// 2 GB sparse files: the score file is read only as far as its tables and
// a tail of ours; the saved games only as far as 65,536 records. The menu
// and the codeword prompt come at their usual pace.
TEST_F(HostileDirE2e, HugeSparseFilesAreNotReadWhole) {
  ASSERT_EQ(file_replace("PLGRHIGH.DAT", NewScoreFile()), 0);
  ASSERT_EQ(truncate("PLGRHIGH.DAT", 2L << 30), 0);
  ASSERT_EQ(file_replace("PLGRSAVE.DAT", ""), 0);
  ASSERT_EQ(truncate("PLGRSAVE.DAT", 2L << 30), 0);
  DoorProcess d;
  ASSERT_TRUE(d.Start());
  ASSERT_TRUE(d.Await("Quit Game", 10)) << file_text("door.err");
  d.caller.Type("2\r");
  ASSERT_TRUE(d.Await("CodeWord : ", 10)) << file_text("door.err");
  d.Kill();
  struct stat st;
  ASSERT_EQ(stat("PLGRHIGH.DAT", &st), 0);
  EXPECT_EQ(st.st_size, 2L << 30) << "no update, so nothing written back";
  ASSERT_EQ(stat("PLGRSAVE.DAT", &st), 0);
  EXPECT_EQ(st.st_size, 2L << 30);
  EXPECT_NE(file_text("door.err").find("PLGRSAVE.DAT: 20648881 saved games; only the first 65536"),
            std::string::npos)
      << file_text("door.err");
}

// What the BBS hands over as the caller's line must be a socket or a
// terminal: a pipe, a regular file, /dev/null or a directory, named by -H
// or by DOOR32.SYS, is refused with the line failure text and a note, and
// nothing is written into it.
TEST_F(HostileDirE2e, AHandleThatIsNoLineIsRefused) {
  ASSERT_EQ(file_replace("DOOR32.SYS", "2\n5\n38400\nSome BBS v1.0\n17\nJOHN SMITH\nJOHNNY\n30\n45\n1\n1\n"), 0);
  ASSERT_EQ(mkdir("adir", 0755), 0);
  const struct {
    const char* what;
    const char* note;
    std::function<int()> open_handle;
  } handles[] = {
      {"a pipe", "a pipe",
       [] {
         int p[2];
         if (pipe(p) != 0) return -1;
         close(p[0]);  // nobody reads: a door writing into it would get SIGPIPE
         return p[1];
       }},
      {"a regular file", "a regular file", [] { return open("handle.txt", O_RDWR | O_CREAT | O_TRUNC, 0644); }},
      {"/dev/null", "a device", [] { return open("/dev/null", O_RDWR); }},
      {"a directory", "a directory", [] { return open("adir", O_RDONLY | O_DIRECTORY); }},
  };
  for (const auto& h : handles) {
    for (const char* option : {"-H5", "-3"}) {
      SCOPED_TRACE(std::string(h.what) + " " + option);
      const pid_t pid = fork();
      if (pid == 0) {
        const int fd = h.open_handle();
        if (fd < 0) _exit(120);
        if (fd != 5) dup2(fd, 5);
        const int null_fd = open("/dev/null", O_RDWR);
        const int err = open("door.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null_fd, 0);
        dup2(err, 1);
        dup2(err, 2);
        execl("./pelgrim", "./pelgrim", "-P.", option, static_cast<char*>(nullptr));
        _exit(127);
      }
      int status = 0;
      for (int i = 0; i < 1000 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the door did not end";
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      const std::string err = file_text("door.err");
      EXPECT_NE(err.find("FOSSIL Initialization Failed"), std::string::npos) << err;
      EXPECT_NE(err.find(std::string("descriptor 5 is ") + h.note + ", not a socket or terminal"), std::string::npos)
          << err;
      EXPECT_EQ(file_text("handle.txt"), "");
      EXPECT_FALSE(PathExists("PLGRUSE.FLG"));
    }
  }
}

// The door as the BBS's user (nobody) in a directory of its own, with files
// the SysOp owns: a level file it may read but not write is played; one it
// may not read is "missing" for the caller and named with the reason for the
// SysOp; a score file or a directory it may not write leaves the SysOp a
// note, not silence.
bool StartAsNobody(DoorProcess& d) {
  d.uid = NobodyUid();
  d.gid = NobodyGid();
  return d.Start();
}

// From the first menu to the level's start or its refusal.
void PlayGame(DoorProcess& d) {
  ASSERT_TRUE(d.Await("Quit Game")) << file_text("door.err");
  d.caller.Type("2\r");
}

TEST_F(HostileDirE2e, FilesTheBbsUserMayNotWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "running the door as another account needs root";
  ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
  ASSERT_EQ(chown(".", NobodyUid(), NobodyGid()), 0);
  if (access(pg_build_path("pelgrim").c_str(), X_OK) != 0) GTEST_SKIP() << "the build is not reachable";
  ASSERT_EQ(chmod("PLGR.LVL", 0444), 0);
  {
    DoorProcess d;
    ASSERT_TRUE(StartAsNobody(d));
    PlayGame(d);
    ASSERT_TRUE(d.Await("CodeWord : "));
    d.caller.Type("\r");
    EXPECT_TRUE(d.Await(kPressSpace)) << "a read-only level file is played";
  }
  file_remove("PLGRUSE.FLG");
  ASSERT_EQ(chmod("PLGR.LVL", 0), 0);
  {
    DoorProcess d;
    ASSERT_TRUE(StartAsNobody(d));
    PlayGame(d);
    const std::string seen = d.caller.Until("Level file missing!!", 10);
    EXPECT_NE(seen.find("Level file missing!!"), std::string::npos);
    EXPECT_EQ(seen.find(dir.path), std::string::npos) << "the caller saw a server path";
    EXPECT_NE(file_text("door.err").find("PLGR.LVL: " + dir.path + "/PLGR.LVL: Permission denied"),
              std::string::npos)
        << file_text("door.err");
  }
  file_remove("PLGRUSE.FLG");
  // A high score file the SysOp made and the BBS's user may not write: the
  // scores are kept, the door ends, and the SysOp is told why.
  ASSERT_EQ(chmod("PLGR.LVL", 0444), 0);
  file_remove("PLGRHIGH.DAT");  // the BBS's user made it: a new one is the SysOp's
  ASSERT_EQ(file_replace("PLGRHIGH.DAT", NewScoreFile()), 0);
  {
    DoorProcess d;
    ASSERT_TRUE(StartAsNobody(d));
    EXPECT_EQ(d.WaitExit(), 0);
    EXPECT_EQ(file_text("PLGRHIGH.DAT"), NewScoreFile());
    EXPECT_NE(file_text("door.err").find("PLGRHIGH.DAT: " + dir.path + "/PLGRHIGH.DAT: Permission denied"),
              std::string::npos)
        << file_text("door.err");
  }
  file_remove("PLGRUSE.FLG");
  file_remove("PLGRHIGH.DAT");
  ASSERT_EQ(chown(".", 0, 0), 0);
  {
    DoorProcess d;
    ASSERT_TRUE(StartAsNobody(d));
    EXPECT_EQ(d.WaitExit(), 0);
    EXPECT_NE(file_text("door.err").find("PLGRUSE.FLG: " + dir.path + "/PLGRUSE.FLG: Permission denied"),
              std::string::npos)
        << file_text("door.err");
  }
}

}  // namespace

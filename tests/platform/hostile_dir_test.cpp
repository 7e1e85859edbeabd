// The file routines in a game directory that someone else may write: links
// planted at temporary names, at the files written and at the node file,
// links to nothing, FIFOs where files belong. The victim a link leads to
// keeps its bytes, mode and owner; nothing appears where a dangling link
// points; nothing blocks; every refusal keeps the file, the path and the
// reason for the SysOp.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/posix.h"
#include "platform/testbackend.h"
#include "support/tempdir.h"
#include "support/victim_file.h"

namespace {

class HostileDir : public ::testing::Test {
 protected:
  void SetUp() override {
    tb_reset();
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
  }
  // A link at `name` to `to`, made as another account would make it.
  void PlantForeign(const std::string& name, const std::string& to) {
    ASSERT_EQ(symlink(to.c_str(), name.c_str()), 0);
    ASSERT_EQ(lchown(name.c_str(), NobodyUid(), static_cast<gid_t>(-1)), 0);
  }
  TempDir dir;
};

// Every way of writing a file, each given a link another account planted at
// its name: refused with 5, never followed, the reason kept.
TEST_F(HostileDir, ALinkAnotherAccountMadeIsNeverWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "planting a link as another account needs root";
  const struct {
    const char* what;
    std::function<int(const std::string&)> write;
  } writes[] = {
      {"replace", [](const std::string& n) { return file_replace(n, "new bytes", "PLGRHIGH.TMP"); }},
      {"append", [](const std::string& n) { return file_append(n, "an entry\r\n"); }},
      {"open for writing", [](const std::string& n) { RecFile f; return rec_open(f, n, REC_READ_WRITE); }},
      {"create", [](const std::string& n) { RecFile f; return rec_create(f, n); }},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.what);
    VictimFile victim(dir.path + "/elsewhere/victim");
    PlantForeign("PLGRHIGH.DAT", dir.path + "/elsewhere/victim");
    PlantForeign("DANGLING.DAT", dir.path + "/elsewhere/new");
    EXPECT_EQ(w.write("PLGRHIGH.DAT"), 5);
    const std::string why = file_failure_text();
    EXPECT_EQ(why.rfind("PLGRHIGH.DAT: " + dir.path + "/PLGRHIGH.DAT: ", 0), 0u) << why;
    EXPECT_NE(why.find("link"), std::string::npos) << why;
    EXPECT_EQ(w.write("DANGLING.DAT"), 5);
    victim.ExpectUntouched(w.what);
    EXPECT_TRUE(PathIsLink("PLGRHIGH.DAT"));
    EXPECT_FALSE(PathExists("elsewhere/new"));
    EXPECT_FALSE(PathExists("PLGRHIGH.TMP"));
    ASSERT_EQ(unlink("PLGRHIGH.DAT"), 0);
    ASSERT_EQ(unlink("DANGLING.DAT"), 0);
  }
}

// Our own link in a directory that others may write is no safer: another
// account may have swapped it in. A sticky directory keeps it ours.
TEST_F(HostileDir, OurLinkIsFollowedOnlyWhereNobodyElseCanWrite) {
  ASSERT_EQ(mkdir("game", 0755), 0);
  ASSERT_EQ(file_replace("elsewhere/ERRORS.LOG", ""), 0);
  ASSERT_EQ(symlink((dir.path + "/elsewhere/ERRORS.LOG").c_str(), "game/ERRORS.LOG"), 0);
  const struct {
    mode_t dir_mode;
    bool followed;
  } cases[] = {{0755, true}, {0700, true}, {0775, false}, {0777, false}, {01777, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.dir_mode);
    ASSERT_EQ(chmod("game", c.dir_mode), 0);
    std::string before, after;
    ASSERT_EQ(file_read_all("elsewhere/ERRORS.LOG", before), 0);
    EXPECT_EQ(file_append("game/ERRORS.LOG", "entry\r\n"), c.followed ? 0 : 5);
    ASSERT_EQ(file_read_all("elsewhere/ERRORS.LOG", after), 0);
    EXPECT_EQ(after.size(), before.size() + (c.followed ? 7 : 0));
    EXPECT_TRUE(PathIsLink("game/ERRORS.LOG"));
  }
}

// A temporary name is always made new: a link there (ours or not, to a file
// or to nothing) is removed, never opened, and the target is replaced.
TEST_F(HostileDir, ALinkAtTheTemporaryNameIsRemovedNotFollowed) {
  for (const char* temp : {"PLGRHIGH.TMP", "PLGRSAVE.TMP", "$~PLGR.TMP", ""}) {
    SCOPED_TRACE(temp);
    VictimFile victim(dir.path + "/elsewhere/victim");
    ASSERT_EQ(file_replace("PLGRSAVE.DAT", "old"), 0);
    ASSERT_EQ(chmod("PLGRSAVE.DAT", 0640), 0);
    const std::string tmp = *temp ? temp : ".pgtmp." + std::to_string(getpid());
    ASSERT_EQ(symlink((dir.path + "/elsewhere/victim").c_str(), tmp.c_str()), 0);
    EXPECT_EQ(file_replace("PLGRSAVE.DAT", "new", temp), 0);
    victim.ExpectUntouched(tmp);
    std::string s;
    ASSERT_EQ(file_read_all("PLGRSAVE.DAT", s), 0);
    EXPECT_EQ(s, "new");
    EXPECT_TRUE(PathIsRegular("PLGRSAVE.DAT"));
    struct stat st;
    ASSERT_EQ(stat("PLGRSAVE.DAT", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // its own mode, not the victim's
    EXPECT_FALSE(PathExists(tmp));

    ASSERT_EQ(symlink((dir.path + "/elsewhere/new").c_str(), tmp.c_str()), 0);
    EXPECT_EQ(file_replace("PLGRSAVE.DAT", "newer", temp), 0);
    EXPECT_FALSE(PathExists("elsewhere/new"));
    EXPECT_FALSE(PathExists(tmp));
  }
}

// The node file is never reached through a link: one at its name is removed
// and the file made new, whoever made the link.
TEST_F(HostileDir, TheNodeFileIsNeverOpenedThroughALink) {
  VictimFile victim(dir.path + "/elsewhere/victim");
  for (const char* to : {"elsewhere/victim", "elsewhere/new"}) {
    SCOPED_TRACE(to);
    ASSERT_EQ(symlink((dir.path + "/" + to).c_str(), "PLGRUSE.FLG"), 0);
    EXPECT_FALSE(file_held("PLGRUSE.FLG"));
    HeldFile f;
    ASSERT_EQ(held_open(f, "PLGRUSE.FLG"), 0);
    ASSERT_EQ(held_write(f, "Pelgrim v1.20b is in use on node 1."), 0);
    EXPECT_TRUE(PathIsRegular("PLGRUSE.FLG"));
    EXPECT_TRUE(file_held("PLGRUSE.FLG"));
    held_remove(f);
    EXPECT_FALSE(PathExists("PLGRUSE.FLG"));
    EXPECT_FALSE(PathExists("elsewhere/new"));
    victim.ExpectUntouched(to);
  }
}

// A claim is one key's: the same key is refused to a second open (of this
// program too), another key is free, and a claim let go can be taken again.
// The claims file is never reached through a link, nor replaced: a link at
// its name is refused and stays.
TEST_F(HostileDir, ClaimsArePerKeyAndNeverThroughALink) {
  ClaimFile a, b, c;
  const uint64_t key = 0xFEDCBA9876543210ull;
  ASSERT_EQ(claim_take(a, "CLAIMS", key), 0);
  EXPECT_EQ(claim_take(b, "CLAIMS", key), HELD_ELSEWHERE);
  EXPECT_EQ(b.fd, -1);
  EXPECT_EQ(claim_take(c, "CLAIMS", key + 4), 0);
  claim_release(a);
  EXPECT_EQ(claim_take(b, "CLAIMS", key), 0);
  EXPECT_TRUE(PathIsRegular("CLAIMS"));
  struct stat claims;
  ASSERT_EQ(stat("CLAIMS", &claims), 0);
  EXPECT_EQ(claims.st_size, 0);

  VictimFile victim(dir.path + "/elsewhere/victim");
  for (const char* to : {"elsewhere/victim", "elsewhere/new"}) {
    SCOPED_TRACE(to);
    ASSERT_EQ(symlink((dir.path + "/" + to).c_str(), "LINKED"), 0);
    ClaimFile f;
    EXPECT_EQ(claim_take(f, "LINKED", key), 5);
    EXPECT_NE(file_failure_text().find("a symbolic link"), std::string::npos) << file_failure_text();
    struct stat st;
    ASSERT_EQ(lstat("LINKED", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(PathExists("elsewhere/new"));
    victim.ExpectUntouched(to);
    ASSERT_EQ(unlink("LINKED"), 0);
  }
}

// Whatever is not a regular file is refused with 5 by every open, at once:
// a FIFO would otherwise block for good, a socket or directory mislead.
TEST_F(HostileDir, AFifoOrDirectoryIsRefusedWithoutBlocking) {
  ASSERT_EQ(mkfifo("FIFO", 0666), 0);
  ASSERT_EQ(mkdir("DIR", 0755), 0);
  const struct {
    const char* what;
    std::function<int(const std::string&)> open;
  } opens[] = {
      {"read", [](const std::string& n) { RecFile f; return rec_open(f, n, REC_READ); }},
      {"read and write", [](const std::string& n) { RecFile f; return rec_open(f, n, REC_READ_WRITE); }},
      {"create", [](const std::string& n) { RecFile f; return rec_create(f, n); }},
      {"append", [](const std::string& n) { return file_append(n, "x"); }},
      {"read whole", [](const std::string& n) { std::string s; return file_read_all(n, s); }},
      {"hold", [](const std::string& n) { HeldFile f; return held_open(f, n); }},
      {"read and write, made when missing",
       [](const std::string& n) { RecFile f; return rec_open(f, n, REC_READ_WRITE_CREATE); }},
      {"claim", [](const std::string& n) { ClaimFile f; return claim_take(f, n, 7); }},
  };
  for (const auto& o : opens) {
    for (const char* name : {"FIFO", "DIR"}) {
      SCOPED_TRACE(std::string(o.what) + " " + name);
      EXPECT_EQ(o.open(name), 5);
      EXPECT_NE(file_failure_text().find(std::string(name) + ": " + dir.path + "/" + name + ": a "),
                std::string::npos)
          << file_failure_text();
    }
  }
  EXPECT_FALSE(file_held("FIFO"));
  struct stat st;
  ASSERT_EQ(lstat("FIFO", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// New files get 0666 less the umask, the node file and the logs included; a
// replaced file keeps its mode.
TEST_F(HostileDir, NewFilesTakeTheUmask) {
  for (mode_t mask : {022, 002, 077}) {
    SCOPED_TRACE(testing::Message() << std::oct << mask);
    const mode_t old = umask(mask);
    const std::string n = std::to_string(mask);
    RecFile f;
    HeldFile h;
    ASSERT_EQ(file_replace("R" + n, "x"), 0);
    ASSERT_EQ(file_append("A" + n, "x"), 0);
    ASSERT_EQ(file_create_exclusive("E" + n, "x"), 0);
    ASSERT_EQ(rec_create(f, "C" + n), 0);
    ASSERT_EQ(held_open(h, "H" + n), 0);
    umask(old);
    for (const char* p : {"R", "A", "E", "C", "H"}) {
      struct stat st;
      ASSERT_EQ(stat((p + n).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask) << p;
    }
    ASSERT_EQ(chmod(("R" + n).c_str(), 0604), 0);
    umask(077);
    ASSERT_EQ(file_replace("R" + n, "y"), 0);
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(("R" + n).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
  }
}

// A reader given a bound takes no more, however large the file.
TEST_F(HostileDir, ABoundedReadStopsAtItsBound) {
  ASSERT_EQ(file_replace("DOOR.SYS", "COM1:\r\n" + std::string(100000, 'x')), 0);
  ASSERT_EQ(truncate("DOOR.SYS", 2L << 30), 0);  // 2 GB, sparse
  std::string s;
  ASSERT_EQ(file_read_all("DOOR.SYS", s, 4096), 0);
  EXPECT_EQ(s.size(), 4096u);
  std::vector<std::string> lines;
  ASSERT_EQ(text_read_lines("DOOR.SYS", lines, 65536), 0);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "COM1:");
}

// The failure kept is the last operation's: a success forgets it, and the
// reason is the system's own text.
TEST_F(HostileDir, TheFailureKeptNamesFilePathAndReason) {
  RecFile f;
  EXPECT_EQ(rec_open(f, "PLGR.LVL", REC_READ), 2);
  EXPECT_EQ(file_failure_text(), "PLGR.LVL: " + dir.path + "/PLGR.LVL: No such file or directory");
  ASSERT_EQ(file_replace("PLGR.LVL", "x"), 0);
  EXPECT_EQ(file_failure_text(), "");
  EXPECT_EQ(rec_open(f, "./sub/PLGR.CFG", REC_READ), 3);
  EXPECT_EQ(file_failure_text(), "PLGR.CFG: " + dir.path + "/sub/PLGR.CFG: No such file or directory");
  file_note_failure();
  EXPECT_NE(tb_local_notes().find("PLGR.CFG: " + dir.path + "/sub/PLGR.CFG: No such file"), std::string::npos);
  EXPECT_EQ(file_failure_text(), "");
}

}  // namespace

namespace {

// When the notes log cannot take a note (a FIFO stands at its name), the
// system log gets it with the reason. The system log is a socket of the
// test's own at /dev/log, in a mount namespace of a child process, so that
// the machine's own log is left alone; without the rights for that, skipped.
TEST_F(HostileDir, ANoteNothingElseTakesGoesToTheSystemLog) {
  ASSERT_EQ(mkfifo(NOTES_LOG_NAME, 0666), 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/dev", "tmpfs", 0, nullptr) != 0)
      _exit(77);
    const int log = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, "/dev/log");
    if (log < 0 || bind(log, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(77);
    posix_note_log("PLGR.LVL: /srv/PLGR.LVL: Permission denied\n");
    char buf[1024];
    const ssize_t n = recv(log, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0 && write(report[1], buf, static_cast<size_t>(n)) != n) _exit(1);
    _exit(0);
  }
  close(report[1]);
  std::string got;
  char buf[1024];
  for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_NE(got.find("PLGR.LVL: /srv/PLGR.LVL: Permission denied (PELGRIM.LOG: " + dir.path +
                     "/PELGRIM.LOG: a FIFO, not a file)"),
            std::string::npos)
      << got;
}

}  // namespace

// Record files and their run-time error codes, the byte layout, text files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <csignal>
#include <type_traits>
#include <utility>

#include "platform/files.h"
#include "platform/program.h"
#include "platform/testbackend.h"
#include "support/tempdir.h"

namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override { tb_reset(); }
  TempDir dir;
};

TEST_F(Files, OpenErrors) {
  RecFile f;
  ASSERT_EQ(file_append("PLAIN", "x"), 0);
  mkdir("ADIR", 0755);
  struct {
    const char* name;
    int code;
  } opens[] = {
      {"MISSING.DAT", 2}, {"ADIR/MISSING.DAT", 2}, {"nodir/X.DAT", 3},
      {"PLAIN/X.DAT", 3}, {"ADIR", 5},
  };
  for (const auto& c : opens) EXPECT_EQ(rec_open(f, c.name, REC_READ_WRITE), c.code) << c.name;
  // Creating, removing and renaming tell a missing directory apart the same way.
  EXPECT_EQ(rec_create(f, "nodir/NEW.DAT"), 3);
  EXPECT_EQ(file_remove("nodir/X.DAT"), 3);
  EXPECT_EQ(file_remove("MISSING.DAT"), 2);
  EXPECT_EQ(file_rename("MISSING.DAT", "B.DAT"), 2);
  EXPECT_EQ(file_rename("PLAIN", "nodir/B.DAT"), 3);
  EXPECT_EQ(rec_read(f, nullptr, 0), 103);
}

// A file size limit stands in for a full disk: the kernel takes the first
// bytes of the record and refuses the rest.
int WriteWithSizeLimit(RecFile& f, const void* rec, size_t n, rlim_t limit) {
  rlimit old_limit;
  if (getrlimit(RLIMIT_FSIZE, &old_limit) != 0) return -1;
  rlimit small = old_limit;
  small.rlim_cur = limit;
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  if (setrlimit(RLIMIT_FSIZE, &small) != 0) return -1;
  int code = rec_write(f, rec, n);
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  return code;
}

TEST_F(Files, AWriteThatFailsHalfWayLeavesNoTornRecord) {
  RecFile f;
  ASSERT_EQ(rec_create(f, "U.DAT"), 0);
  uint8_t rec[100] = {};
  ASSERT_EQ(rec_write(f, rec, 60), 0);
  EXPECT_EQ(WriteWithSizeLimit(f, rec, sizeof rec, 100), 101);
  EXPECT_EQ(rec_size(f), 60);
  EXPECT_EQ(rec_write(f, rec, 10), 0);  // the next record goes where the torn one began
  EXPECT_EQ(rec_size(f), 70);
  rec_close(f);
}

// A record written over the last one that fails past the old end leaves the
// old record whole: the bytes it had already replaced are put back.
TEST_F(Files, AnOverwriteThatFailsHalfWayKeepsTheOldRecord) {
  RecFile f;
  ASSERT_EQ(rec_create(f, "U.DAT"), 0);
  uint8_t old_rec[100], new_rec[100];
  memset(old_rec, 'A', sizeof old_rec);
  memset(new_rec, 'B', sizeof new_rec);
  ASSERT_EQ(rec_write(f, old_rec, 60), 0);
  ASSERT_EQ(rec_write(f, old_rec, 60), 0);  // two records of 60: 120 bytes
  ASSERT_EQ(rec_seek(f, 60), 0);
  EXPECT_EQ(WriteWithSizeLimit(f, new_rec, sizeof new_rec, 140), 101);
  EXPECT_EQ(rec_size(f), 120);
  rec_close(f);
  std::string s;
  ASSERT_EQ(file_read_all("U.DAT", s), 0);
  EXPECT_EQ(s, std::string(120, 'A'));
}

TEST_F(Files, ShortReadIsError100AndKeepsThePosition) {
  RecFile f;
  ASSERT_EQ(rec_create(f, "R.DAT"), 0);
  uint8_t rec[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(rec_write(f, rec, 10), 0);
  EXPECT_EQ(rec_size(f), 10);
  ASSERT_EQ(rec_seek(f, 4), 0);
  uint8_t buf[10] = {};
  EXPECT_EQ(rec_read(f, buf, 10), 100);
  EXPECT_EQ(rec_read(f, buf, 6), 0);
  EXPECT_EQ(buf[0], 5);
  ASSERT_EQ(rec_seek(f, 3), 0);
  ASSERT_EQ(rec_truncate(f), 0);
  EXPECT_EQ(rec_size(f), 3);
  EXPECT_EQ(rec_close(f), 0);
}

TEST_F(Files, ACheckedFailureIsTheRunTimeError) {
  EXPECT_EQ(tb_run([] {
              RecFile f;
              rec_check(rec_open(f, "NOPE.DAT", REC_READ));
            }),
            2);
  EXPECT_TRUE(tb_run_error_shown());
}

TEST_F(Files, ByteLayout) {
  uint8_t b[8];
  put_u16(b, 0xBEEF);
  EXPECT_EQ(b[0], 0xEF);
  EXPECT_EQ(get_i16(b), static_cast<int16_t>(0xBEEF));
  put_u32(b, 0x12345678);
  EXPECT_EQ(b[0], 0x78);
  EXPECT_EQ(get_u32(b), 0x12345678u);
  uint8_t field[6] = {200, 'a', 'b', 'c', 'd', 'e'};  // a hostile length byte
  EXPECT_EQ(get_text(field, 5), "abcde");
  put_text(field, 5, "toolongtext");
  EXPECT_EQ(field[0], 5);
  EXPECT_EQ(get_text(field, 5), "toolo");
  put_text(field, 5, "ab");
  EXPECT_EQ(field[3], 0);
}

TEST_F(Files, TextLinesAcceptCrLfAndLf) {
  ASSERT_EQ(file_append("door.sys", "COM1:\r\n38400\nlast"), 0);
  std::vector<std::string> lines;
  ASSERT_EQ(text_read_lines("door.sys", lines), 0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "COM1:");
  EXPECT_EQ(lines[1], "38400");
  EXPECT_EQ(lines[2], "last");
  EXPECT_EQ(file_find_nocase("", "DOOR.SYS"), "door.sys");
  EXPECT_EQ(file_find_nocase("", "DORINFO1.DEF"), "");
}

TEST_F(Files, ExclusiveCreateAndReplace) {
  EXPECT_EQ(file_create_exclusive("NODE.FLG", "one"), 0);
  EXPECT_EQ(file_create_exclusive("NODE.FLG", "two"), 5);
  EXPECT_EQ(file_replace("NODE.FLG", "three"), 0);
  std::string s;
  ASSERT_EQ(file_read_all("NODE.FLG", s), 0);
  EXPECT_EQ(s, "three");
  chmod("NODE.FLG", 0444);
  if (geteuid() != 0) {
    EXPECT_FALSE(file_writable("NODE.FLG"));
  }
  EXPECT_TRUE(file_exists("NODE.FLG"));
}

// A mailer's box: what a listing takes, a file put in whole, a move that
// never replaces, and a private file made whatever the umask.
TEST_F(Files, FoldersAndPrivateFiles) {
  ASSERT_EQ(file_make_dir("box"), 0);
  EXPECT_EQ(file_make_dir("box"), 0);
  ASSERT_EQ(file_make_dir("tmp"), 0);
  EXPECT_EQ(file_make_dir("no/such"), 3);
  ASSERT_EQ(file_create_exclusive("box/b.pgl", "old"), 0);
  ASSERT_EQ(file_put_whole("box/b.pgl", "new", "tmp/b.pgl"), 0);
  ASSERT_EQ(file_put_whole("box/a.pgl", "a", "tmp/a.pgl"), 0);
  EXPECT_EQ(file_make_dir("box/a.pgl"), 5);
  ASSERT_EQ(symlink("b.pgl", "box/link.pgl"), 0);
  ASSERT_EQ(file_make_dir("box/sub"), 0);
  std::vector<std::string> names;
  ASSERT_EQ(file_list_dir("box", names, 100), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"a.pgl", "b.pgl"}));
  ASSERT_EQ(file_list_dir("tmp", names, 100), 0);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(file_list_dir("nowhere", names, 100), 3);

  EXPECT_EQ(file_rename_new("box/a.pgl", "box/b.pgl"), 5);
  std::string s;
  ASSERT_EQ(file_read_all("box/b.pgl", s), 0);
  EXPECT_EQ(s, "new");
  EXPECT_EQ(file_rename_new("box/a.pgl", "box/sub/a.pgl"), 0);
  EXPECT_FALSE(file_exists("box/a.pgl"));

  const mode_t old_mask = umask(0);
  EXPECT_EQ(file_create_private("key", "secret"), 0);
  umask(old_mask);
  struct stat st;
  ASSERT_EQ(stat("key", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(file_create_private("key", "other"), FILE_TAKEN);
  ASSERT_EQ(file_read_private("key", s, 100), 0);
  EXPECT_EQ(s, "secret");
  ASSERT_EQ(file_read_private("key", s, 3), 0);
  EXPECT_EQ(s, "sec");
  ASSERT_EQ(symlink("key", "key.link"), 0);
  EXPECT_EQ(file_create_private("key.link", "x"), FILE_TAKEN);
  EXPECT_EQ(file_read_private("key.link", s, 100), 5);
  chmod("key", 0604);
  EXPECT_EQ(file_read_private("key", s, 100), 5);
  EXPECT_NE(file_failure_text().find("group or others"), std::string::npos);
}

TEST_F(Files, ReplaceKeepsTheOldFilesMode) {
  ASSERT_EQ(file_create_exclusive("PLGR.LVL", "old"), 0);
  ASSERT_EQ(chmod("PLGR.LVL", 0664), 0);
  ASSERT_EQ(file_replace("PLGR.LVL", "new"), 0);
  struct stat st;
  ASSERT_EQ(stat("PLGR.LVL", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  // A new file gets the usual mode.
  ASSERT_EQ(file_replace("OTHER.LVL", "x"), 0);
  ASSERT_EQ(stat("OTHER.LVL", &st), 0);
  EXPECT_EQ(st.st_mode & 0600, 0600u);
}

// A symbolic link stays a link: the file it leads to is replaced, through a
// temporary file beside that file, and keeps its mode.
TEST_F(Files, ReplaceThroughASymbolicLink) {
  ASSERT_EQ(mkdir("real", 0755), 0);
  ASSERT_EQ(file_create_exclusive("real/PLGR.LVL", "old"), 0);
  ASSERT_EQ(chmod("real/PLGR.LVL", 0640), 0);
  ASSERT_EQ(symlink("real/PLGR.LVL", "PLGR.LVL"), 0);        // relative to the link
  ASSERT_EQ(symlink("../PLGR.LVL", "real/CHAIN.LVL"), 0);    // a link to the link
  ASSERT_EQ(symlink((dir.path + "/real/PLGR.LVL").c_str(), "ABS.LVL"), 0);
  struct {
    const char* name;
    const char* bytes;
  } cases[] = {{"PLGR.LVL", "one"}, {"real/CHAIN.LVL", "two"}, {"ABS.LVL", "three"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(file_replace(c.name, c.bytes, "$~PLGR.TMP"), 0);
    std::string s;
    ASSERT_EQ(file_read_all("real/PLGR.LVL", s), 0);
    EXPECT_EQ(s, c.bytes);
    struct stat st;
    for (const char* link : {"PLGR.LVL", "real/CHAIN.LVL", "ABS.LVL"}) {
      ASSERT_EQ(lstat(link, &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    ASSERT_EQ(stat("real/PLGR.LVL", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(access("real/$~PLGR.TMP", F_OK), 0);
    EXPECT_NE(access("$~PLGR.TMP", F_OK), 0);
  }
  // A link to nothing yet: the file it names is made.
  ASSERT_EQ(symlink("real/NEW.LVL", "NEW.LVL"), 0);
  ASSERT_EQ(file_replace("NEW.LVL", "new"), 0);
  std::string s;
  ASSERT_EQ(file_read_all("real/NEW.LVL", s), 0);
  EXPECT_EQ(s, "new");
  // A loop of links is refused and left alone.
  ASSERT_EQ(symlink("LOOP2", "LOOP1"), 0);
  ASSERT_EQ(symlink("LOOP1", "LOOP2"), 0);
  EXPECT_EQ(file_replace("LOOP1", "x"), 5);
  struct stat st;
  ASSERT_EQ(lstat("LOOP1", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

bool DescriptorOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

// A file still open when its record goes is closed: when the program ends
// while it is open (the test backend unwinds to tb_run) and on a plain return.
// A move hands the descriptor over, so that only one record closes it.
TEST_F(Files, ARecordThatGoesClosesItsFile) {
  static_assert(!std::is_copy_constructible_v<RecFile> && !std::is_copy_assignable_v<RecFile>);
  ASSERT_EQ(file_append("USER.DAT", "x"), 0);
  static int fd = -1;
  EXPECT_EQ(tb_run([] {
              RecFile f;
              rec_check(rec_open(f, "USER.DAT", REC_READ));
              fd = f.fd;
              prog_halt(0);
            }),
            0);
  EXPECT_GE(fd, 0);
  EXPECT_FALSE(DescriptorOpen(fd));

  RecFile kept;
  {
    RecFile f;
    ASSERT_EQ(rec_open(f, "USER.DAT", REC_READ), 0);
    fd = f.fd;
    RecFile moved(std::move(f));
    EXPECT_EQ(f.fd, -1);
    kept = std::move(moved);
  }
  EXPECT_TRUE(DescriptorOpen(fd));
  EXPECT_EQ(kept.fd, fd);
  RecFile other;
  ASSERT_EQ(rec_open(other, "USER.DAT", REC_READ), 0);
  const int other_fd = other.fd;
  kept = std::move(other);  // the one it held is closed
  EXPECT_FALSE(DescriptorOpen(fd));
  EXPECT_EQ(kept.fd, other_fd);
  EXPECT_EQ(rec_close(kept), 0);
  EXPECT_FALSE(DescriptorOpen(other_fd));
}

}  // namespace

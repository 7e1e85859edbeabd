// The Debian package as a SysOp installs it: its control fields and files,
// then the tree unpacked into a scratch root, where the game-directory script
// prepares a directory and the unpacked door, on its own standard input and
// output, greets a caller; and every manual page renders without a warning.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/version.h"
#include "built_deb.h"
#include "platform/files.h"
#include "support/dorinfo.h"
#include "support/pty_session.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;


// Runs a shell command; its standard output, and its exit code in `rc`.
std::string Shell(const std::string& command, int& rc) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) {
    rc = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    deb = DebPath();
    ASSERT_FALSE(deb.empty()) << "no package in " << pg_build_path("package");
  }
  // Unpacks the package into "root" of the test's directory.
  void Unpack() {
    int rc = -1;
    Shell("dpkg-deb -x " + pty_quote(deb) + " root 2>&1", rc);
    ASSERT_EQ(rc, 0);
  }
  TempDir dir;
  std::string deb;
};

TEST_F(Package, DeclaresItsLibrariesAndHoldsEveryFile) {
  int rc = -1;
  const std::string control =
      Shell("dpkg-deb -f " + pty_quote(deb) + " Package Version Section Maintainer Depends", rc);
  ASSERT_EQ(rc, 0);
  EXPECT_NE(control.find("Package: pelgrim\n"), std::string::npos) << control;
  // The release as the screens name it ("v1.20b"), from the same definition.
  EXPECT_NE(control.find(std::string("Version: ") + PELGRIM_VERSION + "\n"), std::string::npos) << control;
  EXPECT_NE(control.find("Section: net\n"), std::string::npos) << control;
  EXPECT_NE(control.find("Maintainer: Pelgrim developers <pelgrim@example.org>\n"), std::string::npos)
      << control;
  // Filled in from the programs' own libraries, not written by hand.
  for (const char* lib : {"libc6", "libstdc++6", "libncursesw6", "libsodium"})
    EXPECT_NE(control.find(lib), std::string::npos) << lib << " missing from\n" << control;

  const std::string listing = Shell("dpkg-deb -c " + pty_quote(deb), rc);
  ASSERT_EQ(rc, 0);
  for (const char* path :
       {"./usr/bin/pelgrim", "./usr/bin/peledit", "./usr/bin/pgsetup", "./usr/bin/pglevels",
        "./usr/bin/pgleague", "./usr/bin/pelgrim-setup-dir", "./usr/share/pelgrim/PLGR.LVL",
        "./usr/share/doc/pelgrim/README.md",
        "./usr/share/doc/pelgrim/sysop-guide.md", "./usr/share/doc/pelgrim/copyright",
        "./usr/share/doc/pelgrim/changelog.gz", "./usr/share/doc/pelgrim/examples/levels/01-first-steps.map",
        "./usr/share/doc/pelgrim/examples/levels/24-journeys-end.map", "./usr/share/man/man6/pelgrim.6.gz",
        "./usr/share/man/man6/peledit.6.gz", "./usr/share/man/man6/pgsetup.6.gz",
        "./usr/share/man/man6/pglevels.6.gz", "./usr/share/man/man6/pgleague.6.gz",
        "./usr/share/man/man6/pelgrim-setup-dir.6.gz"})
    EXPECT_NE(listing.find(std::string(path) + "\n"), std::string::npos) << path;
}

// The documented set-up, then a caller on the door's standard input and
// output as an inetd-style BBS starts it: the title with the names from the
// drop file, the menu, Esc back to the BBS, exit code 0 and no node file.
TEST_F(Package, UnpackedDoorInAPreparedDirectoryReachesItsTitle) {
  Unpack();
  const std::string root = dir.path + "/root";
  int rc = -1;
  const std::string setup = root + "/usr/bin/pelgrim-setup-dir";
  const std::string said = Shell(pty_quote(setup) + " game 2>&1", rc);
  ASSERT_EQ(rc, 0) << said;
  EXPECT_TRUE(fs::exists("game/PLGR.CFG"));
  std::string levels, shipped;
  ASSERT_EQ(file_read_all("game/PLGR.LVL", levels), 0);
  ASSERT_EQ(file_read_all(root + "/usr/share/pelgrim/PLGR.LVL", shipped), 0);
  EXPECT_EQ(levels, shipped);
  // The door in the game directory is the unpacked program, through a link,
  // so the node file lives beside the game's files.
  ASSERT_TRUE(fs::is_symlink("game/pelgrim"));
  EXPECT_EQ(fs::read_symlink("game/pelgrim"), fs::path(root + "/usr/bin/pelgrim"));

  // Running it again keeps what is there.
  ASSERT_EQ(file_replace("game/PLGR.LVL", "the SysOp's own levels"), 0);
  Shell(pty_quote(setup) + " game 2>&1", rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(file_text("game/PLGR.LVL"), "the SysOp's own levels");

  // After an upgrade: the shipped levels brought in on request, the old file
  // kept under a dated name, the mode the SysOp gave it kept.
  ASSERT_EQ(chmod("game/PLGR.LVL", 0664), 0);
  const std::string updated = Shell(pty_quote(setup) + " --update-levels game 2>&1", rc);
  EXPECT_EQ(rc, 0) << updated;
  EXPECT_EQ(file_text("game/PLGR.LVL"), shipped);
  EXPECT_EQ(fs::status("game/PLGR.LVL").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write |
                fs::perms::others_read);
  std::vector<std::string> backups;
  for (const auto& e : fs::directory_iterator("game"))
    if (e.path().filename().string().rfind("PLGR.LVL.", 0) == 0) backups.push_back(e.path().string());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(file_text(backups[0]), "the SysOp's own levels");
  EXPECT_NE(updated.find(fs::path(backups[0]).filename().string()), std::string::npos) << updated;
  // Once more: nothing to bring in, no second backup.
  const std::string again = Shell(pty_quote(setup) + " --update-levels game 2>&1", rc);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(again.find("already holds the shipped levels"), std::string::npos) << again;
  fs::remove(backups[0]);

  ASSERT_EQ(file_replace("game/DORINFO1.DEF", DorinfoText()), 0);
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir("game") != 0) _exit(126);
    int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(ends[1], 0);
    dup2(ends[1], 1);
    if (err >= 0) dup2(err, 2);
    execl("./pelgrim", "./pelgrim", "-P.", "-N1", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);

  // The caller's side: everything up to "Quit Game", bounded.
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  auto read_until = [&](const std::string& text) {
    while (seen.find(text) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                        std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p = {ends[0], POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count()) + 1) != 1) return false;
      char buf[4096];
      ssize_t n = read(ends[0], buf, sizeof buf);
      if (n <= 0) return false;
      seen.append(buf, static_cast<size_t>(n));
    }
    return true;
  };
  EXPECT_TRUE(read_until("Quit Game")) << seen;
  EXPECT_NE(seen.find(" Pelgrim v1.20b\r\n"), std::string::npos);
  EXPECT_NE(seen.find("Admin Sysop"), std::string::npos);
  EXPECT_NE(seen.find("The Door BBS"), std::string::npos);
  EXPECT_TRUE(fs::exists("game/PLGRUSE.FLG"));
  ASSERT_EQ(write(ends[0], "\x1b", 1), 1);
  EXPECT_TRUE(read_until(" Returning to BBS ")) << seen;

  int status = -1;
  for (int i = 0; i < 1500 && waitpid(pid, &status, WNOHANG) == 0; i++) usleep(10 * 1000);
  if (!WIFEXITED(status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    close(ends[0]);
    FAIL() << "the door did not end";
  }
  close(ends[0]);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists("game/PLGRUSE.FLG"));
  EXPECT_EQ(file_text("game/stderr.txt"), "");
}

// Each page as man formats it for a reader, with its warnings on: nothing
// on the error stream.
TEST_F(Package, EveryManualPageRendersWithoutAWarning) {
  Unpack();
  std::vector<std::string> pages;
  for (const auto& e : fs::directory_iterator("root/usr/share/man/man6")) pages.push_back(e.path().string());
  ASSERT_EQ(pages.size(), 6u);
  for (const std::string& page : pages) {
    int rc = -1;
    const std::string text = Shell("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " + pty_quote(page) +
                                     " 2>warnings.txt",
                                 rc);
    EXPECT_EQ(rc, 0) << page;
    EXPECT_EQ(file_text("warnings.txt"), "") << page;
    EXPECT_NE(text.find("NAME"), std::string::npos) << page;
    EXPECT_NE(text.find("SEE ALSO"), std::string::npos) << page;
  }
}

}  // namespace

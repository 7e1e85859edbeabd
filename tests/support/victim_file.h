#pragma once
// A file outside the game directory that a link planted in it leads to: its
// bytes, mode, owner and inode noted when made, so that a test can tell that
// nothing wrote, replaced or re-owned it. Header only.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"

struct VictimFile {
  std::string path, bytes = "the SysOp's own file\n";
  struct stat before {};
  explicit VictimFile(const std::string& p) : path(p) {
    EXPECT_EQ(file_replace(path, bytes), 0);
    EXPECT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(stat(path.c_str(), &before), 0);
  }
  void ExpectUntouched(const std::string& what) const {
    std::string now;
    EXPECT_EQ(file_read_all(path, now), 0) << what;
    EXPECT_EQ(now, bytes) << what;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << what;
    EXPECT_EQ(st.st_mode, before.st_mode) << what;
    EXPECT_EQ(st.st_uid, before.st_uid) << what;
    EXPECT_EQ(st.st_gid, before.st_gid) << what;
    EXPECT_EQ(st.st_ino, before.st_ino) << what;
  }
};

// The account "nobody", to plant links as or to run a program as.
inline uid_t NobodyUid() {
  const passwd* pw = getpwnam("nobody");
  return pw ? pw->pw_uid : 65534;
}
inline gid_t NobodyGid() {
  const passwd* pw = getpwnam("nobody");
  return pw ? pw->pw_gid : 65534;
}

inline bool PathIsLink(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
inline bool PathIsRegular(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
inline bool PathExists(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0;
}

// File_Exists opens with the program's file-open mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/common.h"
#include "platform/testbackend.h"
#include "support/files.h"
#include "support/tempdir.h"

namespace {

TEST(FileExists, OpensWithTheFileMode) {
  tb_reset();
  TempDir dir;
  WriteFile("PRESENT.DAT", "x");
  WriteFile("LOCKED.DAT", "x");
  ::chmod("LOCKED.DAT", 0444);
  ::mkdir("ADIR", 0755);

  EXPECT_TRUE(File_Exists("PRESENT.DAT"));
  EXPECT_FALSE(File_Exists("MISSING.DAT"));
  EXPECT_FALSE(File_Exists(""));
  // A directory of that name is there, yet it does not count as a file.
  EXPECT_FALSE(File_Exists("ADIR"));
  // The same file, with mode 0444, is found in read mode and not found in read-write mode: the
  // answer depends on whether the open succeeds, not on the name being present.
  File_Mode = REC_READ;
  EXPECT_TRUE(File_Exists("LOCKED.DAT"));
  File_Mode = REC_READ_WRITE;
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may open a read-only file for writing";
  EXPECT_FALSE(File_Exists("LOCKED.DAT"));
}

}  // namespace

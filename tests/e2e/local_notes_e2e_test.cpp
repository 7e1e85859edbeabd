// Text for the SysOp only never reaches the caller: a door started
// inetd-style, with the connection as standard input, output and error,
// writes its notes (a missing drop file with its path, the missing
// configuration's box) to "PELGRIM.LOG" instead; with standard error
// elsewhere they go there as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "support/dorinfo.h"
#include "support/pty_session.h"
#include "support/stdio_door.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

TEST(LocalNotesE2e, NotesStayOffTheCallersConnection) {
  TempDir dir;
  fs::create_symlink(pg_build_path("pelgrim"), "pelgrim");
  fs::create_directories("drop");
  struct Row {
    const char* what;
    bool drop_file;  // else the drop directory is empty
    std::vector<std::string> notes;
  };
  const Row rows[] = {
      {"no drop file", false,
       {"Doorkite Error: Dropfile not found", "Cannot find drop/DORINFO1.DEF!"}},
      {"no configuration", true,
       {"[Pelgrim Error 005]", " No config file found!  Please run PGSETUP.EXE", " Exiting..."}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.drop_file) {
      ASSERT_EQ(file_replace("drop/DORINFO1.DEF", DorinfoText()), 0);
    }
    for (bool stderr_on_line : {true, false}) {
      SCOPED_TRACE(stderr_on_line ? "stderr the caller's connection" : "stderr a file");
      fs::remove("PELGRIM.LOG");
      StdioDoor d;
      ASSERT_TRUE(stdio_door_start(d, "./pelgrim", {"-Pdrop/", "-N1"}, stderr_on_line ? "" : "stderr.txt"));
      EXPECT_EQ(stdio_door_wait(d, 20), 0);
      const std::string seen = stdio_door_read_until(d, "(the door has closed its end)", 2);
      const std::string log = file_text("PELGRIM.LOG");
      const std::string err = stderr_on_line ? "" : file_text("stderr.txt");
      for (const std::string& note : row.notes) {
        EXPECT_EQ(seen.find(note), std::string::npos) << note << "\n" << seen;
        if (stderr_on_line) {
          EXPECT_NE(log.find(note), std::string::npos) << note << "\n" << log;
        } else {
          EXPECT_NE(err.find(note), std::string::npos) << note << "\n" << err;
        }
      }
      EXPECT_EQ(seen.find("drop/"), std::string::npos) << "no path of the server reaches the caller";
      if (!stderr_on_line) {
        EXPECT_FALSE(fs::exists("PELGRIM.LOG"));
      }
    }
  }
}

}  // namespace

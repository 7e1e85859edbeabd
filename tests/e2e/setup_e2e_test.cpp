// The setup program on a real terminal: a SysOp changes the BBS name and a
// colour, leaves with Esc, and the file holds exactly that; "--defaults"
// writes a missing file and leaves an existing one alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "support/pty_session.h"
#include "support/pty_test.h"
#include "support/tempdir.h"

namespace {

class SetupE2e : public PtyTest<> {};

// The 114-byte record holds names with a length byte in front (6 and "Noname" at 0, 10 and "Noname
// BBS" at 51) and, from 106, four two-byte colours, low byte first: 15, 11, 9 and 1. Unused bytes
// are zero.
std::string DefaultBytes() {
  std::string b(114, '\0');
  b.replace(0, 7, "\x06Noname");
  b.replace(51, 11, "\x0ANoname BBS");
  // The explicit length 8 is needed because the text contains zero bytes; without it the string
  // would end after the first colour's low byte.
  b.replace(106, 8, std::string("\x0F\0\x0B\0\x09\0\x01\0", 8));
  return b;
}

TEST_F(SetupE2e, ChangeANameAndAColour) {
  ASSERT_TRUE(pty_start(s, pty_quote(pg_build_path("pgsetup")) + "; echo $? > rc"));
  ASSERT_TRUE(pty_wait_for_text(s, "Pelgrim Configuration", 10)) << pty_screen(s);
  EXPECT_NE(pty_row(s, 1).find("Pelgrim v1.20b - Setup Program"), std::string::npos);
  EXPECT_NE(pty_row(s, 13).find("BBS Name         : Noname BBS"), std::string::npos);

  pty_send_text(s, "a");
  pty_send_keys(s, {"C-y"});
  pty_send_text(s, "Night Owl BBS");
  pty_send_keys(s, {"Enter"});
  ASSERT_TRUE(pty_wait_for_text(s, ": Night Owl BBS", 5)) << pty_screen(s);

  // Prompt becomes 14: Highlite and Text keep theirs with Enter; Bar keeps its
  // value although 8 is typed (refused above 7).
  pty_send_text(s, "D");
  pty_send_keys(s, {"Enter", "Enter", "BSpace"});
  pty_send_text(s, "14");
  pty_send_keys(s, {"Enter", "BSpace"});
  pty_send_text(s, "8");
  pty_send_keys(s, {"Enter"});
  ASSERT_TRUE(pty_wait_for_text(s, "Prompt: 14 Bar: 01", 5)) << pty_screen(s);

  pty_send_keys(s, {"Escape"});
  ASSERT_GE(pty_wait_for_exit(s, 10), 0);
  std::string rc;
  ASSERT_EQ(file_read_all("rc", rc), 0);
  EXPECT_EQ(std::atoi(rc.c_str()), 0);

  std::string want = DefaultBytes();
  // Length byte 13 and 13 letters make 14 bytes, which cover the old 11.
  want.replace(51, 14, "\x0DNight Owl BBS");
  // Prompt is the third colour: 106 + 2 * 2 = 110 is its low byte.
  want[110] = 14;
  std::string got;
  ASSERT_EQ(file_read_all("PLGR.CFG", got), 0);
  EXPECT_EQ(got, want);
}

TEST_F(SetupE2e, DefaultsOptionNeedsNoTerminalAndNeverOverwrites) {
  const std::string prog = pty_quote(pg_build_path("pgsetup"));
  ASSERT_EQ(std::system((prog + " --defaults < /dev/null > out.txt 2>&1").c_str()), 0);
  std::string got;
  ASSERT_EQ(file_read_all("PLGR.CFG", got), 0);
  EXPECT_EQ(got, DefaultBytes());

  std::string mine = DefaultBytes();
  // Byte 0 is the length, so this changes the first letter only; defaults written over the file
  // would bring back the "N".
  mine[1] = 'M';
  ASSERT_EQ(file_replace("PLGR.CFG", mine), 0);
  ASSERT_EQ(std::system((prog + " --defaults < /dev/null > out.txt 2>&1").c_str()), 0);
  ASSERT_EQ(file_read_all("PLGR.CFG", got), 0);
  EXPECT_EQ(got, mine);
}

TEST_F(SetupE2e, WithoutATerminalItRefusesAndWritesNothing) {
  const std::string prog = pty_quote(pg_build_path("pgsetup"));
  // std::system returns a wait status, not the plain exit code, so only zero or non-zero is
  // checked.
  const int status = std::system((prog + " < /dev/null > out.txt 2>&1").c_str());
  EXPECT_NE(status, 0);
  EXPECT_FALSE(file_exists("PLGR.CFG"));
  std::string out;
  ASSERT_EQ(file_read_all("out.txt", out), 0);
  EXPECT_NE(out.find("terminal"), std::string::npos);
}

}  // namespace

// A configuration that cannot be written, as on a full disk: the run-time
// error as ever, and before it the file, what failed and the system's reason.
TEST(SetupFaultsE2e, AFailedWriteNamesTheFileAndTheReason) {
  if (!pty_available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  PtySession s;
  for (const char* command : {" --defaults", ""}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(pty_start(s, pty_quote(pg_build_path("e2e_helpers/pg_file_limit")) + " 10 " +
                                 pty_quote(pg_build_path("pgsetup")) + command + "; echo $? > rc"));
    ASSERT_TRUE(pty_wait_for_text(s, "Runtime error 101", 10)) << pty_screen(s);
    const std::string shown = pty_screen(s, false, 10);
    EXPECT_NE(shown.find("pgsetup: PLGR.CFG: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("/PLGR.CFG: File too large (cannot be "), std::string::npos) << shown;
    pty_stop(s);
    file_remove("PLGR.CFG");
  }
}

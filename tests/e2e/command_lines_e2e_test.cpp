// Every program's command line as a Linux user tries it: --help (the usage on
// standard output, exit 0), --version (exit 0), and an option it does not know
// (a short message on standard error, exit 2); none of them makes a file. The
// door keeps its single-letter options: an unknown letter is ignored.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/version.h"
#include "platform/files.h"
#include "support/pty_session.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
  int code = -1;
  std::string out, err;
};

Ran RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::string command = pty_quote(pg_build_path(program));
  for (const std::string& a : args) command += " " + pty_quote(a);
  command += " </dev/null >out.txt 2>err.txt";
  Ran r;
  const int status = std::system(command.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = file_text("out.txt");
  r.err = file_text("err.txt");
  fs::remove("out.txt");
  fs::remove("err.txt");
  return r;
}

TEST(CommandLinesE2e, HelpVersionAndUnknownOptions) {
  TempDir dir;
  const char* const programs[] = {"pelgrim", "peledit", "pgsetup", "pglevels", "pelgrim-setup-dir"};
  for (const std::string program : programs) {
    SCOPED_TRACE(program);
    Ran help = RunProgram(program, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("sage: " + program), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    Ran version = RunProgram(program, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, program + " (Pelgrim) " + PELGRIM_VERSION + "\n");
    EXPECT_EQ(version.err, "");

    for (const char* bogus : {"--bogus", "--helpme"}) {
      Ran refused = RunProgram(program, {bogus});
      EXPECT_EQ(refused.code, 2);
      EXPECT_EQ(refused.out, "");
      EXPECT_EQ(refused.err, program + ": unknown option \"" + bogus + "\"\nTry \"" + program + " --help\".\n");
    }
    // Nothing written: no PLGR.CFG from the setup program, no directory
    // named after an option, no log.
    EXPECT_TRUE(fs::is_empty(".")) << fs::directory_iterator(".")->path();
  }
}

// The door's usage keeps its basic lines and lists this system's options after
// them; an unknown letter is no refusal (a BBS's command line may carry one).
TEST(CommandLinesE2e, TheDoorsUsageAndItsLetters) {
  TempDir dir;
  const Ran help = RunProgram("pelgrim", {"--help"});
  const size_t basic = help.out.find("  -S<###>   Releace timeslice every <###>/100ths of a second (default is\n");
  ASSERT_NE(basic, std::string::npos) << help.out;
  for (const char* option : {"-H<n>", "-D<dev>", "-3 ", "-R ", "-T ", "-U ", "-A ", "-V ", "-7 ", "-C<port>"})
    EXPECT_GT(help.out.find(option), basic) << option;

  const Ran letter = RunProgram("pelgrim", {"-Q", "-P."});
  EXPECT_EQ(letter.code, 0);
  EXPECT_NE(letter.err.find("Cannot find ./DORINFO1.DEF!"), std::string::npos) << letter.err;

  const Ran operand = RunProgram("pgsetup", {"PLGR.CFG"});
  EXPECT_EQ(operand.code, 2);
  EXPECT_EQ(operand.err, "pgsetup: unexpected argument \"PLGR.CFG\"\nTry \"pgsetup --help\".\n");
  EXPECT_FALSE(fs::exists("PLGR.CFG"));
}

}  // namespace

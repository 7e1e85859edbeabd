// The caller's side of a whole game, byte for byte: the door game on a socket
// line as a BBS hands it over (and once on its own standard input and output), the caller reading every byte it sends and
// typing back. The prompts at the start of a game (codeword, saved game), the
// level-completed box with its codeword, the save prompt and its record, the
// abort question; and bytes no terminal should send, in every prompt, that
// must neither stop the door nor show up outside their field.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/ansi_bytes.h"
#include "support/door_dir.h"
#include "support/pty_session.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The default configuration's colours: Highlite 15, Text 11, Prompt 9, Bar 1.
const std::string HI = Esc("[1;37m"), TEXT = Esc("[1;36m"), PROMPT = Esc("[1;34m"), BAR = Esc("[0;34m");

std::string Spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Level 1 ends after two moves right; level 2 after four. The ghosts are
// walled in, so nothing moves on its own and every byte on the line answers
// a key.
const std::vector<std::string> kLevelOne = {"#####", "#S.!#", "#####", "##G##", "#####"};
const std::vector<std::string> kLevelTwo = {"#######", "#S...!#", "#######", "###G###", "#######"};

// The caller's end of the line. Bytes that arrive after the awaited text stay
// for the next wait, so a sequence can be checked exactly from where the
// previous one ended.
struct Caller {
  CallerSocket socket;
  std::string pending;

  // Everything up to and including `text` (bounded); "" on time-out.
  std::string Until(const std::string& text, double seconds = 15) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      size_t at = pending.find(text);
      if (at != std::string::npos) {
        std::string out = pending.substr(0, at + text.size());
        pending.erase(0, at + text.size());
        return out;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                        std::chrono::steady_clock::now());
      if (left.count() <= 0) return "";
      pollfd p = {socket.fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count()) + 1) != 1) return "";
      char buf[4096];
      ssize_t n = read(socket.fd, buf, sizeof buf);
      if (n <= 0) return "";
      pending.append(buf, static_cast<size_t>(n));
    }
  }
  void Type(const std::string& bytes) { caller_write(socket, bytes); }
};

class CallerGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pty_available()) GTEST_SKIP() << "tmux is not installed";
    PrepareDoorDirWithoutLevels();
  }

  // The door on the caller's line with these levels, up to its first menu.
  void Start(const std::vector<std::vector<std::string>>& levels = {kLevelOne, kLevelTwo}) {
    WriteLevelFile(levels);
    ASSERT_TRUE(caller_listen(caller.socket));
    ASSERT_TRUE(pty_start(sysop, pty_on_socket_command(caller.socket, 5, "./pelgrim") + "; echo $? > rc"));
    ASSERT_TRUE(caller_accept(caller.socket, 10));
    ASSERT_NE(caller.Until("Quit Game"), "");
    // The highlighted bar on item 1 ends the first menu.
    ASSERT_NE(caller.Until(Bar(1, true)), "");
  }

  // The main menu's selection bar on item `item`.
  static std::string Bar(int item, bool highlighted) {
    static const char* const kItems[] = {"", "   Change Difficulty", "       Play Game    ",
                                         "      Instructions  ", "      High Scores   ",
                                         "       Quit Game    "};
    std::string text = std::string(kItems[item]) + Spaces(5);
    return At(6, 11 + item) + (highlighted ? Esc("[40m") + BAR + "\xDD" + Esc("[44m") + HI + " " + text +
                                                 Esc("[40m") + BAR + "\xDE"
                                           : HI + Esc("[40m") + "  " + text + " ");
  }

  static std::string CodewordPrompt() {
    return At(45, 12) + HI + "     CodeWord : " + Spaces(16) + Esc("[16D") + HI + Esc("[44m") + Spaces(8) +
           Esc("[8D");
  }

  static std::string AbortQuestion() {
    return At(21, 22) + HI + "Do you wish to abort this game " + BAR + "(" + PROMPT + "Y" + BAR + "/" + PROMPT +
           "N" + BAR + ")" + HI + "?";
  }

  static std::string PressSpace() {
    return At(23, 22) + BAR + "\xAE" + PROMPT + "\xAE" + TEXT + "\xAE" + HI + " Press space bar to continue " +
           TEXT + "\xAF" + PROMPT + "\xAF" + BAR + "\xAF";
  }

  // The player glyph at (col, row), in white, then a black foreground.
  static std::string Player(int col, int row) { return At(col, row) + HI + "\x01" + Esc("[0;30m"); }

  // Esc, "y": the game ends and the menu comes back with the bar on item 2.
  void Abort() {
    caller.Type("\x1b");
    ASSERT_NE(caller.Until(AbortQuestion()), "");
    caller.Type("y");
    ASSERT_NE(caller.Until(Bar(2, true)), "");
  }

  int ExitCode() {
    if (pty_wait_for_exit(sysop, 15) < 0) return -1;
    std::string rc;
    file_read_all("rc", rc);
    return rc.empty() ? -1 : std::atoi(rc.c_str());
  }

  TempDir dir;
  PtySession sysop;
  Caller caller;
};

TEST_F(CallerGame, CodewordSavedGameAndTheLevelBox) {
  Start();
  if (HasFatalFailure()) return;
  // Play Game: no saved game yet, so the codeword field at the difficulty line.
  caller.Type("2\r");
  std::string seen = caller.Until(Esc("[8D"));
  EXPECT_TRUE(EndsWith(seen, CodewordPrompt())) << seen;
  caller.Type("\r");
  ASSERT_NE(caller.Until(PressSpace()), "");
  caller.Type(" 66");

  // The box first, then the fill-in in its order: the ghosts, the codeword
  // for level 2 at Normal (of "2" + "JOHN SMITH" + "2" + "Admin Sysop"), the
  // multiplier, the bonus twice, the score on the status line.
  seen = caller.Until(PressSpace());
  ASSERT_NE(seen, "");
  size_t box = seen.find(At(1, 7));
  ASSERT_NE(box, std::string::npos) << seen;
  EXPECT_NE(seen.find(Esc("[19C") + "\xDD" + Spaces(3) + HI + "Ghosts Killed : 00 X 00 = 0000      " + PROMPT +
                      "\xDE\r\n"),
            std::string::npos);
  const std::string fill = At(40, 11) + HI + "00" + At(50, 14) + HI + "F5D86ECB" + At(45, 11) + HI + "20" +
                           At(50, 11) + HI + "0000" + At(50, 13) + HI + "0000" + At(26, 23) + Esc("[40m") +
                           PROMPT + "10" + PressSpace();
  EXPECT_TRUE(EndsWith(seen, fill)) << seen.substr(box);

  // Level 2 follows at once; "S" saves it.
  caller.Type(" ");
  ASSERT_NE(caller.Until(At(40, 23) + "2"), "");
  ASSERT_NE(caller.Until(PressSpace()), "");
  caller.Type(" s");
  ASSERT_NE(caller.Until("Do you wish to save this game? (Y/n)? "), "");
  caller.Type("y");
  ASSERT_NE(caller.Until(At(1, 10) + Esc("[40m")), "");
  ASSERT_NE(caller.Until(Player(2, 2)), "");
  std::string saved;
  ASSERT_EQ(file_read_all("PLGRSAVE.DAT", saved), 0);
  ASSERT_EQ(saved.size(), 104u);
  EXPECT_EQ(saved.substr(0, 11), "\x0A" "JOHN SMITH");
  EXPECT_EQ(saved.substr(101), std::string("\x02\x05\x02", 3));
  Abort();

  // The next game offers the saved one where the menu's items stand.
  caller.Type("\r");
  seen = caller.Until(Esc("[6D"));
  const std::string offer =
      At(11, 12) + Spaces(17) + At(11, 13) + HI + " Level : " + BAR + "[" + PROMPT + "02" + BAR + "]    " +
      At(11, 14) + HI + " Lives : " + BAR + "[" + PROMPT + "05" + BAR + "]    " + At(6, 15) + HI +
      " Difficulty : " + BAR + "[" + PROMPT + "Normal" + BAR + "]" + At(11, 16) + Spaces(17) + At(45, 12) + HI +
      "   Load saved game " + BAR + "(" + PROMPT + "Y" + BAR + "/" + PROMPT + "n" + BAR + "/" + PROMPT + "d" +
      BAR + ")" + HI + "?" + Spaces(6) + Esc("[6D");
  EXPECT_TRUE(EndsWith(seen, offer)) << seen;
  caller.Type("\r");  // Enter loads it, like "Y"
  ASSERT_NE(caller.Until(At(40, 23) + "2"), "");
  ASSERT_NE(caller.Until(PressSpace()), "");
  caller.Type(" ");
  Abort();

  // Declined, the values are blanked and the codeword field follows; a
  // codeword typed in lower case opens level 2.
  caller.Type("\r");
  ASSERT_NE(caller.Until(Esc("[6D")), "");
  caller.Type("n");
  seen = caller.Until(Esc("[8D"));
  EXPECT_TRUE(EndsWith(seen, At(11, 12) + Spaces(17) + At(11, 13) + Spaces(17) + At(11, 14) +
                                 Spaces(17) + At(11, 16) + Spaces(17) + At(7, 15) + Spaces(21) +
                                 CodewordPrompt()))
      << seen;
  caller.Type("f5d86ecb\r");
  seen = caller.Until(At(40, 23) + "2");
  ASSERT_NE(seen, "");
  EXPECT_EQ(seen.rfind("f5d86ecb\r\n", 0), 0u) << seen.substr(0, 40);
  ASSERT_NE(caller.Until(PressSpace()), "");
  caller.Type(" ");
  Abort();

  caller.Type("\x1b");
  ASSERT_NE(caller.Until(" Returning to BBS "), "");
  EXPECT_EQ(ExitCode(), 0);
}

// A saved game on Expert with one life left, from a record in the file: the
// ghost takes the life, the game-over box follows, and the result stands in
// the Expert table under the difficulty it was played at.
TEST_F(CallerGame, LastLifeLostToAGhostAndTheExpertTable) {
  ASSERT_EQ(file_replace("PLGRSAVE.DAT", SavedGameBytes("JOHN SMITH", 1, 1, 3)),
            0);  // level 1, one life, Expert
  // One pellet for the player, then a dead end for the ghost to come down;
  // the power pellet is out of everybody's reach.
  Start({{"########", "#S.   G#", "########", "#!######", "########"}});
  if (HasFatalFailure()) return;

  caller.Type("2\r");
  std::string seen = caller.Until(Esc("[6D"));
  EXPECT_NE(seen.find(At(11, 14) + HI + " Lives : " + BAR + "[" + PROMPT + "01" + BAR + "]    "),
            std::string::npos);
  EXPECT_NE(seen.find(At(6, 15) + HI + " Difficulty : " + BAR + "[" + PROMPT + "Expert" + BAR + "]"),
            std::string::npos);
  caller.Type("y");
  ASSERT_NE(caller.Until(At(53, 23) + "1 "), "");
  ASSERT_NE(caller.Until(PressSpace()), "");
  caller.Type(" 6");
  ASSERT_NE(caller.Until(At(26, 23) + "5"), "");

  // The loss of the life in its order on the player's cell, the lives left,
  // and the box.
  seen = caller.Until(PressSpace(), 20);
  ASSERT_NE(seen, "");
  EXPECT_NE(seen.find(At(3, 2) + Esc("[0;31m") + "\xFE" + At(3, 2) + Esc("[1;31m") + "\xF9" + At(3, 2) + "\xFA" +
                      At(3, 2) + " " + At(53, 23) + PROMPT + "0 "),
            std::string::npos)
      << seen;
  EXPECT_NE(seen.find(Esc("[19C") + "\xDD\xDD" + Spaces(10) + "\xAE" + TEXT + "\xAE" + HI + "\xAE Game Over \xAF" +
                      TEXT + "\xAF" + PROMPT + "\xAF" + Spaces(10) + "\xDE\xDE\r\n"),
            std::string::npos);
  caller.Type(" ");
  seen = caller.Until(Bar(2, true));
  EXPECT_NE(seen.find("Difficulty level : " + BAR + "[" + PROMPT + "3" + BAR + "] [" + PROMPT + "Expert" + BAR +
                      "]"),
            std::string::npos);

  // High Scores, Expert: the game just played in row 1.
  caller.Type("22\r");
  ASSERT_NE(caller.Until(HI + "   Select : "), "");
  caller.Type("2");
  seen = caller.Until(At(69, 5));
  EXPECT_TRUE(EndsWith(seen, At(1, 5) + Esc("[4C") + BAR + "[" + PROMPT + "01" + BAR + "]  " + HI +
                                 "  John Smith" + At(49, 5) + BAR + "[" + PROMPT + "000005" + BAR +
                                 "]" + At(59, 5) + BAR + "[" + PROMPT + "Expert" + BAR + "]" +
                                 At(69, 5)))
      << seen;
  ASSERT_NE(caller.Until("Press any key to continue "), "");
  caller.Type("xx");
  ASSERT_NE(caller.Until(Bar(4, true)), "");
  caller.Type("\x1b");
  ASSERT_NE(caller.Until(" Returning to BBS "), "");
  EXPECT_EQ(ExitCode(), 0);
}

// Control bytes (other than the keys of the fields: Enter as CR or LF, Esc,
// Backspace, Ctrl-Y), bytes 0x80-0xFF, long runs and broken escape sequences in
// every prompt of a game. None of them ends the door or draws anything of its
// own: the menu redraws its bar, the codeword field echoes only what fits,
// the other prompts wait for their key.
TEST_F(CallerGame, HostileBytesStayInTheirFields) {
  Start();
  if (HasFatalFailure()) return;
  std::string junk;
  for (int c = 1; c < 32; c++)
    if (c != 13 && c != 10 && c != 27 && c != 8 && c != 25) junk += static_cast<char>(c);
  for (int c = 0x80; c <= 0xFF; c++) junk += static_cast<char>(c);
  junk += std::string(3000, 'x');

  // Main menu: every key that is not a choice draws the bar again, no more.
  caller.Type(junk);
  std::string seen;
  for (size_t i = 0; i < junk.size(); i++) {
    std::string bar = caller.Until(Bar(1, true));
    if (bar.empty()) break;
    seen += bar;
  }
  EXPECT_EQ(seen.size(), junk.size() * Bar(1, true).size());

  // Codeword field: a broken sequence and a long run; only eight printable
  // characters are shown, in the field.
  caller.Type("2\r");
  ASSERT_NE(caller.Until(CodewordPrompt()), "");
  caller.Type(junk + "\x1b[" + std::string(300, '9') + std::string("\x00\r", 2));
  seen = caller.Until("\r\n");
  EXPECT_EQ(seen, "xxxxxxxx\r\n");

  // The space bar wait ignores everything but the space.
  ASSERT_NE(caller.Until(PressSpace()), "");
  caller.Type(junk + std::string("\x00\x1b[Z", 4) + " ");
  seen = caller.Until(Player(2, 2));
  EXPECT_EQ(seen.find(HI + "x"), std::string::npos);
  EXPECT_EQ(seen.rfind(At(1, 22), 0), 0u) << seen.substr(0, 60);

  // In play: junk, a broken cursor sequence, Esc Esc with a third byte
  // (discarded); then a move right still eats the pellet.
  caller.Type(junk + "\x1b[Z\x1b\x1bx" + "6");
  seen = caller.Until(At(12, 23) + PROMPT + "1 ");
  ASSERT_NE(seen, "");
  EXPECT_EQ(seen.find(AbortQuestion()), std::string::npos);

  // The save prompt takes a NUL as "no"; the pause ends with any byte.
  caller.Type("s");
  ASSERT_NE(caller.Until("(Y/n)? "), "");
  caller.Type(std::string("\x00", 1));
  ASSERT_NE(caller.Until(At(1, 10) + Esc("[40m")), "");
  caller.Type("p");
  ASSERT_NE(caller.Until(" Game paused, press any key to continue "), "");
  caller.Type("\xFF");
  ASSERT_NE(caller.Until(At(1, 22)), "");
  EXPECT_FALSE(fs::exists("PLGRSAVE.DAT") && fs::file_size("PLGRSAVE.DAT") != 0);

  // The abort question waits through the junk for its "Y".
  caller.Type("\x1b");
  ASSERT_NE(caller.Until(AbortQuestion()), "");
  caller.Type(junk + "y");
  ASSERT_NE(caller.Until(Bar(2, true)), "");

  caller.Type("\x1b");
  ASSERT_NE(caller.Until(" Returning to BBS "), "");
  EXPECT_EQ(ExitCode(), 0);
}

// Without "-H" the caller's line is the program's standard input and output,
// as an inetd-style BBS starts a door: the same bytes go out there, keys come
// back the same way, and the door ends with exit code 0 and no node flag.
TEST(CallerOnStdio, TitleMenuAndQuitOnTheProgramsOwnStdio) {
  TempDir dir;
  PrepareDoorDir({kLevelOne});
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(ends[1], 0);
    dup2(ends[1], 1);
    if (err >= 0) dup2(err, 2);
    execl("./pelgrim", "./pelgrim", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  Caller caller;
  caller.socket.fd = ends[0];

  const std::string rule = BAR + std::string(79, '\xC4') + "\r\n";
  auto name_line = [](const std::string& label, const std::string& value) {
    return PROMPT + " \xFE " + HI + label + BAR + "[" + PROMPT + value + BAR + "]\r\n";
  };
  const std::string title = " \r\n" + Esc("[0;37m") + Esc("[40m") + Esc("[2J") + Esc("[H") + HI + " Pelgrim v1.20b\r\n" +
                            rule + PROMPT + " \xFE " + HI + "Initializing Pelgrim files... \r\n" +
                            name_line("SysOp Name    : ", "Admin Sysop") +
                            name_line("BBS Name      : ", "The Door BBS") + rule;
  // Everything before the menu, byte for byte.
  EXPECT_EQ(caller.Until(name_line("BBS Name      : ", "The Door BBS") + rule), title);
  ASSERT_NE(caller.Until("Quit Game"), "");
  caller.Type("\x1b");
  ASSERT_NE(caller.Until(" Returning to BBS "), "");

  int status = -1;
  for (int i = 0; i < 1500 && waitpid(pid, &status, WNOHANG) == 0; i++) usleep(10 * 1000);
  if (!WIFEXITED(status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the door did not end";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists("PLGRUSE.FLG"));
  std::string err;
  file_read_all("stderr.txt", err);
  EXPECT_EQ(err, "");
}

}  // namespace

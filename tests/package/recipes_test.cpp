// The stand-alone recipes as the package ships them (its examples), each run
// as the SysOp's guide says: the package unpacked, a game directory made by
// pelgrim-setup-dir, the wrapper installed, the recipe's server started, and
// Debian's telnet client in a real terminal reaching the menu (in UTF-8, as
// -A finds) and making a move; closing the client ends the door. Only the
// places change: the game directory, the wrapper's path, a free loopback port
// for 2323 and the test's user for the BBS's.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "built_deb.h"
#include "platform/files.h"
#include "support/pty_session.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// A loopback port nobody listens on now.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = -1;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Whether something listens on 127.0.0.1:`port`, from the kernel's table
// rather than by connecting: each connection would start a door, whose node
// file would keep the caller out for the 2 s it takes to end.
bool Listening(int port) {
  char want[32];
  std::snprintf(want, sizeof want, "0100007F:%04X", port);
  std::istringstream table(file_text("/proc/net/tcp"));
  for (std::string line; std::getline(table, line);) {
    const std::vector<std::string> f = Words(line);
    if (f.size() > 3 && f[1] == want && f[3] == "0A") return true;  // 0A: LISTEN
  }
  return false;
}

// The value of `key=` in a unit file.
std::string UnitValue(const std::string& unit, const std::string& key) {
  std::istringstream in(unit);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

// The first line that is not a comment.
std::string FirstEntry(const std::string& text) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') return line;
  return "";
}



struct Recipe {
  const char* name;
  const char* needs;  // the program the recipe runs
};
void PrintTo(const Recipe& r, std::ostream* os) { *os << r.name; }

class Recipes : public ::testing::TestWithParam<Recipe> {
 protected:
  void SetUp() override {
    if (!pty_available()) GTEST_SKIP() << "tmux is not installed";
    for (const char* program : {"/usr/bin/telnet", GetParam().needs})
      if (access(program, X_OK) != 0) GTEST_SKIP() << program << " is missing (scripts/install-deps)";
    deb = DebPath();
    ASSERT_FALSE(deb.empty());
    ASSERT_EQ(std::system(("dpkg-deb -x " + pty_quote(deb) + " root").c_str()), 0);
    examples = dir.path + "/root/usr/share/doc/pelgrim/examples/";
    game = dir.path + "/srv/bbs/pelgrim";
    wrapper = dir.path + "/pelgrim-door";
    port = FreePort();
    ASSERT_GT(port, 0);
    ASSERT_EQ(std::system((pty_quote(dir.path + "/root/usr/bin/pelgrim-setup-dir") + " " + pty_quote(game) +
                           " >setup.txt 2>&1")
                              .c_str()),
              0)
        << file_text("setup.txt");
    ASSERT_EQ(file_replace(wrapper, Local(Example("pelgrim-door"))), 0);
    ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);
  }
  void TearDown() override {
    pty_stop(client);
    if (server > 0) {
      kill(-server, SIGTERM);
      for (int i = 0; i < 200 && waitpid(server, nullptr, WNOHANG) == 0; ++i) usleep(10 * 1000);
      kill(-server, SIGKILL);
      waitpid(server, nullptr, 0);
    }
  }

  std::string Example(const std::string& name) { return file_text(examples + name); }
  // The example with this machine's places in it.
  std::string Local(std::string text) {
    passwd* pw = getpwuid(geteuid());
    text = Replaced(text, "/srv/bbs/pelgrim", game);
    text = Replaced(text, "/usr/local/bin/pelgrim-door", wrapper);
    text = Replaced(text, "TCP-LISTEN:2323", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1");
    text = Replaced(text, " 0 2323 ", " 127.0.0.1 " + std::to_string(port) + " ");
    text = Replaced(text, "= 2323", "= " + std::to_string(port) + "\n\tbind\t\t= 127.0.0.1");
    text = Replaced(text, "= bbs", std::string("= ") + (pw ? pw->pw_name : "root"));
    return text;
  }
  // Starts the recipe's server in a process group of its own.
  void Serve(const std::vector<std::string>& argv) {
    server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
      setpgid(0, 0);
      const int err = open("server.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null_fd = open("/dev/null", O_RDONLY);
      if (err < 0 || null_fd < 0) _exit(126);
      dup2(err, 2);
      dup2(null_fd, 0);
      std::vector<char*> v;
      for (const auto& a : argv) v.push_back(const_cast<char*>(a.c_str()));
      v.push_back(nullptr);
      execvp(v[0], v.data());
      _exit(127);
    }
    setpgid(server, server);
    for (int i = 0; i < 500 && !Listening(port); ++i) usleep(10 * 1000);
    ASSERT_TRUE(Listening(port)) << file_text("server.err");
  }
  // A script recipe, run as the shell runs it.
  void ServeScript(const std::string& name) {
    ASSERT_EQ(file_replace(name, Local(Example(name))), 0);
    Serve({"/bin/sh", name});
  }

  bool RowBecomes(int row, const std::function<bool(const std::string&)>& ok) {
    return pty_row_becomes(client, row, ok, 10);
  }
  static int ScoreOf(const std::string& row) {
    size_t at = row.find("Score:");
    if (at == std::string::npos) return -1;
    return std::atoi(row.c_str() + at + 6);
  }

  // The caller: menu, a game of the first level, a move that scores, close.
  void Visit() {
    ASSERT_TRUE(pty_start(client, "telnet 127.0.0.1 " + std::to_string(port)));
    ASSERT_TRUE(pty_wait_for_text(client, "Quit Game", 20)) << pty_screen(client) << file_text("server.err");
    // -A found the terminal's UTF-8: the banner box drawn in Unicode.
    EXPECT_EQ(pty_row(client, 1).rfind(" \u250C\u2500", 0), 0u) << pty_screen(client);
    EXPECT_EQ(pty_screen(client).find("pts/"), std::string::npos) << "a daemon's banner reached the caller";
    pty_send_keys(client, {"Down", "Enter"});
    ASSERT_TRUE(pty_wait_for_text(client, "CodeWord :", 10)) << pty_screen(client);
    pty_send_keys(client, {"Enter"});
    ASSERT_TRUE(pty_wait_for_text(client, "Press space bar to continue", 10)) << pty_screen(client);
    pty_send_text(client, " ");
    ASSERT_TRUE(RowBecomes(23, [](const std::string& r) { return ScoreOf(r) == 0; })) << pty_screen(client);
    pty_send_keys(client, {"Right"});
    ASSERT_TRUE(RowBecomes(23, [](const std::string& r) { return ScoreOf(r) > 0; })) << pty_screen(client);
    ASSERT_TRUE(fs::exists(game + "/PLGRUSE.FLG"));
    pty_send_keys(client, {"C-]"});
    ASSERT_TRUE(pty_wait_for_text(client, "telnet>", 5)) << pty_screen(client);
    pty_send_text(client, "close");
    pty_send_keys(client, {"Enter"});
    // The door sees the hang-up within its usual 2 s.
    for (int i = 0; i < 400 && fs::exists(game + "/PLGRUSE.FLG"); ++i) usleep(10 * 1000);
    EXPECT_FALSE(fs::exists(game + "/PLGRUSE.FLG")) << "the door did not end after the client closed";
  }

  TempDir dir;
  PtySession client;
  std::string deb, examples, game, wrapper;
  int port = -1;
  pid_t server = -1;
};

TEST_P(Recipes, ATelnetCallerPlays) {
  const std::string recipe = GetParam().name;
  if (recipe == "telnetd-socat" || recipe == "socat-door" || recipe == "tcpserver-door") {
    ServeScript(recipe);
  } else if (recipe == "systemd") {
    const std::string socket_unit = Example("pelgrim-door.socket"), service = Local(Example("pelgrim-door@.service"));
    ASSERT_EQ(UnitValue(socket_unit, "ListenStream"), "2323");
    ASSERT_EQ(UnitValue(socket_unit, "Accept"), "yes");
    ASSERT_EQ(UnitValue(service, "StandardInput"), "socket");
    std::vector<std::string> argv = {"systemd-socket-activate", "-l", "127.0.0.1:" + std::to_string(port), "--inetd",
                                     "-a"};
    for (const std::string& w : Words(UnitValue(service, "ExecStart"))) argv.push_back(w);
    Serve(argv);
  } else if (recipe == "xinetd") {
    ASSERT_EQ(file_replace("xinetd.conf", Local(Example("xinetd-pelgrim"))), 0);
    Serve({"xinetd", "-dontfork", "-f", dir.path + "/xinetd.conf", "-pidfile", dir.path + "/xinetd.pid"});
  } else if (recipe == "inetd") {
    // inetd's fields: service, socket type, protocol, wait, user, program,
    // then the program's argv from its name on; started per connection with
    // the connection on its standard streams, as inetd does.
    const std::vector<std::string> f = Words(Local(FirstEntry(Example("inetd.conf"))));
    ASSERT_GE(f.size(), 7u);
    ASSERT_EQ(f[0], "2323");
    ASSERT_EQ(f[1] + " " + f[2] + " " + f[3], "stream tcp nowait");
    std::vector<std::string> argv = {"systemd-socket-activate", "-l", "127.0.0.1:" + std::to_string(port), "--inetd",
                                     "-a", f[5]};
    argv.insert(argv.end(), f.begin() + 7, f.end());
    Serve(argv);
  }
  if (HasFatalFailure()) return;
  Visit();
}

// The README and the SysOp's guide in the package show the shipped files as
// they are: the wrapper line by line, each server's command, the inetd line.
TEST(RecipesInTheDocs, TheReadmeAndTheGuideShowTheShippedFiles) {
  TempDir dir;
  const std::string deb = DebPath();
  ASSERT_FALSE(deb.empty());
  ASSERT_EQ(std::system(("dpkg-deb -x " + pty_quote(deb) + " root").c_str()), 0);
  const std::string doc = "root/usr/share/doc/pelgrim/";
  const std::string readme = file_text(doc + "README.md"), guide = file_text(doc + "sysop-guide.md");
  auto lines_of = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
  };
  for (const std::string& line : lines_of(file_text(doc + "examples/pelgrim-door")))
    EXPECT_NE(readme.find(line + "\n"), std::string::npos) << line;
  for (const char* script : {"socat-door", "tcpserver-door"}) {
    const std::string command = FirstEntry(file_text(doc + "examples/" + script)).substr(5);  // after "exec "
    EXPECT_NE(readme.find(command), std::string::npos) << command;
  }
  const std::string daemon = FirstEntry(file_text(doc + "examples/telnetd-socat"));
  const std::string exec_part = daemon.substr(daemon.find("EXEC:"));
  EXPECT_NE(readme.find(exec_part), std::string::npos) << exec_part;
  std::string inetd;
  for (const std::string& w : Words(FirstEntry(file_text(doc + "examples/inetd.conf")))) inetd += (inetd.empty() ? "" : " ") + w;
  EXPECT_NE(readme.find(inetd), std::string::npos) << inetd;
  EXPECT_NE(guide.find(inetd), std::string::npos) << inetd;
  EXPECT_EQ(readme.find("/var/lib/pelgrim"), std::string::npos) << "one game directory throughout";
  EXPECT_EQ(guide.find("/var/lib/pelgrim"), std::string::npos) << "one game directory throughout";
}

INSTANTIATE_TEST_SUITE_P(Shipped, Recipes,
                         ::testing::Values(Recipe{"telnetd-socat", "/usr/sbin/telnetd"},
                                           Recipe{"socat-door", "/usr/bin/socat"},
                                           Recipe{"tcpserver-door", "/usr/bin/tcpserver"},
                                           Recipe{"systemd", "/usr/bin/systemd-socket-activate"},
                                           Recipe{"xinetd", "/usr/sbin/xinetd"},
                                           Recipe{"inetd", "/usr/bin/systemd-socket-activate"}),
                         [](const ::testing::TestParamInfo<Recipe>& info) {
                           return Replaced(info.param.name, "-", "_");
                         });

}  // namespace

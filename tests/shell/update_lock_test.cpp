// The update lock: doors that enter their scores at the same moment, each in
// a process of its own, lose no entry; a door waits while another holds the
// lock.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "shell_fixture.h"

namespace {

using namespace shell_test;

class UpdateLockTest : public ShellTest {
 protected:
  // A process that enters `name` with `score` once the pipe `gate` is closed
  // at its writing end (at once without a gate); its pid. `parents` is a
  // descriptor of this process's that the child must not keep (a lock held
  // on its open file is the child's too while it does).
  static pid_t EnterInChild(const std::string& name, int32_t score, const int* gate = nullptr, int parents = -1) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::alarm(60);  // a door that never gets the lock fails the test, never hangs it
    if (parents >= 0) ::close(parents);
    char go;
    if (gate) {
      ::close(gate[1]);
      if (::read(gate[0], &go, 1) < 0) ::_exit(3);
    }
    DoorSettings.UserName = name;
    GameState.Score = score;
    GameState.Level = 2;
    GameState.DifficultyName = "Normal";
    ::_exit(tb_run([] { RecordHighScore(); }) == TB_RETURNED ? 0 : 1);
  }
  static bool Finished(pid_t pid, bool wait) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
    if (r == pid) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    return r == pid;
  }
  // The names in a table of the file as it is now.
  static std::set<std::string> TableNames(int table) {
    std::set<std::string> names;
    EXPECT_EQ(tb_run([&] {
                const ScoreFileBytes file = ReadScoreFile();
                for (int i = 0; i < 11; i++) names.insert(ScoreRowAt(file, ScoreTableFirst(table) + i).name);
              }),
              TB_RETURNED);
    return names;
  }
};

TEST_F(UpdateLockTest, GamesEndingAtOnceLoseNoEntry) {
  constexpr int kDoors = 10;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    fs::remove(HIGH_SCORE_FILE);
    Fixture({});
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> doors;
    for (int d = 0; d < kDoors; ++d) doors.push_back(EnterInChild("Caller " + std::to_string(d), 100 + d, gate));
    ::close(gate[0]);
    ::close(gate[1]);  // every door reads its end of file at once
    for (pid_t pid : doors) Finished(pid, true);
    // The Normal, this month's and the all-time tables hold every one of them.
    for (int table : {2, 4, 5}) {
      const std::set<std::string> names = TableNames(table);
      for (int d = 0; d < kDoors; ++d) EXPECT_EQ(names.count("Caller " + std::to_string(d)), 1u) << table << " " << d;
    }
  }
}

TEST_F(UpdateLockTest, ADoorWaitsWhileAnotherHoldsTheLock) {
  Fixture({});
  const std::string before = ReadFile(HIGH_SCORE_FILE);
  HeldFile other_door;  // the same kind of lock, as another door's update holds it
  ASSERT_EQ(held_open(other_door, UPDATE_LOCK_FILE), 0);
  const pid_t door = EnterInChild("Waiting Caller", 500, nullptr, other_door.fd);
  ::usleep(200 * 1000);
  EXPECT_FALSE(Finished(door, false));
  EXPECT_EQ(ReadFile(HIGH_SCORE_FILE), before);
  held_release(other_door);
  Finished(door, true);
  EXPECT_EQ(TableNames(5).count("Waiting Caller"), 1u);
  // The lock file stays, empty, for every later update.
  EXPECT_TRUE(fs::is_regular_file(UPDATE_LOCK_FILE));
  EXPECT_EQ(ReadFile(UPDATE_LOCK_FILE), "");
}

}  // namespace

// The exit procedure, the error report and the node file.
#include <fcntl.h>

#include <chrono>
#include <functional>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/line.h"
#include "platform/program.h"
#include "startup_fixture.h"

namespace {

using startup_test::DorinfoLines;
using startup_test::KitTest;
namespace fs = std::filesystem;
using startup_test::RowStarts;

class ErrorsTest : public KitTest {
 protected:
  // The exit state a run-time error leaves for the exit procedures.
  static void SetError(int code, uint16_t seg, uint16_t ofs) {
    ExitState& st = prog_exit_state();
    st.code = code;
    st.has_error_addr = true;
    st.error_seg = seg;
    st.error_ofs = ofs;
  }
  void StartKit(const std::string& com = "COM0", const std::vector<std::string>& args = {}) {
    WriteFile("DORINFO1.DEF", JoinLines(DorinfoLines(com), "\r\n"));
    ASSERT_EQ(Init(args), TB_RETURNED) << tb_local_notes();
  }
};

const std::string kDashes(80, '-');

TEST_F(ErrorsTest, ReportOfARangeCheckError) {
  TbOptions o;
  o.year = 2001;
  o.month = 3;
  o.day = 7;
  o.time_of_day = 14 * 3600 + 5 * 60 + 9;
  Reset(o);
  con_gotoxy(5, 7);
  con_set_attr(112);
  con_write("HI");
  uint8_t before[CON_IMAGE_BYTES];
  con_get_image(before);
  SetError(201, 0x0001, 0x02A4);
  ASSERT_EQ(tb_run([] { ErrorReport(); }), TB_RETURNED);

  EXPECT_EQ(prog_exit_state().code, 0);
  EXPECT_FALSE(prog_exit_state().has_error_addr);
  EXPECT_EQ(ReadFile("ERRORS.LOG"),
            "Error Date: 03/07/01\r\n"
            "Error Time: 14:05:08\r\n"  // two-second steps
            "Error Code: 201\r\n"
            "Error Addr: 0001:02A4\r\n"
            "Error FPtr: 0\r\n"
            "Error Data: CX@07/CY@07/TA=11\r\n" +
                kDashes + "\r\n");
  EXPECT_EQ(ReadFile("ERRORS.DAT"), std::string(reinterpret_cast<char*>(before), CON_IMAGE_BYTES));

  const std::string marker = " \xFE ";
  EXPECT_TRUE(RowStarts(1, "\xC4\xC4[Runtime Error]" + std::string(61, '\xC4') + "  "));
  EXPECT_EQ(con_cell_attr(1, 1), 1);
  EXPECT_EQ(con_cell_attr(3, 1), 9);
  EXPECT_EQ(con_cell_attr(4, 1), 15);
  EXPECT_EQ(con_cell_attr(17, 1), 9);
  EXPECT_EQ(con_cell_attr(18, 1), 1);
  EXPECT_TRUE(RowStarts(2, marker + "Error #201 at 0001:02A4 - Range check error"));
  EXPECT_EQ(con_cell_attr(2, 2), 9);
  EXPECT_EQ(con_cell_attr(4, 2), 15);
  EXPECT_TRUE(RowStarts(3, marker + "Please report this to the author!"));
  EXPECT_TRUE(RowStarts(4, std::string(78, '\xC4') + "  "));
  EXPECT_NE(tb_local_notes().find("Error #201 at 0001:02A4 - Range check error"),
            std::string::npos);
  EXPECT_EQ(tb_line_output(), "");
}

TEST_F(ErrorsTest, ReportsAccumulate) {
  for (int i = 0; i < 3; ++i) {
    SetError(2, 0, 0);
    ASSERT_EQ(tb_run([] { ErrorReport(); }), TB_RETURNED);
  }
  const std::string log = ReadFile("ERRORS.LOG");
  EXPECT_NE(log.find("Error FPtr: 0\r\n"), std::string::npos);
  EXPECT_NE(log.find("Error FPtr: 1\r\n"), std::string::npos);
  EXPECT_NE(log.find("Error FPtr: 2\r\n"), std::string::npos);
  EXPECT_EQ(fs::file_size("ERRORS.DAT"), 12000u);
  size_t entries = 0;
  for (size_t at = log.find("Error Date: "); at != std::string::npos;
       at = log.find("Error Date: ", at + 1)) {
    ++entries;
  }
  EXPECT_EQ(entries, 3u);
}

// A dump that cannot be written loses nothing else: the log and the box stay.
TEST_F(ErrorsTest, ReportWithoutADumpFile) {
  fs::create_directory("ERRORS.DAT");
  SetError(101, 0x1234, 0xABCD);
  ASSERT_EQ(tb_run([] { ErrorReport(); }), TB_RETURNED);
  const std::string log = ReadFile("ERRORS.LOG");
  EXPECT_NE(log.find("Error Code: 101\r\nError Addr: 1234:ABCD\r\nError FPtr: -1\r\n"),
            std::string::npos);
  EXPECT_TRUE(tb_screen_contains("Error #101 at 1234:ABCD - Disk write error"));
  EXPECT_EQ(prog_exit_state().code, 0);
}

TEST_F(ErrorsTest, ErrorTexts) {
  const struct {
    int code;
    const char* text;
  } rows[] = {{1, "Invalid function number"}, {18, "No more files"},
              {106, "Invalid numeric format"}, {158, "Sector Not Found"},
              {200, "Division by zero"},        {216, "General Protection fault"},
              {7, "Unknown error"},             {255, "Unknown error"}};
  for (const auto& row : rows) EXPECT_STREQ(ErrorTextOf(row.code), row.text) << row.code;
}

TEST_F(ErrorsTest, NormalEndWritesNothing) {
  StartKit();
  DoorErrors.LogErrors = true;
  const std::string screen = tb_screen_text();
  EXPECT_EQ(tb_run([] { prog_halt(0); }), 0);
  EXPECT_FALSE(fs::exists("ERRORS.LOG"));
  EXPECT_FALSE(fs::exists("ERRORS.DAT"));
  EXPECT_EQ(tb_screen_text(), screen);
}

// A run-time error after the node file was made: reported, exit code 0, and
// the node file is gone; without the report the code and message stand.
TEST_F(ErrorsTest, RunTimeErrorEndsWithZeroAndNoNodeFile) {
  StartKit();
  DoorErrors.LogErrors = true;
  DoorSettings.ProgramName = "Pelgrim";
  EXPECT_EQ(tb_run([] {
              if (NodeFileCheck("PLGRUSE.FLG") != 0) return;
              prog_run_error(201);
            }),
            0);
  EXPECT_EQ(tb_exit_code(), 0);
  EXPECT_FALSE(tb_run_error_shown());
  EXPECT_FALSE(fs::exists("PLGRUSE.FLG"));
  EXPECT_NE(ReadFile("ERRORS.LOG").find("Error Code: 201\r\n"), std::string::npos);

  Reset(TodayOptions());
  StartKit();
  EXPECT_EQ(tb_run([] {
              NodeFileCheck("PLGRUSE.FLG");
              prog_run_error(200);
            }),
            200);
  EXPECT_TRUE(tb_run_error_shown());
  EXPECT_FALSE(fs::exists("PLGRUSE.FLG"));
}

// SIGTERM, a caller who hangs up and a crash all end through the exit
// procedure with exit code 0, and the node file is gone afterwards.
TEST_F(ErrorsTest, NodeFileGoneOnEveryEnding) {
  struct Row {
    const char* what;
    std::function<void()> script;
    std::function<void()> body;
  };
  const Row rows[] = {
      {"SIGTERM", [] { tb_signal_term_at(1.0); }, [] { DoorDelay(5000); }},
      {"caller hangs up", [] { tb_hangup_at(1.0); }, [] { DoorReadKey(); }},
      {"crash", [] {}, [] { prog_run_error(216); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset(TodayOptions());
    fs::remove("PLGRUSE.FLG");
    StartKit("COM1", {"-H5"});
    DoorErrors.LogErrors = true;
    row.script();
    EXPECT_EQ(tb_run([&] {
                ASSERT_EQ(NodeFileCheck("PLGRUSE.FLG"), 0);
                ASSERT_TRUE(fs::exists(DoorErrors.NodeFilePath));
                row.body();
              }),
              0);
    EXPECT_FALSE(tb_run_error_shown());
    EXPECT_FALSE(fs::exists("PLGRUSE.FLG"));
  }
  // Only the crash was an error to report.
  EXPECT_NE(ReadFile("ERRORS.LOG").find("Error Code: 216\r\n"), std::string::npos);
  EXPECT_TRUE(tb_screen_contains(" - General Protection fault"));
}

// A normal end leaves the caller's line open for the BBS; it is not hung up.
TEST_F(ErrorsTest, NormalEndClosesTheLine) {
  StartKit("COM1", {"-H5"});
  EXPECT_EQ(tb_run([] { prog_halt(0); }), 0);
  EXPECT_TRUE(tb_line_closed());
  EXPECT_FALSE(tb_line_hung_up());
}

TEST_F(ErrorsTest, NodeFileCases) {
  const std::string ours =
      "Pelgrim is in use on node 2.\r\n"
      "This file has been placed to stop multiple copies of Pelgrim\r\n"
      "from being used at the same time.  If another copy of Pelgrim\r\n"
      "is not currently in use on the specified node, please erase this file\r\n"
      "immediately.  Otherwise, please do not alter or remove it.\r\n"
      "2\r\n";
  struct Row {
    const char* what;
    std::string existing;  // empty: no file
    bool yesterday;
    bool held;  // by a running door (another open of it, as another process's)
    int result;
  };
  const std::string node3 = "Other is in use on node 3.\r\n1\r\n2\r\n3\r\n4\r\n3\r\n";
  const Row rows[] = {
      {"no file", "", false, false, 0},
      {"yesterday's, nobody holds it", node3, true, false, 0},
      {"today's, nobody holds it: a killed door's", node3, false, false, 0},
      {"an empty one nobody holds", "", false, false, 0},
      {"held, node 3", "x\r\nx\r\nx\r\nx\r\nx\r\n3\r\n", false, true, 3},
      {"held, node abc", "x\r\nx\r\nx\r\nx\r\nx\r\nabc\r\n", false, true, 255},
      {"held, node 0", "x\nx\nx\nx\nx\n0\n", false, true, 255},
      {"held, five lines", "x\r\nx\r\nx\r\nx\r\nx\r\n", false, true, 255},
      {"held and from yesterday: still in use", node3, true, true, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset(TodayOptions());
    // The program's directory; under the test backend the current one.
    const fs::path flag = prog_dir() + "PLGRUSE.FLG";
    fs::remove(flag);
    if (!row.existing.empty() || std::string(row.what).find("empty") != std::string::npos) {
      WriteFile(flag.string(), row.existing);
      if (row.yesterday) {
        fs::last_write_time(flag, fs::file_time_type::clock::now() - std::chrono::hours(24));
      }
    }
    HeldFile other;
    if (row.held) {
      ASSERT_EQ(held_open(other, flag.string()), 0);
    }
    DoorSettings.ProgramName = "Pelgrim";
    DoorSettings.NodeNumber = 2;
    int result = -1;
    ASSERT_EQ(tb_run([&] { result = NodeFileCheck("PLGRUSE.FLG"); }), TB_RETURNED);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(DoorErrors.NodeFilePath, flag.string());
    EXPECT_EQ(DoorErrors.NodeFileCreated, row.result == 0);
    EXPECT_EQ(ReadFile(flag.string()), row.result == 0 ? ours : row.existing);
    EXPECT_TRUE(file_held(flag.string()));
    // The descriptor that holds it is not handed to programs started from here.
    if (row.result == 0) {
      EXPECT_TRUE(fcntl(DoorErrors.NodeFileHeld.fd, F_GETFD) & FD_CLOEXEC);
    }
    EraseNodeFile();
    EXPECT_EQ(fs::exists(flag), row.held);
  }
}

// Two doors starting at the same moment: the second's open of the node file
// comes between the first one's open and its lock. Whichever locks first
// runs; and a file its holder removes in that moment is not taken for the
// one at the name.
TEST_F(ErrorsTest, TwoStartsAtOnce) {
  struct Row {
    const char* what;
    bool other_door_running;  // the file is held when the start begins
    std::function<void(HeldFile&, const std::string&)> meanwhile;
    int result;
  };
  const Row rows[] = {
      {"the other door locks first", false,
       [](HeldFile& other, const std::string& name) {
         ASSERT_EQ(held_open(other, name), 0);
         ASSERT_EQ(held_write(other, "a\r\nb\r\nc\r\nd\r\ne\r\n7\r\n"), 0);
       },
       7},
      {"the running door ends and removes its file", true,
       [](HeldFile& other, const std::string&) { held_remove(other); }, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset(TodayOptions());
    fs::remove("PLGRUSE.FLG");
    HeldFile other;
    if (row.other_door_running) {
      ASSERT_EQ(held_open(other, "PLGRUSE.FLG"), 0);
      ASSERT_EQ(held_write(other, "x\r\nx\r\nx\r\nx\r\nx\r\n9\r\n"), 0);
    }
    static std::function<void(const std::string&)> pause;
    int pauses = 0;
    pause = [&](const std::string& name) {
      if (pauses++ == 0) row.meanwhile(other, name);
    };
    held_open_pause = [](const std::string& name) { pause(name); };
    DoorSettings.ProgramName = "Pelgrim";
    DoorSettings.NodeNumber = 2;
    int result = -1;
    ASSERT_EQ(tb_run([&] { result = NodeFileCheck("PLGRUSE.FLG"); }), TB_RETURNED);
    held_open_pause = nullptr;
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(DoorErrors.NodeFileCreated, row.result == 0);
    if (row.result == 0) {
      EXPECT_EQ(ReadFile("PLGRUSE.FLG").substr(0, 28), "Pelgrim is in use on node 2.");
      EXPECT_GT(pauses, 1) << "the removed file was let go and the open tried again";
    }
    EraseNodeFile();
  }
}

// A second node starting while the first runs is told the first one's node.
TEST_F(ErrorsTest, SecondNodeIsRefused) {
  DoorSettings.ProgramName = "Pelgrim";
  DoorSettings.NodeNumber = 4;
  int first = -1, second = -1;
  ASSERT_EQ(tb_run([&] { first = NodeFileCheck("PLGRUSE.FLG"); }), TB_RETURNED);
  DoorErrors.NodeFileCreated = false;  // as the other node's own run
  DoorSettings.NodeNumber = 5;
  ASSERT_EQ(tb_run([&] { second = NodeFileCheck("PLGRUSE.FLG"); }), TB_RETURNED);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 4);
  EXPECT_FALSE(DoorErrors.NodeFileCreated);
  EraseNodeFile();
  EXPECT_FALSE(fs::exists("PLGRUSE.FLG"));
  EraseNodeFile();  // already gone: ignored
}

}  // namespace

// The SysOp console: status bar pages, the confirmations, the tasker setup and
// chat, driven by scripted local keys on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common/common.h"
#include "doorkit/doorkit.h"
#include "platform/console.h"
#include "platform/line.h"
#include "platform/testbackend.h"
#include "support/remote_caller.h"

namespace {

class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshDoorKit();
    ASSERT_TRUE(line_open_fd(5));
    DoorSettings.ComPort = 2;
      DoorSettings.IdleCheck = false;
    DoorSettings.UserName = "John Smith";
    DoorSettings.UserLocation = "Springfield";
    DoorSettings.ProgramName = "Pelgrim v1.20b";
    DoorSettings.BaudRate = 38400;
    DoorSettings.SecurityLevel = 30;
    DoorStartRun();
    con_window(1, 1, 80, 23);
  }
  static std::string Row(int y) { return tb_screen_row(y).substr(0, 79); }
  static std::string Padded(const std::string& s) { return Pad_Right(s, 79); }
};

TEST_F(Console, PageTexts) {
  struct Case {
    bool one_line;
    int page;
    int port;
    const char* row24;
    const char* row25;
  } cases[] = {
      {false, 1, 2, "John Smith                                            [F3=Help] Time: 00:59:59",
       "Pelgrim v1.20b (Node 1)                                   [DOS] BPS :    38400"},
      {false, 2, 0, "Location: Springfield                                           ANSI:       On",
       "Security: 30                                                    Port:        0"},
      {false, 2, 2, nullptr, "Security: 30                                                    Port:        2"},
      {false, 3, 2, " F1 Info Bar    F2 Info Bar 2  F3 Hotkeys     F4 Forced Exit   F5 Beep User",
       " F6 Disconnect  F7 Line Noise  F8 DOS Shell   F9 Tasker Setup  F10 Chat Mode"},
      {true, 1, 2, nullptr,
       " Pelgrim v1.20b: John Smith (Node 1)                                   00:59:59"},
      {true, 2, 2, nullptr, "Location: Springfield                                      Sec: 30     Port: 2"},
      {true, 3, 2, nullptr, "FKey: 1=Info1 2=Info2 3=Help 4=Exit 5=Beep 6=Hangup 7=Noise 8=Shell 10=Chat"},
  };
  for (const auto& c : cases) {
    SetUp();
    DoorHost.OneLineStatusBar = c.one_line;
    DoorConsole.StatusPage = c.page;
    DoorSettings.ComPort = c.port;
    DoorSettings.TimeAllowed = 3599.9;
    DrawStatusBar();
    std::string what = "page " + std::to_string(c.page) + (c.one_line ? " one-line" : "");
    if (c.row24) {
      EXPECT_EQ(Row(24), Padded(c.row24)) << what;
    }
    EXPECT_EQ(tb_screen_row(25).substr(0, 80), Pad_Right(c.row25, 80).substr(0, 80)) << what;
    EXPECT_EQ(con_cell_attr(1, 25), 0x1F);
  }
  EXPECT_EQ(line_stats().bytes_written + tb_line_output().size(), 0u);  // nothing to the caller
}

// The caller's real speed, past 16 bits, and the widest rate a drop file can
// give, which still fits the bar.
TEST_F(Console, SpeedShownWhole) {
  for (uint32_t rate : {115200u, 2147483647u}) {
    DoorSettings.BaudRate = rate;
    DrawStatusBar();
    const std::string row = tb_screen_row(25).substr(0, 80);
    EXPECT_EQ(row.substr(0, 23), "Pelgrim v1.20b (Node 1)") << row;
    EXPECT_EQ(Pad_Right(row, 80).substr(78 - 12 - std::max<size_t>(8, std::to_string(rate).size())),
              "[DOS] BPS : " + Pad_Left(std::to_string(rate), 8) + "  ")
        << row;
  }
}

// The variants of the pages: the time without seconds, no program name, ANSI
// off, another tasker name.
TEST_F(Console, PageVariants) {
  struct Case {
    bool one_line, show_seconds;
    int page;
    const char* program;
    const char* row24;
    const char* row25;
  } cases[] = {
      {false, false, 1, "Pelgrim v1.20b",
       "John Smith                                            [F3=Help] Time:    00:59", nullptr},
      {false, true, 1, "", nullptr,
       "Node: 1                                                   [DOS] BPS :    38400"},
      {true, false, 1, "Pelgrim v1.20b", nullptr,
       " Pelgrim v1.20b: John Smith (Node 1)                                      00:59"},
      {false, true, 2, "", "Location: Springfield                                           ANSI:      Off",
       nullptr},
  };
  for (const auto& c : cases) {
    SetUp();
    DoorHost.OneLineStatusBar = c.one_line;
    DoorHost.ShowSeconds = c.show_seconds;
    DoorConsole.StatusPage = c.page;
    DoorSettings.ProgramName = c.program;
    DoorSettings.AnsiEnabled = false;
    DoorSettings.TimeAllowed = 3599.9;
    DrawStatusBar();
    if (c.row24) {
      EXPECT_EQ(Row(24), Padded(c.row24));
    }
    if (c.row25) {
      EXPECT_EQ(Row(25), Padded(c.row25));
    }
  }
  SetUp();
  DoorSettings.ProgramName.clear();
  DoorSettings.NodeNumber = 7;
  DoorTasker.TaskerName = "Windows";
  DoorSettings.BaudRate = 0;
  DrawStatusBar();
  EXPECT_EQ(Row(25), Padded("Node: 7                                               [Windows] BPS :        0"));
}

// The node field shows the whole number, 100 and past it too, and with a
// game directory shared by several nodes the callers in it after the node;
// on the one-line bar a long name gives way to them and to the time.
TEST_F(Console, NodeFieldWholeAndCallersInTheGame) {
  struct Case {
    bool one_line;
    int node, callers;
    const char* name;
    const char* row25;
  } cases[] = {
      {false, 123, 0, "John Smith",
       "Pelgrim v1.20b (Node 123)                                 [DOS] BPS :    38400"},
      {false, 65535, 3, "John Smith",
       "Pelgrim v1.20b (Node 65535) [3 in game]                   [DOS] BPS :    38400"},
      {true, 123, 0, "John Smith",
       " Pelgrim v1.20b: John Smith (Node 123)                                 00:59:59"},
      {true, 65535, 12, "Bartholomew Fitzgerald-Worthington III",
       " Pelgrim v1.20b: Bartholomew Fitzgerald-Worth (Node 65535) [12 in game]00:59:59"},
  };
  for (const auto& c : cases) {
    SetUp();
    DoorHost.OneLineStatusBar = c.one_line;
    DoorSettings.NodeNumber = c.node;
    DoorSettings.UserName = c.name;
    DoorConsole.CallersInGame = c.callers;
    DoorSettings.TimeAllowed = 3599.9;
    DrawStatusBar();
    EXPECT_EQ(Row(25), Padded(c.row25)) << c.node;
  }
}

// F5 rings the SysOp's speaker only: the bar says so, the caller gets nothing.
TEST_F(Console, BeepStaysLocal) {
  DoorSettings.StatusBarOff = true;  // so the bar keeps what F5 wrote
  DrawStatusBar();
  tb_ext_key_at(0, 63);
  tb_keys_at(1, "k");
  ASSERT_EQ(tb_run([] { DoorReadKey(); }), TB_RETURNED);
  EXPECT_EQ(Row(24), Padded("Beep!"));
  EXPECT_EQ(Row(25), std::string(79, ' '));
  line_flush();
  EXPECT_EQ(tb_line_output(), "");
}

TEST_F(Console, StatusLineLeavesCursorAttributeAndWindowAlone) {
  con_gotoxy(10, 5);
  con_set_attr(0x0E);
  DoorStatusLine(1, std::string(100, 'x'));  // longer than the bar: cut, nothing scrolls
  EXPECT_EQ(con_wherex(), 10);
  EXPECT_EQ(con_wherey(), 5);
  EXPECT_EQ(con_attr(), 0x0E);
  int x1, y1, x2, y2;
  con_window_get(x1, y1, x2, y2);
  EXPECT_EQ(y2, 23);
  EXPECT_EQ(Row(24), std::string(79, 'x'));
  // The bar is 79 columns wide, so the 80th stays blank even for a text that is too long.
  EXPECT_EQ(con_cell_char(80, 24), ' ');
}

TEST_F(Console, TimeText) {
  EXPECT_EQ(DoorTimeText(3599.9), "00:59:59");
  // Hours past 12 have 12 taken off once: 13 becomes 01.
  EXPECT_EQ(DoorTimeText(13 * 3600 + 65), "01:01:05");
  // 125 - 12 leaves 113, of which the two characters "11" fit; a remainder by 12 would have given
  // 05.
  EXPECT_EQ(DoorTimeText(125 * 3600.0), "11:00:00");
  // Whatever a drop file gave as the time, the text stays two characters a part.
  EXPECT_EQ(DoorTimeText(1e300), DoorTimeText(1e9));
  EXPECT_EQ(DoorTimeText(-5), "00:00:00");
  EXPECT_EQ(DoorTimeText(std::nan("")), "00:00:00");
}

TEST_F(Console, ForcedExitCountsDownAndCancelsBySilenceOrN) {
  DoorSettings.StatusBarOff = true;  // so the question stays on the bar afterwards
  tb_ext_key_at(0, 62);  // F4
  tb_keys_at(20, "a");
  int key = 0;
  ASSERT_EQ(tb_run([&] { key = DoorReadKey(); }), TB_RETURNED);
  EXPECT_EQ(key, 'a');
  EXPECT_EQ(Row(24), Padded("User will be returned to BBS."));
  // The count reached 0 and went on to 11 seconds before giving up.
  EXPECT_NE(Row(25).find("Please press Y to confirm [-1]"), std::string::npos);

  SetUp();
  DoorSettings.StatusBarOff = true;
  tb_ext_key_at(0, 62);
  tb_keys_at(3.5, "N");
  tb_keys_at(4, "b");
  ASSERT_EQ(tb_run([&] { key = DoorReadKey(); }), TB_RETURNED);
  EXPECT_EQ(key, 'b');
  EXPECT_EQ(Row(25), Padded("Please press Y to confirm [7]"));
}

TEST_F(Console, ForcedExitConfirmedEndsWithoutHangingUp) {
  tb_ext_key_at(0, 62);
  tb_keys_at(2, "y");
  // The 0 is the exit code of a program that ended; a DoorReadKey that came back would give
  // TB_RETURNED.
  EXPECT_EQ(tb_run([] { DoorReadKey(); }), 0);
  EXPECT_EQ(Row(24), Padded("Program terminated by SysOp!"));
  EXPECT_EQ(Row(25), Padded("Returning to BBS..."));
  EXPECT_FALSE(tb_line_hung_up());
  // The answer comes at 2 s, and the closing text stays up for about 1.5 s before the program
  // ends.
  EXPECT_NEAR(tb_now(), 3.5, 0.1);
}

TEST_F(Console, DisconnectConfirmedHangsUp) {
  DoorSettings.StatusBarOff = true;
  tb_ext_key_at(0, 64);  // F6
  tb_keys_at(1, "Y");
  EXPECT_EQ(tb_run([] { DoorReadKey(); }), 0);
  EXPECT_TRUE(tb_line_hung_up());
  EXPECT_EQ(Row(24), Padded("User will be terminated."));
}

TEST_F(Console, OneLineConfirmation) {
  DoorHost.OneLineStatusBar = true;
  DoorSettings.StatusBarOff = true;
  con_window(1, 1, 80, 24);
  tb_ext_key_at(0, 64);
  tb_keys_at(1.5, "n");
  tb_keys_at(2, "k");
  ASSERT_EQ(tb_run([] { DoorReadKey(); }), TB_RETURNED);
  EXPECT_EQ(Row(25), Padded("Please press Y to confirm [9] (user will be disconnected)"));

  SetUp();
  DoorHost.OneLineStatusBar = true;
  con_window(1, 1, 80, 24);
  tb_ext_key_at(0, 62);
  tb_keys_at(0.5, "Y");
  EXPECT_EQ(tb_run([] { DoorReadKey(); }), 0);
  EXPECT_EQ(Row(25), Padded("Program terminated by SysOp, returning to BBS"));
  EXPECT_EQ(Row(24), std::string(79, ' '));  // the one-line bar keeps to row 25
  EXPECT_FALSE(tb_line_hung_up());
}

TEST_F(Console, TaskerSetup) {
  tb_ext_key_at(0, 67);  // F9
  tb_keys_at(0, std::string(30, '-') + "xxxxxx\r" + "q");
  int key = 0;
  ASSERT_EQ(tb_run([&] { key = DoorReadKey(); }), TB_RETURNED);
  EXPECT_EQ(key, 'q');
  EXPECT_EQ(DoorTasker.TaskerType, 5);
  EXPECT_TRUE(DoorTasker.SliceEnabled);
  EXPECT_NEAR(DoorTasker.SliceInterval, 0.05, 1e-9);
  EXPECT_EQ(Row(24), Padded("Tasker:  None  DESQview  DoubleDOS  Windows  OS/2 [NetWare] \xB3 Z/X to change "));
  EXPECT_EQ(Row(25).substr(0, 40), "Slices: Released every 005/100 seconds  ");
  EXPECT_EQ(con_cell_attr(47, 25), 154);
  EXPECT_EQ(tb_screen_row(25).substr(46, 12), "USER ON HOLD");

  SetUp();
  tb_ext_key_at(0, 67);
  tb_keys_at(0, "\x1b" "z");
  ASSERT_EQ(tb_run([&] { key = DoorReadKey(); }), TB_RETURNED);
  EXPECT_EQ(Row(25).substr(0, 61),
            "Slices: Released every 100/100 seconds       [USER ON HOLD] \xB3");
  EXPECT_FALSE(DoorTasker.SliceEnabled);

  // The interval stops at 9.99 s, the type at None.
  SetUp();
  DoorTasker.SliceInterval = 9.90;
  tb_ext_key_at(0, 67);
  tb_keys_at(0, "+++++zz\rq");
  ASSERT_EQ(tb_run([&] { key = DoorReadKey(); }), TB_RETURNED);
  EXPECT_EQ(Row(24).substr(0, 15), "Tasker: [None] ");
  EXPECT_EQ(Row(25).substr(0, 26), "Slices: Released every 999");
  EXPECT_NEAR(DoorTasker.SliceInterval, 9.99, 1e-9);
  EXPECT_EQ(DoorTasker.TaskerType, 0);

  // An extended key ends the setup and is handled at once: F9 again, then Enter.
  SetUp();
  tb_ext_key_at(0, 67);
  tb_keys_at(0, "x");
  tb_ext_key_at(0, 67);
  tb_keys_at(0, "x\rq");
  ASSERT_EQ(tb_run([&] { key = DoorReadKey(); }), TB_RETURNED);
  EXPECT_EQ(key, 'q');
  EXPECT_EQ(DoorTasker.TaskerType, 2);

  SetUp();
  DoorHost.OneLineStatusBar = true;
  tb_ext_key_at(0, 67);
  tb_keys_at(0, "x");
  ASSERT_EQ(tb_run([&] { key = DoorReadKey(); }), TB_RETURNED);
  EXPECT_EQ(key, 'x');  // ignored with the one-line bar
  EXPECT_EQ(DoorTasker.TaskerType, 0);
}

TEST_F(Console, ChatWordWrap) {
  std::string word79(79, 'a');
  tb_ext_key_at(0, 68);  // F10
  tb_caller_at(1, word79 + "b");
  tb_keys_at(2, "\x1b");
  tb_keys_at(2, "z");
  int key = 0;
  ASSERT_EQ(tb_run([&] { key = DoorReadKey(); }), TB_RETURNED);
  EXPECT_EQ(key, 'z');
  EXPECT_FALSE(DoorConsole.InChat);
  line_flush();
  std::string sent = tb_line_output();
  // 79 letters without a space: a plain new line, nothing carried.
  EXPECT_NE(sent.find("a\r\n\x1b[1;34m" "b"), std::string::npos);
  EXPECT_NE(sent.find("SysOp breaking in for chat..."), std::string::npos);
  EXPECT_NE(sent.find("SysOp chat mode ended..."), std::string::npos);

  SetUp();
  std::string text = std::string(75, 'x') + " word";  // 'r' is the 79th character... 'd' the 80th
  tb_ext_key_at(0, 68);
  tb_keys_at(1, text.substr(0, 79));
  tb_keys_at(2, "\x1bk");
  ASSERT_EQ(tb_run([&] { DoorReadKey(); }), TB_RETURNED);
  sent = tb_line_output();
  EXPECT_NE(sent.find("wor\b \b\b \b\b \b\r\nwor"), std::string::npos);
  EXPECT_EQ(tb_screen_row(5).substr(0, 3), "wor");
}

// A space as the 79th character goes to the next line with the word before
// it; Backspace takes back what either side typed.
TEST_F(Console, ChatSpaceAtTheEndAndBackspace) {
  const std::string text = std::string(70, 'x') + " abcdefg ";  // the space is the 79th
  tb_ext_key_at(0, 68);
  tb_keys_at(1, text + "h");
  // Takes back the h and the carried space, then z makes the line "abcdefgz". The caller's
  // Backspace below removes that z, though the SysOp typed it, and y takes its place.
  tb_keys_at(2, "\x08\x08z");
  tb_caller_at(3, "\x08y");
  tb_keys_at(4, "\x1bk");
  ASSERT_EQ(tb_run([] { DoorReadKey(); }), TB_RETURNED);
  line_flush();
  const std::string sent = tb_line_output();
  std::string erase;
  // Eight steps: the seven letters of the word and the space after it.
  for (int i = 0; i < 8; ++i) erase += "\b \b";
  EXPECT_NE(sent.find("abcdefg " + erase + "\r\nabcdefg h"), std::string::npos);
  // The carried word is the start of the new line: backspacing goes into it.
  EXPECT_NE(sent.find("h\b \b\b \bz\b \b\x1b[1;34my"), std::string::npos);
  EXPECT_EQ(tb_screen_row(5).substr(0, 10), "abcdefgy  ");
}

TEST_F(Console, ChatRefusedWhenNotAllowedOrAlreadyRunning) {
  DoorSettings.ChatAllowed = false;
  tb_ext_key_at(0, 68);
  tb_keys_at(1, "k");
  int key = 0;
  ASSERT_EQ(tb_run([&] { key = DoorReadKey(); }), TB_RETURNED);
  EXPECT_EQ(key, 'k');
  EXPECT_EQ(tb_line_output().find("chat"), std::string::npos);

  SetUp();
  tb_ext_key_at(0, 68);
  tb_ext_key_at(1, 68);  // inside the chat: nothing
  tb_keys_at(2, "\x1bk");
  ASSERT_EQ(tb_run([] { DoorReadKey(); }), TB_RETURNED);
  std::string sent = tb_line_output();
  EXPECT_EQ(sent.find("SysOp breaking in"), sent.rfind("SysOp breaking in"));
}

TEST_F(Console, CallerEscapeDoesNotEndChat) {
  tb_ext_key_at(0, 68);
  tb_caller_at(1, "\x1b");
  // Had the Esc before it ended the chat, DoorReadKey would have returned this x at 2 s.
  tb_caller_at(2, "x");
  tb_keys_at(3, "\x1b");
  tb_keys_at(4, "k");
  ASSERT_EQ(tb_run([] { DoorReadKey(); }), TB_RETURNED);
  EXPECT_NE(tb_line_output().find("x"), std::string::npos);
  // The clock tells which key came back: the SysOp's Esc ended the chat at 3 s and k was read at 4
  // s.
  EXPECT_NEAR(tb_now(), 4, 0.01);
}

TEST_F(Console, StatusBarOffDrawsNothingButKeysWork) {
  DoorSettings.StatusBarOff = true;
  tb_keys_at(3, "k");
  ASSERT_EQ(tb_run([] { DoorReadKey(); }), TB_RETURNED);
  EXPECT_EQ(Row(24), std::string(79, ' '));
  tb_ext_key_at(4, 64);
  tb_keys_at(5, "y");
  EXPECT_EQ(tb_run([] { DoorReadKey(); }), 0);
  EXPECT_TRUE(tb_line_hung_up());
}

TEST_F(Console, ShellSavesAndRestoresTheScreen) {
  con_gotoxy(1, 1);
  con_write("before");
  tb_set_shell_result(2);
  // The caller is told before the shell starts, not when it ends.
  std::string received_in_shell;
  tb_on_shell([&] { received_in_shell = tb_line_output(); });
  tb_ext_key_at(0, 66);  // F8
  tb_keys_at(1, "k");
  ASSERT_EQ(tb_run([] { DoorReadKey(); }), TB_RETURNED);
  EXPECT_EQ(received_in_shell, "\x1b[1;37mSysOp dropping to DOS, please wait..\r\n");
  line_flush();
  EXPECT_EQ(tb_shell_calls(), 1);
  EXPECT_TRUE(tb_screen_contains("DOS Error: 2"));
  std::string sent = tb_line_output();
  EXPECT_NE(sent.find("\x1b[1;37mSysOp dropping to DOS, please wait.."), std::string::npos);
  EXPECT_NE(sent.find("\x1b[1;37mSysOp has returned..."), std::string::npos);

  TbOptions o;
  o.local_terminal = false;
  FreshDoorKit(o);
  DoorSettings.StatusBarOff = true;
  DoorStartRun();
  tb_ext_key_at(0, 66);
  tb_keys_at(1, "k");
  ASSERT_EQ(tb_run([] { DoorReadKey(); }), TB_RETURNED);
  EXPECT_EQ(tb_shell_calls(), 0);
}

TEST_F(Console, LineNoiseNeverSendsBel) {
  tb_ext_key_at(0, 65);  // F7
  tb_keys_at(1, "k");
  ASSERT_EQ(tb_run([] { DoorReadKey(); }), TB_RETURNED);
  std::string sent = tb_line_output();
  // An upper limit only: the test does not fix what the noise consists of, except that BEL, which
  // would sound at the caller's end, is not in it.
  EXPECT_LE(sent.size(), 63u);
  EXPECT_EQ(sent.find('\a'), std::string::npos);
}

}  // namespace

// The setup program as a whole under the test backend: start-up with and
// without a file, the screen, the key loop and what it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/testbackend.h"
#include "records/config_file.h"
#include "setup_fixture.h"

namespace {

// The record as the door game's reader sees the file.
ConfigRecord GameRead() {
  RecFile f;
  EXPECT_EQ(rec_open(f, CONFIG_FILE_NAME, REC_READ_WRITE), 0);
  ConfigRecord rec;
  EXPECT_EQ(ReadConfigRecord(f, rec), 0);
  rec_close(f);
  return rec;
}

ConfigRecord Sample() {
  ConfigRecord rec;
  rec.sysop_name = "Jane Sysop";
  rec.bbs_name = "The Board";
  rec.reserved = {0x12, 0x34, 0x56, 0x78};
  rec.highlite_color = 12;
  rec.text_color = 3;
  rec.prompt_color = 4;
  rec.bar_color = 9;  // hand-made; the game reads it as 1
  return rec;
}

std::string Row(int y) { return tb_screen_row(y); }

class SetupMainTest : public SetupDirTest {};

TEST_F(SetupMainTest, FreshStartCreatesTheDefaultFileAtOnce) {
  // No keys: the program waits in its key loop after start-up.
  EXPECT_EQ(RunSetup(), TB_STUCK);
  EXPECT_EQ(ReadFile(CONFIG_FILE_NAME), DefaultCfgBytes());
  EXPECT_EQ(Row(13).substr(32, 11), "Noname BBS ");
  EXPECT_EQ(Row(14).substr(32, 7), "Noname ");
  EXPECT_EQ(Row(16).substr(42, 2), "15");
  EXPECT_EQ(Row(16).substr(51, 2), "11");
  EXPECT_EQ(Row(16).substr(62, 2), "09");
  EXPECT_EQ(Row(16).substr(70, 2), "01");

  tb_reset();
  tb_keys_at(0.1, "\x1b");
  EXPECT_EQ(RunSetup(), 0);
  EXPECT_EQ(ReadFile(CONFIG_FILE_NAME), DefaultCfgBytes());
  EXPECT_EQ(Row(1), std::string(80, ' '));  // the screen is cleared at the end
}

TEST_F(SetupMainTest, Screen) {
  WriteFile(CONFIG_FILE_NAME, EncodeCfg(Sample()));
  EXPECT_EQ(RunSetup(), TB_STUCK);
  EXPECT_FALSE(con_cursor_visible());  // hidden while waiting for a command

  EXPECT_EQ(Row(1), std::string(24, ' ') + "Pelgrim v1.20b - Setup Program" + std::string(26, ' '));
  EXPECT_EQ(con_cell_attr(1, 1), 0x1F);
  EXPECT_EQ(con_cell_attr(80, 1), 0x1F);
  EXPECT_EQ(Row(25).substr(79), " ");  // 79 columns of footer only
  EXPECT_EQ(con_cell_attr(79, 25), 0x1F);
  EXPECT_EQ(con_cell_attr(80, 25), 0x07);
  EXPECT_NE(Row(25).find("Enter or Esc"), std::string::npos);

  std::string motif;
  for (int i = 0; i < 8; ++i) motif += "   Pelgrim";
  EXPECT_EQ(Row(2), motif);
  EXPECT_EQ(Row(24), motif);
  EXPECT_EQ(Row(9).substr(0, 6), "   Pel");
  EXPECT_EQ(Row(9).substr(74), "elgrim");
  EXPECT_EQ(con_cell_attr(1, 2), 0x08);
  EXPECT_EQ(con_cell_attr(80, 24), 0x08);

  const std::string L = "\xDD", R = "\xDE";
  EXPECT_EQ(Row(9).substr(6, 68), L + std::string(66, '\xDF') + R);
  EXPECT_EQ(Row(10).substr(6, 68), L + L + std::string(17, ' ') + "\xAE\xAE\xAE" +
                                       " Pelgrim Configuration " + "\xAF\xAF\xAF" +
                                       std::string(18, ' ') + R + R);
  EXPECT_EQ(Row(11).substr(6, 68), L + std::string(66, '\xDC') + R);
  for (int y : {12, 15, 17}) EXPECT_EQ(Row(y).substr(6, 68), L + std::string(66, ' ') + R) << y;
  EXPECT_EQ(Row(13).substr(6, 68), L + "  (A) BBS Name         : The Board" +
                                       std::string(32, ' ') + R);
  EXPECT_EQ(Row(14).substr(6, 68), L + "  (B) SysOp Name       : Jane Sysop" +
                                       std::string(31, ' ') + R);
  EXPECT_EQ(Row(16).substr(6, 68),
            L + "  (D) Colors           : Highlite: 12 Text: 03 Prompt: 04 Bar: 09 " + R);
  EXPECT_EQ(Row(18).substr(6, 68), L + std::string(66, '\xDC') + R);

  // Attributes: (column, row, attribute).
  const int attrs[][3] = {
      {7, 9, 0x19},   {74, 9, 0x19},  {26, 10, 0x19}, {27, 10, 0x1B}, {28, 10, 0x1F},
      {40, 10, 0x1F}, {52, 10, 0x1F}, {53, 10, 0x1B}, {54, 10, 0x19}, {74, 10, 0x19},
      {10, 13, 0x19}, {11, 13, 0x1B}, {12, 13, 0x19}, {13, 13, 0x1F}, {30, 13, 0x1F},
      {31, 13, 0x19}, {33, 13, 0x1F}, {41, 13, 0x1F}, {42, 13, 0x19}, {11, 14, 0x1B},
      {11, 16, 0x1B}, {13, 16, 0x1F}, {31, 16, 0x19}, {32, 16, 0x1F}, {43, 16, 0x1F},
      {73, 16, 0x1F}, {74, 16, 0x19}, {40, 12, 0x19}, {40, 18, 0x19},
  };
  for (const auto& a : attrs)
    EXPECT_EQ(con_cell_attr(a[0], a[1]), a[2]) << "column " << a[0] << " row " << a[1];
}

// Key scripts from a sample file, checked through the game's reader.
struct EditCase {
  const char* what;
  std::string keys;
  void (*expect)(ConfigRecord& rec);  // turns Sample() into the expected record
};

TEST_F(SetupMainTest, Edits) {
  const EditCase cases[] = {
      {"esc writes unchanged", "\x1b", [](ConfigRecord&) {}},
      {"enter writes unchanged", "\r", [](ConfigRecord&) {}},
      {"D and four Enters keep the colours", "D\r\r\r\r\x1b", [](ConfigRecord&) {}},
      {"Esc in Highlite, then Text is edited", "d\x1b\b\b" "5\r\r\r\r",
       [](ConfigRecord& r) { r.text_color = 5; }},
      {"all four colours", "D\b\b" "14\r\b" "0\r\b" "1\r\b" "6\r\r",
       [](ConfigRecord& r) {
         r.highlite_color = 14;
         r.text_color = 0;
         r.prompt_color = 1;
         r.bar_color = 6;
       }},
      {"bar refuses 8", "D\r\r\r\b" "8\r\r", [](ConfigRecord&) {}},
      {"ctrl-y gives colour 0", "D\x19\r\r\r\r\r", [](ConfigRecord& r) { r.highlite_color = 0; }},
      {"new BBS name", "A\x19My BBS\r\r", [](ConfigRecord& r) { r.bbs_name = "My BBS"; }},
      {"new SysOp name, lower-case key", "b\x19Joe\r\x1b",
       [](ConfigRecord& r) { r.sysop_name = "Joe"; }},
      {"an empty name is asked again", "B\x19\r\rJoe\r\r",
       [](ConfigRecord& r) { r.sysop_name = "Joe"; }},
      {"other keys do nothing", "xZ1 \t\x1b", [](ConfigRecord&) {}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(CONFIG_FILE_NAME, EncodeCfg(Sample()));
    tb_reset();
    tb_keys_at(0.1, c.keys);
    ASSERT_EQ(RunSetup(), 0) << tb_stuck_reason();
    ConfigRecord want = Sample();
    c.expect(want);
    EXPECT_EQ(ReadFile(CONFIG_FILE_NAME), EncodeCfg(want));
    const ConfigRecord got = GameRead();
    EXPECT_EQ(got.sysop_name, want.sysop_name);
    EXPECT_EQ(got.bbs_name, want.bbs_name);
    EXPECT_EQ(got.highlite_color, want.highlite_color);
    EXPECT_EQ(got.bar_color, want.bar_color);
  }
}

// A file from another tool with bytes behind the names: leaving every field
// as it was rewrites the file byte for byte.
TEST_F(SetupMainTest, UnchangedFileIsRewrittenByteForByte) {
  std::string b = EncodeCfg(Sample());
  for (size_t i = 11; i < 51; ++i) b[i] = static_cast<char>(i);
  for (size_t i = 61; i < 102; ++i) b[i] = '~';
  for (const char* keys : {"D\r\r\r\r\x1b", "A\rB\r\r"}) {
    SCOPED_TRACE(keys);
    WriteFile(CONFIG_FILE_NAME, b);
    tb_reset();
    tb_keys_at(0.1, keys);
    ASSERT_EQ(RunSetup(), 0) << tb_stuck_reason();
    EXPECT_EQ(ReadFile(CONFIG_FILE_NAME), b);
  }
}

TEST_F(SetupMainTest, ExtendedKeysAreNotCommands) {
  // F7, F8 and F10 arrive as 0 and the scan codes of "A", "B" and "D".
  WriteFile(CONFIG_FILE_NAME, EncodeCfg(Sample()));
  tb_ext_key_at(0.1, 65);
  tb_ext_key_at(0.2, 66);
  tb_ext_key_at(0.3, KBD_F10);
  tb_keys_at(0.4, "\r");
  ASSERT_EQ(RunSetup(), 0) << tb_stuck_reason();
  EXPECT_EQ(ReadFile(CONFIG_FILE_NAME), EncodeCfg(Sample()));
}

TEST_F(SetupMainTest, EmptyNamesAreShownAndWrittenAsDefaults) {
  ConfigRecord rec = Sample();
  rec.sysop_name = "";
  rec.bbs_name = "";
  WriteFile(CONFIG_FILE_NAME, EncodeCfg(rec));
  EXPECT_EQ(RunSetup(), TB_STUCK);
  EXPECT_EQ(Row(13).substr(32, 11), "Noname BBS ");
  EXPECT_EQ(Row(14).substr(32, 7), "Noname ");

  tb_reset();
  tb_keys_at(0.1, "\r");
  ASSERT_EQ(RunSetup(), 0);
  rec.sysop_name = "Noname";
  rec.bbs_name = "Noname BBS";
  EXPECT_EQ(ReadFile(CONFIG_FILE_NAME), EncodeCfg(rec));
}

TEST_F(SetupMainTest, NameFieldWidthOnScreen) {
  WriteFile(CONFIG_FILE_NAME, EncodeCfg(Sample()));
  const std::string forty = "0123456789abcdefghijABCDEFGHIJ0123456789";
  // A 41st character is refused; the program then waits for the next command.
  const std::string keys = "A\x19" + forty + "!\rB\x19Short\r";
  tb_keys_at(0.1, keys);
  EXPECT_EQ(RunSetup(), TB_STUCK);
  EXPECT_EQ(Row(13).substr(32, 41), forty + " ");
  EXPECT_EQ(con_cell_attr(72, 13), 0x1F);
  EXPECT_EQ(con_cell_attr(73, 13), 0x19);
  EXPECT_EQ(Row(14).substr(32, 41), "Short" + std::string(36, ' '));
  for (int x = 33; x <= 72; ++x) EXPECT_EQ(con_cell_attr(x, 14), 0x1F) << x;
  EXPECT_EQ(Row(14).substr(73, 1), "\xDE");

  tb_reset();
  tb_keys_at(0.1, keys + "\x1b");
  ASSERT_EQ(RunSetup(), 0);
  EXPECT_EQ(GameRead().bbs_name, forty);
  EXPECT_EQ(GameRead().sysop_name, "Short");
}

TEST_F(SetupMainTest, FiftyCharacterNamesFromAnotherToolAreKept) {
  ConfigRecord rec = Sample();
  rec.bbs_name = std::string(45, 'b') + "12345";
  rec.sysop_name = std::string(50, 's');
  WriteFile(CONFIG_FILE_NAME, EncodeCfg(rec));
  // The screen shows the first 40 characters and stays inside the box.
  EXPECT_EQ(RunSetup(), TB_STUCK);
  EXPECT_EQ(Row(13).substr(32, 42), std::string(40, 'b') + " \xDE");
  EXPECT_EQ(Row(15).substr(0, 6), "   Pel");

  // Leaving the BBS field with what it showed keeps the whole name; an edited
  // SysOp name is the field's text.
  tb_reset();
  tb_keys_at(0.1, "A\rB\bX\r\r");
  ASSERT_EQ(RunSetup(), 0);
  const ConfigRecord got = GameRead();
  EXPECT_EQ(got.bbs_name, rec.bbs_name);
  EXPECT_EQ(got.sysop_name, std::string(39, 's') + "X");
}

// A name from a damaged or hand-made file may hold control bytes: they are
// shown as their glyphs in the field, never acted on (no line feed, carriage
// return, backspace, tab or bell), and written back as they were.
TEST_F(SetupMainTest, ControlBytesInNamesStayInTheirField) {
  ConfigRecord rec = Sample();
  rec.bbs_name = std::string("a\r\nb\b\tc\a") + std::string(30, '\n');
  rec.sysop_name = "x\n\ny\r";
  WriteFile(CONFIG_FILE_NAME, EncodeCfg(rec));
  EXPECT_EQ(RunSetup(), TB_STUCK);
  EXPECT_EQ(Row(13).substr(32, rec.bbs_name.size()), rec.bbs_name);
  EXPECT_EQ(Row(14).substr(32, 5), rec.sysop_name);
  EXPECT_EQ(Row(13).substr(0, 7), "   Pel\xDD");
  EXPECT_EQ(Row(14).substr(6, 26), "\xDD  (B) SysOp Name       : ");
  EXPECT_EQ(Row(15).substr(6, 68), "\xDD" + std::string(66, ' ') + "\xDE");
  EXPECT_EQ(Row(9).substr(6, 1), "\xDD");  // nothing scrolled
  EXPECT_EQ(con_beep_count(), 0);

  // Edited in their fields: the text keeps its bytes, the field its place.
  const auto edit = [] {
    tb_keys_at(0.1, "A\rB");
    tb_ext_key_at(0.2, KBD_END);
    tb_keys_at(0.3, "z\r");
  };
  tb_reset();
  edit();
  ASSERT_EQ(RunSetup(), TB_STUCK);
  EXPECT_EQ(Row(14).substr(32, 42), "x\n\ny\rz" + std::string(35, ' ') + "\xDE");
  EXPECT_EQ(Row(15).substr(6, 68), "\xDD" + std::string(66, ' ') + "\xDE");
  EXPECT_EQ(Row(12).substr(6, 68), "\xDD" + std::string(66, ' ') + "\xDE");
  EXPECT_EQ(Row(9).substr(6, 1), "\xDD");

  tb_reset();
  edit();
  tb_keys_at(0.4, "\r");
  ASSERT_EQ(RunSetup(), 0);
  rec.sysop_name += "z";
  EXPECT_EQ(ReadFile(CONFIG_FILE_NAME), EncodeCfg(rec));
}

// Colours a hand-made file holds beyond 0..15 would not fit their two columns
// (and spill over the labels beside them): they are taken as the colours the
// game shows for them. A bar colour of 9 is a colour the game knows and stays.
TEST_F(SetupMainTest, ColoursBeyondFifteenBecomeTheColoursTheGameShows) {
  ConfigRecord rec = Sample();
  rec.highlite_color = 200;    // 8
  rec.text_color = -1;         // 15
  rec.prompt_color = 32767;    // 15
  rec.bar_color = -3;          // 5
  WriteFile(CONFIG_FILE_NAME, EncodeCfg(rec));
  EXPECT_EQ(RunSetup(), TB_STUCK);
  EXPECT_EQ(Row(16).substr(6, 68), "\xDD  (D) Colors           : Highlite: 08 Text: 15 Prompt: 15 "
                                   "Bar: 05 \xDE");
  tb_reset();
  tb_keys_at(0.1, "\x1b");
  ASSERT_EQ(RunSetup(), 0);
  rec.highlite_color = 8;
  rec.text_color = 15;
  rec.prompt_color = 15;
  rec.bar_color = 5;
  EXPECT_EQ(ReadFile(CONFIG_FILE_NAME), EncodeCfg(rec));

  rec.bar_color = 200;  // 0
  WriteFile(CONFIG_FILE_NAME, EncodeCfg(rec));
  tb_reset();
  tb_keys_at(0.1, "D\r\r\r\r\r");
  ASSERT_EQ(RunSetup(), 0);
  rec.bar_color = 0;
  EXPECT_EQ(ReadFile(CONFIG_FILE_NAME), EncodeCfg(rec));
}

TEST_F(SetupMainTest, ShortFileKeepsWhatItHoldsAndSaysSo) {
  // The names are complete, the reserved bytes and colours are missing.
  WriteFile(CONFIG_FILE_NAME, EncodeCfg(Sample()).substr(0, 104));
  EXPECT_EQ(RunSetup(), TB_STUCK);
  EXPECT_NE(Row(25).find("shorter than one record"), std::string::npos);
  EXPECT_EQ(Row(13).substr(32, 9), "The Board");
  EXPECT_EQ(Row(16).substr(42, 2), "15");

  tb_reset();
  tb_keys_at(0.1, "\r");
  ASSERT_EQ(RunSetup(), 0);
  ConfigRecord want = DefaultConfigRecord();
  want.sysop_name = "Jane Sysop";
  want.bbs_name = "The Board";
  want.reserved = {0x12, 0x34, 0, 0};
  EXPECT_EQ(ReadFile(CONFIG_FILE_NAME), EncodeCfg(want));
}

TEST_F(SetupMainTest, EmptyFileBecomesTheDefaults) {
  WriteFile(CONFIG_FILE_NAME, "");
  tb_keys_at(0.1, "\x1b");
  ASSERT_EQ(RunSetup(), 0);
  EXPECT_EQ(ReadFile(CONFIG_FILE_NAME), DefaultCfgBytes());
}

TEST_F(SetupMainTest, UncreatableFileIsARunTimeError) {
  std::filesystem::create_directory(CONFIG_FILE_NAME);
  tb_keys_at(0.1, "\x1b");
  const int rc = RunSetup();
  EXPECT_GT(rc, 0);
  EXPECT_TRUE(tb_run_error_shown());
}

TEST_F(SetupMainTest, NeedsALocalTerminal) {
  TbOptions o;
  o.local_terminal = false;
  tb_reset(o);
  EXPECT_EQ(RunSetup(), 1);
  EXPECT_FALSE(std::filesystem::exists(CONFIG_FILE_NAME));
  EXPECT_NE(tb_local_notes().find("terminal"), std::string::npos);
}

TEST_F(SetupMainTest, DefaultsOptionWritesOnlyAMissingFile) {
  EXPECT_EQ(RunSetup("--defaults"), 0);
  EXPECT_EQ(ReadFile(CONFIG_FILE_NAME), DefaultCfgBytes());

  const std::string mine = EncodeCfg(Sample());
  WriteFile(CONFIG_FILE_NAME, mine);
  tb_reset();
  EXPECT_EQ(RunSetup("--defaults"), 0);
  EXPECT_EQ(ReadFile(CONFIG_FILE_NAME), mine);
  EXPECT_NE(tb_local_notes().find("left as it is"), std::string::npos);
}

}  // namespace

#pragma once
// The configuration file "PLGR.CFG": one 114-byte record that the setup
// program writes and the door game reads at start-up. Only bytes in, values
// out and back: the callers open the file and decide what a refusal means.
//
//   offset  width  field
//        0      1  SysOp name length, 0..50
//        1     50  SysOp name characters (bytes after the length not significant)
//       51      1  BBS name length, 0..50
//       52     50  BBS name characters
//      102      4  reserved: kept as read, ignored by the game
//      106      2  Highlite colour, 16-bit little-endian, 0..15
//      108      2  Text colour, 0..15
//      110      2  Prompt colour, 0..15
//      112      2  Bar colour, a background colour, 0..7
//
// A longer file is allowed: only its first 114 bytes are read and written.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr const char* CONFIG_FILE_NAME = "PLGR.CFG";
inline constexpr size_t CONFIG_RECORD_SIZE = 114;
inline constexpr size_t CONFIG_NAME_MAX = 50;

// Byte offsets of the fields.
inline constexpr size_t CFG_OFS_SYSOP = 0, CFG_OFS_BBS = 51, CFG_OFS_RESERVED = 102,
                        CFG_OFS_HIGHLITE = 106, CFG_OFS_TEXT = 108, CFG_OFS_PROMPT = 110,
                        CFG_OFS_BAR = 112;

// The names a new file carries, and that the setup program puts in place of
// an empty name.
inline constexpr const char* CONFIG_DEFAULT_SYSOP = "Noname";
inline constexpr const char* CONFIG_DEFAULT_BBS = "Noname BBS";

// The record as plain data. Names hold at most 50 characters; colours are kept
// exactly as stored (a hand-made file may hold any 16-bit value).
struct ConfigRecord {
  std::string sysop_name;
  std::string bbs_name;
  std::array<uint8_t, 4> reserved{};
  int16_t highlite_color = 0;
  int16_t text_color = 0;
  int16_t prompt_color = 0;
  int16_t bar_color = 0;
  // The record's bytes as they were read (zero for a record made in memory).
  // The bytes behind a name's length belong to no field: behind a name that
  // is still the one read they are written back from here, so that a file
  // the SysOp leaves unchanged is rewritten byte for byte as it was.
  std::array<uint8_t, CONFIG_RECORD_SIZE> image{};
};

using ConfigBytes = std::array<uint8_t, CONFIG_RECORD_SIZE>;

// "Noname", "Noname BBS", reserved zero, colours 15, 11, 9, 1.
ConfigRecord DefaultConfigRecord();

// Record to its 114 bytes: names cut to 50 characters; behind a name that is
// the one `image` holds, the image's bytes, behind any other zeros; reserved
// bytes as held.
ConfigBytes EncodeConfigRecord(const ConfigRecord& rec);

// A whole record from the first 114 bytes; bytes after them are not looked
// at. Fewer than 114 bytes are refused: the door game cannot use a cut file.
std::optional<ConfigRecord> DecodeConfigRecord(std::span<const uint8_t> bytes);

// What a cut file still holds, over `over`, field by field: a name takes the
// characters its length byte announces as far as the bytes reach (a length
// above 50 is cut to 50), a colour is taken only when both its bytes are
// there, and reserved bytes are taken as far as they reach. Fields wholly
// beyond the bytes keep what `over` held; the bytes themselves (the first 114
// at most) become the image, the rest of the image is zero. For 114 bytes or
// more this is DecodeConfigRecord's record.
ConfigRecord DecodeConfigRecordCut(std::span<const uint8_t> bytes, ConfigRecord over);

// The setup program's invariant: an empty name becomes its default.
void FillEmptyConfigNames(ConfigRecord& rec);

// A colour outside 0..15 comes only from a hand-made file: the setup program
// never writes one, its two-column fields cannot show one, and the door game
// keeps only the low bits (four of a foreground, three of the bar's
// background). Such a colour becomes the one the game shows for it; 0..15 are
// kept as they are (a bar colour of 8..15 included, which the game brings down
// by 8 itself).
void BringConfigColoursIntoRange(ConfigRecord& rec);

#pragma once
// The drop files a BBS hands a door, as one table: each format is a row (the
// option letter that chooses it, its file name, its reader), and each reader
// is a pure function from the file's lines to the caller's data. Start-up
// (startup.cpp) finds the file, runs the reader and applies what it gives to
// the door settings; a reader touches no file, no setting and never ends the
// program, so it can be driven with any bytes at all.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int DROP_HANDLE_NONE = -1;
inline constexpr int DROP_HANDLE_BAD = -2;

// The caller's data as a drop file gives it, before start-up puts the names in
// proper case. Fields a format does not carry keep these start values, which
// are the settings' values before any drop file is read.
struct DropInfo {
  std::string bbs_name;          // at most 50 characters, like every text here
  std::string sysop_first_name;
  std::string sysop_last_name;
  std::string sysop_name;        // only with whole_names
  std::string user_first_name;
  std::string user_last_name;
  std::string user_name;         // only with whole_names
  std::string user_location;
  // The file gives the full names whole (DOOR.SYS) rather than in halves
  // (DORINFO), from which start-up builds them.
  bool whole_names = false;
  int com_port = 0;              // 0: the caller is local
  uint32_t baud_rate = 0;        // the whole rate, 0 when none is given
  int security_level = 0;        // 0..65535: the low 16 bits of the file's number
  double time_allowed = 3600;    // seconds
  bool ansi = true;
  // The connection, for a format that names it (DOOR32.SYS): comm type 0
  // local, 1 serial, 2 telnet; -1 the format does not say.
  int comm_type = -1;
  // The line's descriptor: 0 the door's own standard input and output (the
  // file's 0 or any negative number), DROP_HANDLE_NONE when the file names
  // none, DROP_HANDLE_BAD when the file names one the door cannot use (not a
  // number, an unknown type).
  int comm_handle = DROP_HANDLE_NONE;
  int node = 0;                  // 0: not given
};

// What a reader gives: the caller's data, or a refusal that says how start-up
// ends instead.
struct DropRead {
  DropInfo info;      // meaningful when run_error is 0
  // The run-time error start-up raises instead of applying `info`, as the
  // run time of the door's language does: 106 "Invalid numeric format" for a
  // number line that holds no number. 0: no refusal.
  int run_error = 0;
};

// Lines of the file with their CR LF or LF removed; a file that ends early
// reads as empty lines, and no field is ever read past its line.
using DropReader = DropRead (*)(const std::vector<std::string>& lines);

// The letters of start-up's own options, in upper case. Start-up takes these
// as its own before it looks in the table below, so a format given one of
// them could never be chosen.
inline constexpr std::string_view STARTUP_OPTION_LETTERS = "LPN1@%S+HDRTUAV7C";
constexpr bool IsStartupOption(char letter) {
  return letter != 0 && STARTUP_OPTION_LETTERS.find(letter) != std::string_view::npos;
}

struct DropFormat {
  // The second character of the option that chooses this format, in upper
  // case; 0 for the format read when no option chooses another. None of
  // STARTUP_OPTION_LETTERS.
  char option;
  // The file's name; "%d" stands for the node number in decimal. The file is
  // looked for in the drop path whatever the letter case of its name.
  const char* name;
  DropReader read;
};

// DORINFOn.DEF: twelve lines, the names in halves.
DropRead ReadDorinfo(const std::vector<std::string>& lines);
// DOOR.SYS: lines 1-20 used, the caller's name whole.
DropRead ReadDoorSys(const std::vector<std::string>& lines);
// DOOR32.SYS: eleven lines, the connection's kind and descriptor, the
// caller's name whole, the time in minutes and the node.
DropRead ReadDoor32Sys(const std::vector<std::string>& lines);

// Every format the door reads, the default one first.
std::span<const DropFormat> DropFormats();
// The format an option letter (upper case) chooses, or nullptr.
const DropFormat* DropFormatFor(char option);
// The format read when no option chooses another (DORINFOn.DEF).
const DropFormat& DefaultDropFormat();
// The file name of `format` for node `node` ("DORINFO2.DEF" for node 2).
std::string DropFileName(const DropFormat& format, int node);

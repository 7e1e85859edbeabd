// The commands of pglevels.
#include "tools/pglevels.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <span>

#include "common/common.h"
#include "platform/files.h"
#include "records/level_file.h"
#include "tools/gridproblem.h"
#include "tools/levelwrite.h"
#include "tools/mapfile.h"
#include "tools/picture.h"
#include "tools/reach.h"
#include "tools/userlevel.h"

namespace {
// Exit codes of the commands: 0 is success, 1 comes only from check when a level file was read but
// fails its test, and 2 covers everything that stops a command, a failed write of the target
// included.
constexpr int EXIT_INVALID = 1, EXIT_BAD_INPUT = 2;

// Appended to the error text whenever a command line has the wrong shape; the help text puts it in
// front of kHelp, whose leading line break leaves an empty line between the two.
const char* const kUsage =
    "usage: pglevels build OUT.LVL MAP...\n"
    "       pglevels import [--replace] USERLVL.PLG OUT.LVL\n"
    "       pglevels check FILE.LVL\n"
    "       pglevels show FILE.LVL N\n";

const char* const kHelp =
    "\n"
    "  build   compile level maps (levels/*.map) into a new level file\n"
    "  import  add the levels of the editor's user level file to a level file\n"
    "          (a new one, or the end of an existing one; --replace replaces it)\n"
    "  check   read every level as the game does and say whether it can be played\n"
    "  show    print a level in its colours\n"
    "\n"
    "  --help     This text\n"
    "  --version  The release\n";

// Spelled once because three places must agree on it: the filter below that lets it through,
// cmd_import which takes it out of its arguments, and PgLevelsRun which refuses it for the other
// commands.
constexpr const char* kReplace = "--replace";

// Commands, file names, and import's one option.
bool PgLevelsTakes(const std::string& arg) { return arg.empty() || arg[0] != '-' || arg == kReplace; }

// Why a name given to read names no readable file: nothing there, or
// something that is not a plain file (a directory, a device), which is never
// opened.
std::string missing_input(const std::string& name) {
  // Asked only after file_exists has said no, so an entry that does exist here must be something
  // other than a plain file.
  return name + ": " + (EntryExists(name) ? "not a file" : "file not found") + "\n";
}

// On false the reason is already in `err` as a finished line, so callers return at once without
// adding text of their own.
bool read_input(const std::string& name, std::string& bytes, std::string& err) {
  if (!file_exists(name)) {
    err += missing_input(name);
    return false;
  }
  int code = file_read_all(name, bytes);
  if (code != 0) {
    err += name + ": cannot be read (" + FileErrorText(code) + ")\n";
    return false;
  }
  return true;
}

// The text is 10 characters long with its zero padding, so 255 gives 0x000000FF, and it fits the
// buffer with its terminator.
std::string hex32(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// The level file to write must not be one of the files read, nor a map: a
// forgotten OUT.LVL ("pglevels build levels/*.map") would otherwise compile
// the other maps over the first one.
bool target_is_an_input(const std::vector<std::string>& a, std::string& err) {
  // a[0] is the command word and a[1] the target, so the inputs start at index 2.
  const std::string& target = a[1];
  // The ending is tested in lower case, so LEVELS/ONE.MAP counts as a map too. The length test
  // comes first because compare throws when its start lies beyond the end of the string, as size()
  // - 4 would for a short name.
  std::string lower;
  for (char c : target) lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  bool is_map = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".map") == 0;
  bool is_input = false;
  for (size_t i = 2; i < a.size(); ++i) is_input = is_input || a[i] == target;
  if (!is_map && !is_input) return false;
  err += target + ": " + (is_input ? "is also read" : "is a map") +
         ", not the level file to write; nothing written\n" + kUsage;
  return true;
}

// Compiles every map into memory first and writes the target once at the end. A map that cannot be
// read, parsed or played therefore stops the command with the target untouched.
int cmd_build(const std::vector<std::string>& a, std::string& out, std::string& err) {
  if (a.size() < 3) {
    err += kUsage;
    return EXIT_BAD_INPUT;
  }
  if (target_is_an_input(a, err)) return EXIT_BAD_INPUT;
  const std::string& target = a[1];
  std::vector<LevelRecord> records;
  for (size_t i = 2; i < a.size(); ++i) {
    std::string text;
    if (!read_input(a[i], text, err)) return EXIT_BAD_INPUT;
    MapLevel level;
    std::string error;
    if (!ParseMap(text, a[i], level, error)) {
      err += error + "\n";
      return EXIT_BAD_INPUT;
    }
    int col = 0, row = 0;
    std::string problem = GridProblem(level.grid, &col, &row);
    if (!problem.empty()) {
      // A problem of one cell points at its line and column in the map.
      std::string place = a[i] + ":";
      // `row` counts from 1 and stays 0 when the problem has no single cell, while row_line counts
      // from 0. Row 3 with row_line[2] = 7 and column 12 gives "a.map:7:12:"; without a row or a
      // known line only the file name is printed.
      if (row > 0 && level.row_line[row - 1] > 0)
        place += std::to_string(level.row_line[row - 1]) + ":" + std::to_string(col) + ":";
      err += place + " the level cannot be played: " + problem + "\n";
      return EXIT_BAD_INPUT;
    }
    // The empty record is added first and then filled in place; records.back() is valid only after
    // this.
    records.emplace_back();
    MakeLevelRecord(level.grid, level.name, level.author, records.back());
  }
  std::string error;
  if (!WriteLevelFile(target, records, error)) {
    err += error + "\n";
    return EXIT_BAD_INPUT;
  }
  out += "Wrote " + std::to_string(records.size()) + " level" +
         (records.size() == 1 ? "" : "s") + " to " + target + "\n";
  return 0;
}

std::string levels_text(size_t n) { return std::to_string(n) + " level" + (n == 1 ? "" : "s"); }

// The records of an existing file that is to be written again: it must be a
// level file, every record whole and with its right check value, so that
// nothing else (the configuration, the editor's user level file, a damaged
// level file) is ever replaced or appended to. False with the reason in `err`.
bool read_target_levels(const std::string& target, std::vector<LevelRecord>& records, std::string& err) {
  // An empty file passes every test below and yields no records, so levels can be appended to it.
  std::string bytes;
  int code = file_read_all(target, bytes);
  if (code != 0) {
    err += target + ": cannot be read (" + FileErrorText(code) + "); nothing written\n";
    return false;
  }
  // With 2649-byte records a length of 5298 passes as two levels, while 5300 leaves 2 bytes over
  // and is refused.
  if (bytes.size() % LEVEL_RECORD_BYTES != 0) {
    err += target + ": not a level file (its length " + std::to_string(bytes.size()) +
           " is not a multiple of the 2649-byte level record); nothing written\n";
    return false;
  }
  for (size_t k = 0; k * LEVEL_RECORD_BYTES < bytes.size(); ++k) {
    const auto* at = reinterpret_cast<const uint8_t*>(bytes.data()) + k * LEVEL_RECORD_BYTES;
    // Decoding serves only to test the record; what is kept is the stored form, copied unchanged
    // further down.
    const std::optional<LevelRead> read = DecodeLevelRecord(std::span<const uint8_t>(at, LEVEL_RECORD_BYTES));
    if (!read || !read->check_ok) {
      err += target + ": level " + std::to_string(k + 1) +
             " has a wrong check value: not a level file, or a damaged one (see pglevels check); "
             "nothing written\n";
      return false;
    }
    records.emplace_back();
    std::memcpy(records.back().bytes, at, LEVEL_RECORD_BYTES);
  }
  return true;
}

// Checks the whole source before it looks at the target, and the target before it writes. Any
// refusal on the way leaves an existing level file as it was.
int cmd_import(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::vector<std::string> a;
  bool replace = false;
  // --replace is taken out wherever it stands, so what remains must be exactly the command word,
  // the source and the target.
  for (const std::string& arg : args) {
    if (arg == kReplace)
      replace = true;
    else
      a.push_back(arg);
  }
  if (a.size() != 3) {
    err += kUsage;
    return EXIT_BAD_INPUT;
  }
  const std::string &source = a[1], &target = a[2];
  if (target == source) {
    err += target + ": is also read, not the level file to write; nothing written\n" + kUsage;
    return EXIT_BAD_INPUT;
  }
  std::string bytes;
  if (!read_input(source, bytes, err)) return EXIT_BAD_INPUT;
  // The division names the incomplete level: 6000 bytes hold two whole records (5578 bytes), so
  // level 3 is the one cut short.
  if (bytes.size() % USER_RECORD_BYTES != 0) {
    err += source + ": length " + std::to_string(bytes.size()) +
           " is not a multiple of the 2789-byte level record (level " +
           std::to_string(bytes.size() / USER_RECORD_BYTES + 1) + " is cut short)\n";
    return EXIT_BAD_INPUT;
  }
  size_t count = bytes.size() / USER_RECORD_BYTES;
  // A length of 0 passes the test above, so the empty file needs its own.
  if (count == 0) {
    err += source + ": holds no levels\n";
    return EXIT_BAD_INPUT;
  }
  if (count > size_t(LEVEL_MAX_COUNT)) {
    err += source + ": " + std::to_string(count) + " levels, a level file holds at most 254\n";
    return EXIT_BAD_INPUT;
  }
  std::vector<LevelRecord> records(count);
  for (size_t k = 0; k < count; ++k) {
    const uint8_t* rec = reinterpret_cast<const uint8_t*>(bytes.data()) + k * USER_RECORD_BYTES;
    MapLevel level;
    std::string error;
    std::string where = source + ": level " + std::to_string(k + 1);
    if (!UserLevelToMap(std::span<const uint8_t>(rec, USER_RECORD_BYTES), level, error)) {
      err += where + ", " + error + "\n";
      return EXIT_BAD_INPUT;
    }
    std::string problem = GridProblem(level.grid);
    if (!problem.empty()) {
      err += where + " cannot be played: " + problem + "\n";
      return EXIT_BAD_INPUT;
    }
    MakeLevelRecord(level.grid, level.name, level.author, records[k]);
  }
  // An existing level file gets the new levels at its end, unless the SysOp
  // asked for it to be replaced; anything else that is there is kept.
  std::vector<LevelRecord> kept;
  // Remembered now because the file will exist after the write, and the closing message must tell
  // a new file from a changed one.
  const bool existed = file_exists(target);
  if (existed) {
    // This applies with --replace as well: only a sound level file may be overwritten, and its
    // level count is needed for the message.
    if (!read_target_levels(target, kept, err)) return EXIT_BAD_INPUT;
    // The limit applies to the sum only when appending: 250 levels plus 5 new ones make 255 and
    // are refused, while --replace drops the 250 and goes ahead.
    if (!replace && kept.size() + count > size_t(LEVEL_MAX_COUNT)) {
      err += target + ": holds " + levels_text(kept.size()) + "; with the " + std::to_string(count) +
             " of " + source + " it would hold " + std::to_string(kept.size() + count) +
             ", more than the 254 a level file can; nothing written (--replace replaces it)\n";
      return EXIT_BAD_INPUT;
    }
  }
  const size_t before = kept.size();
  // The old levels go in front, so they keep their numbers: 3 kept and 2 new ones make the new
  // ones levels 4 and 5. From here on records.size() is the total, and `count` still the number
  // imported.
  if (!replace) records.insert(records.begin(), kept.begin(), kept.end());
  std::string error;
  if (!WriteLevelFile(target, records, error)) {
    err += error + "\n";
    return EXIT_BAD_INPUT;
  }
  if (!existed)
    out += "Wrote " + levels_text(count) + " to " + target + "\n";
  else if (replace)
    out += "Replaced " + target + " (" + levels_text(before) + ") with the " + levels_text(count) + " of " +
           source + "\n";
  else
    out += "Appended " + levels_text(count) + " to " + target + ", which now holds " +
           levels_text(records.size()) + "\n";
  return 0;
}

// Opens a level file the way the game does, after checking its length.
bool open_level_file(const std::string& name, RecFile& f, long& records, std::string& err) {
  // On true the caller owns the open file and must close it; on false nothing is left open.
  if (!file_exists(name)) {
    err += missing_input(name);
    return false;
  }
  if (rec_open(f, name, REC_READ_WRITE) != 0) {
    err += name + ": cannot be opened for reading and writing, as the game opens it (" +
           file_failure_text() + ")\n";
    return false;
  }
  long size = rec_size(f);
  if (size < 0 || size % LEVEL_RECORD_BYTES != 0) {
    err += name + ": length " + std::to_string(size) +
           " is not a multiple of the 2649-byte level record (level " +
           std::to_string(size / LEVEL_RECORD_BYTES + 1) + " is cut short)\n";
    // The caller closes only after a true result, so this path has to close the file itself.
    rec_close(f);
    return false;
  }
  // Taken from the file's length, separately from LevelFileCount, so that check can notice records
  // beyond the limit.
  records = size / LEVEL_RECORD_BYTES;
  return true;
}

// Level n of the open file, as the game reads it; a failing read is a
// run-time error, as in the game.
LevelRead read_level(RecFile& f, int n) {
  LevelRead read;
  rec_check(LevelFileRead(f, n, read));
  return read;
}

// Tests each level in three steps: the stored check value, the grid itself, and whether everything
// in it can be reached. A bad level does not end the run; it gets its line and is counted, and the
// exit code follows at the end.
int cmd_check(const std::vector<std::string>& a, std::string& out, std::string& err) {
  if (a.size() != 2) {
    err += kUsage;
    return EXIT_BAD_INPUT;
  }
  const std::string& name = a[1];
  long records;
  RecFile file;
  if (!open_level_file(name, file, records, err)) return EXIT_BAD_INPUT;
  int count = LevelFileCount(file);
  int invalid = 0;
  for (int n = 1; n <= count; ++n) {
    const LevelRead read = read_level(file, n);
    const LevelRecord& level = read.plain;
    bool check_ok = read.check_ok;
    MazeGrid grid;
    LevelGridOf(level, grid);
    int pellets = 0;
    // This result only goes into the printed line, and the call also counts the pellets; whether
    // the level is playable depends on the check value, on GridProblem and on the reach search.
    bool valid = ValidateGrid(grid, pellets);
    std::string problem = GridProblem(grid);
    std::string line = "Level " + std::to_string(n);
    std::string title = LevelRecordName(level);
    if (!title.empty()) line += " \"" + TerminalText(title) + "\"";
    line += ": check value " + hex32(LevelStoredCheck(level));
    line += check_ok ? " ok" : " wrong (computed " + hex32(GridCheckValue(level)) + ")";
    line += valid ? ", grid valid" : ", grid invalid";
    if (!problem.empty()) line += " (" + problem + ")";
    line += ", " + std::to_string(pellets) + " pellets";
    bool playable = check_ok && problem.empty();
    // The reach search runs only on a grid without problems. It first goes without diagonal moves,
    // and only if that misses something is it repeated with them, to tell a level that needs
    // diagonals from one with things nobody can reach.
    if (problem.empty()) {
      ReachResult straight = SearchReach(grid, false);
      if (straight.AllReached()) {
        line += ", every pellet and key reachable";
      } else {
        ReachResult diag = SearchReach(grid, true);
        if (diag.AllReached()) {
          line += ", some pellets or keys reachable only with diagonal moves (not on Expert)";
        } else {
          // With 200 pellets of which 197 were reached, and 4 keys all reached, this says 3
          // pellets and 0 keys.
          line += ", " + std::to_string(diag.pellets - diag.pellets_reached) + " pellets and " +
                  std::to_string(diag.keys - diag.keys_reached) +
                  " keys unreachable (first at column " + std::to_string(diag.first_missed_col) +
                  ", row " + std::to_string(diag.first_missed_row) + ")";
        }
        // Holds for both cases above: a level that can be finished only with diagonal moves fails
        // the check as well.
        playable = false;
      }
    }
    if (!playable) ++invalid;
    out += line + "\n";
  }
  rec_close(file);
  // Such a file fails the check even when every level read from it is playable.
  if (records > LEVEL_MAX_COUNT) {
    out += name + ": " + std::to_string(records) +
           " records; the game never plays those after the 254th\n";
    ++invalid;
  }
  // Without this test an empty file, for which the loop never runs, would be reported as all
  // playable.
  if (count == 0) {
    out += name + ": holds no levels\n";
    return EXIT_INVALID;
  }
  if (invalid) {
    out += name + ": " + std::to_string(invalid) + " of " + std::to_string(count) +
           " levels cannot be played\n";
    return EXIT_INVALID;
  }
  out += name + ": " + std::to_string(count) + " level" + (count == 1 ? "" : "s") +
         ", all playable\n";
  return 0;
}

int cmd_show(const std::vector<std::string>& a, std::string& out, std::string& err, bool colour) {
  if (a.size() != 3) {
    err += kUsage;
    return EXIT_BAD_INPUT;
  }
  const std::string& name = a[1];
  // The number is tested against 1 before the file is opened and against the level count after,
  // since the count is known only then.
  int32_t n = Str_To_Long(a[2]);
  if (n < 1) {
    err += a[2] + ": not a level number\n";
    return EXIT_BAD_INPUT;
  }
  long records;
  RecFile file;
  if (!open_level_file(name, file, records, err)) return EXIT_BAD_INPUT;
  int count = LevelFileCount(file);
  if (n > count) {
    rec_close(file);
    err += name + ": no level " + std::to_string(n) + " (the file holds " +
           std::to_string(count) + ")\n";
    return EXIT_BAD_INPUT;
  }
  const LevelRead read = read_level(file, n);
  // The level is already in `read`, so the file can be closed before printing. `level` refers into
  // `read`, which must stay alive until the end.
  rec_close(file);
  const LevelRecord& level = read.plain;
  bool check_ok = read.check_ok;
  MazeGrid grid;
  LevelGridOf(level, grid);
  std::string title = "Level " + std::to_string(n);
  std::string level_name = LevelRecordName(level);
  if (!level_name.empty()) title += " \"" + TerminalText(level_name) + "\"";
  std::string author = LevelRecordAuthor(level);
  if (!author.empty()) title += " by " + TerminalText(author);
  out += title + "\n" + LevelPicture(grid, colour);
  // A wrong check value is only a note here: the picture is still printed and the exit code stays
  // 0, unlike in check.
  if (!check_ok) err += name + ": level " + std::to_string(n) + ": check value wrong\n";
  return 0;
}
}  // namespace

// Options are answered first, then the command word picks the function. Each command gets the
// whole argument list with its own name at index 0, and `colour` matters to show alone.
int PgLevelsRun(const std::vector<std::string>& args, std::string& out, std::string& err,
                bool colour) {
  // Comes before the test for an empty command line and before any command; once it has answered,
  // its texts and exit code are passed on and no command runs.
  const OptionAnswer answer = Standard_Options(args, "pglevels", std::string(kUsage) + kHelp, PgLevelsTakes);
  if (answer.answered) {
    out += answer.out;
    err += answer.err;
    return answer.exit_code;
  }
  if (args.empty()) {
    err += kUsage;
    return EXIT_BAD_INPUT;
  }
  const std::string& cmd = args[0];
  // The filter lets --replace through for every command, so it is refused here; otherwise build
  // would take it for a file name.
  if (cmd != "import")
    for (const std::string& arg : args)
      if (arg == kReplace) {
        err += "pglevels: --replace is an option of import only\n";
        return EXIT_BAD_INPUT;
      }
  if (cmd == "build") return cmd_build(args, out, err);
  if (cmd == "import") return cmd_import(args, out, err);
  if (cmd == "check") return cmd_check(args, out, err);
  if (cmd == "show") return cmd_show(args, out, err, colour);
  err += "pglevels: unknown command \"" + cmd + "\"\n" + kUsage;
  return EXIT_BAD_INPUT;
}

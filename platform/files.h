#pragma once
// Files: record files with the run-time error mapping, the little-endian byte
// layout helpers every fixed-size record goes through, and the few text-file
// operations the programs need. All names are relative to the current
// directory unless they hold a '/'.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- How files are opened -------------------------------------------------
// The game directory may be shared with other accounts that can write it, so
// no open trusts what it finds at a name:
// - every open is non-blocking and keeps only a regular file: a FIFO, device,
//   socket or directory is refused with 5 (a FIFO never hangs the program);
// - a file that is written (rec_open for writing, rec_create, file_append,
//   file_replace) is reached through a symbolic link only when the link and
//   its directory belong to this program's user or root and nobody else may
//   write that directory (or it is sticky); any other link is refused with 5
//   and never followed;
// - a temporary file is always made new (a stale one removed, never opened);
//   only that new file gets an owner or mode copied onto it;
// - the node file (held_open) is never reached through a link at all;
// - new files get 0666 less the umask; a replaced file keeps its mode.
// A file that is only read may be the SysOp's link anywhere.
//
// Every failure is kept with the system's reason until the next operation,
// for the SysOp's note: file_failure_text() is "PLGR.LVL: /srv/bbs/door/
// PLGR.LVL: Permission denied", "" when the last operation succeeded;
// file_note_failure() writes it with con_sysop_note and forgets it; rec_check
// writes it before the run-time error, and so should every caller that ends
// the program with a file's code itself. Never for the caller: it holds a
// server path.
std::string file_failure_text();
void file_note_failure();
// A file the program will not use for a reason of its own (cut short, too
// large): the same note, "name: path: reason".
void file_note_problem(const std::string& name, const std::string& reason);

// ---- Record files --------------------------------------------------------
// Every call returns 0 or a run-time error code (2 file not found, 3 path not
// found, 5 access denied, 100, 101, 103), and leaves the file's length and
// position unchanged on failure. rec_check turns a code into the run-time
// error that ends the program; callers that handle a failure themselves test
// the code instead.
//
// An open file owns its descriptor: one still open when the record goes (the
// program ended while a file was open, and the test backend unwound it) is
// closed then. It moves but never copies, so that two records never close one
// descriptor.
struct OwnedFile {
  int fd = -1;
  std::string name;

  OwnedFile() = default;
  ~OwnedFile();
  OwnedFile(OwnedFile&& other) noexcept;
  OwnedFile& operator=(OwnedFile&& other) noexcept;
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;
};
struct RecFile : OwnedFile {};
enum RecMode { REC_READ, REC_READ_WRITE, REC_READ_WRITE_CREATE };
// A file opened for reading only (REC_READ) needs no right to write it.
// REC_READ_WRITE_CREATE makes a missing file empty and keeps an existing
// one's bytes (a file only ever appended to).
int rec_open(RecFile& f, const std::string& name, RecMode mode);  // must exist, unless created
int rec_create(RecFile& f, const std::string& name);               // create or truncate
int rec_seek(RecFile& f, long offset);                             // byte offset
int rec_read(RecFile& f, void* buf, size_t n);   // all n bytes or 100 (nothing kept)
int rec_write(RecFile& f, const void* buf, size_t n);  // all n bytes or 101, none appended
long rec_size(RecFile& f);                       // bytes, -1 when not open
int rec_truncate(RecFile& f);                    // cut at the current position
int rec_sync(RecFile& f);  // on the disk before a rename puts it in place, or 101
int rec_close(RecFile& f);
void rec_check(int code);  // 0: nothing; otherwise the failure's note, then prog_run_error(code)

// ---- Byte layout ---------------------------------------------------------
// Numbers are little-endian; a text field is one length byte and `max` bytes.
// A length byte above `max` is cut to `max`: nothing is read past a field.
uint16_t get_u16(const uint8_t* p);
int16_t get_i16(const uint8_t* p);
uint32_t get_u32(const uint8_t* p);
int32_t get_i32(const uint8_t* p);
void put_u16(uint8_t* p, uint16_t v);
void put_u32(uint8_t* p, uint32_t v);
std::string get_text(const uint8_t* p, size_t max);
// Writes the length byte and the text (cut to max); bytes after it are zeroed.
void put_text(uint8_t* p, size_t max, const std::string& s);

// ---- Whole files and names ----------------------------------------------
bool file_exists(const std::string& name);  // exists as a regular file
// Opens for reading and writing would succeed (exists and is writable).
bool file_writable(const std::string& name);
// Finds `name` in `dir` ("" = current directory): the exact name first, then
// any entry equal to it without regard to letter case. Returns the path to use,
// or "" when there is none.
std::string file_find_nocase(const std::string& dir, const std::string& name);
// A text's bytes as lines: CR LF and LF both end a line, a final line without
// an end counts.
std::vector<std::string> text_split_lines(std::string_view bytes);
// Reads a text file as lines, split as text_split_lines splits them. Returns 0
// or an error code.
// At most `max` bytes are read: a reader takes what its format can hold.
int text_read_lines(const std::string& name, std::vector<std::string>& lines, size_t max = SIZE_MAX);
// Appends bytes to a file, creating it (a log: by the link rule above, a
// regular file only, never blocking). Returns 0 or an error code.
int file_append(const std::string& name, const std::string& bytes);
// Creates a new file holding `bytes`; fails with 5 when it already exists (a
// link at the name, even one to nothing, counts), so that two programs
// starting at once cannot both create it.
int file_create_exclusive(const std::string& name, const std::string& bytes);
// Replaces `name` in one step with a file holding `bytes`: written to the
// temporary file `temp` ("" = a name of its own) beside it, made new with
// O_EXCL (whatever was at that name removed first), synced, then renamed over
// it. The new file keeps the old one's mode and, where allowed, its owner.
// When `name` is a symbolic link the link rule allows, the link stays and the
// file it leads to is replaced; any other link is refused with 5, as is a
// loop of links. On failure the old file is left as it was and the temporary
// file is removed.
int file_replace(const std::string& name, const std::string& bytes, const std::string& temp = "");
int file_remove(const std::string& name);
int file_rename(const std::string& from, const std::string& to);
// Reads a whole file, or its first `max` bytes. Returns 0 or an error code.
int file_read_all(const std::string& name, std::string& bytes, size_t max = SIZE_MAX);
// How many files and directories this program has opened so far (every open
// of this unit, for reading or writing, the look of file_held included): the
// tests and benchmarks that show that nothing is read while nothing changes
// compare two counts.
long file_opens_so_far();
// The local calendar date of a file's last write (the node file's age test).
// Returns false, leaving the numbers alone, when the file cannot be examined.
bool file_write_date(const std::string& name, int& year, int& month, int& day);

// ---- Folders, and files put whole into a folder another program reads ------
// For the league tool, whose mailer's file boxes are folders that a mailer
// sends from at any moment.
//
// Makes the current directory `dir` (the game directory of a tool's --dir).
// 0, or 3 when it is no directory that can be entered.
int file_change_dir(const std::string& dir);
// Makes the folder `dir` when it is missing (0777 less the umask). 0 when it
// is a folder now (a link to one counts), 5 when something else is there, 3
// when its parent is missing.
int file_make_dir(const std::string& dir);
// The names of the regular files in `dir` (no links, folders or others), in
// byte order, at most `max` of them. 0 or 3 (the folder cannot be read).
int file_list_dir(const std::string& dir, std::vector<std::string>& names, size_t max);
// Puts a file holding `bytes` at `name` in one step, replacing what is there:
// written to the temporary file `temp` (made new with O_EXCL, a full name on
// the same file system, in a folder nobody sends from), synced, then renamed
// to `name`, so that a reader of `name`'s folder never sees half of it. On
// failure nothing is at `name` that was not there before and `temp` is gone.
int file_put_whole(const std::string& name, const std::string& bytes, const std::string& temp);
// Renames `from` to `to` only when nothing is at `to` (then 5). 0 or the code.
int file_rename_new(const std::string& from, const std::string& to);

// ---- Private files (a secret key) -------------------------------------------
// Creates `name` holding `bytes` with mode 0600 whatever the umask, with
// O_EXCL: an existing file, or a link at the name, is never touched
// (FILE_TAKEN). 0 or the code.
inline constexpr int FILE_TAKEN = -2;
int file_create_private(const std::string& name, const std::string& bytes);
// Reads at most `max` bytes of a private file: refused with 5 (the reason in
// the failure text, never the file's bytes) when it is not a regular file, a
// link, not owned by this program's user, or group or others may use it.
int file_read_private(const std::string& name, std::string& bytes, size_t max);

// ---- Held files (the node file) -------------------------------------------
// A file this program holds with an advisory lock of its open file
// description (fcntl F_OFD_SETLK). The kernel drops the lock when the
// descriptor closes, and so when the program ends however it ends (SIGKILL
// included): a file nobody holds is left over and may be taken. A second
// open of the same file, even in this program, does not share the lock. The
// descriptor is close-on-exec, so that a shell or program started from here
// never holds it. Used by the door kit's node file (NodeFileCheck).
struct HeldFile : OwnedFile {};  // closing the descriptor releases the lock
// Opens `name` (created empty when missing, its bytes kept when present) and
// takes its lock without waiting. A symbolic link at `name` is removed and the
// file made new, never followed; anything but a regular file there is 5. Returns 0 holding the file that is at
// `name` now (one removed or replaced between the open and the lock is let
// go and the open tried again); HELD_ELSEWHERE when a running program holds
// it (`f` stays closed); otherwise the open's run-time error code.
inline constexpr int HELD_ELSEWHERE = -1;
int held_open(HeldFile& f, const std::string& name);
// The held file's bytes are `bytes`, written from the start and cut after
// them. 0 or 101.
int held_write(HeldFile& f, const std::string& bytes);
// The held file's whole bytes. 0 or 100.
int held_read_all(HeldFile& f, std::string& bytes);
// Removes the file from its name while still holding it, then lets it go, so
// that no other program ever takes the old file for the one at the name.
// Errors are ignored; `f` is closed afterwards.
void held_remove(HeldFile& f);
void held_release(HeldFile& f);  // lets the file go; it stays where it is
// True when a running program (this one included) holds `name`; false when
// nobody does or there is no such file. Takes nothing itself, so that it
// never makes another program's held_open fail.
bool file_held(const std::string& name);
// Removes `name` when no running program holds it (taken, removed, let go).
// True when it is gone or was never there; false when a running program
// holds it, which then stays untouched.
bool held_remove_stale(const std::string& name);
// Between held_open's open and its lock; null except in tests, which use it
// to run a second start at that very moment.
extern void (*held_open_pause)(const std::string& name);

// ---- The update lock ------------------------------------------------------
// Every read-modify-write of a file that other doors update too (the high
// scores, the saved games, the error log and screen dump) runs under one
// cross-process lock: an open file description lock on the lock file
// "PLGR.LCK" in the current directory, which is never removed or replaced (a
// lock on a data file that a rename replaces would exclude nobody). It is
// held for the update only, never while a caller is waited for; the kernel
// drops it when the program dies. The file is opened as the node file is
// (never through a link, non-blocking, a regular file only). Updates nest: an
// inner one runs under the outer one's lock. A lock that cannot be had (the
// file refused, the directory not writable) leaves the SysOp a note and the
// update runs as it would alone.
inline constexpr const char* UPDATE_LOCK_FILE = "PLGR.LCK";
void file_update_begin();  // waits until this program holds the lock
void file_update_end();    // the outermost end lets it go
// The lock held for a scope, let go however the scope is left.
struct FileUpdate {
  FileUpdate() { file_update_begin(); }
  ~FileUpdate() { file_update_end(); }
  FileUpdate(const FileUpdate&) = delete;
  FileUpdate& operator=(const FileUpdate&) = delete;
};
// True while this program is inside an update (for tests).
bool file_update_held();


// ---- Claims ---------------------------------------------------------------
// One program's claim on one key (a caller's name hashed), held for as long as
// the program wants it: an open file description lock on one byte of a claims
// file, at the key's offset. Keys need no file of their own; the file stays
// empty, and is never removed or replaced. The kernel drops the claim when
// the descriptor closes, however the program ends. The file is opened as the
// update lock's is (created when missing, never through a link, non-blocking,
// a regular file only). A second claim of the same key, even by this program
// on another open, is refused.
struct ClaimFile : OwnedFile {};  // closing the descriptor lets the claim go
// Takes the claim on `key` (any 64-bit value) without waiting. 0 holding it;
// HELD_ELSEWHERE when a running program holds that key (`f` stays closed);
// otherwise 5 with the failure kept for file_note_failure (a link, a FIFO,
// the directory not writable).
int claim_take(ClaimFile& f, const std::string& name, uint64_t key);
void claim_release(ClaimFile& f);

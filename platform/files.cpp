// Record files, byte layout and whole-file helpers over POSIX file calls.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/console.h"
#include "platform/program.h"

namespace {

long opens_so_far = 0;  // every open of a file or directory here (file_opens_so_far)

// A repair after a failure already being reported (cutting a torn write off,
// keeping a replaced file's owner): its own failure changes nothing for the
// caller. Fortified builds insist that such results are looked at.
void best_effort(int result) { static_cast<void>(result); }

std::string dir_of(const std::string& name) {
  auto slash = name.rfind('/');
  return slash == std::string::npos ? std::string(".") : name.substr(0, slash + 1);
}

// The run-time error a failed open of `name` reports. A missing file is 2, but
// a missing directory on its way is 3, as DOS tells the two apart.
int open_error(int e, const std::string& name) {
  switch (e) {
    case ENOENT: {
      if (name.find('/') == std::string::npos) return 2;
      struct stat st;
      return ::stat(dir_of(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 2 : 3;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    default:
      return 5;
  }
}

// Test hook: PG_TEST_STOP_BEFORE_WRITE=N stops the program (SIGSTOP) before
// its N-th file write, so that a test can kill it at that exact point.
void stop_before_write_if_asked() {
  static long left = std::atol(prog_getenv("PG_TEST_STOP_BEFORE_WRITE").c_str());
  if (left > 0 && --left == 0) ::kill(::getpid(), SIGSTOP);
}

// The last failure of a file operation, for the SysOp's note: the file as
// the program names it, and the system's reason.
struct FileFailure {
  std::string name;
  std::string reason;
};
FileFailure last_failure;

void clear_failure() { last_failure = FileFailure(); }

int fail_because(const std::string& name, const std::string& reason, int code) {
  last_failure.name = name;
  last_failure.reason = reason;
  return code;
}

int fail_errno(const std::string& name, int e, int code) { return fail_because(name, std::strerror(e), code); }

int fail_open(const std::string& name, int e) { return fail_errno(name, e, open_error(e, name)); }

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory, not a file";
  if (S_ISFIFO(mode)) return "a FIFO, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  return "not a regular file";
}

// Keeps the descriptor `fd`, opened non-blocking, only when it is a regular
// file, and makes it blocking again (which changes nothing for a regular file
// but says so); anything else is closed and refused with 5.
int keep_if_regular(const std::string& name, int& fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int e = errno;
    const std::string why = ::fstat(fd, &st) == 0 ? kind_of(st.st_mode) : std::strerror(e);
    ::close(fd);
    fd = -1;
    return fail_because(name, why, 5);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

// Opens a data file without ever blocking (a FIFO would hold the program in
// open() for good, deaf to hang-up and SIGTERM) and keeps it only when it is
// a regular file; everything else is refused with 5, as a directory always
// was. 0 or the run-time error code.
int open_regular(const std::string& name, const std::string& path, int flags, int& fd) {
  ++opens_so_far;
  fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  struct stat st;
  if (fd < 0) {
    // A FIFO opened for writing alone (ENXIO) or a directory (EISDIR) is
    // named for what it is rather than by the system's puzzling text.
    const int e = errno;
    if (e != ELOOP && ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
      return fail_because(name, kind_of(st.st_mode), 5);
    return fail_open(name, e);
  }
  return keep_if_regular(name, fd);
}

// A link in the game directory is followed for writing only when nobody but
// this program's user (or root) can have made it: the link and its directory
// belong to one of them, and nobody else may write that directory (or it is
// sticky, so that nobody else can put another link in its place). A SysOp's
// ERRORS.LOG linked into a log directory keeps working; a link planted by
// another account that can write the game directory is refused.
bool link_trusted(const std::string& link, const struct stat& lst) {
  const uid_t me = ::geteuid();
  if (lst.st_uid != me && lst.st_uid != 0) return false;
  struct stat d;
  if (::stat(dir_of(link).c_str(), &d) != 0) return false;
  if (d.st_uid != me && d.st_uid != 0) return false;
  return (d.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (d.st_mode & S_ISVTX) != 0;
}

// The file a write of `name` goes to: `name`, or the file its links lead to
// when every one of them may be followed. The caller opens it with
// O_NOFOLLOW, so that a link put there after this look is never followed.
// 0, or 5 with the failure noted.
int write_target(const std::string& name, std::string& target) {
  target = name;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if (hops == 40) return fail_errno(name, ELOOP, 5);
    if (!link_trusted(target, st))
      return fail_because(name, "a symbolic link that another account could have made; not followed", 5);
    char to[4096];
    const ssize_t n = ::readlink(target.c_str(), to, sizeof to);
    if (n <= 0 || static_cast<size_t>(n) == sizeof to) return fail_errno(name, ENAMETOOLONG, 5);
    const std::string link(to, static_cast<size_t>(n));
    target = link[0] == '/' || target.find('/') == std::string::npos ? link : dir_of(target) + link;
  }
}

bool write_all(int fd, const void* buf, size_t n) {
  stop_before_write_if_asked();
  auto p = static_cast<const uint8_t*>(buf);
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}


}  // namespace

// ---- Record files ----------------------------------------------------------

OwnedFile::~OwnedFile() {
  if (fd >= 0) ::close(fd);
}

OwnedFile::OwnedFile(OwnedFile&& other) noexcept : fd(other.fd), name(std::move(other.name)) { other.fd = -1; }

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = other.fd;
    name = std::move(other.name);
    other.fd = -1;
  }
  return *this;
}

int rec_open(RecFile& f, const std::string& name, RecMode mode) {
  if (f.fd >= 0) rec_close(f);
  clear_failure();
  // A file only read may be the SysOp's link anywhere; one written is
  // reached through trusted links only.
  std::string path = name;
  int flags = O_RDONLY;
  if (mode != REC_READ) {
    if (int err = write_target(name, path)) return err;
    flags = O_RDWR | O_NOFOLLOW | (mode == REC_READ_WRITE_CREATE ? O_CREAT : 0);
  }
  int fd;
  if (int err = open_regular(name, path, flags, fd)) return err;
  f.fd = fd;
  f.name = name;
  return 0;
}

int rec_create(RecFile& f, const std::string& name) {
  if (f.fd >= 0) rec_close(f);
  clear_failure();
  std::string path;
  if (int err = write_target(name, path)) return err;
  int fd;
  if (int err = open_regular(name, path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, fd)) return err;
  f.fd = fd;
  f.name = name;
  return 0;
}

int rec_seek(RecFile& f, long offset) {
  if (f.fd < 0) return 103;
  if (offset < 0) return 100;
  return ::lseek(f.fd, offset, SEEK_SET) < 0 ? 100 : 0;
}

int rec_read(RecFile& f, void* buf, size_t n) {
  if (f.fd < 0) return 103;
  off_t start = ::lseek(f.fd, 0, SEEK_CUR);
  auto p = static_cast<uint8_t*>(buf);
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(f.fd, p + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      // A short read is a read past the end: the position stays where it was.
      const int e = errno;
      if (start >= 0) ::lseek(f.fd, start, SEEK_SET);
      return r == 0 ? fail_because(f.name, "ends before the record read", 100) : fail_errno(f.name, e, 100);
    }
    got += static_cast<size_t>(r);
  }
  return 0;
}

int rec_write(RecFile& f, const void* buf, size_t n) {
  if (f.fd < 0) return 103;
  const off_t start = ::lseek(f.fd, 0, SEEK_CUR);
  struct stat st;
  const off_t old_size = ::fstat(f.fd, &st) == 0 ? st.st_size : -1;
  // The old bytes this write covers, put back should it stop part way (a cap
  // on the file's size stops even a write over existing bytes at the cap).
  std::string covered;
  if (start >= 0 && old_size > start) {
    covered.resize(static_cast<size_t>(old_size - start) < n ? static_cast<size_t>(old_size - start) : n);
    if (::pread(f.fd, covered.data(), covered.size(), start) != static_cast<ssize_t>(covered.size())) covered.clear();
  }
  if (write_all(f.fd, buf, n)) return 0;
  fail_errno(f.name, errno, 101);
  // A record written only in part (the disk filled up) is cut off again, so
  // that a later run never reads a torn record at the end of the file, and
  // the record it was written over gets its old bytes back.
  if (old_size >= 0 && ::fstat(f.fd, &st) == 0 && st.st_size > old_size)
    best_effort(::ftruncate(f.fd, old_size));
  for (size_t done = 0; done < covered.size();) {
    const ssize_t w = ::pwrite(f.fd, covered.data() + done, covered.size() - done, start + static_cast<off_t>(done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;  // past the point where the failed write stopped nothing changed
    done += static_cast<size_t>(w);
  }
  if (start >= 0) ::lseek(f.fd, start, SEEK_SET);
  return 101;
}

long rec_size(RecFile& f) {
  if (f.fd < 0) return -1;
  struct stat st;
  if (::fstat(f.fd, &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

int rec_truncate(RecFile& f) {
  if (f.fd < 0) return 103;
  off_t pos = ::lseek(f.fd, 0, SEEK_CUR);
  if (pos < 0 || ::ftruncate(f.fd, pos) != 0) return 101;
  return 0;
}

int rec_sync(RecFile& f) {
  if (f.fd < 0) return 103;
  return ::fsync(f.fd) == 0 ? 0 : 101;
}

int rec_close(RecFile& f) {
  if (f.fd < 0) return 103;
  int r = ::close(f.fd);
  f.fd = -1;
  return r == 0 ? 0 : 101;
}

void rec_check(int code) {
  if (code == 0) return;
  file_note_failure();
  prog_run_error(code);
}

// ---- Byte layout -----------------------------------------------------------

uint16_t get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int16_t get_i16(const uint8_t* p) { return static_cast<int16_t>(get_u16(p)); }
uint32_t get_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t get_i32(const uint8_t* p) { return static_cast<int32_t>(get_u32(p)); }
void put_u16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::string get_text(const uint8_t* p, size_t max) {
  size_t len = p[0] > max ? max : p[0];
  return std::string(reinterpret_cast<const char*>(p + 1), len);
}

void put_text(uint8_t* p, size_t max, const std::string& s) {
  size_t len = s.size() > max ? max : s.size();
  if (len > 255) len = 255;
  p[0] = static_cast<uint8_t>(len);
  std::memcpy(p + 1, s.data(), len);
  std::memset(p + 1 + len, 0, max - len);
}

// ---- Whole files and names ---------------------------------------------------

bool file_exists(const std::string& name) {
  struct stat st;
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool file_writable(const std::string& name) {
  return file_exists(name) && ::access(name.c_str(), R_OK | W_OK) == 0;
}

std::string file_find_nocase(const std::string& dir, const std::string& name) {
  clear_failure();
  std::string prefix = dir;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  if (file_exists(prefix + name)) return prefix + name;
  DIR* d = ::opendir(prefix.empty() ? "." : prefix.c_str());
  if (!d) {
    fail_errno(prefix + name, errno, 3);
    return "";
  }
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0 && file_exists(prefix + e->d_name)) {
      found = prefix + e->d_name;
      break;
    }
  }
  ::closedir(d);
  struct stat st;
  if (found.empty() && ::stat((prefix + name).c_str(), &st) == 0)
    fail_because(prefix + name, kind_of(st.st_mode), 5);
  else if (found.empty())
    fail_errno(prefix + name, ENOENT, 2);
  return found;
}

int file_read_all(const std::string& name, std::string& bytes, size_t max) {
  RecFile f;
  int err = rec_open(f, name, REC_READ);
  if (err) return err;
  bytes.clear();
  char buf[8192];
  while (bytes.size() < max) {
    const size_t want = max - bytes.size() < sizeof buf ? max - bytes.size() : sizeof buf;
    ssize_t r = ::read(f.fd, buf, want);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      fail_errno(name, errno, 100);
      rec_close(f);
      return 100;
    }
    if (r == 0) break;
    bytes.append(buf, static_cast<size_t>(r));
  }
  rec_close(f);
  return 0;
}

std::vector<std::string> text_split_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string cur;
  bool any = false;
  for (char c : bytes) {
    any = true;
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
    }
  }
  if (any) {
    if (!cur.empty() && cur.back() == '\r') cur.pop_back();
    lines.push_back(cur);
  }
  return lines;
}

int text_read_lines(const std::string& name, std::vector<std::string>& lines, size_t max) {
  std::string all;
  int err = file_read_all(name, all, max);
  if (err) return err;
  lines = text_split_lines(all);
  return 0;
}

int file_append(const std::string& name, const std::string& bytes) {
  clear_failure();
  std::string path;
  if (int err = write_target(name, path)) return err;
  int fd;
  if (int err = open_regular(name, path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, fd)) return err;
  struct stat st;
  const off_t old_size = ::fstat(fd, &st) == 0 ? st.st_size : -1;
  bool ok = write_all(fd, bytes.data(), bytes.size());
  if (!ok) fail_errno(name, errno, 101);
  // An entry written only in part (the disk filled up) is cut off again, so
  // that the file never ends in a torn entry.
  if (!ok && old_size >= 0 && ::fstat(fd, &st) == 0 && st.st_size > old_size) 
    best_effort(::ftruncate(fd, old_size));
  if (::close(fd) != 0 && ok) ok = fail_errno(name, errno, 101) == 0;
  return ok ? 0 : 101;
}

namespace {

// A new file at `name` holding `bytes`, or `taken` when something is there
// already. O_EXCL never follows a link at the name: a link there, even to
// nothing, is an existing entry. A private file gets its mode set on the
// descriptor (the umask can only take rights away, but this says what the
// file is whatever it was) and is on the disk before it counts as made.
int create_new(const std::string& name, const std::string& bytes, bool private_file, int taken) {
  clear_failure();
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, private_file ? 0600 : 0666);
  if (fd < 0) return errno == EEXIST ? fail_errno(name, EEXIST, taken) : fail_open(name, errno);
  bool ok = (!private_file || ::fchmod(fd, 0600) == 0) && write_all(fd, bytes.data(), bytes.size()) &&
            (!private_file || ::fsync(fd) == 0);
  if (!ok) fail_errno(name, errno, 101);
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(name.c_str());
    return 101;
  }
  return 0;
}

}  // namespace

int file_create_exclusive(const std::string& name, const std::string& bytes) {
  return create_new(name, bytes, false, 5);
}

namespace {

// Makes the temporary file `tmp` new: whatever is at its name (a file left by
// a program killed half way, or a link or FIFO someone put there) is removed,
// never opened, and the file is created with O_EXCL, so that no link is ever
// followed. Another program making the same name in between (a planted link
// again) just means another try.
int create_new_temp(const std::string& name, const std::string& target, const std::string& tmp, int& fd) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    (void)::unlink(tmp.c_str());
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return 0;
    if (errno != EEXIST) return fail_errno(name, errno, open_error(errno, target));
  }
  return fail_errno(name, EEXIST, 5);
}

// Writes `bytes` to the new temporary file `tmp` open on `fd`, syncs and
// closes it, then renames it to `target`; on any failure the temporary file
// is removed and `target` left as it was. 0 or 101.
int write_then_rename(const std::string& name, int fd, const std::string& bytes, const std::string& tmp,
                      const std::string& target) {
  bool ok = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  if (!ok) fail_errno(name, errno, 101);
  if (::close(fd) != 0 && ok) ok = fail_errno(name, errno, 101) == 0;
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) ok = fail_errno(name, errno, 101) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return 101;
  }
  return 0;
}

}  // namespace

int file_replace(const std::string& name, const std::string& bytes, const std::string& temp) {
  clear_failure();
  // A symbolic link the rule lets us follow stays: the file it leads to is
  // the one replaced, with the temporary file beside it so that the rename
  // stays on its file system.
  std::string target;
  if (int err = write_target(name, target)) return err;
  const std::string leaf = temp.empty() ? ".pgtmp." + std::to_string(::getpid()) : temp;
  const std::string tmp = target.find('/') == std::string::npos ? leaf : dir_of(target) + leaf;
  int fd;
  if (int err = create_new_temp(name, target, tmp, fd)) return err;
  // The new file takes the old one's mode and, where allowed, its owner: a
  // level file replaced by the SysOp's own account must stay readable and
  // writable for the BBS's user the door runs as. Only the file just made
  // gets them; the old file is looked at, never followed.
  struct stat old;
  if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    best_effort(::fchown(fd, old.st_uid, old.st_gid));
    (void)::fchmod(fd, old.st_mode & 07777);
  }
  return write_then_rename(name, fd, bytes, tmp, target);
}

std::string file_failure_text() {
  if (last_failure.name.empty()) return "";
  const std::string& name = last_failure.name;
  const auto slash = name.rfind('/');
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string path = name;
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) {
      std::string rel = path.rfind("./", 0) == 0 ? path.substr(2) : path;
      path = std::string(cwd) + (cwd[1] != '\0' ? "/" : "") + rel;
    }
  }
  return file + ": " + path + ": " + last_failure.reason;
}

void file_note_problem(const std::string& name, const std::string& reason) {
  fail_because(name, reason, 0);
  file_note_failure();
}

void file_note_failure() {
  const std::string text = file_failure_text();
  clear_failure();
  if (!text.empty()) con_sysop_note(text);
}

int file_remove(const std::string& name) {
  if (::unlink(name.c_str()) == 0) return 0;
  return open_error(errno, name);
}

int file_rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return 0;
  return open_error(errno, ::access(from.c_str(), F_OK) == 0 ? to : from);
}

// ---- Folders and private files ---------------------------------------------

int file_change_dir(const std::string& dir) {
  clear_failure();
  if (::chdir(dir.c_str()) == 0) return 0;
  return fail_errno(dir, errno, 3);
}

int file_make_dir(const std::string& dir) {
  clear_failure();
  if (::mkdir(dir.c_str(), 0777) == 0) return 0;
  const int e = errno;
  struct stat st;
  if (e == EEXIST && ::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return 0;
    return fail_because(dir, kind_of(st.st_mode), 5);
  }
  return fail_errno(dir, e, e == ENOENT || e == ENOTDIR ? 3 : 5);
}

int file_list_dir(const std::string& dir, std::vector<std::string>& names, size_t max) {
  clear_failure();
  names.clear();
  ++opens_so_far;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return fail_errno(dir, errno, 3);
  const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  while (names.size() < max) {
    const dirent* e = ::readdir(d);
    if (e == nullptr) break;
    struct stat st;
    if (::lstat((prefix + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return 0;
}

int file_put_whole(const std::string& name, const std::string& bytes, const std::string& temp) {
  clear_failure();
  int fd;
  if (int err = create_new_temp(name, temp, temp, fd)) return err;
  return write_then_rename(name, fd, bytes, temp, name);
}

int file_rename_new(const std::string& from, const std::string& to) {
  clear_failure();
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int e = errno;
  return fail_errno(e == EEXIST ? to : from, e, e == EEXIST ? 5 : open_error(e, from));
}

int file_create_private(const std::string& name, const std::string& bytes) {
  return create_new(name, bytes, true, FILE_TAKEN);
}

int file_read_private(const std::string& name, std::string& bytes, size_t max) {
  clear_failure();
  int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return fail_because(name, "a symbolic link, not the key file itself", 5);
    return fail_open(name, errno);
  }
  struct stat st;
  std::string why;
  if (::fstat(fd, &st) != 0) why = std::strerror(errno);
  else if (!S_ISREG(st.st_mode)) why = kind_of(st.st_mode);
  else if (st.st_uid != ::geteuid()) why = "not owned by this program's user";
  else if ((st.st_mode & 077) != 0) why = "group or others may use it (chmod 600)";
  if (!why.empty()) {
    ::close(fd);
    return fail_because(name, why, 5);
  }
  bytes.clear();
  char buf[4096];
  while (bytes.size() < max) {
    const size_t want = max - bytes.size() < sizeof buf ? max - bytes.size() : sizeof buf;
    const ssize_t r = ::read(fd, buf, want);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      fail_errno(name, errno, 100);
      ::close(fd);
      return 100;
    }
    if (r == 0) break;
    bytes.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  return 0;
}

// ---- Held files ----------------------------------------------------------------
// Open file description locks rather than flock or classic record locks: like
// flock they belong to the open file, not the process, so a second open of
// the node file inside this program (reading it, testing it) neither shares
// nor drops the lock, and they are released however the program dies; unlike
// flock they can be tested without being taken (F_OFD_GETLK), and they work
// on network file systems through the lock manager.

void (*held_open_pause)(const std::string& name) = nullptr;

namespace {

// fcntl's lock command `cmd` (F_OFD_SETLK, F_OFD_SETLKW) on `fd`, again
// after a signal; 0, or -1 with errno set.
int set_lock(int fd, int cmd, struct flock l) {
  int r;
  do {
    r = ::fcntl(fd, cmd, &l);
  } while (r != 0 && errno == EINTR);
  return r;
}

struct flock whole_file(short type) {
  struct flock l = {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = 0;
  l.l_len = 0;  // to the end, however long the file grows
  return l;
}

// The open descriptor is the file at `name` now (not one removed or put
// elsewhere since it was opened, nor reached through a link put there).
bool still_at_name(int fd, const std::string& name) {
  struct stat held, now;
  return ::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &now) == 0 &&
         held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

// Opens the node file at `name` itself, never through a link: a link there
// (to a victim, or to nothing, where a new file would appear) is removed and
// the file made new with O_EXCL. Non-blocking, and a regular file only.
// 0 with `fd` open, -1 to try again (the name changed under us), or the
// run-time error code.
int open_own_file(const std::string& name, int& fd) {
  struct stat st;
  if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) (void)::unlink(name.c_str());
  const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  ++opens_so_far;
  fd = ::open(name.c_str(), flags);
  if (fd < 0 && errno == ENOENT) fd = ::open(name.c_str(), flags | O_CREAT | O_EXCL, 0666);
  if (fd < 0) {
    if (errno == EEXIST || errno == ELOOP) return -1;
    return fail_open(name, errno);
  }
  return keep_if_regular(name, fd);
}

}  // namespace

int held_open(HeldFile& f, const std::string& name) {
  held_release(f);
  clear_failure();
  // Open without truncating, lock, then make sure the locked file is still
  // the one at the name: of two programs starting at once only one gets the
  // lock, and one that opened a file its holder was removing at that moment
  // tries again on the new one.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail_because(name, kind_of(st.st_mode), 5);
    int fd;
    const int opened = open_own_file(name, fd);
    if (opened < 0) continue;
    if (opened > 0) return opened;
    if (held_open_pause) held_open_pause(name);
    if (set_lock(fd, F_OFD_SETLK, whole_file(F_WRLCK)) != 0) {
      const int e = errno;
      const bool moved = !still_at_name(fd, name);
      ::close(fd);
      if (e != EAGAIN && e != EACCES) return fail_errno(name, e, 5);
      if (moved) continue;  // its holder has just removed it
      return HELD_ELSEWHERE;
    }
    if (!still_at_name(fd, name)) {
      ::close(fd);
      continue;
    }
    f.fd = fd;
    f.name = name;
    return 0;
  }
  return HELD_ELSEWHERE;
}

int held_write(HeldFile& f, const std::string& bytes) {
  if (f.fd < 0) return 103;
  if (::ftruncate(f.fd, 0) != 0 || ::lseek(f.fd, 0, SEEK_SET) != 0) return 101;
  return write_all(f.fd, bytes.data(), bytes.size()) ? 0 : 101;
}

int held_read_all(HeldFile& f, std::string& bytes) {
  if (f.fd < 0) return 103;
  bytes.clear();
  char buf[4096];
  for (off_t at = 0;;) {
    ssize_t r = ::pread(f.fd, buf, sizeof buf, at);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return 100;
    if (r == 0) return 0;
    bytes.append(buf, static_cast<size_t>(r));
    at += r;
  }
}

void held_remove(HeldFile& f) {
  if (f.fd < 0) return;
  // Only the file still at the name is ours to remove.
  if (still_at_name(f.fd, f.name)) (void)::unlink(f.name.c_str());
  held_release(f);
}

void held_release(HeldFile& f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  f.name.clear();
}

bool file_held(const std::string& name) {
  // A link at the name is nobody's node file; a FIFO must not block the look.
  ++opens_so_far;
  int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock l = whole_file(F_WRLCK);
  const bool held = ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

bool held_remove_stale(const std::string& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return true;
  HeldFile f;
  const int err = held_open(f, name);
  if (err == HELD_ELSEWHERE) return false;
  held_remove(f);
  return true;
}

// ---- The update lock -------------------------------------------------------

namespace {

struct UpdateLockState {
  int fd = -1;
  int depth = 0;
};
UpdateLockState update_lock;

}  // namespace

void file_update_begin() {
  if (update_lock.depth++ > 0) return;
  // A link at the name is refused rather than removed: the file is never
  // replaced, or two programs could hold locks on two files.
  const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = ::open(UPDATE_LOCK_FILE, flags, 0666);
    if (fd < 0) {
      fail_open(UPDATE_LOCK_FILE, errno);
      file_note_failure();
      return;
    }
    if (keep_if_regular(UPDATE_LOCK_FILE, fd) != 0) {
      file_note_failure();
      return;
    }
    if (set_lock(fd, F_OFD_SETLKW, whole_file(F_WRLCK)) != 0) {
      fail_errno(UPDATE_LOCK_FILE, errno, 5);
      file_note_failure();
      ::close(fd);
      return;
    }
    // Removed by hand while we waited: the lock that counts is on the file
    // at the name now.
    if (still_at_name(fd, UPDATE_LOCK_FILE)) {
      update_lock.fd = fd;
      return;
    }
    ::close(fd);
  }
}

void file_update_end() {
  if (update_lock.depth == 0 || --update_lock.depth > 0) return;
  if (update_lock.fd >= 0) ::close(update_lock.fd);
  update_lock.fd = -1;
}

bool file_update_held() { return update_lock.depth > 0 && update_lock.fd >= 0; }


// ---- Claims ----------------------------------------------------------------

namespace {

// The byte of the claims file that stands for `key`: inside the positive
// range of a file offset, however large the key.
struct flock claim_range(uint64_t key) {
  struct flock l = {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = static_cast<off_t>(key >> 2);
  l.l_len = 1;
  return l;
}

}  // namespace

int claim_take(ClaimFile& f, const std::string& name, uint64_t key) {
  claim_release(f);
  clear_failure();
  // As the update lock: a link at the name is refused, never removed, so
  // that every program claims on the one file that stays there.
  const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = ::open(name.c_str(), flags, 0666);
    if (fd < 0) {
      const int e = errno;
      struct stat st;
      if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return fail_because(name, "a symbolic link; not followed", 5);
      if (::lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail_because(name, kind_of(st.st_mode), 5);
      return fail_errno(name, e, 5);
    }
    if (keep_if_regular(name, fd) != 0) return 5;
    if (set_lock(fd, F_OFD_SETLK, claim_range(key)) != 0) {
      const int e = errno;
      ::close(fd);
      if (e == EAGAIN || e == EACCES) return HELD_ELSEWHERE;
      return fail_errno(name, e, 5);
    }
    // Removed by hand in between: the claim that counts is on the file at
    // the name now.
    if (still_at_name(fd, name)) {
      f.fd = fd;
      f.name = name;
      return 0;
    }
    ::close(fd);
  }
  return fail_because(name, "replaced again and again while being opened", 5);
}

void claim_release(ClaimFile& f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  f.name.clear();
}

long file_opens_so_far() { return opens_so_far; }

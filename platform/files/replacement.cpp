/*
 * Rewrites shared files whole: a temporary image is written and then renamed over the target, and
 * the programs that do this take turns through an operating-system lock on a separate lock file. A
 * Replacement needs begin, then any number of write_at calls, then commit or abort; begin first
 * aborts any unfinished image through name_beside. Temporary names are the target's name plus ".~"
 * and hex digits, the same shape is_temp_of recognizes for remove_stale_replacements. StoreLock
 * keeps a per-thread map from lock file to one open handle and a count, so nested acquisitions
 * share one system lock. One WriteFaults instance lets tests fail chosen steps.
 */
#include "platform/files/replacement.h"

#include <map>
#include <random>
#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace files {

namespace fs = std::filesystem;

namespace {

constexpr char kTempMark[] = ".~";
constexpr char kLockSuffix[] = ".LCK";

std::error_code fault(std::errc e) { return std::make_error_code(e); }

// Sixteen lowercase hex digits from a per-thread 64-bit generator, lowest nibble first: for v =
// 0x1f the suffix is ".~f1" followed by fourteen '0's.
std::string temp_suffix() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static const char digits[] = "0123456789abcdef";
  std::string s = kTempMark;
  std::uint64_t v = random();
  for (int i = 0; i < 16; ++i, v >>= 4) s += digits[v & 15];
  return s;
}

// At least one character must follow "<base>.~" and all must be 0-9 or a-f, so "x.csv.~" and
// "x.csv.~A1" do not match but "x.csv.~a1" does; any number of digits counts.
bool is_temp_of(const std::string& name, const std::string& base) {
  const std::string head = base + kTempMark;
  if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0) return false;
  for (std::size_t i = head.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

#ifndef _WIN32
// Must run right after the failing call, before anything else can change errno or the last error.
std::error_code last_error() { return {errno, std::generic_category()}; }
#else
std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }
#endif

}  // namespace

WriteFaults& write_faults() {
  static WriteFaults faults;
  return faults;
}

// A relative link target is taken from the link's own folder. The walk stops after 40 hops or at a
// link that cannot be read and returns the last path reached; a path that is not a link comes back
// unchanged.
fs::path resolve_links(const fs::path& path) {
  fs::path p = path;
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p;
}

// Lists the target's folder, or the current directory when it has none. A folder that cannot be
// listed removes nothing, and failed removals are ignored; a directory with a matching name is
// left alone.
void remove_stale_replacements(const fs::path& path) {
  const fs::path target = resolve_links(path);
  const std::string base = target.filename().string();
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!is_temp_of(it->path().filename().string(), base)) continue;
    std::error_code ignored;
    if (it->is_regular_file(ignored)) fs::remove(it->path(), ignored);
  }
}

// ---- Replacement ----------------------------------------------------------------

void Replacement::name_beside(const fs::path& path, bool durable) {
  // Closes and deletes any image left open by an earlier begin before its names are overwritten.
  abort();
  durable_ = durable;
  target_ = resolve_links(path);
  temp_ = target_;
  // The suffix goes on the resolved target, so the image lies in the same folder as the real file,
  // which a rename over it needs.
  temp_ += temp_suffix();
}

#ifndef _WIN32

std::error_code Replacement::begin(const fs::path& path, bool durable) {
  name_beside(path, durable);
  struct stat old {};
  const bool replacing = ::stat(target_.c_str(), &old) == 0;
  // Nobody else may read the new image before it has the old one's bits: a
  // store can hold passwords.
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
  if (fd_ < 0) {
    const std::error_code ec = last_error();
    // Cleared so that a later abort does not unlink a file this call never created.
    temp_.clear();
    return ec;
  }
  if (replacing) {
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
      // Not allowed to give the file away: keep at least its group.
      [[maybe_unused]] const int kept_group = ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
    }
    // The mode is set after the owner change, which can clear set-user-ID and set-group-ID bits;
    // failing here drops the image.
    if (::fchmod(fd_, old.st_mode & 07777) != 0) {
      const std::error_code ec = last_error();
      abort();
      return ec;
    }
  }
  return {};
}

std::error_code Replacement::write_at(std::uint64_t offset, const char* data, std::size_t n) {
  if (fd_ < 0) return fault(std::errc::bad_file_descriptor);
  WriteFaults& f = write_faults();
  // Every call raises the counter, so fail_write = 3 makes the third counted call fail before it
  // writes anything.
  if (++f.writes == f.fail_write) return fault(std::errc::no_space_on_device);
  while (n > 0) {
    // pwrite may write less than asked; data, n and offset advance by what it wrote until n is 0,
    // and the file position is never used.
    const ssize_t put = ::pwrite(fd_, data, n, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return last_error();
    if (put == 0) return fault(std::errc::no_space_on_device);
    data += put;
    n -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
  return {};
}

std::error_code Replacement::commit() {
  if (fd_ < 0) return fault(std::errc::bad_file_descriptor);
  const WriteFaults& f = write_faults();
  std::error_code ec;
  // The first failure is kept and later steps are skipped. Without durable_ no fsync happens
  // unless the test flag is set.
  if (f.fail_sync || (durable_ && ::fsync(fd_) != 0)) ec = f.fail_sync ? fault(std::errc::io_error) : last_error();
  // A file system that writes late (NFS, a quota) reports a failed write only here.
  const int closed = ::close(fd_);
  // The descriptor is gone after close whatever it returned, so it is never closed a second time.
  fd_ = -1;
  if (!ec && (f.fail_close || closed != 0)) ec = f.fail_close ? fault(std::errc::io_error) : last_error();
  if (!ec && (f.fail_rename || ::rename(temp_.c_str(), target_.c_str()) != 0)) {
    ec = f.fail_rename ? fault(std::errc::permission_denied) : last_error();
  }
  // The rename was not done, so the target is as it was and only the image is removed.
  if (ec) {
    ::unlink(temp_.c_str());
    temp_.clear();
    return ec;
  }
  temp_.clear();
  if (durable_) {
    // The rename itself reaches the disk with the folder.
    fs::path dir = target_.parent_path();
    if (dir.empty()) dir = ".";
    // A folder that cannot be opened or synced is not reported, because the rename has already
    // taken effect.
    const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
      ::fsync(d);
      ::close(d);
    }
  }
  return {};
}

// Calling it twice or after commit does nothing, since both fd_ and temp_ are reset.
void Replacement::abort() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

#else  // _WIN32

std::error_code Replacement::begin(const fs::path& path, bool durable) {
  name_beside(path, durable);
  // Share mode 0 keeps every other open out of the image while it is written, and CREATE_NEW fails
  // when the name exists. The old file's attributes are copied only in commit.
  HANDLE h = CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const std::error_code ec = last_error();
    temp_.clear();
    return ec;
  }
  handle_ = h;
  return {};
}

std::error_code Replacement::write_at(std::uint64_t offset, const char* data, std::size_t n) {
  if (!handle_) return fault(std::errc::bad_file_descriptor);
  WriteFaults& f = write_faults();
  if (++f.writes == f.fail_write) return fault(std::errc::no_space_on_device);
  while (n > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // At most 1 GiB per WriteFile keeps the count in a DWORD. The offset splits into 32-bit
    // halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    const DWORD part = static_cast<DWORD>(n > (1u << 30) ? (1u << 30) : n);
    DWORD put = 0;
    if (!WriteFile(static_cast<HANDLE>(handle_), data, part, &put, &at)) return last_error();
    if (put == 0) return fault(std::errc::no_space_on_device);
    data += put;
    n -= put;
    offset += put;
  }
  return {};
}

std::error_code Replacement::commit() {
  if (!handle_) return fault(std::errc::bad_file_descriptor);
  const WriteFaults& f = write_faults();
  std::error_code ec;
  if (f.fail_sync || (durable_ && !FlushFileBuffers(static_cast<HANDLE>(handle_)))) {
    ec = f.fail_sync ? fault(std::errc::io_error) : last_error();
  }
  const BOOL closed = CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  if (!ec && (f.fail_close || !closed)) ec = f.fail_close ? fault(std::errc::io_error) : last_error();
  if (!ec) {
    // The old file's attributes (read-only, hidden) go over to the new one.
    const DWORD attributes = GetFileAttributesW(target_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(temp_.c_str(), attributes);
  }
  // MOVEFILE_WRITE_THROUGH makes the move return only once it has been flushed, in place of the
  // folder sync done on POSIX.
  if (!ec && (f.fail_rename ||
              !MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))) {
    ec = f.fail_rename ? fault(std::errc::permission_denied) : last_error();
  }
  if (ec) {
    // A read-only attribute copied from the target would make DeleteFileW fail, so the attributes
    // are reset first.
    SetFileAttributesW(temp_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temp_.c_str());
    temp_.clear();
    return ec;
  }
  temp_.clear();
  return {};
}

void Replacement::abort() {
  if (handle_) {
    CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
  }
  if (!temp_.empty()) {
    DeleteFileW(temp_.c_str());
    temp_.clear();
  }
}

#endif

// ---- StoreLock ----------------------------------------------------------------

namespace {

// One system lock: the open lock file, and how many of this thread's StoreLock acquisitions share
// it.
struct Held {
#ifdef _WIN32
  HANDLE handle = INVALID_HANDLE_VALUE;
#else
  int fd = -1;
#endif
  int count = 0;
};

// Per thread: the locks this thread holds, by lock file. A lock released at
// the end of a thread after the map is gone finds none (the system drops it
// with the process).
thread_local bool held_locks_gone = false;

// The destructor marks the map gone, so held_locks returns null instead of reaching a destroyed
// thread_local during thread exit.
struct HeldLocks : std::map<std::string, Held> {
  ~HeldLocks() { held_locks_gone = true; }
};

HeldLocks* held_locks() {
  if (held_locks_gone) return nullptr;
  thread_local HeldLocks held;
  return &held;
}

// The lock's key and file: the resolved target made absolute and normalized, plus ".LCK", so links
// and other spellings of one file share a lock. When absolute fails, the relative form is used.
fs::path lock_path_of(const fs::path& path) {
  fs::path target = resolve_links(path);
  std::error_code ec;
  const fs::path absolute = fs::absolute(target, ec);
  fs::path p = (ec ? target : absolute).lexically_normal();
  p += kLockSuffix;
  return p;
}

}  // namespace

int StoreLock::acquire(const fs::path& path, std::chrono::milliseconds wait) {
  constexpr int kLocked = 32;
  constexpr int kDenied = 5;
  // A StoreLock that already holds a lock returns 0 without taking another, even when the path
  // differs.
  if (held()) return 0;
  const fs::path lock = lock_path_of(path);
  const std::string key = lock.string();
  HeldLocks* locks = held_locks();
  if (!locks) return kDenied;
  auto& all = *locks;
  // Already held by this thread: only the count rises, with no system call and no wait.
  if (auto it = all.find(key); it != all.end()) {
    ++it->second.count;
    key_ = key;
    return 0;
  }
  Held h;
  const auto deadline = std::chrono::steady_clock::now() + wait;
#ifndef _WIN32
  // Not through a link (it could make this program create a file elsewhere),
  // and never waiting to open a FIFO put there.
  h.fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  // A read-only open for a lock file the user may not write; flock needs no write access.
  if (h.fd < 0) h.fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (h.fd < 0) {
    std::error_code ec;
    // A folder that takes no new file (or is not there): nothing can be
    // replaced there either, and the open reports what is wrong.
    if (!fs::exists(fs::symlink_status(lock, ec))) return 0;
    return kDenied;
  }
  for (;;) {
    // Polls a non-blocking lock every 10 ms until the deadline. A zero wait still tries once, and
    // EINTR is retried like a busy lock.
    if (::flock(h.fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      ::close(h.fd);
      return kDenied;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(h.fd);
      return kLocked;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
#else
  // Full sharing lets every program open the lock file; the exclusion comes from LockFileEx on its
  // first byte, not from the open.
  h.handle = CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h.handle == INVALID_HANDLE_VALUE) {
    std::error_code ec;
    if (!fs::exists(lock, ec)) return 0;
    return kDenied;
  }
  for (;;) {
    OVERLAPPED at{};
    // Any error other than a lock violation gives 5 at once; a violation still present at the
    // deadline gives 32.
    if (LockFileEx(h.handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) break;
    const DWORD e = GetLastError();
    if (e != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= deadline) {
      CloseHandle(h.handle);
      return e == ERROR_LOCK_VIOLATION ? kLocked : kDenied;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
#endif
  h.count = 1;
  all.emplace(key, h);
  key_ = key;
  return 0;
}

// The system lock is released and the file closed only when this thread's count reaches 0. key_ is
// cleared before that check, so held() is false afterwards in every case.
void StoreLock::release() {
  if (!held()) return;
  HeldLocks* locks = held_locks();
  // During thread exit the map is already gone, so only this object's key is dropped.
  if (!locks) {
    key_.clear();
    return;
  }
  auto& all = *locks;
  const auto it = all.find(key_);
  key_.clear();
  if (it == all.end() || --it->second.count > 0) return;
#ifndef _WIN32
  ::flock(it->second.fd, LOCK_UN);
  ::close(it->second.fd);
#else
  OVERLAPPED at{};
  UnlockFileEx(it->second.handle, 0, 1, 0, &at);
  CloseHandle(it->second.handle);
#endif
  all.erase(it);
}

}  // namespace files

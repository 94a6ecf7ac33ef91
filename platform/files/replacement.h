// Files that several programs share and that are rewritten whole: a new image
// is written beside the file and renamed over it, and a lock beside the file
// orders the programs that use it.
//
// Replacement: the new image goes into a temporary file next to the real
// file (a symbolic link is followed, so the link stays and its target is
// replaced); the temporary file takes the old file's permission bits (and its
// owner and group where the process may set them) before any byte is written.
// commit() writes what is buffered, flushes the file to the disk, closes it,
// renames it over the old file and flushes the folder; any failure removes
// the temporary file and leaves the old file as it was. A hard link is split:
// the name written gets the new image, the other names keep the old one.
//
// StoreLock: an exclusive lock of the operating system (flock on POSIX,
// LockFileEx on Windows) on "<file>.LCK" beside the real file. The rename
// replaces the file itself, so only a file that is never replaced can carry
// the lock. The system drops it when the holder ends, however it ends, so a
// lock file left behind never counts as held. Acquisitions of one file by the
// same thread nest and share one lock.
//
// WriteFaults: a seam for tests that makes a chosen write, the flush, the
// close or the rename of the next replacements fail as a full disk would.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace files {

// How long a program waits for another one's lock before it gives up.
inline constexpr std::chrono::milliseconds kLockWait{5000};

// The file a path stands for: symbolic links followed to the end (a link to
// a missing file gives the missing file).
std::filesystem::path resolve_links(const std::filesystem::path& path);

class Replacement {
 public:
  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement() { abort(); }

  // Creates the temporary file for a new image of `path`. `durable`: commit()
  // flushes the file and its folder to the disk.
  std::error_code begin(const std::filesystem::path& path, bool durable = true);
  // Writes n bytes at `offset` of the new image.
  std::error_code write_at(std::uint64_t offset, const char* data, std::size_t n);
  std::error_code commit();
  // Drops the new image (nothing happens after a commit).
  void abort();

  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temporary() const { return temp_; }

 private:
  // The target (links followed) and a fresh temporary name beside it.
  void name_beside(const std::filesystem::path& path, bool durable);

#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool durable_ = true;
  std::filesystem::path target_;
  std::filesystem::path temp_;
};

// Removes the temporary files that replacements of `path` left behind (a
// program killed while it wrote). Only safe while holding the file's lock.
void remove_stale_replacements(const std::filesystem::path& path);

class StoreLock {
 public:
  StoreLock() = default;
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  ~StoreLock() { release(); }

  // Takes the lock of `path`, polling for at most `wait` while another
  // program holds it: 0, 32 (File Is Already Locked) when the wait ran out,
  // 5 when the lock file cannot be opened. A folder where the lock file
  // cannot be created is left unlocked (0): nothing can be written there.
  int acquire(const std::filesystem::path& path, std::chrono::milliseconds wait = kLockWait);
  void release();
  bool held() const { return !key_.empty(); }

 private:
  std::string key_;  // the lock file, while held
};

struct WriteFaults {
  std::uint64_t writes = 0;      // writes of replacements so far
  std::uint64_t fail_write = 0;  // the write (counted in `writes`, 1-based) that fails; 0 none
  bool fail_sync = false;
  bool fail_close = false;
  bool fail_rename = false;
};
WriteFaults& write_faults();

}  // namespace files

#include "platform/files/os_file.h"

#include <string>

#include "platform/files/dos_file.h"
#include "platform/files/errors.h"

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

namespace files::os {

namespace {

// A full disk or a used-up quota. The runtime has no number of its own for
// it (its Access Denied would name another cause), so it is a File System
// Error whose text says the disk is full.
bool disk_full(const std::error_code& ec) {
  if (ec == std::errc::no_space_on_device) return true;
#ifdef _WIN32
  return ec.value() == ERROR_DISK_FULL || ec.value() == ERROR_HANDLE_DISK_FULL;
#else
  return ec.value() == EDQUOT &&
         (ec.category() == std::generic_category() || ec.category() == std::system_category());
#endif
}

}  // namespace

int error_number(const std::error_code& ec, const std::filesystem::path& path) {
  if (disk_full(ec)) return kFileSystemError;
  if (ec == std::errc::no_such_file_or_directory) {
    // A missing directory on the way is the runtime's "Path Not Found".
    std::error_code ignored;
    std::filesystem::path parent = path.parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, ignored)) return kPathNotFound;
    return kFileNotFound;
  }
  if (ec == std::errc::not_a_directory) return kPathNotFound;
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
      ec == std::errc::read_only_file_system || ec == std::errc::is_a_directory || ec == std::errc::resource_unavailable_try_again ||
      ec == std::errc::device_or_resource_busy || ec == std::errc::text_file_busy)
    return kAccessDenied;
  if (ec == std::errc::too_many_files_open || ec == std::errc::too_many_files_open_in_system)
    return kTooManyOpenFiles;
  if (ec == std::errc::filename_too_long || ec == std::errc::invalid_argument) return kInvalidFilename;
  if (ec == std::errc::not_enough_memory) return kInsufficientMemory;
#ifdef _WIN32
  switch (ec.value()) {
    case ERROR_FILE_NOT_FOUND: return kFileNotFound;
    case ERROR_PATH_NOT_FOUND: return kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return kAccessDenied;
    case ERROR_INVALID_DRIVE: return kInvalidDrive;
    case ERROR_INVALID_NAME: return kInvalidFilename;
    default: break;
  }
#endif
  return kFileSystemError;
}

int post_error(const std::error_code& ec, const std::filesystem::path& path) {
  int code = error_number(ec, path);
  if (code == kFileSystemError) {
    set_driver_error(code, std::to_string(ec.value()), disk_full(ec) ? "Disk full (" + ec.message() + ")" : ec.message());
  } else {
    set_error(code);
  }
  return code;
}

#ifdef _WIN32

std::error_code File::open(const std::filesystem::path& path, int access_mode) {
  close();
  int access = access_mode & 0x0F, share = access_mode & 0xF0;
  DWORD desired = access == 0 ? GENERIC_READ : access == 1 ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE;
  DWORD sharing = share == 0x10   ? 0
                  : share == 0x20 ? FILE_SHARE_READ
                  : share == 0x30 ? FILE_SHARE_WRITE
                                  : FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE h = CreateFileW(path.c_str(), desired, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {static_cast<int>(GetLastError()), std::system_category()};
  handle_ = h;
  writable_ = access != 0;
  return {};
}

std::error_code File::append(const char* data, std::size_t n) {
  HANDLE h = static_cast<HANDLE>(handle_);
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(h, zero, nullptr, FILE_END)) return {static_cast<int>(GetLastError()), std::system_category()};
  while (n > 0) {
    DWORD chunk = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n), written = 0;
    if (!WriteFile(h, data, chunk, &written, nullptr)) return {static_cast<int>(GetLastError()), std::system_category()};
    data += written;
    n -= written;
  }
  return {};
}

std::error_code File::close() {
  if (!handle_) return {};
  BOOL ok = CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  writable_ = false;
  if (!ok) return {static_cast<int>(GetLastError()), std::system_category()};
  return {};
}

bool File::is_open() const { return handle_ != nullptr; }

namespace {

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }
std::error_code refused() { return {ERROR_ACCESS_DENIED, std::system_category()}; }

std::error_code handle_identity(HANDLE h, FileIdentity& out) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return last_error();
  out.known = true;
  out.device = info.dwVolumeSerialNumber;
  out.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  out.length = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return {};
}

// A name that exists as something other than a file (or a link to one) is
// not ours to replace: a folder, a device.
bool not_a_file(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0;
}

}  // namespace

std::error_code File::identity(FileIdentity& out) const {
  out = {};
  return handle_identity(static_cast<HANDLE>(handle_), out);
}

std::error_code create_empty(const std::filesystem::path& path, FileIdentity& created) {
  created = {};
  if (not_a_file(path)) return refused();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  // A device reached by its reserved name (NUL, COM1 ...) opens as one.
  std::error_code ec = GetFileType(h) == FILE_TYPE_DISK ? handle_identity(h, created) : refused();
  CloseHandle(h);
  if (ec) created = {};
  return ec;
}

std::error_code remove_file(const std::filesystem::path& path) {
  if (not_a_file(path)) return refused();
  if (!DeleteFileW(path.c_str())) return last_error();
  return {};
}

#else

namespace {
std::error_code last_error() { return {errno, std::generic_category()}; }
}  // namespace

std::error_code File::open(const std::filesystem::path& path, int access_mode) {
  close();
  int access = access_mode & 0x0F, share = access_mode & 0xF0;
  // Every write appends, so a writable handle is opened for appending: no seek
  // to the end before each write.
  // Non-blocking: a FIFO under the name would otherwise hold the open until
  // a reader comes (regular files ignore the flag).
  int flags = (access == 0 ? O_RDONLY : (access == 1 ? O_WRONLY : O_RDWR) | O_APPEND) | O_CLOEXEC | O_NONBLOCK;
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return last_error();
  // Sharing as far as POSIX goes: advisory whole-file locks. A denying open
  // holds the lock alone; one that denies nothing shares it.
  int lock = (share == 0x40 ? LOCK_SH : LOCK_EX) | LOCK_NB;
  if (::flock(fd, lock) != 0) {
    std::error_code ec = last_error();
    ::close(fd);
    return ec == std::errc::operation_would_block ? std::make_error_code(std::errc::permission_denied) : ec;
  }
  fd_ = fd;
  writable_ = access != 0;
  return {};
}

std::error_code File::append(const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t written = ::write(fd_, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    data += written;
    n -= static_cast<std::size_t>(written);
  }
  return {};
}

std::error_code File::close() {
  if (fd_ < 0) return {};
  int rc = ::close(fd_);
  fd_ = -1;
  writable_ = false;
  if (rc != 0) return last_error();
  return {};
}

bool File::is_open() const { return fd_ >= 0; }

namespace {

std::error_code refused() { return std::make_error_code(std::errc::permission_denied); }

void identity_of(const struct stat& st, FileIdentity& out) {
  out.known = true;
  out.device = static_cast<std::uint64_t>(st.st_dev);
  out.file = static_cast<std::uint64_t>(st.st_ino);
  out.length = static_cast<std::uint64_t>(st.st_size);
}

// What the name stands for now. A link counts as what it leads to; a link
// that leads nowhere is no file (creating through it would make a file
// wherever it points).
std::error_code look_up(const std::filesystem::path& path, struct stat& st) {
  if (::stat(path.c_str(), &st) == 0) return {};
  std::error_code ec = last_error();
  struct stat link {};
  if (ec == std::errc::no_such_file_or_directory && ::lstat(path.c_str(), &link) == 0) return refused();
  return ec;
}

// Opens an existing regular file (never anything else, and never waiting)
// and takes the whole-file lock that every other open of it would need:
// Windows refuses to truncate or delete a file that is open elsewhere, and
// the lock tells us so here. Held until the descriptor closes, so no other
// open slips in between the check and what follows it.
std::error_code open_alone(const std::filesystem::path& path, int flags, int& fd) {
  fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return last_error();
  struct stat st {};
  std::error_code ec;
  if (::fstat(fd, &st) != 0) {
    ec = last_error();
  } else if (!S_ISREG(st.st_mode)) {
    ec = refused();
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ec = errno == EWOULDBLOCK ? refused() : last_error();
  }
  if (ec) {
    ::close(fd);
    fd = -1;
  }
  return ec;
}

}  // namespace

std::error_code File::identity(FileIdentity& out) const {
  out = {};
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return last_error();
  identity_of(st, out);
  return {};
}

std::error_code create_empty(const std::filesystem::path& path, FileIdentity& created) {
  created = {};
  struct stat st {};
  std::error_code ec = look_up(path, st);
  int flags = O_WRONLY;
  if (ec == std::errc::no_such_file_or_directory) {
    // A new file, and only that: should a link or anything else take the
    // name meanwhile, the create fails rather than follows it.
    flags |= O_CREAT | O_EXCL;
  } else if (ec) {
    return ec;
  } else if (!S_ISREG(st.st_mode)) {
    return refused();
  }
  int fd = -1;
  if ((ec = open_alone(path, flags, fd))) return ec == std::errc::file_exists ? refused() : ec;
  if (::ftruncate(fd, 0) != 0 || ::fstat(fd, &st) != 0) {
    ec = last_error();
  } else {
    identity_of(st, created);
  }
  ::close(fd);
  return ec;
}

std::error_code remove_file(const std::filesystem::path& path) {
  struct stat st {};
  if (std::error_code ec = look_up(path, st)) return ec;
  if (!S_ISREG(st.st_mode)) return refused();
  int fd = -1;
  if (std::error_code ec = open_alone(path, O_RDONLY, fd)) return ec;
  // unlink never removes a directory, whatever took the name meanwhile.
  std::error_code ec;
  if (::unlink(path.c_str()) != 0) ec = last_error();
  ::close(fd);
  return ec;
}

#endif

}  // namespace files::os

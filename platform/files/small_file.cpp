#include "platform/files/small_file.h"

#ifdef _WIN32
#include <fstream>
#include <iterator>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace files {

#ifdef _WIN32

SmallFile read_small_file(const std::filesystem::path& path, std::size_t max_bytes, std::string& bytes) {
  bytes.clear();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return SmallFile::Absent;
  if (ec || status.type() != std::filesystem::file_type::regular) return SmallFile::Refused;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > max_bytes) return SmallFile::Refused;
  std::ifstream in(path, std::ios::binary);
  if (!in) return SmallFile::Refused;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (bytes.size() > max_bytes) {
    bytes.clear();
    return SmallFile::Refused;
  }
  return SmallFile::Read;
}

bool write_small_file(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ec;
  const auto type = std::filesystem::symlink_status(path, ec).type();
  if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

#else

SmallFile read_small_file(const std::filesystem::path& path, std::size_t max_bytes, std::string& bytes) {
  bytes.clear();
  // Non-blocking, so that a FIFO's open returns at once; its status then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? SmallFile::Absent : SmallFile::Refused;
  struct stat st {};
  SmallFile r = SmallFile::Refused;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= max_bytes) {
    // The size may change under us: read at most one byte past the bound to see it.
    bytes.resize(max_bytes + 1);
    std::size_t got = 0;
    for (;;) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        r = n == 0 ? SmallFile::Read : SmallFile::Refused;
        break;
      }
      got += static_cast<std::size_t>(n);
      if (got > max_bytes) break;
    }
    bytes.resize(r == SmallFile::Read ? got : 0);
  }
  ::close(fd);
  return r;
}

bool write_small_file(const std::filesystem::path& path, const std::string& bytes) {
  // Opened without truncating, so that what is found there is looked at
  // before anything of it is lost; never through a link, which could make
  // this write replace another file of the user's.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  return ok;
}

#endif

}  // namespace files

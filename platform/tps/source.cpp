/*
 * Implements the reads of the three sources. The file source serves reads from a window of the
 * file read in one go. The memory source copies from its bytes. The deciphering source widens each
 * read to whole cipher blocks, reads them from the inner source and deciphers them in place.
 */
#include "platform/tps/source.h"

#include <algorithm>
#include <cstring>

namespace tps {

// Reopening resets the stream's error state and drops the window; the size comes from seeking to
// the end.
bool FileSource::open(const std::filesystem::path& path) {
  in_.close();
  in_.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  in_.open(path, std::ios::binary);
  if (!in_) return false;
  in_.seekg(0, std::ios::end);
  const auto end = in_.tellg();
  if (end < 0) return false;
  size_ = static_cast<std::uint64_t>(end);
  window_.clear();
  window_at_ = 0;
  return true;
}

bool FileSource::read_file(std::uint64_t offset, std::size_t n, char* out) {
  // A previous short read leaves the stream at end of file with its fail state set, which would
  // make the seek and read fail; clear() comes first.
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(offset));
  in_.read(out, static_cast<std::streamsize>(n));
  return static_cast<std::size_t>(in_.gcount()) == n;
}

bool FileSource::read(std::uint64_t offset, std::size_t n, void* out) {
  if (offset > size_ || n > size_ - offset) return false;
  if (n == 0) return true;
  // The request must lie wholly inside the current window to be served from it.
  if (offset < window_at_ || offset - window_at_ > window_.size() || n > window_.size() - (offset - window_at_)) {
    if (n >= kWindow) return read_file(offset, n, static_cast<char*>(out));
    // Reading backwards (PREVIOUS), the window ends at the bytes asked for,
    // so that the pages before them come from it too.
    const bool backwards = !window_.empty() && offset < window_at_;
    const std::uint64_t end = backwards ? offset + n : std::min<std::uint64_t>(size_, offset + kWindow);
    // Backwards, the window ends at the request's end. A request at 300000 of 100 bytes gives end
    // 300100 and a window from 169028, clamped to 0 near the start.
    window_at_ = backwards && end > kWindow ? end - kWindow : (backwards ? 0 : offset);
    window_.resize(static_cast<std::size_t>(end - window_at_));
    if (!read_file(window_at_, window_.size(), window_.data())) {
      window_.clear();  // a file cut short since it was opened
      return false;
    }
  }
  std::memcpy(out, window_.data() + (offset - window_at_), n);
  return true;
}

bool MemorySource::read(std::uint64_t offset, std::size_t n, void* out) {
  if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
  if (n != 0) std::memcpy(out, bytes_.data() + offset, n);
  return true;
}

bool DecryptingSource::read(std::uint64_t offset, std::size_t n, void* out) {
  const std::uint64_t total = size();
  if (offset > total || n > total - offset) return false;
  if (n == 0) return true;
  // Rounds the start down and the end up to block boundaries, since a block can only be deciphered
  // whole; the asked-for bytes are then cut out of the deciphered span.
  const std::uint64_t first = offset / kCryptBlock * kCryptBlock;
  const std::uint64_t last = (offset + n + kCryptBlock - 1) / kCryptBlock * kCryptBlock;
  const std::size_t span = static_cast<std::size_t>(last - first);
  scratch_.resize(span);
  auto* bytes = reinterpret_cast<unsigned char*>(scratch_.data());
  if (!inner_->read(first, span, bytes)) return false;
  for (std::size_t at = 0; at < span; at += kCryptBlock) decrypt_block(bytes + at, key_);
  std::memcpy(out, bytes + (offset - first), n);
  return true;
}

}  // namespace tps

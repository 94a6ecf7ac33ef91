// A small text file read and written whole, as a settings file is: only a
// regular file (a link to one counts for reading) up to a bound is read; a FIFO, a
// device, a folder or a file past the bound is neither read nor written, and
// nothing here ever waits for a writer or a reader at the other end.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace files {

enum class SmallFile {
  Absent,   // no such file: it may be made
  Read,     // a regular file within the bound, read whole
  Refused,  // anything else: leave it alone
};

SmallFile read_small_file(const std::filesystem::path& path, std::size_t max_bytes, std::string& bytes);

// Replaces the file's contents, or makes it; only a regular file (or none)
// is written, and never through a link. False when it was not written whole.
bool write_small_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace files

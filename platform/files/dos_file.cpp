#include "platform/files/dos_file.h"

#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/files/errors.h"
#include "platform/files/os_file.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"

namespace files {

namespace {

int done() {
  clear_error();
  return kNoError;
}

int fail(int code) {
  set_error(code);
  return code;
}

}  // namespace

DosFile::DosFile(NameSource name)
    : name_(std::move(name)), record_(new char[kRecordSize]), file_(std::make_unique<os::File>()) {
  std::memset(record_.get(), ' ', kRecordSize);
}

DosFile::~DosFile() = default;

// The file the name variable holds now; an empty name is no file at all.
const std::filesystem::path* DosFile::named_path() {
  std::string n = name_ ? name_() : std::string();
  if (n != last_name_ || last_path_.empty()) {
    last_path_ = os_path(n);
    last_name_ = std::move(n);
  }
  if (last_path_.empty()) {
    set_error(kFileNotFound);
    return nullptr;
  }
  return &last_path_;
}

bool DosFile::is_open() const { return file_->is_open(); }

int DosFile::remove() {
  if (is_open()) return fail(kFileAlreadyOpen);
  const std::filesystem::path* named = named_path();
  if (!named) return error_code();
  const std::filesystem::path& p = *named;
  if (std::error_code ec = os::remove_file(p)) return os::post_error(ec, p);
  return done();
}

int DosFile::create() {
  if (is_open()) return fail(kFileAlreadyOpen);
  identity_ = {};
  const std::filesystem::path* named = named_path();
  if (!named) return error_code();
  const std::filesystem::path& p = *named;
  if (std::error_code ec = os::create_empty(p, identity_)) {
    identity_ = {};
    return os::post_error(ec, p);
  }
  return done();
}

int DosFile::open(int access_mode) {
  if (is_open()) return fail(kFileAlreadyOpen);
  identity_ = {};
  const std::filesystem::path* named = named_path();
  if (!named) return error_code();
  const std::filesystem::path& p = *named;
  // Opening a directory for writing fails by itself; only a read-only open
  // would succeed on it, so only that one pays for asking (an export opens
  // its output for every write).
  std::error_code ignored;
  if ((access_mode & 0x0F) == 0 && std::filesystem::is_directory(p, ignored)) return fail(kAccessDenied);
  if (std::error_code ec = file_->open(p, access_mode)) return os::post_error(ec, p);
  // The identity is asked of the open handle, never of the name again, so it
  // is the file this OPEN reached even if the name changes hands meanwhile.
  if (file_->identity(identity_)) identity_ = {};
  return done();
}

int DosFile::add(std::size_t n) {
  if (!is_open()) return fail(kFileNotOpen);
  if (!file_->writable()) return fail(kAccessDenied);
  if (n > kRecordSize) return fail(kInvalidNumberOfParameters);
  if (std::error_code ec = file_->append(record_.get(), n)) return os::post_error(ec, {});
  return done();
}

int DosFile::close() {
  if (!is_open()) return fail(kFileNotOpen);
  if (std::error_code ec = file_->close()) return os::post_error(ec, {});
  return done();
}

}  // namespace files

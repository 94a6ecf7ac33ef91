/*
 * Keeps one TopSpeed file's tables in memory behind a record-at-a-time interface. open takes the
 * file lock, reads the file whole and builds each table's rows, MEMO and BLOB values and sorted
 * key sets. add, put and erase change the selected table in memory, then rewrite the whole file
 * through FileBuilder, either at once or, with deferred writes, at flush or close. Before each
 * operation sync flushes other dirty tables of this thread on the same file, then rereads when a
 * thread-local write counter or the file's stamp, change counter and length show a change.
 * Browsing state (order, position pair, start and inclusive flags) is shared by next, previous,
 * position and reset, and rows kept at close serve a reopen of the unchanged file.
 */
#include "platform/tps/keyed_table.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/files/errors.h"
#include "platform/files/replacement.h"
#include "platform/tps/bytes.h"
#include "platform/tps/file_builder.h"
#include "platform/tps/format.h"
#include "platform/tps/keys.h"
#include "platform/tps/source.h"
#include "platform/tps/table_read.h"
#include "platform/tps/tps_file.h"

namespace tps {

namespace {

// Driver code reported with kFileSystemError whenever FileBuilder::write fails.
constexpr char kWriteFault[] = "TPS-WRITE";

// Whether this process may write the file (its permission bits and the
// file system; a root process may write any file).
bool writable(const std::filesystem::path& path);

// Only ASCII a to z change; every other byte is kept, so "Orders" and "ORDERS" compare equal but
// accented letters still differ by case.
std::string upper_ascii(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return u;
}

// The field types auto_number accepts; any other type makes it fail with kFunctionNotSupported.
bool is_integer(std::uint8_t type) {
  return type == format::kTypeByte || type == format::kTypeShort || type == format::kTypeUShort ||
         type == format::kTypeLong || type == format::kTypeULong;
}

// Only SHORT and LONG are sign-extended by read_integer; BYTE, USHORT and ULONG are read as
// unsigned.
bool is_signed(std::uint8_t type) {
  return type == format::kTypeShort || type == format::kTypeLong;
}

// Reads at most the first 4 bytes of the field, little-endian, then sign-extends signed types.
// Example: a SHORT holding FF FF gives v = 0xFFFF, bit 15 set, so 0xFFFF - 0x10000 = -1; the same
// bytes as a USHORT give 65535.
std::int64_t read_integer(const FieldDef& f, std::string_view record) {
  const std::size_t n = std::min<std::size_t>(f.length, 4);
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    v |= static_cast<std::uint64_t>(static_cast<unsigned char>(record[f.offset + i])) << (8 * i);
  }
  // The n > 0 test keeps a zero-length field from shifting by a negative amount.
  if (is_signed(f.type) && n > 0 && (v >> (8 * n - 1)) & 1) {
    return static_cast<std::int64_t>(v) - (std::int64_t{1} << (8 * n));
  }
  return static_cast<std::int64_t>(v);
}

// A rewrite builds the whole file in memory. Left to its defaults, the C
// library returns those large blocks to the system after every write, and the
// next write pays a page fault for each page again: on a virtual machine the
// greater part of a save. Freed memory is kept for reuse instead.
void keep_freed_memory() {
#if defined(__GLIBC__)
  // The static initializer runs once per process, so the thresholds are set once: blocks below 64
  // MiB come from the heap instead of separate mappings, and free heap top is handed back only
  // when it exceeds 256 MiB.
  static const bool once = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
  }();
  (void)once;
#endif
}

// Prefers the builder's own message; when it gave none, the message names the path that could not
// be replaced. The caller returns the code this gives.
int write_failed(const FileBuilder& builder, const std::filesystem::path& path) {
  const std::string why = builder.error().empty() ? "cannot replace " + path.string()
                                                   : builder.error();
  files::set_driver_error(files::kFileSystemError, kWriteFault, why);
  return files::kFileSystemError;
}

// The tables of this thread that are open, and per file the number of times
// one of them has written it: a table that has seen fewer writes than there
// were rereads the file.
// A table destroyed at thread end after the registry is gone finds none.
thread_local bool registry_gone = false;

// open is the list sync walks to flush other tables of this thread on the same file; writes
// counts, per file identity, the saves made by any table of this thread. The destructor sets
// registry_gone so that lookups during thread teardown return null instead of touching a destroyed
// object.
struct Registry {
  std::vector<KeyedTable*> open;
  std::map<std::filesystem::path, std::uint64_t> writes;
  ~Registry() { registry_gone = true; }
};

// The function-local thread_local is built on first use in each thread, so each thread has its own
// list and counters.
Registry* registry() {
  if (registry_gone) return nullptr;
  thread_local Registry r;
  return &r;
}

// operator[] adds a zero counter for a file not yet written, so a table loading such a file
// records generation 0 and later matches it.
std::uint64_t* writes_of(const std::filesystem::path& identity) {
  Registry* r = registry();
  return r ? &r->writes[identity] : nullptr;
}

// Paths that differ only by being relative or by . and .. parts give the same identity; links are
// not resolved. If absolute fails, the given path is normalized instead.
std::filesystem::path identity_of(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) p = path;
  return p.lexically_normal();
}

}  // namespace

// An open table is closed first, so deferred changes are flushed and the lock released before it
// leaves the registry.
KeyedTable::~KeyedTable() {
  if (open_) close();
  delist();
}

// The find keeps each table in the list once, however often enlist is called.
void KeyedTable::enlist() {
  Registry* r = registry();
  if (!r) return;
  auto& open = r->open;
  if (std::find(open.begin(), open.end(), this) == open.end()) open.push_back(this);
}

void KeyedTable::delist() {
  Registry* r = registry();
  if (!r) return;
  auto& open = r->open;
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

// Stores the shape open checks the file against; while closed, the record buffer and blobs are
// reset to this shape at once.
void KeyedTable::declare(TableDef def) {
  declaration_ = std::move(def);
  declared_ = true;
  if (!open_) clear();
}

// Without a declaration every file matches. Otherwise the record length, the counts of fields,
// memos and keys, each field's type, offset and length, and each key's components and flags must
// all agree; names are not compared.
bool KeyedTable::matches_declaration() const {
  if (!declared_) return true;
  const TableDef& d = table().def;
  if (d.record_length != declaration_.record_length || d.fields.size() != declaration_.fields.size() ||
      d.memos.size() != declaration_.memos.size() || d.keys.size() != declaration_.keys.size()) {
    return false;
  }
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    const FieldDef& a = d.fields[i];
    const FieldDef& b = declaration_.fields[i];
    if (a.type != b.type || a.offset != b.offset || a.length != b.length) return false;
  }
  for (std::size_t k = 0; k < d.keys.size(); ++k) {
    if (d.keys[k].components != declaration_.keys[k].components ||
        d.keys[k].flags != declaration_.keys[k].flags) {
      return false;
    }
  }
  return true;
}

// Turning deferral off writes any pending changes now and returns flush's code.
int KeyedTable::defer_writes(bool on) {
  defer_ = on;
  return on ? 0 : flush();
}

int KeyedTable::flush() {
  // dirty_ is cleared only after a successful save, so a failed flush leaves the changes pending
  // for the next flush or close.
  if (!dirty_) return 0;
  if (const int rc = save(); rc != 0) return rc;
  dirty_ = false;
  return 0;
}

// With deferral on, a change is only marked for a later flush; otherwise the whole file is
// rewritten now.
int KeyedTable::commit() {
  if (defer_) {
    dirty_ = true;
    return 0;
  }
  return save();
}

// Sets its own driver error with the sizes, which is why read_whole passes kFileSystemError back
// without calling done.
int KeyedTable::too_large(std::uint64_t size) const {
  if (size <= size_limit_) return 0;
  files::set_driver_error(files::kFileSystemError, "TPS-SIZE",
                          "the file holds " + std::to_string(size) + " bytes, more than the " +
                              std::to_string(size_limit_) + " such a table can have");
  return files::kFileSystemError;
}

// Every public result passes through here so the error state follows the last code: 0 clears it,
// anything else sets it.
int KeyedTable::done(int code) const {
  if (code == 0) {
    files::clear_error();
  } else {
    files::set_error(code);
  }
  return code;
}

int KeyedTable::create(const std::filesystem::path& path, const TableDef& def, std::string name,
                       bool keep_existing) {
  // The lock is held only while this function runs; the new file holds one empty table and is
  // written durably.
  files::StoreLock lock;
  if (const int rc = lock.acquire(path); rc != 0) return done(rc);
  std::error_code ec;
  // Another program may have created it since this one looked.
  if (keep_existing && std::filesystem::exists(path, ec)) return done(0);
  // A builder with a table and no rows writes a file with an empty table of the given definition.
  FileBuilder builder;
  builder.add_table(def, std::move(name));
  if (!builder.write(path, true)) return write_failed(builder, path);
  // Whatever a table kept of the file before is no longer its content.
  if (std::uint64_t* w = writes_of(identity_of(path))) ++*w;
  return done(0);
}

int KeyedTable::open(const std::filesystem::path& path, std::string_view table) {
  // A second open is refused before any lock is taken; if open_locked fails, the lock is released
  // so a failed open holds nothing.
  if (open_) return done(files::kFileAlreadyOpen);
  // From here to close() no other program changes the file: what is read
  // now is what every change of this use starts from.
  if (const int rc = lock_.acquire(path); rc != 0) return done(rc);
  const int rc = open_locked(path, table);
  if (rc != 0) lock_.release();
  return rc;
}

int KeyedTable::open_locked(const std::filesystem::path& path, std::string_view table) {
  std::error_code ec;
  // Stale replacement images are cleared only while this table holds the lock.
  if (lock_.held()) files::remove_stale_replacements(path);
  if (!std::filesystem::is_regular_file(path, ec)) {
    // A directory of that name cannot be opened as a file, as on Windows.
    return done(std::filesystem::exists(path, ec) ? files::kAccessDenied : files::kFileNotFound);
  }
  // Opened to be changed, as the driver opens it: a file the user may not
  // write is refused, never replaced behind the user's back.
  if (!writable(path)) return done(files::kAccessDenied);
  // The identity is both the key of the thread's write counter and what decides whether kept rows
  // belong to this file.
  const std::filesystem::path identity = identity_of(path);
  // The rows kept from the last close serve when the file is as it was left.
  const bool reuse =
      kept_ && identity == identity_ && table == wanted_table_ && probe() == OnDisk::Unchanged;
  // kept_ is cleared before load, so rows of a failed load are never taken for reusable ones.
  kept_ = false;
  path_ = path;
  identity_ = identity;
  wanted_table_ = std::string(table);
  if (!reuse) {
    if (const int rc = load(); rc != 0) return rc;
  }
  // On a mismatch the loaded rows are dropped and the table stays closed; open then releases the
  // lock.
  if (!matches_declaration()) {
    tables_.clear();
    return done(files::kInvalidRecordDeclaration);
  }
  open_ = true;
  dirty_ = false;
  enlist();
  // OPEN leaves a declared record buffer alone, as the driver does.
  if (!declared_ || buffer_.size() != tables_[selected_].def.record_length) {
    clear();
  } else {
    blobs_.resize(tables_[selected_].def.memos.size());
  }
  // Record number 0 means no current record; set() starts physical order from the beginning.
  current_ = 0;
  set();
  return done(0);
}

int KeyedTable::close() {
  if (!open_) return done(files::kFileNotOpen);
  // Even when the flush fails, the table is closed and the lock released; its code is returned and
  // the rows are dropped, since they no longer match the file.
  const int rc = flush();
  open_ = false;
  dirty_ = false;
  delist();
  lock_.release();
  // The rows stay in memory, so that opening the unchanged file again costs
  // no reading; rows the file does not hold are dropped.
  kept_ = rc == 0;
  if (!kept_) tables_.clear();
  current_ = 0;
  return rc != 0 ? rc : done(0);
}

#ifndef _WIN32
namespace {

// The modification time to the nanosecond plus the size; probe treats any difference as a change.
KeyedTable::FileStamp stamp_of(const struct stat& st) {
  KeyedTable::FileStamp stamp;
  stamp.seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  stamp.nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  return stamp;
}

// Reads n bytes from `offset`, going on after a short read.
bool read_fully(int fd, char* out, std::size_t n, off_t offset) {
  while (n > 0) {
    // pread reads at the offset without moving the descriptor's position; EINTR is retried, and 0
    // bytes before n are read counts as failure.
    const ssize_t got = ::pread(fd, out, n, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    n -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

}  // namespace

namespace {
bool writable(const std::filesystem::path& path) {
  // Only EACCES, EROFS and EPERM refuse; any other failure of access counts as writable.
  return ::access(path.c_str(), W_OK) == 0 || (errno != EACCES && errno != EROFS && errno != EPERM);
}
}  // namespace

int KeyedTable::read_whole(const std::filesystem::path& path, std::string& bytes, FileStamp& stamp) const {
  // The stamp comes from fstat on the same descriptor the bytes are read from, so both describe
  // one file. Open failure, a non-regular file or a short read give kAccessDenied.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return done(files::kAccessDenied);
  struct stat st {};
  int rc = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? 0 : files::kAccessDenied;
  if (rc == 0) {
    stamp = stamp_of(st);
    rc = too_large(stamp.size);
  }
  if (rc == 0) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    if (!read_fully(fd, bytes.data(), bytes.size(), 0)) rc = files::kAccessDenied;
  }
  ::close(fd);
  return rc == 0 || rc == files::kFileSystemError ? rc : done(rc);
}

// Before every operation: one open, one status and one read of the header,
// so that a read costs a few system calls however large the table.
KeyedTable::OnDisk KeyedTable::probe() const {
  // The thread's write counter is checked first, so a save by another table of this thread is seen
  // without touching the disk. Then the stamp, the header's change counter and its file length
  // must all equal what the last load or save recorded. ENOENT or ENOTDIR is Missing; any other
  // open failure counts as Changed, which makes the caller reload.
  const std::uint64_t* writes = writes_of(identity_);
  if (writes && *writes != seen_generation_) return OnDisk::Changed;
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? OnDisk::Missing : OnDisk::Changed;
  char header[format::kHeaderSize];
  struct stat st {};
  const bool same = ::fstat(fd, &st) == 0 && stamp_of(st) == stamp_ &&
                    read_fully(fd, header, sizeof header, 0) &&
                    bytes::u32le(header + format::kHdrChanges) == changes_ &&
                    bytes::u32le(header + format::kHdrFileLength) == file_length_;
  ::close(fd);
  return same ? OnDisk::Unchanged : OnDisk::Changed;
}

namespace {
KeyedTable::FileStamp stamp_of(const std::filesystem::path& path) {
  // A file that cannot be stat'ed gives a default-constructed stamp.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? stamp_of(st) : KeyedTable::FileStamp{};
}
}  // namespace
#else
namespace {

// The last write to 100 ns and the size, from the open file itself: the C
// runtime's stat gives whole seconds only, and a rewrite of the same size in
// the same second would go unseen.
bool stamp_of(HANDLE h, KeyedTable::FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION info{};
  // Only a disk file that is not a directory gives a stamp. seconds stays 0 and the whole count of
  // 100 ns units goes into nanoseconds, so the fields are only compared as a whole, never read as
  // a time.
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  stamp.seconds = 0;
  stamp.nanoseconds = static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                                info.ftLastWriteTime.dwLowDateTime);
  stamp.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return true;
}

// Opened for reading only, sharing everything, so that another program's
// open of the table is never refused because of us.
HANDLE open_for_reading(const std::filesystem::path& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads n bytes from `offset`, going on after a short read.
bool read_fully(HANDLE h, char* out, std::size_t n, std::uint64_t offset) {
  // The offset goes in through OVERLAPPED on each call; a count is capped at 0x40000000 bytes
  // because ReadFile takes a DWORD, and 0 bytes read before n is failure.
  while (n > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD chunk = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    if (!ReadFile(h, out, chunk, &got, &at) || got == 0) return false;
    out += got;
    n -= got;
    offset += got;
  }
  return true;
}

KeyedTable::FileStamp stamp_of(const std::filesystem::path& path) {
  KeyedTable::FileStamp stamp;
  const HANDLE h = open_for_reading(path);
  if (h == INVALID_HANDLE_VALUE) return stamp;
  if (!stamp_of(h, stamp)) stamp = KeyedTable::FileStamp{};
  CloseHandle(h);
  return stamp;
}

}  // namespace

namespace {
// Only the owner_write bit of std::filesystem permissions is looked at; a status error counts as
// writable.
bool writable(const std::filesystem::path& path) {
  std::error_code ec;
  const auto perms = std::filesystem::status(path, ec).permissions();
  return ec || (perms & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
}
}  // namespace

// As on POSIX: the stamp and the bytes come from the one handle, and too_large's kFileSystemError
// is returned without done.
int KeyedTable::read_whole(const std::filesystem::path& path, std::string& bytes, FileStamp& stamp) const {
  const HANDLE h = open_for_reading(path);
  if (h == INVALID_HANDLE_VALUE) return done(files::kAccessDenied);
  // stamp_of answers only for a file on disk: a folder or a device is refused.
  int rc = stamp_of(h, stamp) ? 0 : files::kAccessDenied;
  if (rc == 0) rc = too_large(stamp.size);
  if (rc == 0) {
    bytes.resize(static_cast<std::size_t>(stamp.size));
    if (!read_fully(h, bytes.data(), bytes.size(), 0)) rc = files::kAccessDenied;
  }
  CloseHandle(h);
  return rc == 0 || rc == files::kFileSystemError ? rc : done(rc);
}

// Same order as the POSIX probe: write counter first, then stamp, change counter and file length;
// a missing file or folder is Missing, any other open failure Changed.
KeyedTable::OnDisk KeyedTable::probe() const {
  const std::uint64_t* writes = writes_of(identity_);
  if (writes && *writes != seen_generation_) return OnDisk::Changed;
  const HANDLE h = open_for_reading(path_);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD why = GetLastError();
    return why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND ? OnDisk::Missing : OnDisk::Changed;
  }
  char header[format::kHeaderSize];
  FileStamp stamp;
  const bool same = stamp_of(h, stamp) && stamp == stamp_ && read_fully(h, header, sizeof header, 0) &&
                    bytes::u32le(header + format::kHdrChanges) == changes_ &&
                    bytes::u32le(header + format::kHdrFileLength) == file_length_;
  CloseHandle(h);
  return same ? OnDisk::Unchanged : OnDisk::Changed;
}
#endif

// Everything is built in locals and stored only after every table was read, so a failure leaves
// tables_ and the recorded header values untouched.
int KeyedTable::load() {
  // The file is read whole with one read, not a seek and a read per page.
  std::string bytes;
  FileStamp stamp;
  if (const int rc = read_whole(path_, bytes, stamp); rc != 0) return rc;
  auto source = std::make_unique<MemorySource>(bytes);
  TpsFile file;
  // Copies a reader fault into the driver error and returns its code.
  auto report = [](const Fault& f) {
    files::set_driver_error(f.code, f.driver_code, f.text);
    return f.code;
  };
  if (const Fault f = file.open(std::move(source)); f) return report(f);
  std::vector<TableEntry> entries;
  if (const Fault f = list_tables(file, entries); f) return report(f);
  // Sorting by number makes the first matching name the lowest-numbered table and gives save the
  // tables in number order.
  std::sort(entries.begin(), entries.end(),
            [](const TableEntry& a, const TableEntry& b) { return a.number < b.number; });

  std::vector<Table> tables;
  // entries.size() stands for "none chosen yet"; the first table whose name matches without regard
  // to ASCII case, or the first of all when no name is wanted, is chosen, and no match gives
  // kFileNotFound.
  std::size_t selected = entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Table t;
    t.name = entries[i].name;
    t.number = entries[i].number;
    if (const Fault f = read_definition(file, t.number, t.def); f) return report(f);
    if (const int rc = read_rows(file, t); rc != 0) return rc;
    if (selected == entries.size() &&
        (wanted_table_.empty() || upper_ascii(t.name) == upper_ascii(wanted_table_))) {
      selected = i;
    }
    tables.push_back(std::move(t));
  }
  if (selected == tables.size()) return done(files::kFileNotFound);
  tables_ = std::move(tables);
  selected_ = selected;
  // These values are what probe and save later compare against or build on.
  if (std::uint64_t* w = writes_of(identity_)) seen_generation_ = *w;
  last_number_ = file.header().last_record;
  changes_ = file.header().changes;
  file_length_ = file.header().file_length;
  stamp_ = stamp;
  return 0;
}

// The rows, then their MEMOs and BLOBs, each in one walk along the tree: the
// chunks of a value follow one another in (row, value, sequence) order, so no
// value needs a seek of its own. The keys are sorted once and built whole.
int KeyedTable::read_rows(TpsFile& file, Table& t) {
  auto tree_failed = [](const TreeCursor& cursor) {
    files::set_driver_error(files::kFileSystemError, fault::kTree, cursor.fault());
    return files::kFileSystemError;
  };
  TreeCursor cursor(file);
  // Rows are the entries whose header starts with the table's row prefix; headers of any other
  // length are skipped. The record is cut or zero-padded to record_length.
  const std::string rows_prefix = table_prefix(t.number, format::kKindRow);
  bool ok = cursor.seek(rows_prefix);
  for (; ok && cursor.valid() && cursor.header().substr(0, rows_prefix.size()) == rows_prefix;
       ok = cursor.next()) {
    if (cursor.header().size() != format::kRowHeaderLength) continue;
    Row row;
    row.record.reserve(t.def.record_length);
    row.record.assign(cursor.data().substr(0, t.def.record_length));
    row.record.resize(t.def.record_length, '\0');
    row.memos.resize(t.def.memos.size());
    // The number is read big-endian from header bytes 5 to 8; with the tree ordered by header
    // bytes, rows arrive in ascending number, so the hint at the map's end inserts each one at
    // once.
    t.rows.emplace_hint(t.rows.end(), bytes::u32be(cursor.header().data() + 5), std::move(row));
  }
  if (!ok) return tree_failed(cursor);

  if (!t.def.memos.empty()) {
    const std::string memo_kind = table_prefix(t.number, format::kKindMemo);
    // The value being gathered: its row, its number and the next chunk expected.
    Row* row = nullptr;
    std::uint32_t owner = 0;
    std::size_t memo = 0;
    std::uint32_t expected = 0;
    bool gathering = false;
    // A MEMO is kept as gathered; a BLOB loses its 4-byte length prefix and is cut to that length.
    // Example: 4 + 10 bytes with a prefix of 8 keep the first 8; a prefix of 20 keeps all 10;
    // fewer than 4 bytes give an empty BLOB.
    auto finish = [&] {
      if (!gathering) return;
      gathering = false;
      std::string& value = row->memos[memo];
      if (!t.def.memos[memo].is_blob()) return;
      // A BLOB's chunks begin with its length; one promising more than is
      // stored gives what is stored.
      if (value.size() < format::kBlobLengthPrefix) {
        value.clear();
        return;
      }
      const std::size_t declared = bytes::u32le(value.data());
      value.erase(0, format::kBlobLengthPrefix);
      if (value.size() > declared) value.resize(declared);
    };
    for (ok = cursor.seek(memo_kind);
         ok && cursor.valid() && cursor.header().substr(0, memo_kind.size()) == memo_kind;
         ok = cursor.next()) {
      const std::string_view h = cursor.header();
      // Headers too short for the owner number (bytes 5 to 8) and the memo index (byte 9) are
      // skipped.
      if (h.size() < memo_kind.size() + 5) continue;
      const std::uint32_t o = bytes::u32be(h.data() + 5);
      const std::size_t m = static_cast<unsigned char>(h[9]);
      // A new (row, memo) pair finishes the previous value; chunks of a missing row or of a memo
      // index beyond the definition are skipped, and since gathering stays off each later chunk of
      // that value is skipped too.
      if (!gathering || o != owner || m != memo) {
        finish();
        const auto it = t.rows.find(o);
        if (it == t.rows.end() || m >= t.def.memos.size()) continue;  // no value of a row
        row = &it->second;
        owner = o;
        memo = m;
        expected = 0;
        gathering = true;
      }
      // A header of full length carries a 16-bit big-endian sequence in bytes 10 and 11; any other
      // length gives 0xFFFFFFFF, which fails the check below.
      const std::uint32_t sequence =
          h.size() == format::kMemoHeaderLength
              ? static_cast<std::uint32_t>(static_cast<unsigned char>(h[10]) << 8 |
                                           static_cast<unsigned char>(h[11]))
              : 0xFFFFFFFFu;
      // Chunks must come 0, 1, 2 and so on without a gap; chunks 0, 1, 3 fail at 3 and the whole
      // load fails.
      if (sequence != expected) {
        files::set_driver_error(files::kFileSystemError, fault::kMemo,
                                "MEMO or BLOB " + std::to_string(memo + 1) + " of record " +
                                    std::to_string(owner) + " is missing a part");
        return files::kFileSystemError;
      }
      ++expected;
      row->memos[memo].append(cursor.data());
    }
    if (!ok) return tree_failed(cursor);
    finish();
  }

  // One set per key, of (key bytes, record number) pairs, so equal keys are ordered by record
  // number. Keys without components stay empty and rows key_leaves_out drops get no entry, as
  // index() does later.
  t.keys.assign(t.def.keys.size(), {});
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  entries.reserve(t.rows.size());
  for (std::size_t k = 0; k < t.def.keys.size(); ++k) {
    if (t.def.keys[k].components.empty()) continue;
    entries.clear();
    for (const auto& [number, row] : t.rows) {
      if (!key_leaves_out(t.def, k, row.record)) {
        entries.emplace_back(key_bytes(t.def, k, row.record), number);
      }
    }
    std::sort(entries.begin(), entries.end());
    // Sorted, the entries go in at the end one after another, without a search.
    t.keys[k] = std::set<std::pair<std::string, std::uint32_t>>(
        std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  }
  return 0;
}

int KeyedTable::save() {
  keep_freed_memory();
  FileBuilder builder;
  // Pairs of record number and table index, gathered from every table so they can be sorted
  // file-wide.
  std::vector<std::pair<std::uint32_t, std::size_t>> order;  // record number, table
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    // Tables are added in tables_ order with their own names and numbers, so each table index here
    // equals its index in tables_, as add_row needs.
    builder.add_table(tables_[i].def, tables_[i].name, tables_[i].number);
    for (const auto& [number, row] : tables_[i].rows) order.emplace_back(number, i);
  }
  // Record numbers are file-wide: rows of all tables go in in their order.
  std::sort(order.begin(), order.end());
  for (const auto& [number, i] : order) {
    const Row& row = tables_[i].rows.at(number);
    // Adding stops at the first row the builder refuses.
    if (builder.add_row(i, row.record, row.memos, number) == 0) break;
  }
  // Keeps the header's last issued number at last_number_ even when the highest rows were erased,
  // so numbers continue from it after a reload.
  builder.keep_last_record_number(last_number_);
  // changes_ rises only after a successful write, so it always equals the counter in the file
  // probe reads.
  builder.set_changes(changes_ + 1);
  if (!builder.write(path_, true)) return write_failed(builder, path_);
  ++changes_;
  // probe later compares the header's file length with the size read here.
  stamp_ = stamp_of(path_);
  file_length_ = stamp_.size;
  // Raising the counter tells other tables of this thread that the file changed; this table
  // records the new value so it does not reload its own write.
  if (std::uint64_t* w = writes_of(identity_)) seen_generation_ = ++*w;
  return 0;
}

// Another KeyedTable (another declaration of the same file) may have saved
// since this one last loaded or saved: its change counter then differs.
int KeyedTable::sync() {
  if (!open_) return done(files::kFileNotOpen);
  if (Registry* r = registry()) {
    // Other dirty tables on the same file are flushed first, so their changes are on disk before
    // this one compares or reloads.
    for (KeyedTable* other : r->open) {
      if (other != this && other->dirty_ && other->identity_ == identity_) {
        if (const int rc = other->flush(); rc != 0) return rc;
      }
    }
  }
  const std::uint64_t* writes = writes_of(identity_);
  // A changed counter means another table of this thread saved; the file is then reread without a
  // probe.
  if (writes && *writes != seen_generation_) {
    // Another table of this thread wrote the file; pending changes of our
    // own cannot exist then (they would have been written first).
    if (dirty_) return 0;
    // load leaves tables_ empty when it fails, so the old rows are moved aside and back, leaving
    // the table as it was.
    std::vector<Table> kept = std::move(tables_);
    if (const int rc = load(); rc != 0) {
      tables_ = std::move(kept);
      return rc;
    }
    return 0;
  }
  // Holding the file for a batch of changes: only this thread's tables are
  // looked at, and those were just dealt with.
  if (defer_ || dirty_) return 0;
  // Missing gives kFileNotFound; Changed falls through to a reload.
  switch (probe()) {
    case OnDisk::Unchanged: return 0;
    case OnDisk::Missing: return done(files::kFileNotFound);
    case OnDisk::Changed: break;
  }
  std::vector<Table> kept = std::move(tables_);
  if (const int rc = load(); rc != 0) {
    tables_ = std::move(kept);
    return rc;
  }
  return 0;
}

// Skips the same keys and rows as read_rows, so insert and erase touch exactly the entries the
// sets hold; erasing an absent entry does nothing.
void KeyedTable::index(Table& t, std::uint32_t number, const std::string& record, bool insert) {
  for (std::size_t k = 0; k < t.def.keys.size(); ++k) {
    if (t.def.keys[k].components.empty() || key_leaves_out(t.def, k, record)) continue;
    std::pair<std::string, std::uint32_t> entry(key_bytes(t.def, k, record), number);
    if (insert) {
      t.keys[k].insert(std::move(entry));
    } else {
      t.keys[k].erase(entry);
    }
  }
}

// Duplicate-allowing keys, keys without components and rows the key leaves out never clash. Among
// entries with equal key bytes, any whose number differs from except clashes: with row 5 holding
// "A", put on row 5 with "A" finds only (A, 5) and passes, while add (except 0) finds (A, 5) and
// clashes.
bool KeyedTable::clashes(std::size_t k, const std::string& record, std::uint32_t except) const {
  const Table& t = table();
  const KeyDef& key = t.def.keys[k];
  if ((key.flags & format::kKeyDup) || key.components.empty() ||
      key_leaves_out(t.def, k, record)) {
    return false;
  }
  const std::string bytes = key_bytes(t.def, k, record);
  for (auto it = t.keys[k].lower_bound({bytes, 0}); it != t.keys[k].end() && it->first == bytes;
       ++it) {
    if (it->second != except) return true;
  }
  return false;
}

bool KeyedTable::check_unique(const std::string& record, std::uint32_t except) const {
  for (std::size_t k = 0; k < table().def.keys.size(); ++k) {
    if (clashes(k, record, except)) return false;
  }
  return true;
}

// False while closed or for a key number out of range; adding compares against every row, changing
// against all but the current one.
bool KeyedTable::duplicate(std::size_t key, bool adding) const {
  return open_ && key < table().def.keys.size() && clashes(key, buffer_, adding ? 0 : current_);
}

const TableDef& KeyedTable::definition() const {
  static const TableDef none;
  if (open_) return table().def;
  return declared_ ? declaration_ : none;
}

std::int32_t KeyedTable::records() const {
  return open_ ? static_cast<std::int32_t>(table().rows.size()) : 0;
}

// Zeros the record and fills each STRING field with spaces; every MEMO or BLOB slot becomes empty.
void KeyedTable::clear() {
  const TableDef& def = definition();
  buffer_.assign(def.record_length, '\0');
  for (const FieldDef& f : def.fields) {
    if (f.type == format::kTypeString) std::memset(buffer_.data() + f.offset, ' ', f.length);
  }
  blobs_.assign(def.memos.size(), std::string());
}

// Slots are numbered from 1; an out-of-range number gives size 0.
std::int64_t KeyedTable::blob_size(int n) const {
  if (n < 1 || static_cast<std::size_t>(n) > blobs_.size()) return 0;
  return static_cast<std::int64_t>(blobs_[n - 1].size());
}

// first and last are an inclusive byte range, clamped to the value. Example: size 10, first -3,
// last 20 gives bytes 0 to 9; first 5, last 2 gives nothing.
std::string KeyedTable::blob_read(int n, std::int64_t first, std::int64_t last) const {
  if (n < 1 || static_cast<std::size_t>(n) > blobs_.size()) return {};
  const std::string& b = blobs_[n - 1];
  first = std::max<std::int64_t>(first, 0);
  last = std::min<std::int64_t>(last, static_cast<std::int64_t>(b.size()) - 1);
  if (first > last) return {};
  return b.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
}

// Writing past the end grows the value with zeros: size 4, first 6, 3 bytes gives size 9 with
// bytes 4 and 5 zero.
void KeyedTable::blob_write(int n, std::int64_t first, std::string_view bytes) {
  if (n < 1 || static_cast<std::size_t>(n) > blobs_.size() || first < 0) return;
  std::string& b = blobs_[n - 1];
  const std::size_t at = static_cast<std::size_t>(first);
  if (b.size() < at + bytes.size()) b.resize(at + bytes.size(), '\0');
  b.replace(at, bytes.size(), bytes);
}

void KeyedTable::blob_set_size(int n, std::int64_t size) {
  if (n < 1 || static_cast<std::size_t>(n) > blobs_.size() || size < 0) return;
  blobs_[n - 1].resize(static_cast<std::size_t>(size), '\0');
}

int KeyedTable::add() {
  // sync comes first so uniqueness is checked against the file as it is now; the buffer is cut or
  // zero-padded to the record length.
  if (const int rc = sync(); rc != 0) return rc;
  buffer_.resize(table().def.record_length, '\0');
  if (!check_unique(buffer_, 0)) return done(files::kCreatesDuplicateKey);
  // The number 0xFFFFFFFF is never issued; at that point every add fails.
  if (last_number_ == 0xFFFFFFFFu) return done(files::kRecordLimitExceeded);
  const std::uint32_t number = ++last_number_;
  table().rows[number] = Row{buffer_, blobs_};
  index(table(), number, buffer_, true);
  // If the save fails, the entries, the row and the issued number are taken back, so a failed add
  // leaves nothing behind and current_ is unchanged.
  if (const int rc = commit(); rc != 0) {
    index(table(), number, buffer_, false);
    table().rows.erase(number);
    --last_number_;
    return rc;
  }
  current_ = number;
  return done(0);
}

int KeyedTable::put() {
  if (const int rc = sync(); rc != 0) return rc;
  auto it = table().rows.find(current_);
  // A current record is needed: 0, or a row erased since, gives kRecordNotAvailable.
  if (current_ == 0 || it == table().rows.end()) return done(files::kRecordNotAvailable);
  buffer_.resize(table().def.record_length, '\0');
  if (!check_unique(buffer_, current_)) return done(files::kCreatesDuplicateKey);
  // The old row's entries go before the new ones come in, so a changed key value moves; on failure
  // the new entries are removed and the old row and entries restored.
  Row old = std::move(it->second);
  index(table(), current_, old.record, false);
  it->second = Row{buffer_, blobs_};
  index(table(), current_, buffer_, true);
  if (const int rc = commit(); rc != 0) {
    index(table(), current_, buffer_, false);
    it->second = std::move(old);
    index(table(), current_, it->second.record, true);
    return rc;
  }
  return done(0);
}

int KeyedTable::erase() {
  if (const int rc = sync(); rc != 0) return rc;
  auto it = table().rows.find(current_);
  // On a failed save the row and its entries are put back; only success clears current_.
  if (current_ == 0 || it == table().rows.end()) return done(files::kRecordNotAvailable);
  Row old = std::move(it->second);
  index(table(), current_, old.record, false);
  table().rows.erase(it);
  if (const int rc = commit(); rc != 0) {
    index(table(), current_, old.record, true);
    table().rows.emplace(current_, std::move(old));
    return rc;
  }
  current_ = 0;
  return done(0);
}

int KeyedTable::read_row(std::uint32_t number) {
  // at() requires the row to exist; callers pass numbers taken from the rows or key sets of this
  // table.
  const Row& row = table().rows.at(number);
  buffer_ = row.record;
  blobs_ = row.memos;
  // Slots are fitted to the definition's memo count, whatever the row stored.
  blobs_.resize(table().def.memos.size());
  current_ = number;
  return done(0);
}

// Looks for an exact match of the buffer's key bytes and takes the first entry, which has the
// lowest record number among equal keys; key order is then positioned there, so next continues
// after it.
int KeyedTable::fetch(std::size_t key) {
  if (const int rc = sync(); rc != 0) return rc;
  const Table& t = table();
  if (key >= t.def.keys.size() || t.def.keys[key].components.empty() ||
      key_leaves_out(t.def, key, buffer_)) {
    return done(files::kRecordNotFound);
  }
  const std::string bytes = key_bytes(t.def, key, buffer_);
  const auto it = t.keys[key].lower_bound({bytes, 0});
  if (it == t.keys[key].end() || it->first != bytes) return done(files::kRecordNotFound);
  order_ = Order::Key;
  order_key_ = key;
  at_start_ = false;
  inclusive_ = false;
  position_ = *it;
  return read_row(it->second);
}

void KeyedTable::set() {
  order_ = Order::Physical;
  at_start_ = true;
  inclusive_ = false;
}

void KeyedTable::set_key(std::size_t key) {
  order_ = Order::Key;
  order_key_ = key;
  at_start_ = true;
  inclusive_ = false;
}

// Positions in front of the buffer's key value: low_ = (bytes, 0) lets next return the first entry
// with key bytes at or above it, high_ = (bytes, 0xFFFFFFFF) lets previous return the last entry
// at or below it.
void KeyedTable::set_key_from(std::size_t key) {
  set_key(key);
  if (!open_ || key >= table().def.keys.size()) return;
  const std::string bytes = key_bytes(table().def, key, buffer_);
  at_start_ = false;
  inclusive_ = true;
  low_ = {bytes, 0};
  high_ = {bytes, 0xFFFFFFFFu};
}

// Empty while at the start, while an inclusive position waits, or without a current record.
// Otherwise 'K' plus the key index byte, or 'P'; the record number in 4 big-endian bytes; then the
// key bytes. Example: key 2, record 258, key "AB" gives 'K', 2, 0, 0, 1, 2, 'A', 'B'.
std::string KeyedTable::position() const {
  if (at_start_ || inclusive_ || current_ == 0) return {};
  std::string p(1, order_ == Order::Key ? 'K' : 'P');
  if (order_ == Order::Key) p += static_cast<char>(order_key_);
  for (int i = 3; i >= 0; --i) p += static_cast<char>((position_.second >> (8 * i)) & 0xFF);
  p += position_.first;
  return p;
}

void KeyedTable::reset(std::string_view p) {
  const std::size_t head = !p.empty() && p[0] == 'K' ? 2 : 1;
  // A string too short or of unknown kind restarts the current order from its beginning.
  if (p.size() < head + 4 || (p[0] != 'K' && p[0] != 'P')) {
    if (order_ == Order::Key) set_key(order_key_); else set();
    return;
  }
  order_ = p[0] == 'K' ? Order::Key : Order::Physical;
  if (order_ == Order::Key) order_key_ = static_cast<unsigned char>(p[1]);
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < 4; ++i) number = (number << 8) | static_cast<unsigned char>(p[head + i]);
  at_start_ = false;
  inclusive_ = true;
  // low_ and high_ both become the saved entry with inclusive on, so next returns that entry or
  // the one after it if it is gone, and previous returns it or the one before.
  low_ = high_ = {std::string(p.substr(head + 4)), number};
}

int KeyedTable::next() {
  if (const int rc = sync(); rc != 0) return rc;
  const Table& t = table();
  // An inclusive position serves one move only; later moves go strictly past position_.
  const bool inclusive = inclusive_;
  inclusive_ = false;
  if (order_ == Order::Physical) {
    // From the start the first row; after set_key_from or reset the first number at or above
    // low_'s; otherwise the first number above the current position.
    const auto it = at_start_   ? t.rows.begin()
                    : inclusive ? t.rows.lower_bound(low_.second)
                                : t.rows.upper_bound(position_.second);
    if (it == t.rows.end()) return done(files::kRecordNotAvailable);
    at_start_ = false;
    position_ = {std::string(), it->first};
    return read_row(it->first);
  }
  if (order_key_ >= t.keys.size()) return done(files::kRecordNotAvailable);
  const auto& entries = t.keys[order_key_];
  const auto it = at_start_   ? entries.begin()
                  : inclusive ? entries.lower_bound(low_)
                              : entries.upper_bound(position_);
  // At the end the position and at_start_ are kept, so the next call fails the same way.
  if (it == entries.end()) return done(files::kRecordNotAvailable);
  at_start_ = false;
  position_ = *it;
  return read_row(it->second);
}

int KeyedTable::previous() {
  if (const int rc = sync(); rc != 0) return rc;
  const Table& t = table();
  const bool inclusive = inclusive_;
  inclusive_ = false;
  if (order_ == Order::Physical) {
    // Mirrors next: from the start the last row, inclusive the last at or below high_, otherwise
    // the last strictly before the position.
    auto it = at_start_   ? t.rows.end()
              : inclusive ? t.rows.upper_bound(high_.second)
                          : t.rows.lower_bound(position_.second);
    if (it == t.rows.begin()) return done(files::kRecordNotAvailable);
    --it;
    at_start_ = false;
    position_ = {std::string(), it->first};
    return read_row(it->first);
  }
  if (order_key_ >= t.keys.size()) return done(files::kRecordNotAvailable);
  const auto& entries = t.keys[order_key_];
  auto it = at_start_   ? entries.end()
            : inclusive ? entries.upper_bound(high_)
                        : entries.lower_bound(position_);
  if (it == entries.begin()) return done(files::kRecordNotAvailable);
  --it;
  at_start_ = false;
  position_ = *it;
  return read_row(it->second);
}

std::int64_t KeyedTable::auto_number(std::size_t key) {
  // A failed sync returns 0 with sync's error already set.
  if (const int rc = sync(); rc != 0) return 0;
  const Table& t = table();
  // Only a key of exactly one component over an integer field can number; anything else gives
  // kFunctionNotSupported and 0.
  if (key >= t.def.keys.size() || t.def.keys[key].components.size() != 1) {
    done(files::kFunctionNotSupported);
    return 0;
  }
  const KeyComponent& c = t.def.keys[key].components[0];
  const FieldDef& f = t.def.fields[c.field];
  if (!is_integer(f.type)) {
    done(files::kFunctionNotSupported);
    return 0;
  }
  std::int64_t highest = 0;
  const auto& entries = t.keys[key];
  if (!entries.empty()) {
    // The highest value ends an ascending key and starts a descending one.
    const std::uint32_t holder = (c.flags & format::kComponentDescending)
                                     ? entries.begin()->second
                                     : entries.rbegin()->second;
    highest = read_integer(f, t.rows.at(holder).record);
  }
  // An empty key gives 1. Example: an ascending key whose last entry's row holds 41 gives 42,
  // written into the buffer and returned.
  const std::int64_t value = highest + 1;
  const std::size_t n = std::min<std::size_t>(f.length, 4);
  // Written little-endian into at most the first 4 bytes of the field; the row itself is stored
  // only by a later add or put.
  for (std::size_t i = 0; i < n; ++i) {
    buffer_[f.offset + i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
  }
  done(0);
  return value;
}

}  // namespace tps

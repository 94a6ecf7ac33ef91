/*
 * Opens one table of a TopSpeed file and reads its rows into caller-owned record storage.
 * open_named resolves the name and an optional "\!table" suffix, checks that the file exists, and
 * hands a FileSource to attach. attach detects an enciphered header and wraps the source for
 * decryption, then picks the table and reads its definition and row count. It also builds the tree
 * cursor and memo reader that read, blob_size and blob_read use. set and next/previous drive the
 * cursor through the Position state. Every result goes through report, which records the fault or
 * clears the error. over_numbers derives each field's OVER once per open.
 */
#include "platform/tps/declaration.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <unordered_map>

#include "platform/files/errors.h"
#include "platform/files/paths.h"
#include "platform/tps/format.h"

namespace tps {

namespace {

// Drops trailing NUL bytes as well as blanks.
std::string clip(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Matches only names of equal length, and folds only ASCII letters; every other byte must match
// exactly.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// Gives an empty text for a type code without a name, and property passes that text on unchanged.
const char* type_name(std::uint8_t type) {
  switch (type) {
    case format::kTypeByte: return "BYTE";
    case format::kTypeShort: return "SHORT";
    case format::kTypeUShort: return "USHORT";
    case format::kTypeDate: return "DATE";
    case format::kTypeTime: return "TIME";
    case format::kTypeLong: return "LONG";
    case format::kTypeULong: return "ULONG";
    case format::kTypeSReal: return "SREAL";
    case format::kTypeReal: return "REAL";
    case format::kTypeDecimal: return "DECIMAL";
    case format::kTypePDecimal: return "PDECIMAL";
    case format::kTypeBFloat4: return "BFLOAT4";
    case format::kTypeBFloat8: return "BFLOAT8";
    case format::kTypeString: return "STRING";
    case format::kTypeCString: return "CSTRING";
    case format::kTypePString: return "PSTRING";
    case format::kTypeGroup: return "GROUP";
    default: return "";
  }
}

// Gives the length of one element of an array; for example length 40 with 4 elements gives 10.
std::size_t element_size(const FieldDef& f) {
  return f.elements > 1 ? f.length / f.elements : f.length;
}

// The bytes of one level (one GROUP's members, or the fields outside any
// GROUP), each marked with the first field of that level that covers it, as
// disjoint ranges by their first byte. A field paints only the bytes no
// earlier field covers, so the ranges stay fewer than twice the fields and a
// table of many fields is taken apart in n log n, not n squared.
class FirstCover {
 public:
  // The number of the first field covering byte x; 0 none.
  int at(std::size_t x) const {
    // upper_bound finds the first range that starts after x, so only the range before it can hold
    // x. With [0,4) painted by field 1, x=3 gives 1 and x=4 gives 0.
    auto it = ranges_.upper_bound(x);
    if (it == ranges_.begin()) return 0;
    --it;
    return x < it->second.end ? it->second.field : 0;
  }
  // Fills only the bytes that are not yet covered. For example, with [0,4) held by field 1,
  // painting [2,8) for field 2 starts from 4, because the earlier range ends there, and adds [4,8)
  // for field 2.
  void paint(std::size_t begin, std::size_t end, int field) {
    std::size_t from = begin;
    auto it = ranges_.upper_bound(begin);
    if (it != ranges_.begin()) from = std::max(from, std::prev(it)->second.end);
    while (from < end) {
      if (it == ranges_.end() || it->first >= end) {
        ranges_.emplace_hint(it, from, Range{end, field});
        return;
      }
      // Fills the gap up to the start of the next range, then skips past that range.
      if (it->first > from) ranges_.emplace_hint(it, from, Range{it->first, field});
      from = std::max(from, it->second.end);
      ++it;
    }
  }

 private:
  // end is exclusive; field is the 1-based field number.
  struct Range {
    std::size_t end;
    int field;
  };
  std::map<std::size_t, Range> ranges_;
};

}  // namespace

// OVER is not stored; it shows as a field that shares bytes with an earlier
// field of the same level (the same enclosing GROUP), GROUP members excepted.
std::vector<int> over_numbers(const std::vector<FieldDef>& fields) {
  std::vector<int> over(fields.size(), 0);
  std::vector<std::size_t> open_groups;
  std::unordered_map<std::size_t, FirstCover> levels;  // by enclosing GROUP; SIZE_MAX outside any
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& f = fields[i];
    while (!open_groups.empty()) {
      const FieldDef& g = fields[open_groups.back()];
      // A field stays inside the open GROUP when its bytes lie within the GROUP's. A zero-length
      // field exactly at the end of a non-empty GROUP is taken as outside it.
      if (f.offset >= g.offset && std::size_t{f.offset} + f.length <= std::size_t{g.offset} + g.length &&
          !(f.length == 0 && f.offset == std::size_t{g.offset} + g.length && g.length != 0))
        break;
      open_groups.pop_back();
    }
    // Each GROUP has its own level, so a member is compared only with its siblings. A GROUP is
    // painted in its parent's level, so its members never count as over it.
    FirstCover& level = levels[open_groups.empty() ? SIZE_MAX : open_groups.back()];
    // Only the field's first byte is looked up. For example, A at 0 with length 4 and then B at 2
    // on the same level gives B an OVER of 1.
    over[i] = level.at(f.offset);
    level.paint(f.offset, std::size_t{f.offset} + f.length, static_cast<int>(i + 1));
    // The GROUP is pushed after it is painted, so the fields that follow it are measured in the
    // GROUP's own level.
    if (f.type == format::kTypeGroup) open_groups.push_back(i);
  }
  return over;
}

Declaration::Declaration(TextSource name, TextSource owner, char* storage)
    : name_(std::move(name)), owner_(std::move(owner)), storage_(storage) {}

Declaration::~Declaration() = default;

// A fault that tests false clears the error state and returns 0; any other fault is recorded and
// its code returned.
int Declaration::report(const Fault& f) {
  if (!f) {
    files::clear_error();
    return 0;
  }
  files::set_driver_error(f.code, f.driver_code, f.text);
  return f.code;
}

int Declaration::open(int) { return open_named(nullptr); }

// The int argument is not used; both opens go through open_named.
int Declaration::open_with_key(int, const Key& key) { return open_named(&key); }

// The name resolution and file checks are skipped; only the already-open check applies.
int Declaration::open_bytes(std::unique_ptr<Source> bytes, const std::string& table_name) {
  if (open_) {
    files::set_error(files::kFileAlreadyOpen);
    return files::kFileAlreadyOpen;
  }
  return attach(std::move(bytes), table_name, nullptr);
}

int Declaration::open_named(const Key* given_key) {
  if (open_) {
    files::set_error(files::kFileAlreadyOpen);
    return files::kFileAlreadyOpen;
  }
  std::string name = clip(name_ ? name_() : std::string());
  std::string table_name;
  // For a name such as "data.tps\!orders", the file part is "data.tps" and table "orders" is
  // chosen.
  if (const auto bang = name.find("\\!"); bang != std::string::npos) {
    table_name = clip(name.substr(bang + 2));
    name.resize(bang);
  }
  if (name.empty()) {
    files::set_error(files::kInvalidFilename);
    return files::kInvalidFilename;
  }
  const std::filesystem::path path = files::os_path(name);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    const auto parent = path.parent_path();
    // If the parent directory exists, or there is no parent, the file is missing; otherwise the
    // path is missing.
    const int code = parent.empty() || std::filesystem::is_directory(parent, ec)
                         ? files::kFileNotFound : files::kPathNotFound;
    files::set_error(code);
    return code;
  }
  auto plain = std::make_unique<FileSource>();
  if (!plain->open(path)) {
    files::set_error(files::kAccessDenied);
    return files::kAccessDenied;
  }
  return attach(std::move(plain), table_name, given_key);
}

int Declaration::attach(std::unique_ptr<Source> source, const std::string& table_name,
                        const Key* given_key) {
  unsigned char head[format::kHeaderSize];
  // A source shorter than a header, or one that cannot be read, is never taken as enciphered;
  // file_.open judges it instead.
  const bool whole_header = source->size() >= sizeof head && source->read(0, sizeof head, head);
  // A plain header starts with four zero bytes; an enciphered one almost never does.
  const bool enciphered = whole_header && (head[0] | head[1] | head[2] | head[3]) != 0 &&
                          source->size() % format::kUnit == 0;
  if (enciphered) {
    std::optional<Key> key;
    // A given key takes precedence over one derived from the owner text.
    if (given_key) key = *given_key;
    else key = key_from_password(owner_ ? clip(owner_()) : std::string());
    // Without a key an enciphered header reads as noise, and so does any
    // file that is no table at all: nothing tells the two apart.
    if (!key)
      return report({files::kFileSystemError, fault::kHeader,
                     "The file is not a TopSpeed table, or it is a table encrypted with an owner "
                     "password, whose key cannot be derived from a password yet"});
    source = std::make_unique<DecryptingSource>(std::move(source), *key);
    // The header is read again through the decryption; without the plain marks, the key was wrong.
    if (!source->read(0, sizeof head, head) || !TpsFile::has_plain_marks(head))
      return report({files::kInvalidDataFile, fault::kEncrypted,
                     "The owner password does not open this table"});
  }
  if (Fault f = file_.open(std::move(source)); f) return report(f);

  std::vector<TableEntry> tables;
  Fault f = list_tables(file_, tables);
  if (!f && tables.empty()) f = {files::kInvalidDataFile, fault::kTable, "the file holds no table"};
  // A file system fault while listing tables is reported as an invalid data file, with the driver
  // code and text kept. file_ is closed so the Declaration stays closed.
  if (f) {
    file_.close();
    return report(f.code == files::kFileSystemError
                      ? Fault{files::kInvalidDataFile, f.driver_code, f.text} : f);
  }
  const TableEntry* chosen = nullptr;
  for (const auto& t : tables) {
    // With no name, the lowest-numbered table is chosen. With a name, the first table that
    // same_name accepts is chosen and the loop ends there.
    if (table_name.empty() ? (chosen == nullptr || t.number < chosen->number)
                           : same_name(t.name, table_name))
      chosen = &t;
    if (!table_name.empty() && chosen) break;
  }
  if (chosen == nullptr) {
    file_.close();
    return report({files::kFileNotFound, fault::kTable,
                   "The file holds no table named " + table_name});
  }
  table_ = chosen->number;
  f = read_definition(file_, table_, def_);
  // read copies a whole row into storage_, so a longer record could not fit.
  if (!f && def_.record_length > kRecordStorage)
    f = {files::kInvalidRecordDeclaration, fault::kRecordSize,
         "The table's record of " + std::to_string(def_.record_length) +
             " bytes is longer than the record storage of " + std::to_string(kRecordStorage) +
             " bytes"};
  std::optional<std::uint32_t> counted;
  if (!f) f = read_counter(file_, table_, format::kCounterRows, counted);
  if (f) {
    file_.close();
    // Resetting def_ leaves no partial definition behind a failed open.
    def_ = TableDef{};
    return report(f.code == files::kFileSystemError
                      ? Fault{files::kInvalidDataFile, f.driver_code, f.text} : f);
  }
  cursor_ = std::make_unique<TreeCursor>(file_);
  memos_ = std::make_unique<MemoReader>(file_);
  // Without the stored counter, the rows are counted by walking every key under the table's row
  // prefix.
  if (counted) {
    records_ = *counted;
  } else {
    records_ = 0;
    const std::string rows = table_prefix(table_, format::kKindRow);
    if (cursor_->seek(rows))
      for (; cursor_->valid() && cursor_->header().substr(0, rows.size()) == rows; ++records_)
        if (!cursor_->next()) break;
  }
  over_ = over_numbers(def_.fields);
  open_ = true;
  // The first read starts from an end of the rows, and no row is current yet.
  position_ = Position::Start;
  have_row_ = false;
  nomemo_ = false;
  pointer_ = 0;
  files::clear_error();
  return 0;
}

int Declaration::close() {
  if (!open_) {
    files::set_error(files::kFileNotOpen);
    return files::kFileNotOpen;
  }
  // The cursor and memo reader were built on file_, so they are destroyed before it closes.
  cursor_.reset();
  memos_.reset();
  file_.close();
  def_ = TableDef{};
  over_.clear();
  open_ = false;
  have_row_ = false;
  files::clear_error();
  return 0;
}

std::size_t Declaration::record_size() const { return open_ ? def_.record_length : 0; }

std::int32_t Declaration::records() const {
  return open_ ? static_cast<std::int32_t>(records_) : 0;
}

void Declaration::set() {
  position_ = Position::Start;
  have_row_ = false;
}

// A negative pointer becomes a large unsigned number; -1 becomes 0xFFFFFFFF, which previous treats
// as "after the last row".
void Declaration::set(std::int32_t pointer) {
  position_ = Position::Pointer;
  target_ = static_cast<std::uint32_t>(pointer);
  have_row_ = false;
}

int Declaration::next() { return read(+1); }
int Declaration::previous() { return read(-1); }

int Declaration::read(int direction) {
  if (!open_) {
    files::set_error(files::kFileNotOpen);
    return files::kFileNotOpen;
  }
  // NOMEMO covers only this one read and is cleared whether or not the read succeeds.
  const bool skip_memos = nomemo_;
  nomemo_ = false;
  TreeCursor& c = *cursor_;
  bool ok = true;
  switch (position_) {
    case Position::Start:
      // Backward from Start seeks before the first key of the next kind, which lands on the last
      // row.
      ok = direction > 0 ? c.seek(table_prefix(table_, format::kKindRow))
                         : c.seek_before(table_prefix(table_, format::kKindRow + 1));
      break;
    case Position::Pointer:
      if (direction > 0) ok = c.seek(row_header(table_, target_));
      else if (target_ == 0xFFFFFFFFu) ok = c.seek_before(table_prefix(table_, format::kKindRow + 1));
      else ok = c.seek_before(row_header(table_, target_ + 1));
      break;
    case Position::Current:
      ok = direction > 0 ? c.next() : c.prev();
      break;
    // An Off position leaves the cursor where it is; the check below then answers that no record
    // is available.
    case Position::Off:
      break;
  }
  have_row_ = false;
  if (!ok) {
    position_ = Position::Off;
    return report({files::kFileSystemError, fault::kTree, c.fault()});
  }
  const std::string rows = table_prefix(table_, format::kKindRow);
  // A key outside this table's rows, or one that is not a full row header, means the cursor has
  // left the rows.
  if (position_ == Position::Off || !c.valid() || c.header().size() != format::kRowHeaderLength ||
      c.header().compare(0, rows.size(), rows) != 0) {
    position_ = Position::Off;
    files::set_error(files::kRecordNotAvailable);
    return files::kRecordNotAvailable;
  }
  position_ = Position::Current;
  // The record number follows the prefix as a big-endian 32-bit number.
  const std::uint32_t number = read_u32be(c.header().substr(rows.size()));
  const std::string_view data = c.data();
  // On a size mismatch storage_ is left untouched and have_row_ stays false, while the position
  // stays Current so the next read moves on.
  if (data.size() != def_.record_length)
    return report({files::kFileSystemError, fault::kRow,
                   "record " + std::to_string(number) + " holds " + std::to_string(data.size()) +
                       " bytes; the table's record has " + std::to_string(def_.record_length)});
  std::copy(data.begin(), data.end(), storage_);
  pointer_ = number;
  have_row_ = true;
  // After a NOMEMO read, blob_size and blob_read give nothing for this row.
  memos_loaded_ = !skip_memos;
  files::clear_error();
  return 0;
}

const MemoDef* Declaration::memo(int n) const {
  if (!open_ || n < 1 || static_cast<std::size_t>(n) > def_.memos.size()) return nullptr;
  return &def_.memos[static_cast<std::size_t>(n - 1)];
}

std::int64_t Declaration::blob_size(int n) const {
  const MemoDef* m = memo(n);
  if (!m || !have_row_ || !memos_loaded_) return 0;
  std::int64_t size = 0;
  // Memo numbers are 1-based here but passed 0-based to the reader.
  Fault f = memos_->size(table_, pointer_, static_cast<std::uint8_t>(n - 1), m->is_blob(), size);
  report(f);
  return size;
}

std::string Declaration::blob_read(int n, std::int64_t first, std::int64_t last) const {
  const MemoDef* m = memo(n);
  std::string out;
  if (!m || !have_row_ || !memos_loaded_) return out;
  Fault f = memos_->read(table_, pointer_, static_cast<std::uint8_t>(n - 1), m->is_blob(), first,
                         last, out);
  report(f);
  return out;
}

std::string Declaration::property(int number, int index) const {
  if (!open_) return {};
  const auto& fields = def_.fields;
  // Index 0 asks about the table, a positive index names a field, and a negative index names memo
  // number -index.
  if (index == 0) {
    switch (number) {
      case prop::kFields: return std::to_string(fields.size());
      case prop::kMemos:
        return std::to_string(std::count_if(def_.memos.begin(), def_.memos.end(),
                                            [](const MemoDef& m) { return !m.is_blob(); }));
      case prop::kBlobs:
        return std::to_string(std::count_if(def_.memos.begin(), def_.memos.end(),
                                            [](const MemoDef& m) { return m.is_blob(); }));
      default: return {};
    }
  }
  if (index < 0) {
    const MemoDef* m = memo(-index);
    if (!m) return {};
    switch (number) {
      case prop::kBinary: return m->is_binary() ? "1" : "0";
      case prop::kDim: return "0";
      case prop::kLabel:
      case prop::kName: return m->name;
      case prop::kOver: return "0";
      case prop::kPlaces: return "0";
      case prop::kSize: return m->is_blob() ? std::string() : std::to_string(m->max_length);
      case prop::kType: return m->is_blob() ? "BLOB" : "MEMO";
      default: return {};
    }
  }
  if (static_cast<std::size_t>(index) > fields.size()) return {};
  const std::size_t i = static_cast<std::size_t>(index - 1);
  const FieldDef& f = fields[i];
  switch (number) {
    case prop::kFields: {
      if (f.type != format::kTypeGroup) return "1";
      // A GROUP counts the fields inside its bytes that follow it.
      std::size_t members = 0;
      // The count covers the following fields that lie inside the GROUP's bytes, nested ones
      // included. A GROUP at 0 with length 8, followed by fields at 0 and 4 with length 4 and then
      // one at 8, gives 2.
      for (std::size_t j = i + 1; j < fields.size(); ++j) {
        const FieldDef& m = fields[j];
        if (m.offset < f.offset || std::size_t{m.offset} + m.length > std::size_t{f.offset} + f.length)
          break;
        ++members;
      }
      return std::to_string(members);
    }
    case prop::kBinary: return "0";
    case prop::kDim: return std::to_string(f.elements > 1 ? f.elements : 0);
    case prop::kLabel: {
      // The label drops everything up to the first colon, so "PRE:Name" gives "Name".
      const auto colon = f.name.find(':');
      return colon == std::string::npos ? f.name : f.name.substr(colon + 1);
    }
    case prop::kName: return f.name;
    case prop::kOver: return std::to_string(over_[i]);
    case prop::kPlaces:
      return std::to_string(f.type == format::kTypeDecimal || f.type == format::kTypePDecimal
                                ? f.places : 0);
    case prop::kSize:
      if (f.type == format::kTypeDecimal) {
        const std::size_t bytes = f.element_bytes != 0 ? f.element_bytes : element_size(f);
        // The size is given in digits: 2 × bytes − 1, so 5 bytes give 9. The stored element_bytes
        // is preferred when it is not zero.
        return std::to_string(bytes == 0 ? 0 : 2 * bytes - 1);
      }
      return std::to_string(element_size(f));
    case prop::kType: return type_name(f.type);
    default: return {};
  }
}

}  // namespace tps

/*
 * Builds a TopSpeed file in memory and on disk in one pass. add_table checks a definition and sets
 * up one fixed-slot entry store per key; add_row spools the row, appends its key entries and
 * splits its MEMO/BLOB values into numbered chunks. write then writes a zeroed header, feeds a
 * TreeWriter each table in ascending table number (sorted key entries, rows, counters, definition
 * fragments, collation, MEMO chunks), then the table name records, and finally seeks back to fill
 * in the header. The first error recorded blocks every later add_row and write, and the new file
 * is committed only when all of it was written.
 */
#include "platform/tps/file_builder.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <map>
#include <numeric>
#include <optional>
#include <set>

#include "platform/files/replacement.h"
#include "platform/tps/bytes.h"
#include "platform/tps/format.h"
#include "platform/tps/keys.h"
#include "platform/tps/put_bytes.h"
#include "platform/tps/record_spool.h"
#include "platform/tps/table_read.h"
#include "platform/tps/tree_writer.h"

namespace tps {

namespace {

constexpr std::size_t kChunk = 256;
// With 256-byte chunks and 65536 sequence numbers a value may reach 16,777,216 bytes; beyond that
// 10240-byte chunks allow up to 671,088,640 bytes before add_memo_chunks refuses it.
constexpr std::size_t kLargeChunk = 10240;
constexpr std::size_t kMaxChunks = 0x10000;  // sequence numbers are u16
// The longest record that still fits one page next to the page header, the record overhead and the
// row header.
constexpr std::size_t kMaxRecordLength =
    PageBuilder::kMaxPageSize - format::kPageHeaderSize - format::kRecordOverhead -
    format::kRowHeaderLength;
constexpr std::size_t kMaxTableName = 1000;
constexpr std::size_t kMaxMemos = 256;  // the memo number is one byte

// Entries of one key, kept as fixed-size slots (header, then data) and sorted
// when the file is written.
struct KeyStore {
  // False for a key with no components: such a key gets neither entries nor a counter record.
  bool holds_entries = false;
  bool unique = false;
  // The part of a slot handed to the tree as header. A key that allows duplicates carries 4 more
  // bytes here; a unique key carries them in the data instead, so both kinds have slots of the
  // same size.
  std::size_t header_length = 0;
  std::size_t slot = 0;
  std::string bytes;

  // A store whose slot was never set counts zero rather than dividing by zero.
  std::size_t count() const { return slot ? bytes.size() / slot : 0; }
};

// Everything gathered for one table until write: rows and MEMO chunks go to spools, key entries
// stay in memory.
struct Table {
  TableDef def;
  std::string name;
  std::uint32_t number = 0;
  std::vector<KeyStore> keys;
  RecordSpool rows;
  RecordSpool memos;
  // Rows pushed so far; it becomes the rows counter record and feeds the header's change count.
  std::uint32_t row_count = 0;
};

// Returns an empty string when the definition is acceptable, otherwise the first reason found;
// add_table records it but still adds the table.
std::string check_definition(const TableDef& def) {
  if (def.record_length > kMaxRecordLength) return "the record is too long for a page";
  for (const FieldDef& f : def.fields) {
    // A field must end inside the record: offset 10 and length 4 need a record_length of at least
    // 14.
    if (static_cast<std::size_t>(f.offset) + f.length > def.record_length) {
      return "field " + f.name + " lies outside the record";
    }
  }
  if (def.memos.size() > kMaxMemos) return "too many MEMOs and BLOBs";
  if (def.keys.size() > format::kMaxKeys) return "too many keys";
  for (const KeyDef& k : def.keys) {
    for (const KeyComponent& c : k.components) {
      // Components name fields by their 0-based index into fields.
      if (c.field >= def.fields.size()) return "key " + k.name + " names a field that is not there";
    }
  }
  return {};
}

// The stream the pages go out through: writes that follow one another are
// gathered and handed to the replacement in large pieces; a seek elsewhere
// hands over what was gathered first.
class ReplacementBuffer : public std::streambuf {
 public:
  explicit ReplacementBuffer(files::Replacement& out) : out_(out) {}
  const std::error_code& failure() const { return failure_; }
  // Writes the gathered bytes at start_ and moves start_ past them. Once a write has failed, the
  // failure is kept and every later hand-over returns false without writing.
  bool hand_over() {
    if (failure_) return false;
    if (!gathered_.empty()) failure_ = out_.write_at(start_, gathered_.data(), gathered_.size());
    start_ += gathered_.size();
    gathered_.clear();
    return !failure_;
  }

 protected:
  // If the new bytes would push the gathered piece past 256 KiB, what was gathered goes out first;
  // pieces of 256 KiB or more then go straight out. Example: 200 KiB gathered plus 100 KiB written
  // hands over the 200 KiB and gathers the 100. Returning 0 makes the ostream set badbit.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const auto size = static_cast<std::size_t>(n);
    if (gathered_.size() + size > kGather && !hand_over()) return 0;
    if (size >= kGather) {
      failure_ = out_.write_at(start_, s, size);
      if (failure_) return 0;
      start_ += size;
      return n;
    }
    gathered_.append(s, size);
    return n;
  }
  // Single characters go through xsputn; an end-of-file value is not data and is answered with
  // not_eof so the stream sees no failure.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }
  // The current position is start_ plus what is gathered, so tellp (seekoff(0, cur)) reports the
  // logical offset; seeking from the end is not supported.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
    if (dir == std::ios_base::cur) return seekpos(static_cast<off_type>(start_ + gathered_.size()) + off, which);
    if (dir == std::ios_base::beg) return seekpos(off, which);
    return pos_type(off_type(-1));
  }
  // A seek to where writing would continue anyway keeps gathering; any other target hands over
  // first and gathering restarts there.
  pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
    const auto to = static_cast<std::uint64_t>(static_cast<off_type>(pos));
    if (to != start_ + gathered_.size()) {
      if (!hand_over()) return pos_type(off_type(-1));
      start_ = to;
    }
    return pos;
  }
  int sync() override { return hand_over() ? 0 : -1; }

 private:
  static constexpr std::size_t kGather = 256 << 10;
  files::Replacement& out_;
  std::string gathered_;
  std::uint64_t start_ = 0;
  std::error_code failure_;
};

}  // namespace

std::string collation_tables() {
  // 1153 zeroed bytes: one leading byte, then four 256-byte tables, then 128 bytes that stay zero.
  std::string t(1 + 4 * 256 + 128, '\0');
  for (int i = 0; i < 256; ++i) {
    t[1 + i] = static_cast<char>(i);
    t[1 + 256 + i] = static_cast<char>(i);
  }
  // The third table swaps ASCII letter case ('A' holds 'a' and 'a' holds 'A') and holds 0 for
  // every other byte; the fourth marks upper-case letters 1, lower-case 2, digits 4, everything
  // else 0.
  char* swap = t.data() + 1 + 2 * 256;
  char* kind = t.data() + 1 + 3 * 256;
  for (int c = 'A'; c <= 'Z'; ++c) {
    swap[c] = static_cast<char>(c - 'A' + 'a');
    swap[c - 'A' + 'a'] = static_cast<char>(c);
    kind[c] = 1;
    kind[c - 'A' + 'a'] = 2;
  }
  for (int c = '0'; c <= '9'; ++c) kind[c] = 4;
  return t;
}

struct FileBuilder::Impl {
  std::vector<Table> tables;
  std::uint32_t last_number = 1;  // the first row gets 2
  // When unset, the header's change count is 3 plus the number of rows.
  std::optional<std::uint32_t> changes;
  // The first failure reason; empty while everything has succeeded.
  std::string error;
  std::uint64_t page_bytes = 0;

  // Keeps the earliest reason. It returns false so callers can return it directly; add_row pairs
  // it with 0 through the comma operator.
  bool fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return false;
  }

  // An empty value writes no chunks. A BLOB's first chunk starts with its 4-byte length. A MEMO
  // with max_length 0 is not length-checked. Example: a 600-byte value gives chunks of 256, 256
  // and 88 bytes with sequences 0, 1 and 2; as a BLOB the first carries 260 bytes.
  bool add_memo_chunks(Table& t, std::uint32_t number, std::size_t memo, std::string_view value) {
    const MemoDef& m = t.def.memos[memo];
    if (value.empty()) return true;
    if (!m.is_blob() && m.max_length > 0 && value.size() > m.max_length) {
      return fail("MEMO " + m.name + " is longer than its declared length");
    }
    std::string whole;
    if (m.is_blob()) {
      put::u32le(whole, static_cast<std::uint32_t>(value.size()));
    }
    // Chunks are 256 bytes (the first of a BLOB 4 more, for its byte count);
    // values too large for that many sequence numbers get larger chunks.
    std::size_t chunk = kChunk;
    if ((value.size() + kChunk - 1) / kChunk > kMaxChunks) chunk = kLargeChunk;
    if ((value.size() + chunk - 1) / chunk > kMaxChunks) return fail(m.name + " is too large");
    std::uint16_t sequence = 0;
    for (std::size_t at = 0; at < value.size(); at += chunk, ++sequence) {
      // memo is below memos.size(), which check_definition limits to 256, so the one-byte cast
      // keeps it whole.
      std::string header = memo_prefix(t.number, number, static_cast<std::uint8_t>(memo));
      put::u16be(header, sequence);
      whole.append(value.substr(at, chunk));
      if (!t.memos.push(header, whole)) return fail("the temporary spool cannot be written");
      whole.clear();
    }
    return true;
  }

  // Hands the table's records to the tree in this order: each key's sorted entries, the rows, the
  // counters, the definition fragments, the collation record, then the MEMO chunks.
  bool write_table(TreeWriter& tree, Table& t) {
    // A refused record records the tree's own reason as the error.
    auto add = [&](std::string_view h, std::string_view d) {
      return tree.add(h, d) || fail(tree.error());
    };
    std::vector<std::uint32_t> key_counts(t.keys.size(), 0);
    for (std::size_t k = 0; k < t.keys.size(); ++k) {
      KeyStore& ks = t.keys[k];
      if (!ks.holds_entries) continue;
      const std::size_t n = ks.count();
      key_counts[k] = static_cast<std::uint32_t>(n);
      std::vector<std::uint32_t> order(n);
      std::iota(order.begin(), order.end(), 0u);
      const char* base = ks.bytes.data();
      const std::size_t slot = ks.slot;
      // Sorts slot indexes instead of moving slots; comparing whole slots orders entries with
      // equal headers by their data.
      std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::memcmp(base + a * slot, base + b * slot, slot) < 0;
      });
      for (std::size_t i = 0; i < n; ++i) {
        const std::string_view entry(base + order[i] * slot, slot);
        // After sorting, entries with equal headers are adjacent, so comparing each with its
        // neighbour finds every repeated value of a unique key.
        if (i > 0 && ks.unique &&
            std::memcmp(base + order[i - 1] * slot, entry.data(), ks.header_length) == 0) {
          return fail("key " + t.def.keys[k].name + " holds a value twice but allows no duplicates");
        }
        if (!add(entry.substr(0, ks.header_length), entry.substr(ks.header_length))) return false;
      }
      // The key's entries are in the tree now, so their memory is released before the rows are
      // replayed.
      ks.bytes.clear();
      ks.bytes.shrink_to_fit();
    }
    // When add refused a record its reason is already set; otherwise the spool itself could not be
    // read back.
    if (!t.rows.replay(add)) return fail(error.empty() ? "the row spool cannot be read" : error);

    // A counter record: the key index or kCounterRows as selector, the count, then 4 zero bytes.
    auto counter = [&](std::uint8_t selector, std::uint32_t count) {
      std::string h = table_prefix(t.number, format::kKindCounter);
      put::u8(h, selector);
      std::string d;
      put::u32le(d, count);
      put::u32le(d, 0);
      return add(h, d);
    };
    for (std::size_t k = 0; k < t.keys.size(); ++k) {
      if (t.keys[k].holds_entries &&
          !counter(static_cast<std::uint8_t>(k), key_counts[k])) {
        return false;
      }
    }
    if (!counter(format::kCounterRows, t.row_count)) return false;

    const std::string definition = serialize_definition(t.def);
    std::uint16_t fragment = 0;
    // Runs at least once, so even an empty definition gets fragment 0; a longer one is cut into
    // kDefinitionFragmentMax-byte pieces numbered 0, 1, 2 and so on.
    for (std::size_t at = 0; at == 0 || at < definition.size();
         at += format::kDefinitionFragmentMax, ++fragment) {
      std::string h = table_prefix(t.number, format::kKindDefinition);
      put::u16le(h, fragment);
      if (!add(h, std::string_view(definition).substr(at, format::kDefinitionFragmentMax))) {
        return false;
      }
    }
    std::string fb = table_prefix(t.number, format::kKindCollation);
    put::u8(fb, 1);
    if (!add(fb, collation_tables())) return false;

    if (!t.memos.replay(add)) return fail(error.empty() ? "the MEMO spool cannot be read" : error);
    return true;
  }

  bool write(const std::filesystem::path& path, bool durable) {
    if (!error.empty()) return false;
    files::Replacement file;
    if (const std::error_code ec = file.begin(path, durable)) {
      return fail("cannot create a new " + path.string() + ": " + ec.message());
    }
    ReplacementBuffer buffer(file);
    std::ostream out(&buffer);
    // write_file may stop early with its own reason; the hand-over still runs so the remaining
    // gathered bytes go out or their failure is known.
    const bool written = write_file(out, path);
    if (!buffer.hand_over()) {
      // The system's reason, not the page that met it.
      error = "writing " + path.string() + " failed: " + buffer.failure().message();
      return false;
    }
    // A failed write leaves the old file as it was.
    if (!written) return false;
    if (const std::error_code ec = file.commit()) {
      return fail("writing " + path.string() + " failed: " + ec.message());
    }
    return true;
  }

  bool write_file(std::ostream& out, const std::filesystem::path& path) {
    // A zeroed placeholder so the pages start after the header; it is filled in last because it
    // needs the root, the end and the counts.
    std::string header(format::kHeaderSize, '\0');
    out.write(header.data(), static_cast<std::streamsize>(header.size()));

    TreeWriter tree(out);
    if (!tree.add({}, {})) return fail(tree.error());
    // Tables go out in ascending table number whatever order they were added in.
    std::vector<Table*> by_number;
    for (Table& t : tables) by_number.push_back(&t);
    std::sort(by_number.begin(), by_number.end(),
              [](const Table* a, const Table* b) { return a->number < b->number; });
    for (Table* t : by_number) {
      if (!write_table(tree, *t)) return false;
    }
    // The map orders the name records by byte-wise name comparison.
    std::map<std::string, std::uint32_t> names;
    for (const Table& t : tables) names.emplace(t.name, t.number);
    for (const auto& [name, number] : names) {
      std::string h;
      put::u8(h, format::kKindTableName);
      h += name;
      std::string d;
      put::u32be(d, number);
      if (!tree.add(h, d)) return fail(tree.error());
    }
    std::uint32_t root = 0;
    std::uint32_t end = 0;
    if (!tree.finish(root, end)) return fail(tree.error());
    page_bytes = tree.page_bytes();

    // The file's length in bytes from its end unit; the header's length fields are 32-bit.
    const std::uint64_t length = format::unit_offset(end);
    if (length > 0xFFFFFFFFull) return fail("the file grows beyond 4 GB");
    // Without set_changes, 10 rows give a change count of 13.
    std::uint32_t rows = 0;
    for (const Table& t : tables) rows += t.row_count;
    char* h = header.data();
    bytes::store_u32le(h + format::kHdrOffset, 0);
    put::store_u16le(h + format::kHdrSize, static_cast<std::uint16_t>(format::kHeaderSize));
    bytes::store_u32le(h + format::kHdrFileLength, static_cast<std::uint32_t>(length));
    bytes::store_u32le(h + format::kHdrFileLength2, static_cast<std::uint32_t>(length));
    std::memcpy(h + format::kHdrSignature, format::kSignature, sizeof format::kSignature);
    put::store_u32be(h + format::kHdrLastRecord, last_number);
    // The driver counts its changes here; a fresh file with no rows shows 3.
    bytes::store_u32le(h + format::kHdrChanges, changes ? *changes : 3 + rows);
    bytes::store_u32le(h + format::kHdrRoot, root);
    // One block over every unit. The driver files its single block under the
    // pair whose index is the block's size in units; pairs before it are (0,0),
    // pairs after it (end,end).
    const std::size_t used = std::min<std::size_t>(end, format::kBlockPairs - 1);
    // Example with end 5: used is 5, pairs 0 to 4 hold (0,0), pair 5 holds (0,5) and every later
    // pair (5,5). An end past the table is capped at kBlockPairs - 1.
    for (std::size_t i = 0; i < format::kBlockPairs; ++i) {
      const std::uint32_t start = i <= used ? 0 : end;
      const std::uint32_t stop = i < used ? 0 : end;
      bytes::store_u32le(h + format::kHdrBlockStarts + 4 * i, start);
      bytes::store_u32le(h + format::kHdrBlockEnds + 4 * i, stop);
    }
    // Seeking back hands over the gathered pages before the header is rewritten at offset 0.
    out.seekp(0);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    if (!out) return fail("writing " + path.string() + " failed");
    return true;
  }
};

FileBuilder::FileBuilder() : impl_(std::make_unique<Impl>()) {}
FileBuilder::~FileBuilder() = default;

// Errors are recorded but the table is still added and its index returned; write then refuses.
// Number 0 takes one above the highest so far: tables 3 and 7 give 8, no tables give 1. Names are
// compared with case.
std::size_t FileBuilder::add_table(const TableDef& def, std::string name, std::uint32_t number) {
  Impl& m = *impl_;
  if (name.empty()) name = format::kUnnamedTable;
  if (name.size() > kMaxTableName) m.fail("the table name is too long");
  if (std::string why = check_definition(def); !why.empty()) m.fail(why);
  if (number == 0) {
    for (const Table& t : m.tables) number = std::max(number, t.number);
    ++number;
  }
  for (const Table& t : m.tables) {
    if (t.number == number) m.fail("table number " + std::to_string(number) + " is used twice");
    if (t.name == name) m.fail("table name " + name + " is used twice");
  }
  Table t;
  t.def = def;
  t.name = std::move(name);
  t.number = number;
  for (std::size_t k = 0; k < def.keys.size(); ++k) {
    KeyStore ks;
    const KeyDef& kd = def.keys[k];
    ks.holds_entries = !kd.components.empty();
    ks.unique = !(kd.flags & format::kKeyDup);
    // Table number, one more byte and the key's bytes, plus 4 for a key that allows duplicates.
    ks.header_length = format::kTableNumberSize + 1 + key_bytes_length(def, k) + (ks.unique ? 0 : 4);
    ks.slot = ks.header_length + (ks.unique ? 4 : 0);
    t.keys.push_back(std::move(ks));
  }
  m.tables.push_back(std::move(t));
  return m.tables.size() - 1;
}

// Returns the row's record number, or 0 once any error is recorded. Number 0 takes the next after
// the last; an explicit number must be higher than every earlier one, so 1 is always refused.
std::uint32_t FileBuilder::add_row(std::size_t table, std::string_view record,
                                   std::span<const std::string> memos, std::uint32_t number) {
  Impl& m = *impl_;
  if (!m.error.empty()) return 0;
  if (table >= m.tables.size()) return m.fail("no such table"), 0;
  Table& t = m.tables[table];
  if (record.size() != t.def.record_length) {
    return m.fail("a row of " + t.name + " is not " + std::to_string(t.def.record_length) +
                  " bytes long"),
           0;
  }
  if (memos.size() > t.def.memos.size()) return m.fail("more MEMO values than MEMOs"), 0;
  if (number == 0) {
    if (m.last_number == 0xFFFFFFFFu) return m.fail("no record number left"), 0;
    number = m.last_number + 1;
  } else if (number <= m.last_number) {
    return m.fail("record numbers must rise"), 0;
  }
  m.last_number = number;

  if (!t.rows.push(row_header(t.number, number), record)) return m.fail("the temporary spool cannot be written"), 0;
  ++t.row_count;

  std::string h;
  std::string d;
  for (std::size_t k = 0; k < t.keys.size(); ++k) {
    KeyStore& ks = t.keys[k];
    if (!ks.holds_entries) continue;
    // A row for which key_entry builds nothing gets no entry in that key, and the key's counter
    // counts only entries.
    if (!key_entry(t.def, k, t.number, record, number, h, d)) continue;
    ks.bytes += h;
    ks.bytes += d;
  }
  // Values are matched to MEMOs in table order; MEMOs past the given values get no chunks.
  for (std::size_t i = 0; i < memos.size(); ++i) {
    if (!m.add_memo_chunks(t, number, i, memos[i])) return 0;
  }
  return number;
}

// Only ever raises the last number: after 10, keeping 5 leaves 10. It moves the next automatic
// number and the header's last record.
void FileBuilder::keep_last_record_number(std::uint32_t n) {
  impl_->last_number = std::max(impl_->last_number, n);
}

std::uint32_t FileBuilder::last_record_number() const { return impl_->last_number; }

// Replaces the computed change count in the header.
void FileBuilder::set_changes(std::uint32_t changes) { impl_->changes = changes; }

bool FileBuilder::write(const std::filesystem::path& path, bool durable) { return impl_->write(path, durable); }

const std::string& FileBuilder::error() const { return impl_->error; }

// Zero until a write reached the end of the tree.
std::uint64_t FileBuilder::page_bytes() const { return impl_->page_bytes; }

}  // namespace tps

// The keyed table on the layout of the saved-query table: ADD, PUT, DELETE
// with every key in step (on disk too), GET by a NOCASE unique key, a DUP OPT
// key that holds only tagged rows, auto-numbering, BLOB writes and sizes, two
// tables over one file seeing each other's changes, and the error codes.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/errors.h"
#include "platform/tps/bytes.h"
#include "platform/tps/declaration.h"
#include "platform/tps/fixture.h"
#include "platform/tps/keyed_table.h"
#include "platform/tps/keys.h"
#include "writer_support.h"

namespace {

namespace fs = std::filesystem;
using tps::fixture::DUP;
using tps::fixture::NOCASE;
using tps::fixture::OPT;
using tps::fixture::PRIMARY;
using tps::fixture::Type;
using writer_test::read_records;
using writer_test::ScratchDir;

// Key numbers follow the order of the .key calls in query_table; fetch, set_key, set_key_from,
// duplicate and auto_number take them.
constexpr std::size_t kBySysId = 0, kByQueryName = 1, kByTag = 2;
// BLOB numbers as blob_write, blob_read and blob_size take them, counted from 1 in declaration
// order; the failing-write tests change memos[0], and kSelect is the BLOB that then fails.
constexpr int kSelect = 1, kWhere = 2, kFields = 3;
// Byte offsets in the record buffer: SYSID is a 4-byte Long at 0, so TAG is at 4 and QUERYNAME at
// 5; then 100+100+256+256 for the four strings, three Bytes, 14+10+14 for the formats and one for
// NOPREVIEW put RECORDS at 5+100+100+256+256+3+14+10+14+1 = 759, and its 4 bytes end the 763-byte
// buffer.
constexpr std::size_t kSysId = 0, kTag = 4, kName = 5, kRecords = 759;

// Builds only a TableDef, and tables created from it start with no rows, as the counts and the
// first auto-number of 1 in the tests show.
tps::TableDef query_table() {
  tps::fixture::File file;
  auto& q = file.table("QMX");
  q.field("SYSID", Type::Long)
      .field("TAG", Type::Byte)
      .field("QUERYNAME", Type::CString, 100)
      .field("TPSPASSWORD", Type::CString, 100)
      .field("INPUTTPSLOCATION", Type::CString, 256)
      .field("OUTPUTCSVLOCATION", Type::CString, 256)
      .field("DATESTAMPINEXPORT", Type::Byte)
      .field("NULLEMPTYSTR", Type::Byte)
      .field("FIELDSBYNAME", Type::Byte)
      .field("DATEFORMAT", Type::CString, 14)
      .field("DATETIMESEPARATOR", Type::CString, 10)
      .field("TIMEFORMAT", Type::CString, 14)
      .field("NOPREVIEW", Type::Byte)
      .field("RECORDS", Type::Long)
      .blob("SELECT").binary()
      .blob("WHERE").binary()
      .blob("FIELDS").binary()
      .key("BYSYSID", "SYSID", PRIMARY | OPT | NOCASE)
      .key("BYQUERYNAME", "QUERYNAME", NOCASE)
      .key("BYTAG", "TAG", DUP | OPT | NOCASE);
  q.row();
  return q.definition();
}

// Clears all 100 bytes of QUERYNAME before copying, so a shorter name leaves no tail of an
// earlier, longer one, and the zero after it ends the C string that name_of reads.
void set_name(tps::KeyedTable& t, const std::string& name) {
  std::memset(t.buffer().data() + kName, 0, 100);
  std::memcpy(t.buffer().data() + kName, name.data(), name.size());
}
std::string name_of(const tps::KeyedTable& t) { return t.buffer().c_str() + kName; }
// Reads a little-endian 32-bit Long at a buffer offset and treats it as signed.
std::int32_t long_at(const tps::KeyedTable& t, std::size_t at) {
  return static_cast<std::int32_t>(tps::bytes::u32le(t.buffer().data() + at));
}

// Saves a query the way the store does: a new, auto-numbered row.
std::int64_t insert_query(tps::KeyedTable& t, const std::string& name, int tag,
                          const std::string& select = {}) {
  // clear comes first, so every field this helper does not set starts from the cleared buffer.
  t.clear();
  set_name(t, name);
  t.buffer()[kTag] = static_cast<char>(tag);
  if (!select.empty()) t.blob_write(kSelect, 0, select);
  // The number is taken before add and returned as the row's id; the tests expect 1, 2, 3 on a
  // fresh table and 1 again once the key is empty.
  const std::int64_t id = t.auto_number(kBySysId);
  // EXPECT rather than ASSERT, so a refused add still returns and the test goes on; error_text
  // carries the reason.
  EXPECT_EQ(t.add(), 0) << files::error_text();
  return id;
}

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets its own scratch directory holding a freshly created and opened QMXSETUP.TPS.
struct KeyedTableTest : ::testing::Test {
  ScratchDir dir;
  fs::path path = dir / "QMXSETUP.TPS";
  tps::KeyedTable table;

  void SetUp() override {
    // A test that creates or opens again must close first, because a second open reports
    // kFileAlreadyOpen.
    ASSERT_EQ(table.create(path, query_table()), 0);
    ASSERT_EQ(table.open(path), 0);
  }
};

TEST_F(KeyedTableTest, AutoNumbersAndFetchesByNameWithoutRegardToCase) {
  EXPECT_EQ(insert_query(table, "Customers", 0), 1);
  EXPECT_EQ(insert_query(table, "orders", 1), 2);
  EXPECT_EQ(insert_query(table, "Lines", 0), 3);
  EXPECT_EQ(table.records(), 3);

  // The NOCASE unique key matches "ORDERS" to the row saved as "orders", and the fetch fills the
  // whole buffer with that row, its name as stored.
  table.clear();
  set_name(table, "ORDERS");
  ASSERT_EQ(table.fetch(kByQueryName), 0);
  EXPECT_EQ(name_of(table), "orders");
  EXPECT_EQ(long_at(table, kSysId), 2);

  table.clear();
  // The buffer was just cleared, so setting the low byte makes the little-endian SYSID equal 3.
  table.buffer()[kSysId] = 3;
  ASSERT_EQ(table.fetch(kBySysId), 0);
  EXPECT_EQ(name_of(table), "Lines");

  table.clear();
  set_name(table, "Nothing");
  // TAG is set to a marker so the check below can tell whether the failed fetch overwrote the
  // buffer.
  table.buffer()[kTag] = 7;
  EXPECT_EQ(table.fetch(kByQueryName), files::kRecordNotFound);
  EXPECT_EQ(files::error_code(), files::kRecordNotFound);
  EXPECT_EQ(table.buffer()[kTag], 7) << "a failed GET leaves the buffer";
}

TEST_F(KeyedTableTest, UniqueKeysRefuseARepeatedValueWhateverItsCase) {
  insert_query(table, "Customers", 0);
  insert_query(table, "Orders", 0);
  table.clear();
  set_name(table, "CUSTOMERS");
  // duplicate tests the buffer against one key without writing anything; BYTAG is declared DUP and
  // answers false.
  EXPECT_TRUE(table.duplicate(kByQueryName));
  EXPECT_FALSE(table.duplicate(kByTag));
  EXPECT_EQ(table.add(), files::kCreatesDuplicateKey);
  EXPECT_EQ(files::error_code(), files::kCreatesDuplicateKey);
  EXPECT_EQ(table.records(), 2);

  // PUT may keep its own value but not take another row's.
  set_name(table, "Orders");
  // The buffer still holds "Orders" from the set_name above, so this fetch makes that row the
  // current one for put.
  ASSERT_EQ(table.fetch(kByQueryName), 0);
  set_name(table, "ORDERS");
  EXPECT_EQ(table.put(), 0) << "its own name in another case";
  set_name(table, "customers");
  // Taking another row's name, in any case, is refused with the same code that add gives.
  EXPECT_EQ(table.put(), files::kCreatesDuplicateKey);
  table.clear();
  set_name(table, "orders");
  ASSERT_EQ(table.fetch(kByQueryName), 0);
  EXPECT_EQ(name_of(table), "ORDERS") << "the refused PUT changed nothing";
}

TEST_F(KeyedTableTest, OptKeyHoldsOnlyTaggedRowsInKeyOrder) {
  insert_query(table, "a", 0);
  insert_query(table, "b", 1);
  insert_query(table, "c", 0);
  insert_query(table, "d", 1);
  table.clear();
  // BYTAG is OPT, so only rows with a nonzero tag have entries in it; fetching tag 1 can find only
  // b or d.
  table.buffer()[kTag] = 1;
  ASSERT_EQ(table.fetch(kByTag), 0);
  EXPECT_EQ(name_of(table), "b") << "the first row with tag 1 in key order";

  std::vector<std::string> tagged;
  // set_key starts a walk at the beginning of BYTAG; next returns 0 for each row and
  // kRecordNotAvailable once past the end, and error_code keeps that code.
  table.set_key(kByTag);
  while (table.next() == 0) tagged.push_back(name_of(table));
  EXPECT_EQ(tagged, (std::vector<std::string>{"b", "d"}));
  EXPECT_EQ(files::error_code(), files::kRecordNotAvailable);

  table.clear();
  EXPECT_EQ(table.fetch(kByTag), files::kRecordNotFound) << "tag 0 is not in the key";

  std::vector<std::string> backwards;
  // BYQUERYNAME is not OPT, so walking it backwards from its end gives all four rows, the untagged
  // ones included.
  table.set_key(kByQueryName);
  while (table.previous() == 0) backwards.push_back(name_of(table));
  EXPECT_EQ(backwards, (std::vector<std::string>{"d", "c", "b", "a"}));
}

// The store's tag pass: physical order, every other row's tag cleared by PUT.
TEST_F(KeyedTableTest, TagPassRewritesRowsWhileWalkingPhysicalOrder) {
  insert_query(table, "a", 1);
  insert_query(table, "b", 1);
  const std::int64_t saved = insert_query(table, "c", 1);
  // set walks physical order rather than a key, so rewriting TAG through put during the walk
  // neither skips nor repeats a row, as seen == 3 checks.
  table.set();
  int seen = 0;
  while (table.next() == 0) {
    ++seen;
    // saved is the id of "c", 3; a and b lose their tag.
    if (long_at(table, kSysId) != saved) {
      table.buffer()[kTag] = 0;
      EXPECT_EQ(table.put(), 0);
    }
  }
  EXPECT_EQ(seen, 3);
  std::vector<std::string> tagged;
  table.set_key(kByTag);
  while (table.next() == 0) tagged.push_back(name_of(table));
  // Only c is left in the OPT key once a and b have been put back with tag 0.
  EXPECT_EQ(tagged, std::vector<std::string>{"c"});
}

TEST_F(KeyedTableTest, BlobsGrowShrinkAndComeBackAfterReopening) {
  insert_query(table, "q", 1, "SELECT ALL   ");
  table.clear();
  set_name(table, "q");
  ASSERT_EQ(table.fetch(kByQueryName), 0);
  // 13 is the length of "SELECT ALL   ", its three trailing blanks included.
  EXPECT_EQ(table.blob_size(kSelect), 13);
  // blob_read takes a first and a last byte offset, both included, so 0..12 reads all 13 bytes.
  EXPECT_EQ(table.blob_read(kSelect, 0, 12), "SELECT ALL   ") << "trailing blanks kept";
  // Size 0 empties SELECT, and the reopened table must report 0 for it.
  table.blob_set_size(kSelect, 0);
  table.blob_write(kWhere, 0, "A=1");
  // Writing at offset 3, the current end of "A=1", appends to it and gives "A=1 AND B=2".
  table.blob_write(kWhere, 3, " AND B=2");
  // 5001 bytes, far longer than the other BLOBs, checked byte for byte after reopening, down to
  // the final '*'.
  const std::string fields = std::string(5000, 'f') + "*";
  table.blob_write(kFields, 0, fields);
  ASSERT_EQ(table.put(), 0);
  // close writes everything, so the second table reads the file fresh.
  ASSERT_EQ(table.close(), 0);

  tps::KeyedTable again;
  ASSERT_EQ(again.open(path), 0);
  again.clear();
  set_name(again, "Q");
  ASSERT_EQ(again.fetch(kByQueryName), 0);
  EXPECT_EQ(again.blob_size(kSelect), 0);
  EXPECT_EQ(again.blob_read(kWhere, 0, 99), "A=1 AND B=2");
  EXPECT_EQ(again.blob_read(kFields, 0, again.blob_size(kFields) - 1), fields);
  // Asking for offsets 4999..7000 of a 5001-byte BLOB returns only offsets 4999 and 5000.
  EXPECT_EQ(again.blob_read(kFields, 4999, 7000), "f*") << "a range is cut to what is there";
}

// A fresh open reads every row's values in one walk: each value must land
// on its own row and BLOB, whether empty, one chunk or several, with the
// neighbours' values around it.
TEST_F(KeyedTableTest, EveryRowsBlobsComeBackToItsOwnRowAfterAFreshOpen) {
  auto value = [](int row, int blob) {
    // About one value in five is empty, and the rest run up to 11999 bytes plus the row number.
    // Row 1's SELECT gives (7+3)%5 = 0, so it is empty. Row 0's SELECT gives (0+3)%5 = 3, size
    // (0+131)%12000 = 131 of 'b' and then "0", 132 bytes.
    const int size = (row * 7 + blob * 3) % 5 == 0 ? 0 : (row * 977 + blob * 131) % 12000;
    std::string v(static_cast<std::size_t>(size), static_cast<char>('a' + (row + blob) % 26));
    if (size > 0) v.append(std::to_string(row));
    return v;
  };
  constexpr int kRows = 60;
  // With writes deferred, the 60 adds reach the file at close, so the reopened table tests what
  // close wrote.
  ASSERT_EQ(table.defer_writes(true), 0);
  for (int r = 0; r < kRows; ++r) {
    table.clear();
    // Row r is named "n" + (1000 - r): n1000, n999 ... n941. As strings, n1000 sorts first and
    // then n941 up to n999, so the name walk visits rows in an order that matches neither
    // insertion nor SYSID.
    std::string name = std::to_string(1000 - r);
    name.insert(name.begin(), 'n');
    set_name(table, name);
    for (int b = kSelect; b <= kFields; ++b) table.blob_write(b, 0, value(r, b));
    // Each add gets the next SYSID, so row r is numbered r + 1, as the walk below checks.
    table.auto_number(kBySysId);
    ASSERT_EQ(table.add(), 0);
  }
  ASSERT_EQ(table.close(), 0);

  tps::KeyedTable again;
  ASSERT_EQ(again.open(path), 0);
  EXPECT_EQ(again.records(), kRows);
  again.set_key(kByQueryName);
  int seen = 0;
  std::string last;
  while (again.next() == 0) {
    const std::string name = name_of(again);
    // last starts empty and sorts before every name, so the first comparison always holds.
    EXPECT_LT(last, name) << "name order";
    last = name;
    // Undoes the naming above to find the row number the values were made from.
    const int r = 1000 - std::stoi(name.substr(1));
    EXPECT_EQ(long_at(again, kSysId), r + 1);
    for (int b = kSelect; b <= kFields; ++b) {
      EXPECT_EQ(again.blob_read(b, 0, again.blob_size(b) - 1), value(r, b)) << "row " << r << " blob " << b;
    }
    ++seen;
  }
  EXPECT_EQ(seen, kRows);
}

TEST_F(KeyedTableTest, FileOnDiskHoldsEveryKeyInStepAndReadsThroughTheReader) {
  insert_query(table, "one", 0);
  insert_query(table, "Two", 1);
  insert_query(table, "three", 0);
  table.clear();
  set_name(table, "one");
  ASSERT_EQ(table.fetch(kByQueryName), 0);
  // "one" is deleted, so only Two and three must remain on disk, both as rows and in the keys.
  ASSERT_EQ(table.erase(), 0);
  table.clear();
  set_name(table, "Three");
  ASSERT_EQ(table.fetch(kByQueryName), 0);
  // Tagging "three" puts it in BYTAG too, and the low byte of RECORDS becomes 42.
  table.buffer()[kTag] = 1;
  table.buffer()[kRecords] = 42;
  ASSERT_EQ(table.put(), 0);

  // Key entries on disk: exactly those of the live rows.
  const tps::TableDef def = query_table();
  // Each record read from the file is a pair of header bytes and data; rows and key entries are
  // sorted apart by the header's byte at offset 4.
  std::vector<writer_test::Record> rows, keys;
  for (const auto& r : read_records(path)) {
    // Headers shorter than 5 bytes, or whose first byte is 0xFE or above, go into neither list; as
    // the code classifies them, 0xF3 marks a row and smaller values mark key entries.
    if (r.first.size() < 5 || static_cast<unsigned char>(r.first[0]) >= 0xFE) continue;
    const auto kind = static_cast<unsigned char>(r.first[4]);
    if (kind == 0xF3) rows.push_back(r);
    if (kind < 0xF3) keys.push_back(r);
  }
  ASSERT_EQ(rows.size(), 2u);
  std::vector<writer_test::Record> rebuilt;
  // For each stored row, builds the entry that each key would hold, using the record number read
  // big-endian at header offset 5; key_entry returns false for a key that leaves the row out.
  for (const auto& [h, d] : rows) {
    for (std::size_t k = 0; k < def.keys.size(); ++k) {
      writer_test::Record e;
      if (tps::key_entry(def, k, 1, d, tps::bytes::u32be(h.data() + 5), e.first, e.second)) {
        rebuilt.push_back(e);
      }
    }
  }
  // Only rebuilt is sorted, so the equality also requires the file to hold its key entries in this
  // sorted order.
  std::sort(rebuilt.begin(), rebuilt.end());
  EXPECT_EQ(keys, rebuilt);
  EXPECT_EQ(keys.size(), 2u + 2u + 2u) << "both rows in every key: both are tagged now";

  // The reader sees the same rows, record numbers and BLOBs.
  std::vector<char> storage(tps::Declaration::kRecordStorage);
  // Declaration reads the file as the read side does: the first lambda gives the file name, the
  // second an empty string, and each row lands in storage with the record buffer's layout, so
  // kName and kRecords apply there too.
  tps::Declaration in([&] { return path.string(); }, [] { return std::string(); }, storage.data());
  ASSERT_EQ(in.open(0x40), 0) << files::file_error();
  EXPECT_EQ(in.records(), 2);
  // set and next walk physical order, and Two comes first.
  in.set();
  ASSERT_EQ(in.next(), 0);
  EXPECT_EQ(in.pointer(), 3) << "the deleted row's number is not issued again";
  ASSERT_EQ(in.next(), 0);
  EXPECT_EQ(in.pointer(), 4);
  EXPECT_EQ(std::string(storage.data() + kName), "three") << "the name as stored";
  // Only the low byte was set on a cleared buffer, so the stored Long's first byte is 42.
  EXPECT_EQ(storage[kRecords], 42);
}

TEST_F(KeyedTableTest, TwoTablesOverOneFileSeeEachOthersChanges) {
  // A second table on the same path while the fixture's table is still open.
  tps::KeyedTable alias;
  ASSERT_EQ(alias.open(path), 0);
  insert_query(table, "shared", 0);
  alias.clear();
  set_name(alias, "SHARED");
  ASSERT_EQ(alias.fetch(kByQueryName), 0) << "written through one, read through the other";
  ASSERT_EQ(alias.erase(), 0);
  table.clear();
  set_name(table, "shared");
  EXPECT_EQ(table.fetch(kByQueryName), files::kRecordNotFound);
  // The fixture's table counts no rows after the row was erased through the alias.
  EXPECT_EQ(table.records(), 0);
  EXPECT_EQ(insert_query(table, "next", 0), 1) << "numbering starts again on an empty key";
}

TEST_F(KeyedTableTest, AFailedWriteKeepsTheTableAsItWas) {
  // A MEMO longer than declared cannot be stored: the row is refused whole.
  tps::TableDef def = query_table();
  def.memos[0].flags = 0;  // a MEMO
  // Declaring the first BLOB a MEMO of at most 10 bytes makes any longer value fail when the row
  // is written.
  def.memos[0].max_length = 10;
  // The open table must be closed before create rewrites the file with the new declaration.
  ASSERT_EQ(table.close(), 0);
  ASSERT_EQ(table.create(path, def), 0);
  ASSERT_EQ(table.open(path), 0);
  insert_query(table, "fits", 0, "short");
  table.clear();
  set_name(table, "too long");
  table.blob_write(kSelect, 0, "much longer than ten");
  // The refused add reports kFileSystemError with text in file_error, and neither this table's
  // count nor a fresh open sees the row.
  EXPECT_EQ(table.add(), files::kFileSystemError);
  EXPECT_FALSE(files::file_error().empty());
  EXPECT_EQ(table.records(), 1);
  tps::KeyedTable again;
  ASSERT_EQ(again.open(path), 0);
  EXPECT_EQ(again.records(), 1);
}

TEST_F(KeyedTableTest, DeferredChangesAreWrittenOnceAndAFailedWriteLosesNoneOfTheOldFile) {
  insert_query(table, "kept", 1);
  // The file's bytes before deferring, to show that nothing reaches disk until flush.
  const std::string before = file_bytes(path);
  ASSERT_EQ(table.defer_writes(true), 0);
  for (const char* n : {"a", "b", "c"}) insert_query(table, n, 0);
  table.clear();
  set_name(table, "kept");
  ASSERT_EQ(table.fetch(kByQueryName), 0);
  table.buffer()[kTag] = 0;
  // A put of a row already stored is deferred too, and pending reports that changes are still
  // unwritten.
  ASSERT_EQ(table.put(), 0);
  EXPECT_TRUE(table.pending());
  EXPECT_EQ(file_bytes(path), before) << "nothing written while deferred";
  ASSERT_EQ(table.flush(), 0);
  tps::KeyedTable reader;
  ASSERT_EQ(reader.open(path), 0);
  // kept plus a, b and c: flush wrote all four.
  EXPECT_EQ(reader.records(), 4);
  reader.close();

  // A batch whose write fails leaves the file as the last write left it.
  tps::TableDef def = query_table();
  def.memos[0].flags = 0;  // a MEMO of at most 10 bytes cannot hold the long text
  def.memos[0].max_length = 10;
  ASSERT_EQ(table.close(), 0);
  ASSERT_EQ(table.create(path, def), 0);
  ASSERT_EQ(table.open(path), 0);
  insert_query(table, "fits", 0, "short");
  // The bytes after "fits" was written, which the failing close must leave as they are.
  const std::string written = file_bytes(path);
  table.defer_writes(true);
  insert_query(table, "too long", 0, "much longer than ten");
  // close flushes the pending batch, which holds the over-long MEMO, so close itself returns the
  // error.
  EXPECT_EQ(table.close(), files::kFileSystemError);
  EXPECT_EQ(file_bytes(path), written);
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

#ifndef _WIN32
TEST_F(KeyedTableTest, ARewriteKeepsTheFilesPermissionsOwnerAndLink) {
  // Its permission bits: a store with passwords stays the owner's alone.
  for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
    // Each pass sets a mode, writes a row, and expects the rewritten file to have the same mode.
    fs::permissions(path, mode);
    insert_query(table, "perms " + std::to_string(static_cast<int>(mode)), 0);
    EXPECT_EQ(fs::status(path).permissions(), mode);
  }
  // Its owner and group, where this process may set them.
  if (::geteuid() == 0) {
    // Runs only as root, who may give the file another owner and group; the next write must keep
    // both.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    insert_query(table, "owner", 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
  ASSERT_EQ(table.close(), 0);

  // A link is written through: the link stays and its target changes.
  fs::create_directories(dir / "real");
  // The link's target is relative to the link's own directory, so it names dir/real/STORE.TPS.
  const fs::path real = dir / "real" / "STORE.TPS", link = dir / "LINK.TPS";
  fs::copy_file(path, real);
  fs::create_symlink(fs::path("real") / "STORE.TPS", link);
  tps::KeyedTable linked;
  ASSERT_EQ(linked.open(link), 0);
  insert_query(linked, "through the link", 0);
  ASSERT_EQ(linked.close(), 0);
  EXPECT_TRUE(fs::is_symlink(link));
  tps::KeyedTable reader;
  ASSERT_EQ(reader.open(real), 0);
  set_name(reader, "through the link");
  EXPECT_EQ(reader.fetch(kByQueryName), 0);
  reader.close();
  // After the write through the link, the target's directory holds only the table and its .LCK
  // file, with no temporary file left beside it.
  EXPECT_EQ(names_in(dir / "real"), (std::vector<std::string>{"STORE.TPS", "STORE.TPS.LCK"}));
}
#endif

// A new image renamed into place cannot be written into another name of the
// old file: the name written gets the change, the other name keeps the old
// table whole (never half of each).
TEST_F(KeyedTableTest, AHardLinkIsSplitWithTheOtherNameKeepingTheOldTable) {
  insert_query(table, "before", 1);
  ASSERT_EQ(table.close(), 0);
  const fs::path other = dir / "OTHER.TPS";
  // OTHER.TPS and QMXSETUP.TPS now name the same file, whose link count is 2.
  fs::create_hard_link(path, other);
  const std::string before = file_bytes(path);
  ASSERT_EQ(table.open(path), 0);
  insert_query(table, "after", 0);
  ASSERT_EQ(table.close(), 0);
  EXPECT_EQ(file_bytes(other), before);
  // The write gave path a file of its own, so its link count is 1 while OTHER.TPS keeps the old
  // bytes.
  EXPECT_EQ(fs::hard_link_count(path), 1u);
  tps::KeyedTable reader;
  ASSERT_EQ(reader.open(path), 0);
  EXPECT_EQ(reader.records(), 2);
}

TEST_F(KeyedTableTest, OpeningClearsTheTemporaryFilesOfAKilledWriterAndNothingElse) {
  ASSERT_EQ(table.close(), 0);
  // Only this table's name followed by ".~" and hexadecimal digits is expected to go: "~notes" is
  // not digits, OTHER.TPS belongs to another table, and ".bak" is no temporary name.
  for (const char* name : {"QMXSETUP.TPS.~0123456789abcdef", "QMXSETUP.TPS.~3141592653", "QMXSETUP.TPS.~notes",
                           "OTHER.TPS.~0123456789abcdef", "QMXSETUP.TPS.bak"}) {
    std::ofstream(dir / name) << "left behind";
  }
  ASSERT_EQ(table.open(path), 0);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"OTHER.TPS.~0123456789abcdef", "QMXSETUP.TPS",
                                                            "QMXSETUP.TPS.LCK", "QMXSETUP.TPS.bak",
                                                            "QMXSETUP.TPS.~notes"}));
}

TEST_F(KeyedTableTest, AFileLargerThanTheTableMayBeIsNotRead) {
  insert_query(table, "kept", 1);
  ASSERT_EQ(table.close(), 0);
  const std::uintmax_t size = fs::file_size(path);
  tps::KeyedTable t;
#ifndef _WIN32
  // Beyond what the format's 32-bit file length can give (a sparse file;
  // wine makes none that large), and beyond a limit set.
  const fs::path huge = dir / "HUGE.TPS";
  fs::copy_file(path, huge);
  // 64 << 30 is 68719476736, the byte count that the error text must name.
  fs::resize_file(huge, std::uintmax_t{64} << 30);
  EXPECT_EQ(t.open(huge), files::kFileSystemError);
  EXPECT_EQ(files::file_error_code(), "TPS-SIZE");
  EXPECT_NE(files::file_error().find("68719476736 bytes"), std::string::npos) << files::file_error();
#endif
  // The limit is a size the file may reach but not exceed: one byte under the file's size refuses
  // it, and its exact size opens it.
  t.limit_size(size - 1);
  EXPECT_EQ(t.open(path), files::kFileSystemError);
  t.limit_size(size);
  EXPECT_EQ(t.open(path), 0);
  EXPECT_EQ(t.records(), 1);
}

TEST_F(KeyedTableTest, AFileTheUserMayNotWriteIsRefusedAndNeverReplaced) {
#ifndef _WIN32
  if (::geteuid() == 0) GTEST_SKIP() << "root writes any file; the program's test runs this as another user";
#endif
  insert_query(table, "kept", 1);
  ASSERT_EQ(table.close(), 0);
  // The file is made read-only for everyone; open must refuse it with kAccessDenied and leave both
  // its bytes and its mode as they were.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = file_bytes(path);
  EXPECT_EQ(table.open(path), files::kAccessDenied);
  EXPECT_EQ(file_bytes(path), before);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(KeyedTableTest, PagesInKeyOrderFromAValueAndFromAKeptPosition) {
  // In NOCASE order the names run Alpha, bravo, charlie, delta, echo.
  for (const char* n : {"delta", "Alpha", "charlie", "bravo", "echo"}) insert_query(table, n, 0);
  auto names = [&](int steps, bool forward) {
    std::string out;
    // Stops after steps rows or at the first non-zero status, whichever comes first, with each
    // name followed by a blank.
    for (int i = 0; i < steps && (forward ? table.next() : table.previous()) == 0; ++i) out += name_of(table) + " ";
    return out;
  };
  table.clear();
  set_name(table, "C");  // NOCASE: "charlie" is at or after it
  // set_key_from starts at the first entry at or after the value in the buffer.
  table.set_key_from(kByQueryName);
  EXPECT_EQ(names(2, true), "charlie delta ");
  // The position is taken after delta was read, so it stands on delta.
  const std::string page_end = table.position();
  EXPECT_EQ(names(9, true), "echo ");
  table.reset(page_end);
  EXPECT_EQ(names(1, true), "delta ") << "RESET: NEXT reads the row at the position again";
  table.reset(page_end);
  // previous from the same position also reads delta first and then goes back to the start.
  EXPECT_EQ(names(9, false), "delta charlie bravo Alpha ");
  set_name(table, "charlie");
  table.set_key_from(kByQueryName);
  EXPECT_EQ(names(9, false), "charlie bravo Alpha ") << "PREVIOUS from a value includes the value";

  // A position whose row has gone: reading goes on from where it stood.
  set_name(table, "delta");
  ASSERT_EQ(table.fetch(kByQueryName), 0);
  // A position on delta, taken before delta is erased.
  const std::string gone = table.position();
  ASSERT_EQ(table.erase(), 0);
  table.reset(gone);
  // The erased row's position still works: next reads echo, the row after where delta stood.
  EXPECT_EQ(names(1, true), "echo ");
  table.reset("");  // no position: the start of the order
  EXPECT_EQ(names(1, true), "Alpha ");
}

TEST_F(KeyedTableTest, ReopenedTableSeesChangesMadeWhileItWasClosed) {
  insert_query(table, "first", 0);
  ASSERT_EQ(table.close(), 0);
  {
    tps::KeyedTable other;
    ASSERT_EQ(other.open(path), 0);
    insert_query(other, "second", 0);
  }
  ASSERT_EQ(table.open(path), 0);
  EXPECT_EQ(table.records(), 2);
  ASSERT_EQ(table.close(), 0);
  // Replaced by another program: a new file under the same name.
  tps::KeyedTable writer;
  // Another object creates the file again under the same path; the table, reopened, must see the
  // new empty file and not the rows it read before.
  ASSERT_EQ(writer.create(path, query_table()), 0);
  ASSERT_EQ(table.open(path), 0);
  EXPECT_EQ(table.records(), 0);
}

TEST_F(KeyedTableTest, DeclaredLayoutIsTheBufferBeforeOpenAndRefusesAnotherTable) {
  tps::KeyedTable declared;
  declared.declare(query_table());
  // 763 bytes: RECORDS starts at 759 and is 4 bytes long.
  EXPECT_EQ(declared.buffer().size(), 763u);
  set_name(declared, "before open");
  ASSERT_EQ(declared.open(path), 0);
  EXPECT_EQ(name_of(declared), "before open") << "OPEN leaves the record buffer alone";
  declared.close();

  tps::fixture::File other;
  other.table("OTH").field("X", Type::Long).row().set("X", 1);
  other.write(dir / "OTHER.TPS");
  // A file holding a different table, with one Long field X, is refused as not matching the
  // declared layout.
  EXPECT_EQ(declared.open(dir / "OTHER.TPS"), files::kInvalidRecordDeclaration);
  fs::create_directory(dir / "DIR.TPS");
  // A directory with a table's name is refused as access denied.
  EXPECT_EQ(declared.open(dir / "DIR.TPS"), files::kAccessDenied);
}

TEST(KeyedTableErrors, OperationsReportTheRuntimesCodes) {
  ScratchDir dir;
  tps::KeyedTable t;
  // The missing file leaves t closed, so next and add report kFileNotOpen.
  EXPECT_EQ(t.open(dir / "MISSING.TPS"), files::kFileNotFound);
  EXPECT_EQ(t.next(), files::kFileNotOpen);
  EXPECT_EQ(t.add(), files::kFileNotOpen);
  {
    std::ofstream junk(dir / "JUNK.TPS", std::ios::binary);
    junk << std::string(1024, 'x');
  }
  // 1024 bytes of 'x' are not a table; only a non-zero status is required.
  EXPECT_NE(t.open(dir / "JUNK.TPS"), 0);
  ASSERT_EQ(t.create(dir / "Q.TPS", query_table()), 0);
  ASSERT_EQ(t.open(dir / "Q.TPS"), 0);
  // A second open of an open table is refused, and the first stays open for the calls below.
  EXPECT_EQ(t.open(dir / "Q.TPS"), files::kFileAlreadyOpen);
  EXPECT_EQ(t.put(), files::kRecordNotAvailable) << "no row read yet";
  EXPECT_EQ(t.erase(), files::kRecordNotAvailable);
  t.set();
  EXPECT_EQ(t.next(), files::kRecordNotAvailable);
  EXPECT_EQ(t.close(), 0);
  // The second close has nothing open to close.
  EXPECT_EQ(t.close(), files::kFileNotOpen);
}

}  // namespace

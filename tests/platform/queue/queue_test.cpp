/*
 * Exercises queue::Queue<T>, an in-memory list of records reached through a single buffer record.
 * ADD appends the buffer, keyed ADD inserts it after the equal keys, and GET copies a 1-based
 * position or the first key match back into it. PUT writes the buffer over the current entry, and
 * SORT reorders stably. Failures return 30 and set files::error_code while leaving the buffer and
 * pointer unchanged; success resets the code to 0. The records reach the queue either through
 * their fields() tie or, for Pair, through a Codec specialization. pointer() tracks the entry last
 * read, added or found.
 */
#include "platform/queue/queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/files/errors.h"

namespace {

using text::CString;
using text::FixedString;

// fields() ties the members in declaration order; the text members compare ignoring trailing
// blanks, as the name tests rely on.
struct Item {
  CString<20> NAME;
  FixedString<10> KIND;
  std::int32_t COUNT = 0;
  std::int32_t SEQ = 0;
  auto fields() { return std::tie(NAME, KIND, COUNT, SEQ); }
};

using ItemQueue = queue::Queue<Item>;

// Fills every stored member of the buffer before ADD, so no value left from an earlier call leaks
// into the new entry; the entry goes last and pointer() becomes records().
void add(ItemQueue& q, std::string_view name, std::string_view kind, int count, int seq) {
  q.buffer().NAME = name;
  q.buffer().KIND = kind;
  q.buffer().COUNT = count;
  q.buffer().SEQ = seq;
  q.add();
}

// Visits positions 1 to records() with GET, so afterwards the buffer holds the last entry and
// pointer() equals records().
std::vector<int> sequence(ItemQueue& q) {
  std::vector<int> out;
  for (std::size_t i = 1; i <= q.records(); ++i) {
    q.get(i);
    out.push_back(q.buffer().SEQ);
  }
  return out;
}

TEST(Queue, KeyedAddGoesAfterTheEqualKeys) {
  ItemQueue q;
  const int counts[] = {3, 1, 2, 1, 3, 2, 1};
  for (int i = 0; i < 7; ++i) {
    q.buffer().COUNT = counts[i];
    q.buffer().SEQ = i;
    q.add_by<&Item::COUNT>();
    EXPECT_EQ(files::error_code(), 0);
    EXPECT_EQ(q.buffer().SEQ, i);  // the buffer is left as it was added
  }
  // Traced: 0 alone; 1 (count 1) goes first; 2 (count 2) goes between them; 3 goes after 1; 4 goes
  // after 0; 5 goes after 2; 6 goes after 3, giving 1,3,6,2,5,0,4.
  EXPECT_EQ(sequence(q), (std::vector<int>{1, 3, 6, 2, 5, 0, 4}));
}

TEST(Queue, KeyedAddOnTwoKeysAndItsPointer) {
  ItemQueue q;
  struct Row {
    const char* name;
    int count;
  };
  // The second field breaks ties on the first: rows with the same name are ordered by count, and
  // rows 1 and 3 match on both, so they keep their add order.
  const Row rows[] = {{"b", 2}, {"a", 9}, {"b", 1}, {"a", 9}, {"a  ", 1}, {"B", 0}};
  for (int i = 0; i < 6; ++i) {
    q.buffer().NAME = rows[i].name;
    q.buffer().COUNT = rows[i].count;
    q.buffer().SEQ = i;
    q.add_by<&Item::NAME, &Item::COUNT>();
  }
  // "B" sorts before the lower-case names; "a  " equals "a" (trailing blanks).
  EXPECT_EQ(sequence(q), (std::vector<int>{5, 4, 1, 3, 2, 0}));
  // "a" with count 5 sorts after "a" 1 (position 2) and before the first "a" 9, so it lands at
  // position 3 and the pointer follows it there.
  q.buffer().NAME = "a";
  q.buffer().COUNT = 5;
  q.buffer().SEQ = 6;
  q.add_by<&Item::NAME, &Item::COUNT>();
  EXPECT_EQ(q.pointer(), 3u);
}

TEST(Queue, GetByPositionAndItsMisses) {
  ItemQueue q;
  add(q, "one", "x", 1, 1);
  add(q, "two", "y", 2, 2);
  EXPECT_EQ(q.pointer(), 2u);
  EXPECT_EQ(q.get(1), 0);
  EXPECT_EQ(q.buffer().NAME, "one");
  // A FixedString<10> comes back padded with blanks to its full width.
  EXPECT_EQ(q.buffer().KIND.view(), "x         ");
  EXPECT_EQ(q.pointer(), 1u);

  q.buffer().NAME = "edited";
  // Position 0 misses because positions start at 1; 3 and 1000 miss because they lie past the last
  // of the two entries.
  for (std::size_t pos : {0u, 3u, 1000u}) {
    files::clear_error();
    EXPECT_EQ(q.get(pos), 30) << pos;
    EXPECT_EQ(files::error_code(), 30);
    EXPECT_EQ(files::error_text(), "Entry Not Found");
    EXPECT_EQ(q.buffer().NAME, "edited");  // a miss leaves the buffer
    EXPECT_EQ(q.pointer(), 1u);
  }
  // A successful GET resets the error code that the loop left at 30.
  EXPECT_EQ(q.get(2), 0);
  EXPECT_EQ(files::error_code(), 0);
}

// Both ways of finding a key: the scan of an unordered queue and the search of
// a queue that a SORT or keyed ADDs put in that key's order.
class GetByKey : public ::testing::TestWithParam<bool> {
 protected:
  // After the stable sort by NAME, the order is CODE(1), DATE(3), NAME(0), NAME(2), name(4), so
  // the first PRE:NAME is still seq 0 in both variants.
  void SetUp() override {
    add(q, "PRE:NAME", "S", 3, 0);
    add(q, "PRE:CODE", "L", 1, 1);
    add(q, "PRE:NAME", "S", 3, 2);
    add(q, "PRE:DATE", "D", 2, 3);
    add(q, "pre:name", "S", 4, 4);
    if (GetParam()) q.sort_by<&Item::NAME>();
  }
  ItemQueue q;
};

TEST_P(GetByKey, FindsTheFirstExactMatch) {
  struct Case {
    const char* name;
    int seq;  // -1: no entry
  };
  // Trailing blanks are ignored, but leading blanks, case, prefixes, longer texts and the empty
  // text must not match anything.
  const Case cases[] = {
      {"PRE:NAME", 0}, {"PRE:NAME   ", 0}, {"pre:name", 4}, {"PRE:CODE", 1}, {"PRE:DATE", 3},
      {"Pre:Name", -1}, {"PRE:NAM", -1},   {" PRE:NAME", -1}, {"", -1},      {"PRE:NAMEX", -1},
  };
  for (const Case& c : cases) {
    q.buffer().NAME = c.name;
    // SEQ 99 is not held by any entry, so an unchanged 99 after a miss shows that the buffer was
    // left alone.
    q.buffer().SEQ = 99;
    int rc = q.get_by<&Item::NAME>();
    if (c.seq < 0) {
      EXPECT_EQ(rc, 30) << c.name;
      EXPECT_EQ(files::error_code(), 30) << c.name;
      EXPECT_EQ(q.buffer().SEQ, 99) << c.name;
    } else {
      EXPECT_EQ(rc, 0) << c.name;
      EXPECT_EQ(files::error_code(), 0) << c.name;
      EXPECT_EQ(q.buffer().SEQ, c.seq) << c.name;
    }
  }
}

TEST_P(GetByKey, OnTwoFieldsAndAfterAPutChangedAKey) {
  q.buffer().NAME = "PRE:NAME";
  q.buffer().COUNT = 3;
  ASSERT_EQ((q.get_by<&Item::NAME, &Item::COUNT>()), 0);
  EXPECT_EQ(q.buffer().SEQ, 0);
  q.buffer().COUNT = 4;
  // The only entry with count 4 is "pre:name", which differs in case, so the two-key search fails.
  EXPECT_EQ((q.get_by<&Item::NAME, &Item::COUNT>()), 30);

  // Renaming an entry may take the queue out of the order a search relies on.
  q.buffer().NAME = "PRE:CODE";
  ASSERT_EQ(q.get_by<&Item::NAME>(), 0);
  // In the sorted variant this puts "ZZZ" ahead of PRE:DATE, out of NAME order; the two searches
  // below must still find both entries.
  q.buffer().NAME = "ZZZ";
  ASSERT_EQ(q.put(), 0);
  q.buffer().NAME = "PRE:DATE";
  EXPECT_EQ(q.get_by<&Item::NAME>(), 0);
  EXPECT_EQ(q.buffer().SEQ, 3);
  q.buffer().NAME = "ZZZ";
  EXPECT_EQ(q.get_by<&Item::NAME>(), 0);
  EXPECT_EQ(q.buffer().SEQ, 1);
}

// Without a sort, entries stay in add order and lookups must scan.
INSTANTIATE_TEST_SUITE_P(Unordered, GetByKey, ::testing::Values(false));
// Sorting by NAME first lets a lookup rely on the key's order.
INSTANTIATE_TEST_SUITE_P(Sorted, GetByKey, ::testing::Values(true));

TEST(Queue, SortIsStableOnSeveralKeys) {
  ItemQueue q;
  // Sorting by name then count gives a0(5), a1(1), a1(3), b1(2), b1(6), b2(0), b2(4); the equal
  // pairs keep their add order.
  const std::tuple<const char*, int> rows[] = {{"b", 2}, {"a", 1}, {"b", 1}, {"a", 1}, {"b", 2}, {"a", 0}, {"b", 1}};
  int seq = 0;
  for (auto [name, count] : rows) add(q, name, "", count, seq++);
  q.sort_by<&Item::NAME, &Item::COUNT>();
  EXPECT_EQ(sequence(q), (std::vector<int>{5, 1, 3, 2, 6, 0, 4}));
  // The counts are already non-decreasing, 0,1,1,1,1,2,2, so a stable sort must leave every entry
  // where it is.
  q.sort_by<&Item::COUNT>();  // stable on the order just made
  EXPECT_EQ(sequence(q), (std::vector<int>{5, 1, 3, 2, 6, 0, 4}));
  // Sorting on SEQ, which is unique, brings back the add order.
  q.sort_by<&Item::SEQ>();
  EXPECT_EQ(sequence(q), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

// Enough entries that a sort which is not stable (introsort past its
// insertion-sort threshold) would mix the equal keys; equal includes texts that
// differ only in trailing blanks.
TEST(Queue, SortKeepsTheAddOrderOfEqualKeysInALargeQueue) {
  ItemQueue q;
  const char* const names[] = {"b", "a", "a  ", "c", "b ", "a "};
  // A fixed seed makes the 600 keys the same on every run.
  std::uint32_t random = 12345;
  for (int seq = 0; seq < 600; ++seq) {
    random = random * 1103515245u + 12345u;
    // Six names, counting trailing-blank variants, and four counts guarantee many equal keys.
    add(q, names[(random >> 16) % 6], "", static_cast<int>((random >> 8) % 4), seq);
  }
  // Checks every neighbouring pair: keys must never fall, and among equal keys SEQ must rise. An
  // ASSERT here ends only the lambda.
  auto expect_add_order_within_equal_keys = [&q](auto key_of) {
    for (std::size_t i = 2; i <= q.records(); ++i) {
      q.get(i - 1);
      const auto previous_key = key_of(q.buffer());
      const int previous_seq = q.buffer().SEQ;
      q.get(i);
      ASSERT_LE(previous_key, key_of(q.buffer())) << i;
      if (previous_key == key_of(q.buffer())) {
        ASSERT_LT(previous_seq, q.buffer().SEQ) << i;
      }
    }
  };
  q.sort_by<&Item::COUNT>();
  expect_add_order_within_equal_keys([](const Item& r) { return r.COUNT; });
  // Sorting by SEQ first brings back the add order, so the NAME sort that follows has to keep it
  // within each group of equal names.
  q.sort_by<&Item::SEQ>();
  q.sort_by<&Item::NAME>();
  // The clipped name is the key, so "a", "a " and "a  " count as equal here, just as in the queue.
  expect_add_order_within_equal_keys([](const Item& r) { return std::string(text::clip(r.NAME)); });
}

TEST(Queue, PutWritesOverTheEntryLastReadOrAdded) {
  ItemQueue q;
  // PUT needs a current entry; on a fresh queue there is none.
  EXPECT_EQ(q.put(), 30);  // nothing read or added yet
  add(q, "first", "", 1, 1);
  add(q, "second", "", 2, 2);
  // After ADD the current entry is the one just added, so this PUT overwrites entry 2 with a name
  // of 19 bytes, the most a CString<20> holds.
  q.buffer().NAME = "second, much longer";
  ASSERT_EQ(q.put(), 0);
  ASSERT_EQ(q.get(1), 0);
  q.buffer().COUNT = 10;
  q.buffer().NAME = "";
  ASSERT_EQ(q.put(), 0);
  EXPECT_EQ(q.records(), 2u);
  q.get(2);
  EXPECT_EQ(q.buffer().NAME, "second, much longer");
  q.get(1);
  EXPECT_EQ(q.buffer().NAME, "");
  EXPECT_EQ(q.buffer().COUNT, 10);
  q.free();
  // After FREE no entry is current, so PUT fails again.
  EXPECT_EQ(q.put(), 30);
}

TEST(Queue, FreeKeepsTheBufferAndClearBlanksIt) {
  ItemQueue q;
  add(q, "kept", "kind", 7, 8);
  // FREE empties the queue and resets the pointer, but the buffer's values remain.
  q.free();
  EXPECT_EQ(q.records(), 0u);
  EXPECT_EQ(q.pointer(), 0u);
  EXPECT_EQ(q.buffer().NAME, "kept");
  EXPECT_EQ(q.get(1), 30);
  q.clear();
  EXPECT_EQ(q.buffer().NAME, "");
  EXPECT_EQ(q.buffer().KIND.view(), "          ");
  EXPECT_EQ(q.buffer().COUNT, 0);
  EXPECT_EQ(q.buffer().SEQ, 0);
}

// Blue at 200 lies above the signed byte range, so the stored byte must come back as unsigned.
enum class Colour : std::uint8_t { Red = 1, Blue = 200 };

struct Mixed {
  CString<300> LONGTEXT;
  FixedString<5> CODE;
  std::string DYNAMIC;
  std::int8_t BYTE = 0;
  std::uint16_t USHORT = 0;
  std::int64_t BIG = 0;
  double REAL = 0;
  Colour COLOUR = Colour::Red;
  std::array<std::int32_t, 3> NUMBERS{};
  // A CString<8> keeps 7 bytes, so "two2two2two" is expected to come back as "two2two".
  CString<8> CELLS[6];
  auto fields() { return std::tie(LONGTEXT, CODE, DYNAMIC, BYTE, USHORT, BIG, REAL, COLOUR, NUMBERS, CELLS); }
};

TEST(Queue, EveryKindOfFieldComesBackAsItWent) {
  queue::Queue<Mixed> q;
  // b refers to the buffer itself, so every read through b below sees what GET wrote.
  Mixed& b = q.buffer();
  b.LONGTEXT = std::string(200, 'x') + "  ";  // a length past one byte, trailing blanks kept
  b.CODE = "ab";
  // The std::string member holds a NUL and more than 20000 bytes; both must come back unchanged.
  b.DYNAMIC = std::string("with\0nul", 8) + std::string(20000, 'd');
  b.BYTE = -5;
  b.USHORT = 65535;
  b.BIG = -(std::int64_t{1} << 40);
  b.REAL = -1.25e-7;
  b.COLOUR = Colour::Blue;
  b.NUMBERS = {-1, 0, 2147483647};
  const char* cells[] = {"", "", "one", "", "two2two2two", ""};
  for (int i = 0; i < 6; ++i) b.CELLS[i] = cells[i];
  q.add();
  // CLEAR blanks the buffer first, so every field checked below has to come from the GET.
  q.clear();
  for (auto& c : b.CELLS) c = "stale";  // a GET overwrites every cell, empty ones too
  ASSERT_EQ(q.get(1), 0);
  EXPECT_EQ(b.LONGTEXT.view(), std::string(200, 'x') + "  ");
  EXPECT_EQ(b.CODE.view(), "ab   ");
  EXPECT_EQ(b.DYNAMIC, std::string("with\0nul", 8) + std::string(20000, 'd'));
  EXPECT_EQ(b.BYTE, -5);
  EXPECT_EQ(b.USHORT, 65535);
  EXPECT_EQ(b.BIG, -(std::int64_t{1} << 40));
  EXPECT_EQ(b.REAL, -1.25e-7);
  EXPECT_EQ(b.COLOUR, Colour::Blue);
  EXPECT_EQ(b.NUMBERS, (std::array<std::int32_t, 3>{-1, 0, 2147483647}));
  const char* expected[] = {"", "", "one", "", "two2two", ""};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b.CELLS[i], expected[i]) << i;
}

// The preview's shape: a blank-padded first cell and 1999 NUL-terminated ones.
struct WideRow {
  // The arrays take 100 + 1999 × 100 bytes per record, far more than the under 200 stored bytes
  // per row that the test expects.
  FixedString<100> FIRST;
  CString<100> REST[1999];
  auto fields() { return std::tie(FIRST, REST); }
};

TEST(Queue, WideRowsTakeTheBytesOfTheirFilledCells) {
  queue::Queue<WideRow> q;
  const int rows = 1000;
  for (int r = 0; r < rows; ++r) {
    q.buffer().FIRST = "first" + std::to_string(r);
    // Each row fills 10 cells at c × 200 + r % 7; row 499 fills the cells whose index modulo 200
    // is 2.
    for (int c = 0; c < 10; ++c) q.buffer().REST[c * 200 + r % 7] = "cell-" + std::to_string(r);
    q.add();
    // Emptying the cells again leaves the next row only its own 10 cells.
    for (int c = 0; c < 10; ++c) q.buffer().REST[c * 200 + r % 7].clear();
  }
  EXPECT_LT(q.storage_bytes() / rows, 200u);
  // Position 500 holds row 499, since rows are numbered from 0.
  ASSERT_EQ(q.get(500), 0);
  EXPECT_EQ(q.buffer().FIRST.clipped(), "first499");
  for (int i = 0; i < 1999; ++i) {
    bool filled = i % 200 == 499 % 7;
    EXPECT_EQ(q.buffer().REST[i].view(), filled ? "cell-499" : "") << i;
  }
}

TEST(Queue, EntriesSurviveManyGrowingRewrites) {
  ItemQueue q;
  for (int i = 0; i < 200; ++i) add(q, "", "", i, i);
  for (int round = 1; round <= 19; ++round) {
    for (std::size_t i = 1; i <= q.records(); ++i) {
      q.get(i);
      // Each round lengthens every name by one byte, up to 19 in round 19, so each entry is
      // rewritten at a larger size every time.
      q.buffer().NAME = std::string(static_cast<std::size_t>(round), 'a' + static_cast<char>(i % 26));
      ASSERT_EQ(q.put(), 0);
    }
  }
  for (std::size_t i = 1; i <= q.records(); ++i) {
    q.get(i);
    EXPECT_EQ(q.buffer().NAME, std::string(19, 'a' + static_cast<char>(i % 26)));
    // SEQ equal to position minus 1 shows that no entry moved or took another's data.
    EXPECT_EQ(q.buffer().SEQ, static_cast<int>(i) - 1);
  }
}

// Rows added equal to the last one are held as a count: the store stays the
// same size however many there are, and each of them is still an entry that
// GET, PUT, keyed ADD and SORT see on its own.
TEST(Queue, EqualRowsAddedInARowTakeNoRoomAndStayEntries) {
  ItemQueue q;
  add(q, "blank", "", 0, 0);
  // The size of one entry; 99999 more equal ADDs must leave the size unchanged.
  const std::size_t one = q.storage_bytes();
  for (int i = 1; i < 100000; ++i) q.add();
  EXPECT_EQ(q.records(), 100000u);
  EXPECT_EQ(q.pointer(), 100000u);
  EXPECT_EQ(q.storage_bytes(), one);
  // Resetting the buffer shows that the "blank" read next comes from the last entry.
  q.buffer() = Item{};
  ASSERT_EQ(q.get(100000), 0);
  EXPECT_EQ(q.buffer().NAME, "blank");
  EXPECT_EQ(q.get(100001), files::kEntryNotFound);

  // The same operations on a plain list of the rows' SEQ and COUNT tell what
  // every entry must hold.
  ItemQueue small;
  // Pairs of (SEQ, COUNT) at the same positions as the queue's entries; peek reads each entry
  // without moving the queue's pointer.
  std::vector<std::pair<int, int>> model;  // SEQ, COUNT
  const auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(small.records(), model.size());
    for (std::size_t i = 1; i <= model.size(); ++i) {
      Item e;
      ASSERT_TRUE(small.peek(i, e));
      EXPECT_EQ(std::make_pair(e.SEQ, e.COUNT), model[i - 1]) << "entry " << i;
    }
  };
  // Five (1,7) rows, then five (2,3) rows: two runs at positions 1–5 and 6–10.
  for (int i = 0; i < 5; ++i) add(small, "x", "", 7, 1), model.emplace_back(1, 7);
  add(small, "x", "", 3, 2), model.emplace_back(2, 3);
  for (int i = 0; i < 4; ++i) add(small, "x", "", 3, 2), model.emplace_back(2, 3);
  check("two runs");
  // Entry 8 lies inside the second run, so the PUT must change only that entry and leave 6, 7, 9
  // and 10 as they were.
  ASSERT_EQ(small.get(8), 0);
  small.buffer().COUNT = 5;
  ASSERT_EQ(small.put(), 0);
  model[7].second = 5;
  check("a PUT inside the last run");
  add(small, "x", "", 3, 2), model.emplace_back(2, 3);
  add(small, "x", "", 3, 2), model.emplace_back(2, 3);
  // A stable sort by count gives six (2,3), then (2,5), then the five (1,7) rows, so the queue
  // still ends in a run.
  small.sort_by<&Item::COUNT>();
  std::stable_sort(model.begin(), model.end(), [](auto a, auto b) { return a.second < b.second; });
  check("SORT with a run at the end");
  add(small, "x", "", 9, 3), model.emplace_back(3, 9);
  add(small, "x", "", 9, 3), model.emplace_back(3, 9);
  small.buffer().COUNT = 4;
  small.buffer().SEQ = 4;
  // Count 4 goes after the six count-3 entries, at position 7, ahead of (2,5).
  small.add_by<&Item::COUNT>();
  model.insert(std::upper_bound(model.begin(), model.end(), std::make_pair(4, 4),
                                [](auto a, auto b) { return a.second < b.second; }),
               {4, 4});
  check("a keyed ADD into a queue that ends in a run");
  small.buffer().COUNT = 3;
  ASSERT_EQ(small.get_by<&Item::COUNT>(), 0);
  const auto first_three = std::find_if(model.begin(), model.end(), [](auto e) { return e.second == 3; });
  // The first count 3 is at position 1, so the pointer must be 1.
  EXPECT_EQ(small.pointer(), static_cast<std::size_t>(first_three - model.begin()) + 1);
  small.free();
  model.clear();
  check("FREE");
  add(small, "x", "", 2, 2), model.emplace_back(2, 2);
  add(small, "x", "", 2, 2), model.emplace_back(2, 2);
  check("a run after FREE");
}

// A record with a compact form of its own.
struct Pair {
  std::int32_t ID = 0;
  CString<16> LABEL;
};

}  // namespace

template <>
struct queue::Codec<Pair> {
  // The ID's decimal digits and sign never contain '|', so the first bar found on decoding is
  // always the separator, and a label containing '|' still decodes whole.
  static void encode(const Pair& p, std::string& out) {
    out.append(std::to_string(p.ID)).push_back('|');
    out.append(p.LABEL.view());
  }
  static void decode(std::string_view in, Pair& p) {
    auto bar = in.find('|');
    p.ID = std::stoi(std::string(in.substr(0, bar)));
    p.LABEL = in.substr(bar + 1);
  }
};

namespace {

TEST(Queue, ARecordWithItsOwnCodecSortsAndFindsByKey) {
  queue::Queue<Pair> q;
  const std::pair<int, const char*> rows[] = {{3, "c"}, {1, "a"}, {2, "b"}, {1, "z"}};
  for (auto [id, label] : rows) {
    q.buffer().ID = id;
    q.buffer().LABEL = label;
    // Keyed by ID: a(1), z(1) in add order, then b(2) and c(3), giving "azbc".
    q.add_by<&Pair::ID>();
  }
  std::string labels;
  for (std::size_t i = 1; i <= q.records(); ++i) {
    q.get(i);
    labels += q.buffer().LABEL.view();
  }
  EXPECT_EQ(labels, "azbc");
  q.buffer().LABEL = "b";
  // The queue is in ID order, not label order, so this lookup scans.
  ASSERT_EQ(q.get_by<&Pair::LABEL>(), 0);
  EXPECT_EQ(q.buffer().ID, 2);
  // Label order is a, b, c, z, so after this sort "z" is the last entry and has ID 1.
  q.sort_by<&Pair::LABEL>();
  q.buffer().LABEL = "z";
  ASSERT_EQ(q.get_by<&Pair::LABEL>(), 0);
  EXPECT_EQ(q.buffer().ID, 1);
  // CLEAR resets the buffer to the defaults of a new Pair.
  q.clear();
  EXPECT_EQ(q.buffer().ID, 0);
  EXPECT_EQ(q.buffer().LABEL, "");
}

TEST(Queue, PeekLeavesBufferPointerAndErrorAlone) {
  ItemQueue q;
  add(q, "a", "", 1, 1);
  add(q, "b", "", 2, 2);
  q.get(1);
  // Error 33 is set beforehand so that an unchanged code shows peek never touched it.
  files::set_error(33);
  Item other;
  EXPECT_TRUE(q.peek(2, other));
  EXPECT_EQ(other.NAME, "b");
  // Position 3 is past the two entries, so peek returns false instead of setting an error.
  EXPECT_FALSE(q.peek(3, other));
  EXPECT_EQ(q.buffer().NAME, "a");
  EXPECT_EQ(q.pointer(), 1u);
  EXPECT_EQ(files::error_code(), 33);
}

}  // namespace

/*
 * Tests how the engine fills the preview queue. SetPreviewColumn puts a value text into one column
 * of the queue's shared buffer, and AddPreviewRow appends that buffer as a row. The queue, the
 * field-list buffer and the run flags are globals, so the fixture resets the engine before and
 * after each test. The helpers pick a column through the field-list buffer and read cells back by
 * row and column.
 */
#include "engine/preview.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_state.h"
#include "globals/globals.h"

namespace {

using globals::PreviewQueue;

class Preview : public ::testing::Test {
 protected:
  // Resetting on both sides keeps flags such as GLO_NOPREVIEW and AutoMode from leaking into the
  // next test.
  void SetUp() override { engine::reset(); }
  void TearDown() override { engine::reset(); }

  // SetPreviewColumn takes the column number from ALF_DAORDER and the text from CurrentValueText,
  // so both are set before the call.
  static void column(int k, std::string_view value) {
    globals::FieldListQueue.buffer().ALF_DAORDER = k;
    engine::CurrentValueText = std::string(value);
    engine::SetPreviewColumn();
  }
  // One line of the given cells, columns from 1 on.
  static void line(std::initializer_list<const char*> cells) {
    int k = 0;
    for (const char* c : cells) column(++k, c);
    engine::AddPreviewRow();
  }
  static std::string cell(std::size_t row, std::size_t k) {
    globals::PreviewRecord r;
    EXPECT_TRUE(PreviewQueue.peek(row, r));
    // Column 1 is read through TPS_Q_1, which holds 100 characters where the other cells hold 99.
    return std::string(k == 1 ? r.TPS_Q_1.clipped() : r.cell(k));
  }
};

TEST_F(Preview, CellsAreCutAtTheirCapacity) {
  const std::string value(150, 'v');
  column(1, value);
  column(2, value);
  // Column 2000 is the last one that stores; 2001 stores nothing.
  column(2000, value);
  engine::AddPreviewRow();
  ASSERT_EQ(PreviewQueue.records(), 1u);
  EXPECT_EQ(cell(1, 1), std::string(100, 'v'));
  EXPECT_EQ(cell(1, 2), std::string(99, 'v'));
  EXPECT_EQ(cell(1, 2000), std::string(99, 'v'));
}

TEST_F(Preview, ColumnNumbersOutsideTheRecordStoreNothing) {
  for (int k : {0, -1, 2001, 100000}) column(k, "x");
  engine::AddPreviewRow();
  globals::PreviewRecord r;
  ASSERT_TRUE(PreviewQueue.peek(1, r));
  // No out-of-range number widens the row, so its highest column stays 1.
  EXPECT_EQ(r.high_column(), 1u);
  EXPECT_EQ(r.TPS_Q_1.clipped(), "");
}

TEST_F(Preview, TheBufferIsNeverClearedBetweenRows) {
  line({"a1", "b1", "c1"});
  line({"a2", "b2"});  // a narrower line: column 3 keeps the text of the first
  ASSERT_EQ(PreviewQueue.records(), 2u);
  EXPECT_EQ(cell(2, 1), "a2");
  EXPECT_EQ(cell(2, 2), "b2");
  EXPECT_EQ(cell(2, 3), "c1");
  EXPECT_EQ(cell(1, 3), "c1");
}

TEST_F(Preview, NoPreviewKeepsTheQueueEmpty) {
  globals::GLO_NOPREVIEW = 1;
  line({"a", "b"});
  EXPECT_EQ(PreviewQueue.records(), 0u);
  EXPECT_EQ(PreviewQueue.buffer().cell(2), "");
}

TEST_F(Preview, AnUnattendedRunStoresNoColumnTexts) {
  globals::AutoMode = 1;
  line({"a", "b"});
  ASSERT_EQ(PreviewQueue.records(), 1u);  // the row is added, its cells stay blank
  EXPECT_EQ(cell(1, 1), "");
  EXPECT_EQ(cell(1, 2), "");
  // However many lines the run writes, its blank rows take the room of one:
  // they are counted, and each reads back as a blank row.
  const std::size_t one = PreviewQueue.storage_bytes();
  // The queue counts 200,001 rows, yet its storage stays as it was for one.
  for (int i = 0; i < 200000; ++i) line({"a", "b"});
  EXPECT_EQ(PreviewQueue.records(), 200001u);
  EXPECT_EQ(PreviewQueue.storage_bytes(), one);
  PreviewQueue.buffer().set_cell(2, "left over");
  // Reading a row overwrites the left-over text in the buffer with that row's blank cells.
  ASSERT_EQ(PreviewQueue.get(150000), 0);
  EXPECT_EQ(PreviewQueue.buffer().TPS_Q_1.clipped(), "");
  EXPECT_EQ(PreviewQueue.buffer().cell(2), "");
}

TEST_F(Preview, RowsReadBackExactlyWhateverTheirWidth) {
  line({"x", "", "three"});
  column(2000, "far");
  engine::AddPreviewRow();
  column(1, "  lead");
  engine::AddPreviewRow();

  globals::PreviewRecord& b = PreviewQueue.buffer();
  ASSERT_EQ(PreviewQueue.get(1), 0);
  EXPECT_EQ(b.cell(3), "three");
  EXPECT_EQ(b.cell(2000), "");  // the first row was stored before column 2000 was set
  ASSERT_EQ(PreviewQueue.get(2), 0);
  EXPECT_EQ(b.cell(2000), "far");
  EXPECT_EQ(b.cell(2), "");
  // Row 3 set only column 1, yet columns 3 and 2000 keep the texts of earlier rows.
  ASSERT_EQ(PreviewQueue.get(3), 0);
  EXPECT_EQ(b.TPS_Q_1.clipped(), "  lead");
  EXPECT_EQ(b.cell(3), "three");
  EXPECT_EQ(b.cell(2000), "far");
}

TEST_F(Preview, ANarrowRowIsStoredCompactly) {
  for (int row = 0; row < 1000; ++row)
    line({"12345678", "Smith", "John", "01/02/2020", "12:30:00", "123.45", "Y", "42", "abc", "z"});
  EXPECT_EQ(PreviewQueue.records(), 1000u);
  // On average, a row of ten short cells takes less than 1024 bytes, although a full row would
  // hold 2000 cells.
  EXPECT_LT(PreviewQueue.storage_bytes() / 1000, 1024u);
}

}  // namespace

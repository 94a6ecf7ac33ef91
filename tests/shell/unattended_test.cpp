/*
 * Tests the unattended run, in which a restart with the switches \auto=1, \query and optionally
 * \select and \where runs a stored query's export and returns an exit status. Each test first
 * stores queries through fetch_and_close and start, then queues user() steps that run inside the
 * restarted session. Messages are checked on captured stderr and must be one line. The last test
 * arms files::write_faults() against each write, the flush, the close and the rename of one save
 * of QMXSETUP.TPS. For every such fault the old store must survive and no temporary copy may be
 * left behind.
 */
#include <gtest/gtest.h>

#include "platform/files/replacement.h"
#include "tests/shell/main_window_support.h"

namespace main_window_test {
namespace {

using window::Window;

class Unattended : public MainWindowTest {};

TEST_F(Unattended, ExportsHiddenWithoutTheKeywordsAndSavesWithTheCommandLineTexts) {
  const std::string table = customers(40);
  fetch_and_close(table, "Cust", "CUS:NAME");
  start();
  fs::remove(dir_ / "OUT" / "CUS.CSV");
  const std::string ini_before = read(dir_ / "quillomar.INI");
  ASSERT_NE(ini_before.find("[Main]"), std::string::npos);
  // The count of messages shown so far; the unattended run must add none, since nobody is there to
  // answer them.
  const std::size_t shown_before = user().messages().size();

  // Whatever a scripted step sees, it sees during the export: nothing else waits.
  bool hidden = false, iconized = false;
  user().then([&](Window& w) {
    hidden = w.hidden();
    iconized = w.iconized();
  });
  // restart returns the run's exit status. "cust" is given in lower case, yet the stored query
  // "Cust" is run, and its texts are replaced by those on the command line.
  EXPECT_EQ(restart({"\\auto=1", "\\query=cust", "\\select=\"TOP 5,CUS:CODE\"", "\\where=CUS:CODE > 30"}), 0);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(iconized);
  EXPECT_EQ(user().steps_left(), 0u);
  EXPECT_EQ(user().messages().size(), shown_before);
  const auto lines = csv_lines("OUT/CUS.CSV");
  // A header plus ten rows, the first being code 31, because the WHERE text keeps only codes above
  // 30.
  ASSERT_EQ(lines.size(), 11u);  // every record read, forwards: TOP 5 is not taken here
  EXPECT_EQ(lines[1], "\"31\"");
  // The TOP part of the select text leaves the global count at zero.
  EXPECT_EQ(globals::TopCount, 0);
  EXPECT_EQ(read(dir_ / "quillomar.INI"), ini_before);

  std::string select, where;
  // The next ordinary restart reads the texts the unattended run saved into the stored query.
  user().then([&](Window&) {
    select = globals::GLO_SELECT.str();
    where = globals::GLO_WHERE.str();
  }).close_request();
  restart();  // by the tag, which moved to the query run last
  EXPECT_EQ(select, "TOP 5,CUS:CODE");
  EXPECT_EQ(where, "CUS:CODE > 30");
}

// The name is looked up before anything runs, so no export starts and no save is made.
TEST_F(Unattended, AnUnknownNameRunsNothingSavesNothingAndFails) {
  fetch_and_close(customers(4), "Cust", "CUS:NAME");
  start();
  fs::remove(dir_ / "OUT" / "CUS.CSV");
  ::testing::internal::CaptureStderr();
  const int status = restart({"\\auto=1", "\\query=Nope", "\\select=CUS:CODE"});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(status, 0);
  // Exactly one line, carrying the program's name and the unknown query name in quotes.
  EXPECT_EQ(err, "Top Speed Quillomar Ver.1.01: No query named \"Nope\" is stored\n");
  EXPECT_FALSE(fs::exists(dir_ / "OUT" / "CUS.CSV"));
  std::string select;
  user().then([&](Window&) { select = globals::GLO_SELECT.str(); }).close_request();
  restart();
  EXPECT_EQ(select, "CUS:NAME");  // the stored query kept its texts
}

TEST_F(Unattended, AFailedExportEndsWithANonZeroStatus) {
  const std::string table = customers(4);
  fetch_and_close(table, "Cust");
  start();
  // Removing the table makes the export's OPEN fail, and that failure must turn into a non-zero
  // status.
  fs::remove(dir_ / "CUS.TPS");
  ::testing::internal::CaptureStderr();
  EXPECT_NE(restart({"\\auto=1", "\\query=Cust"}), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("2 OPEN(): File Not Found"), std::string::npos) << err;
}

TEST_F(Unattended, AFailedWriteOfTheStoreAtAnyStepKeepsTheOldStoreAndEndsWithItsMessage) {
  const std::string table = customers(4);
  // Long texts make a store of a few megabytes, written in several pieces.
  for (int i = 0; i < 30; ++i) {
    // Each of the 30 queries carries a select text padded by 40000 spaces, so the store grows
    // large enough to need many writes.
    fetch_and_close(table, "Q" + std::to_string(i), "CUS:CODE" + std::string(40000, ' '));
    restart();
  }
  fetch_and_close(table, "Cust", "CUS:NAME");
  restart();
  const fs::path store = dir_ / "QMXSETUP.TPS";
  const std::string before = read(store);
  // The writes one save makes, counted on a copy of the folder's store.
  files::write_faults() = {};
  ASSERT_EQ(restart({"\\auto=1", "\\query=Cust", "\\select=CUS:CODE"}), 0);
  const std::uint64_t writes = files::write_faults().writes;
  ASSERT_GE(writes, 4u);  // the pages in pieces, then the header over the first of them
  // The store is put back so that every fault case starts from the same bytes.
  write(store, before);

  struct Case {
    std::string what;
    files::WriteFaults fault;
  };
  std::vector<Case> cases;
  // One case per write, numbered from 1, so each write in turn is the one that fails.
  for (std::uint64_t n = 1; n <= writes; ++n) cases.push_back({"write " + std::to_string(n), {.fail_write = n}});
  cases.push_back({"flush to disk", {.fail_sync = true}});
  cases.push_back({"close", {.fail_close = true}});
  cases.push_back({"rename", {.fail_rename = true}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files::write_faults() = c.fault;
    ::testing::internal::CaptureStderr();
    const int status = restart({"\\auto=1", "\\query=Cust", "\\select=CUS:CODE"});
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Faults are cleared before the checks, so the restarts that follow can write normally.
    files::write_faults() = {};
    EXPECT_NE(status, 0);
    // rfind with position 0 tests that the text begins with this prefix.
    EXPECT_EQ(err.rfind("Record was not updated: An error (writing ", 0), 0u) << err;
    EXPECT_NE(err.find("QMXSETUP.TPS file."), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(read(store), before);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_)) {
      // Temporary copies of the store are named with this prefix; any left over means a failed
      // save did not clean up.
      if (e.path().filename().string().rfind("QMXSETUP.TPS.~", 0) == 0) left.push_back(e.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{});
  }
  // Nothing was lost: the next run saves.
  EXPECT_EQ(restart({"\\auto=1", "\\query=Cust", "\\select=CUS:CODE"}), 0);
  EXPECT_NE(read(store), before);
}

}  // namespace
}  // namespace main_window_test

// ExportTable as a whole: its results, the open failures and their messages,
// field mode, the naming of the output file, the refusal to overwrite the
// input table, and the flattening of the WHERE text.
#include "engine/export_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_support.h"
#include "platform/text/text.h"
#include "platform/tps/tps_file.h"
#include "tests/platform/tps/reader_craft.h"

namespace {

using export_test::Type;
namespace fs = std::filesystem;

class ExportRun : public export_test::Export {
 protected:
  // Three records of one LONG field, numbered 1, 2, 3.
  std::string numbers(const std::string& name = "T.TPS") {
    tps::fixture::File file;
    auto& t = file.table("PRE");
    t.field("NUMBER", Type::Long);
    for (int n = 1; n <= 3; ++n) t.row().set("NUMBER", n);
    return write_table(file, name);
  }
};

TEST_F(ExportRun, ExportModeWritesTheTableAndPublishesTheCounts) {
  EXPECT_EQ(run(numbers()), engine::kExportDone);
  EXPECT_EQ(engine::OutputFileName.view(), at("T.CSV"));
  // The writer numbers records file-wide from 2 on: the pointer column shows it.
  EXPECT_EQ(csv(), "\"PRE:PTR\",\"PRE:NUMBER\"\r\n\"2\",\"1\"\r\n\"3\",\"2\"\r\n\"4\",\"3\"\r\n");
  EXPECT_EQ(globals::GLO_FETCHEDNO, 3);
  EXPECT_EQ(globals::LastRecordCount, 3);
  EXPECT_EQ(engine::TotalRecords, 3);
  EXPECT_EQ(globals::PreviewQueue.records(), 3u);
  EXPECT_EQ(main_.caption(), "Top Speed Quillomar Ver.1.01 Record: 3 of 3");
  EXPECT_TRUE(messages().empty());
  EXPECT_FALSE(engine::TESTANY.is_open());
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir_));
}

TEST_F(ExportRun, FieldModeReadsNoRecordAndCreatesNoFile) {
  globals::GLO_DATESTAMPINEXPORT = 1;
  picture::fix_clock(picture::date(3, 5, 2024), ((14 * 60 + 7) * 60 + 9) * 100 + 1);
  engine::TotalRecords = 7;  // the count of an earlier export
  EXPECT_EQ(run(numbers(), "1"), engine::kExportDone);
  EXPECT_FALSE(fs::exists(dir_ / "T.CSV"));
  EXPECT_TRUE(engine::OutputFileName.empty());
  EXPECT_EQ(globals::GLO_FETCHEDNO, 0);
  EXPECT_EQ(globals::LastRecordCount, 7);  // the last export's count stands until the next export
  EXPECT_EQ(globals::PreviewQueue.records(), 0u);
  EXPECT_EQ(globals::FieldListQueue.records(), 2u);
  EXPECT_EQ(main_.caption(), "Top Speed Quillomar Ver.1.01");
  EXPECT_EQ(engine::DateStamp.view(), "_05-03-2024_02-07-09pm");  // taken in field mode too
  EXPECT_TRUE(messages().empty());
}

TEST_F(ExportRun, OpenFailuresShowOneMessageAndReturnOne) {
  const std::string plain = numbers();
  // A record longer than the record storage, refused at open rather than
  // read past the storage.
  {
    using namespace reader_craft;
    write(dir_ / "HUGE.TPS", file({page(0x200, table_records({}, 65521))}));
  }
  // A table whose header no longer starts with zeros, in whole units: to the
  // driver it can only be enciphered, and with no owner password it stays shut.
  {
    std::string secret = read(dir_ / "T.TPS");
    ASSERT_EQ(secret.size() % 0x100, 0u);
    secret[0] = '\x01';
    write(dir_ / "SECRET.TPS", secret);
  }
  struct Case {
    std::string path;
    std::string caption;  // for 90 and 47 the driver's code, then the runtime's
    std::string text;
  };
  const Case cases[] = {
      {at("MISSING.TPS"), "2 OPEN()", "File Not Found"},
      {"", "45 OPEN()", "Invalid Filename"},
      {at("HUGE.TPS"), std::string(tps::fault::kRecordSize) + " 47 OPEN()", "65520"},
      {at("SECRET.TPS"), std::string(tps::fault::kHeader) + " 90 OPEN()", "encrypted"},
      // The directory is missing, not the table: the working directory's
      // table of that name is not the one asked for.
      {at("nowhere\\T.TPS"), "3 OPEN()", "Path Not Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    window::headless().reset();
    globals::GLO_WHERE = "  PRE:NUMBER > 1\r\n";
    globals::GLO_FETCHEDNO = 9;
    EXPECT_EQ(run(c.path), engine::kExportOpenFailed);
    ASSERT_EQ(messages().size(), 1u);  // after the fifth attempt, not per attempt
    const auto& m = messages()[0].request;
    EXPECT_EQ(m.icon, window::Icon::Question);
    EXPECT_NE(m.text.find(c.text), std::string::npos) << m.text;
    EXPECT_EQ(m.caption, c.caption);
    EXPECT_EQ(globals::GLO_WHERE.view(), "  PRE:NUMBER > 1\r\n");  // untouched
    EXPECT_EQ(globals::GLO_FETCHEDNO, 0);
    EXPECT_FALSE(engine::TESTANY.is_open());
    EXPECT_TRUE(fs::equivalent(fs::current_path(), dir_));
  }
  EXPECT_FALSE(fs::exists(dir_ / "HUGE.CSV"));
}

TEST_F(ExportRun, InputPathsAreSplitIntoDirectoryAndName) {
  fs::create_directories(dir_ / "data");
  numbers("data/ORDERS.TPS");
  struct Case {
    std::string path;
    std::string input_name;
    bool the_setting = false;  // passed as GLO_INPUTTPSLOCATION itself, which the call rewrites
  };
  const Case cases[] = {
      {at("data\\ORDERS.TPS"), "ORDERS.TPS"},
      {at("data\\ORDERS.TPS\\"), "ORDERS.TPS"},  // a closing "\" is dropped
      {at("data/ORDERS.TPS/"), "data/ORDERS.TPS"},  // "/" is not split: the name opens as it stands
      {at("data/ORDERS.TPS/"), "data/ORDERS.TPS", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    globals::GLO_INPUTTPSLOCATION = c.path;
    const std::string_view path = c.the_setting ? globals::GLO_INPUTTPSLOCATION.view() : std::string_view(c.path);
    EXPECT_EQ(engine::ExportTable("1", path), engine::kExportDone);
    EXPECT_EQ(engine::InputFileName.view(), c.input_name);
  }
  // The setting is rewritten with "\"; a bare name is looked for in the
  // working directory.
  globals::GLO_INPUTTPSLOCATION = at("data/ORDERS.TPS");
  EXPECT_EQ(engine::ExportTable("1", "ORDERS.TPS"), engine::kExportOpenFailed);
  EXPECT_EQ(globals::GLO_INPUTTPSLOCATION.view(), at("data\\ORDERS.TPS"));
}

TEST_F(ExportRun, OutputFileNames) {
  fs::create_directories(dir_ / "out");
  fs::create_directories(dir_ / "OUT");
  const std::string table = numbers("orders.tps");
  picture::fix_clock(picture::date(3, 5, 2024), ((14 * 60 + 7) * 60 + 9) * 100 + 1);
  const std::string stamp = "_05-03-2024_02-07-09pm";
  const std::string long_name(47, 'n');
  struct Case {
    std::string location;
    bool stamp;
    std::string file;      // below the scratch directory
    std::string setting;   // GLO_OUTPUTCSVLOCATION afterwards; empty: as given
  };
  const std::vector<Case> cases = {
      {at(""), false, "orders.CSV", ""},
      {at(""), true, "orders" + stamp + ".CSV", ""},
      {at("out\\report.csv"), true, "out\\report" + stamp + ".CSV", ""},
      {at("result.Csv"), false, "result.CSV", ""},
      {at("a.csv.bak"), false, "a.CSV", ""},
      {at("out/"), false, "out\\orders.CSV", at("out\\")},
      {"", false, "OUT\\orders.CSV", at("OUT\\")},
      {"   ", false, "OUT\\orders.CSV", at("OUT\\")},
      // A directory named like a table: the name is cut at its first ".TPS".
      {at("x.tps\\out\\"), true, "x" + stamp + ".CSV", ""},
      // Cut to 49 characters before ".CSV" is looked for: what is left of
      // the extension stays in the name.
      {at(long_name + ".csv"), false, long_name + ".c.CSV", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    globals::GLO_OUTPUTCSVLOCATION = c.location;
    globals::GLO_DATESTAMPINEXPORT = c.stamp;
    ASSERT_EQ(run(table), engine::kExportDone);
    EXPECT_EQ(engine::OutputFileName.view(), at(c.file));
    EXPECT_EQ(lines().size(), 4u);
    EXPECT_EQ(globals::GLO_OUTPUTCSVLOCATION.view(), c.setting.empty() ? c.location : c.setting);
    EXPECT_TRUE(messages().empty());
  }
}

TEST_F(ExportRun, ANameWithoutTpsGetsTheStampAndCsvAfterItsWholeName) {
  fs::create_directories(dir_ / "in");
  fs::create_directories(dir_ / "home");
  picture::fix_clock(picture::date(3, 5, 2024), ((14 * 60 + 7) * 60 + 9) * 100 + 1);
  const std::string stamp = "_05-03-2024_02-07-09pm";
  // A file the user has, named like the input table, where the CSV goes.
  write(dir_ / "home" / ".bashrc", "alias ll='ls -l'\n");
  write(dir_ / "home" / "orders.dat", "kept");
  struct Case {
    std::string table;  // in the folder "in"
    bool stamp;
    std::string file;  // in the folder "home"
  };
  const Case cases[] = {
      {".bashrc", false, ".bashrc.CSV"},
      {".bashrc", true, ".bashrc" + stamp + ".CSV"},
      {"orders.dat", false, "orders.dat.CSV"},
      {"orders.dat", true, "orders.dat" + stamp + ".CSV"},
      {"ORDERS", false, "ORDERS.CSV"},
      {"report.csv", false, "report.csv.CSV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    tps::fixture::File file;
    file.table("PRE").field("NUMBER", Type::Long).row().set("NUMBER", 7);
    file.write(dir_ / "in" / c.table);
    const std::string table = at("in\\" + c.table);
    globals::GLO_OUTPUTCSVLOCATION = at("home\\");
    globals::GLO_DATESTAMPINEXPORT = c.stamp;
    ASSERT_EQ(run(table), engine::kExportDone);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(engine::OutputFileName.view(), at("home\\" + c.file));
    EXPECT_EQ(read(dir_ / "home" / c.file), "\"PRE:PTR\",\"PRE:NUMBER\"\r\n\"2\",\"7\"\r\n");
  }
  EXPECT_EQ(read(dir_ / "home" / ".bashrc"), "alias ll='ls -l'\n");
  EXPECT_EQ(read(dir_ / "home" / "orders.dat"), "kept");
}

TEST_F(ExportRun, ALocationWithoutBackslashKeepsTheLastDirectoryAndName) {
  fs::create_directories(dir_ / "sub");
  const std::string table = numbers();
  // The first call of the process has no names yet: a bare file name is one
  // in the working directory, not in the root.
  globals::GLO_OUTPUTCSVLOCATION = "bare.csv";
  ASSERT_EQ(run(table), engine::kExportDone);
  EXPECT_EQ(engine::OutputDir.view(), runtime_dir());
  EXPECT_EQ(engine::OutputBaseName.view(), "bare");
  EXPECT_EQ(engine::OutputFileName.view(), at("bare.CSV"));
  EXPECT_EQ(lines().size(), 4u);
  EXPECT_FALSE(fs::exists("/bare.CSV"));
  fs::remove(dir_ / "bare.CSV");

  globals::GLO_OUTPUTCSVLOCATION = "sub\\first.csv";
  ASSERT_EQ(run(table), engine::kExportDone);
  EXPECT_EQ(engine::OutputDir.view(), "sub");
  EXPECT_EQ(engine::OutputBaseName.view(), "first");
  EXPECT_TRUE(fs::exists(dir_ / "sub" / "first.CSV"));  // relative to the working directory
  fs::remove(dir_ / "sub" / "first.CSV");

  globals::GLO_OUTPUTCSVLOCATION = "bare.csv";
  ASSERT_EQ(run(table), engine::kExportDone);
  EXPECT_EQ(engine::OutputDir.view(), "sub");
  EXPECT_EQ(engine::OutputBaseName.view(), "first");
  EXPECT_TRUE(fs::exists(dir_ / "sub" / "first.CSV"));
  EXPECT_FALSE(fs::exists(dir_ / "bare.CSV"));
}

TEST_F(ExportRun, AnOutputPathLongerThanItsTextIsRefusedNotCut) {
  const std::string table = numbers();
  // Folders that make the CSV's path 256 characters long: one more than
  // OutputFileName holds. The file its cut path would name is there.
  const std::string base = at("");
  std::string folder = std::string(200, 'f');
  folder.resize(256 - base.size() - std::string("\\T.CSV").size(), 'g');
  fs::create_directories(dir_ / folder);
  const std::string full = base + folder + "\\T.CSV";
  ASSERT_EQ(full.size(), 256u);
  write(dir_ / folder / "T.CS", "someone's");

  struct Case {
    std::string location;
    std::string working_dir;
    std::string named;    // the path the message names
    std::string setting;  // GLO_OUTPUTCSVLOCATION afterwards
  };
  const Case cases[] = {
      {base + folder + "\\", runtime_dir(), full, base + folder + "\\"},
      {base + folder + "\\Tx", runtime_dir(), base + folder + "\\Tx.CSV", base + folder + "\\Tx"},
      // No location: the default folder below the working directory fits
      // the location's text, the CSV's path in it does not.
      {"", base + folder, base + folder + "\\OUT\\T.CSV", base + folder + "\\OUT\\"},
      // Nor does the default folder itself: the setting stays empty.
      {"", base + folder + "\\sub", base + folder + "\\sub\\OUT\\", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    window::headless().reset();
    engine::OutputFileName = "previous";
    globals::GLO_OUTPUTCSVLOCATION = c.location;
    globals::GLO_WorkingDir = c.working_dir;
    EXPECT_EQ(run(table), engine::kExportDone);
    ASSERT_EQ(messages().size(), 1u);
    const auto& m = messages()[0].request;
    EXPECT_EQ(m.text, "The output file's path is longer than 255 characters: " + c.named);
    EXPECT_EQ(m.caption, "45 OPEN()");
    EXPECT_EQ(m.icon, window::Icon::Asterisk);
    EXPECT_EQ(globals::GLO_OUTPUTCSVLOCATION.view(), c.setting);
    EXPECT_EQ(engine::OutputFileName.view(), "previous");
    EXPECT_EQ(read(dir_ / folder / "T.CS"), "someone's");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / folder), fs::directory_iterator()), 1);
    EXPECT_EQ(globals::GLO_FETCHEDNO, 0);
  }
}

TEST_F(ExportRun, AnOutputThatWouldBeTheInputTableIsRefused) {
  // A folder named like a table cuts the output's name at its ".TPS": the
  // CSV of d.tps\ is d.CSV beside it, which here is the input table itself.
  tps::fixture::File file;
  file.table("PRE").field("NUMBER", Type::Long).row().set("NUMBER", 1);
  const std::string table = write_table(file, "d.CSV");
#ifndef _WIN32
  fs::create_symlink(dir_ / "d.CSV", dir_ / "link.CSV");
#endif
  const std::string before = read(dir_ / "d.CSV");

  struct Case {
    std::string input;
    std::string location;
  };
  const Case cases[] = {
      {table, at("d.tps\\")},
      // Another name for the same file: a link, or on Windows the same names in
      // another case.
#ifdef _WIN32
      {table, text::upper(at("d.tps\\"))},
      {text::lower(table), at("d.tps\\")},
#else
      {at("link.CSV"), at("link.tps\\")},
      {table, at("link.tps\\")},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    window::headless().reset();
    globals::GLO_OUTPUTCSVLOCATION = c.location;
    EXPECT_EQ(run(c.input), engine::kExportDone);
    ASSERT_EQ(messages().size(), 1u);
    const auto& m = messages()[0].request;
    EXPECT_EQ(m.text, "The output file would overwrite the input table " + std::string(engine::OutputFileName.view()));
    EXPECT_EQ(m.caption, "5 OPEN()");
    EXPECT_EQ(m.icon, window::Icon::Asterisk);
    EXPECT_EQ(read(dir_ / "d.CSV"), before);
#ifndef _WIN32
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.CSV"));
#endif
    EXPECT_EQ(globals::GLO_FETCHEDNO, 0);  // the loop ended at the first write
    EXPECT_EQ(globals::PreviewQueue.records(), 0u);
  }

  // Into its own folder the same table exports under its whole name and ".CSV".
  window::headless().reset();
  globals::GLO_OUTPUTCSVLOCATION = at("");
  EXPECT_EQ(run(table), engine::kExportDone);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(read(dir_ / "d.CSV"), before);
  EXPECT_EQ(read(dir_ / "d.CSV.CSV"), "\"PRE:PTR\",\"PRE:NUMBER\"\r\n\"2\",\"1\"\r\n");
}

TEST(PrepareWhere, LineBreaksBecomeBlanksAndTheTextStartsAtItsFirstCharacter) {
  struct Case {
    const char* where;
    const char* prepared;
    int present;
  };
  const Case cases[] = {
      {"", "", 0},
      {"   ", "", 0},
      {"\r\n\r\n", "", 0},
      {"  PRE:A > 1\r\nAND PRE:B < 2  ", "PRE:A > 1  AND PRE:B < 2", 1},
      {"\r\n  PRE:A = 1", "PRE:A = 1", 1},
  };
  for (const Case& c : cases) {
    engine::reset();
    globals::GLO_WHERE = c.where;
    engine::RunState run;
    engine::PrepareWhere(run);
    EXPECT_EQ(text::clip(globals::GLO_WHERE.view()), c.prepared) << c.where;
    EXPECT_EQ(globals::GLO_WHERE.view().substr(0, 1), std::string_view(c.prepared).substr(0, 1));
    EXPECT_EQ(run.WherePresent, c.present) << c.where;
  }
  engine::reset();
}

}  // namespace

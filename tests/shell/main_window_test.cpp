/*
 * Tests of the main window's definition, of which queries a close stores and how a start restores
 * them, of the working directory a start takes or refuses, of ShellOpen, and of the three file
 * dialogs. Steps queued on user() with then() or close_request() run inside the window once
 * start() or restart() runs it. Values captured in those steps are checked only after the run
 * returns, so each check follows its run.
 */
#include <gtest/gtest.h>

#include "platform/abc/window_manager.h"
#include "platform/eval/binding.h"
#include "platform/files/paths.h"
#include "shell/main_window_manager.h"
#include "tests/shell/main_window_support.h"

namespace main_window_test {
namespace {

using window::Window;

TEST_F(MainWindowTest, TheControlsAreThoseOfTheDefinition) {
  const window::WindowDef& def = MainWindowDef();
  // The count fixes the number of controls, so every FEQ constant used below must fall inside the
  // list.
  ASSERT_EQ(def.controls.size(), 34u);
  EXPECT_EQ(def.timer, 1);
  EXPECT_EQ(def.at.width, 545);
  EXPECT_EQ(def.at.height, 400);
  EXPECT_TRUE(def.resizable);
  struct Expect {
    int feq;
    const char* label;
    int x, y, w, h;
  };
  // A width or height of -1 is a size the definition leaves open, as for the Fetch button's height
  // and the fetched count's size.
  const Expect expected[] = {
      {FEQ_GROUP1, "?GROUP1", 2, 1, 540, 122},
      {FEQ_GLO_TPSPASSWORD, "?GLO:TPSPASSWORD", 84, 2, 118, 10},
      {FEQ_GLO_SELECT, "?GLO:SELECT", 5, 52, 264, 50},
      {FEQ_BUTTONFETCH, "?BUTTONFETCH", 6, 104, 71, -1},
      {FEQ_LOOKUPFILE_4, "?LOOKUPFILE:4", 274, 25, 17, 12},
      {FEQ_GLO_FETCHEDNO, "?GLO:FETCHEDNO", 86, 106, -1, -1},
      {FEQ_LIST1, "?LIST1", 5, 122, 535, 276},
  };
  for (const Expect& e : expected) {
    // Control numbers count from 1 in definition order, so control feq sits at index feq - 1 of
    // controls.
    const window::ControlDef& c = def.controls[static_cast<std::size_t>(e.feq - 1)];
    EXPECT_EQ(c.label, e.label);
    EXPECT_EQ(c.at.x, e.x) << e.label;
    EXPECT_EQ(c.at.y, e.y) << e.label;
    EXPECT_EQ(c.at.width, e.w) << e.label;
    EXPECT_EQ(c.at.height, e.h) << e.label;
  }
  // The three drop lists hold 24 date pictures, 5 separators and 14 time pictures.
  EXPECT_EQ(window::parse_items(def.controls[FEQ_GLO_DATEFORMAT - 1].from).size(), 24u);
  EXPECT_EQ(window::parse_items(def.controls[FEQ_GLO_DATETIMESEPARATOR - 1].from).size(), 5u);
  EXPECT_EQ(window::parse_items(def.controls[FEQ_GLO_TIMEFORMAT - 1].from).size(), 14u);
  const window::ControlDef& where = def.controls[FEQ_GLO_WHERE - 1];
  EXPECT_TRUE(where.tip.ends_with("\r\nCUS:ARRIVES > TODAY()-8 AND CUS:CODE < 3"));
  EXPECT_TRUE(where.msg.ends_with("\r\nCUS:ARRIVES > TODAY()"));
  EXPECT_TRUE(def.controls[FEQ_GLO_SELECT - 1].tip.ends_with("or:\r\nBOTTOM 7 "));
}

TEST_F(MainWindowTest, ClosingSavesTheQueryOnlyWhenAFieldListExists) {
  const std::string table = customers(3);
  // No fetch: nothing is stored, so the name finds nothing next time.
  user().type(FEQ_GLO_INPUTTPSLOCATION, table).type(FEQ_GLO_QUERYNAME, "Cust").close_request();
  start();
  // Cleared so that anything shown at the next start can only come from a restored query.
  globals::GLO_INPUTTPSLOCATION.clear();
  user().then([&](Window& w) { EXPECT_EQ(w.shown(FEQ_GLO_INPUTTPSLOCATION), ""); }).close_request();
  // No query was stored, so the name Cust restores nothing and the entry stays empty.
  restart({"\\query=Cust"});

  // This session fetches, so a field list exists and the close stores the query under Cust.
  fetch_and_close(table, "Cust", "CUS:NAME");
  restart();
  // Restored by name in another letter case, and by the tag when no name is given.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"\\query=CUST"}, std::vector<std::string>{}}) {
    std::string input, select, name;
    std::size_t fields = 0;
    user()
        .then([&](Window& w) {
          input = w.shown(FEQ_GLO_INPUTTPSLOCATION);
          select = globals::GLO_SELECT.str();
          name = globals::GLO_QUERYNAME.str();
          fields = globals::FieldListQueue.records();
        })
        .close_request();
    // Runs the session queued just above it, so the captured values are ready for the checks that
    // follow.
    restart(args);
    EXPECT_EQ(input, table);
    EXPECT_EQ(select, "CUS:NAME");
    EXPECT_EQ(name, "Cust");
    EXPECT_EQ(fields, 3u);  // the pointer, CODE and NAME
  }
}

TEST_F(MainWindowTest, AnInteractiveStartWithAnUnknownNameFallsBackToTheQuerySavedLast) {
  fetch_and_close(customers(2), "Cust");
  start();
  std::string name;
  user().then([&](Window&) { name = globals::GLO_QUERYNAME.str(); }).close_request();
  // No stored query is called Nothing, so the interactive start loads the one saved last, Cust.
  restart({"\\query=Nothing"});
  EXPECT_EQ(name, "Cust");
}

TEST_F(MainWindowTest, RunFromTheRootDirectoryKeepsTheRootAsWorkingDirectory) {
  const fs::path root = fs::current_path().root_path();  // "/", or a drive's "C:\\"
  fs::current_path(root);
  std::string working;
  user().then([&](Window&) { working = globals::GLO_WorkingDir.str(); }).close_request();
  start();
  // The working directory is the root exactly as the path gives it, and the process stays there.
  EXPECT_EQ(working, root.string());
  EXPECT_EQ(fs::current_path(), root);
}

TEST_F(MainWindowTest, AWorkingDirectoryLongerThanItsTextEndsTheStart) {
  // Two folders deep, 300 characters in all: cut to 255, the path would
  // name a folder that is not this one.
  const std::string deep_name(300 - dir_.string().size(), 'd');
  // With a 40-character dir_, deep_name has 260 characters, split into folders of 150 and 110,
  // each short enough to be a single name.
  const fs::path deep = dir_ / deep_name.substr(0, 150) / deep_name.substr(150);
  fs::create_directories(deep);
  fs::current_path(deep);
  // The start ends with 1 after one exclamation message that names the folder.
  EXPECT_EQ(start(), 1);
  ASSERT_EQ(user().messages().size(), 1u);
  const auto& m = user().messages()[0].request;
#ifdef _WIN32
  // Past MAX_PATH the system's long form of the folder is not to be relied
  // on (wine's is not the folder's name): the message names it as it can.
  EXPECT_EQ(m.text.rfind("The working directory's path is longer than 255 characters: ", 0), 0u) << m.text;
#else
  EXPECT_EQ(m.text, "The working directory's path is longer than 255 characters: " + deep.string());
#endif
  EXPECT_EQ(m.caption, "Top Speed Quillomar Ver.1.01");
  EXPECT_EQ(m.icon, window::Icon::Exclamation);
  // No store was opened or made, here or where the cut path leads.
#ifdef _WIN32
  EXPECT_FALSE(fs::exists(deep / "QMXSETUP.TPS"));
  EXPECT_FALSE(fs::exists(dir_ / "QMXSETUP.TPS"));
#else
  // Only the created folders may exist under dir_, so no file was written anywhere below it.
  for (const auto& e : fs::recursive_directory_iterator(dir_)) EXPECT_TRUE(fs::is_directory(e.path())) << e.path();
#endif
}

TEST_F(MainWindowTest, ShellOpenPassesTheNameWithoutTrailingBlanks) {
  // The three trailing blanks are dropped before the name reaches the documents list.
  ShellOpen(42, "C:\\OUT\\T.CSV   ");
  ASSERT_EQ(user().documents().size(), 1u);
  EXPECT_EQ(user().documents()[0], "C:\\OUT\\T.CSV");
}

}  // namespace
}  // namespace main_window_test

namespace main_window_test {
namespace {

TEST(MainFileDialogs, EachIsSetUpFromTheWorkingDirectory) {
  // The trailing blanks must be dropped before the IN and OUT subfolders are appended, as the
  // expected folders show.
  globals::GLO_WorkingDir = "C:\\work  ";
  window::Window w(MainWindowDef());
  MainRun run(w);
  SetUpFileDialogs(run);
  struct Expect {
    const abc::FileDialog& d;
    int flags;
    const char* masks;
    const char* folder;
    const char* file;
    const char* title;
  };
  const Expect expected[] = {
      {run.input_dialog, 16, "TPS Files|*.TPS|All Files|*.*", "C:\\work\\IN\\", "", "Select .TPS File"},
      {run.output_dir_dialog, 48, "All Files|*.*", "C:\\work\\OUT\\", "", "Select Output Directory"},
      {run.output_file_dialog, 17, "CSV Files|*.CSV|All Files|*.*", "C:\\work\\OUT\\", "output.csv", "Output .CSV File"},
  };
  for (const Expect& e : expected) {
    EXPECT_EQ(e.d.Flags, e.flags) << e.title;
    EXPECT_EQ(e.d.Masks(), e.masks) << e.title;
    EXPECT_EQ(e.d.DefaultDirectory, e.folder) << e.title;
    EXPECT_EQ(e.d.DefaultFile, e.file) << e.title;
    EXPECT_EQ(e.d.Title, e.title);
    EXPECT_TRUE(e.d.ClearOnCancel);
  }
  // This test has no fixture, so it resets the globals itself and leaves no working directory
  // behind for later tests.
  globals::reset();
}

}  // namespace
}  // namespace main_window_test

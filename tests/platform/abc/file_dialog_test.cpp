/*
 * Tests the file dialog wrapper against the headless window layer, which records each file request
 * and plays back a scripted answer or cancel. Each test starts in a scratch folder holding IN and
 * OUT. It sets up a dialog after Init, calls Ask, and checks the returned name, the recorded
 * request and which folder is current afterwards.
 */
#include "platform/abc/file_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/paths.h"
#include "platform/window/headless.h"
#include "tests/platform/files/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace window;

class Dialog : public ScratchDir {
 protected:
  // IN and OUT must exist before a test points DefaultDirectory at them. The scratch folder is
  // made current so checks can compare against dir_, and the headless script is emptied so no
  // answer is left over from an earlier test.
  void SetUp() override {
    ScratchDir::SetUp();
    fs::create_directories(dir_ / "IN");
    fs::create_directories(dir_ / "OUT");
    fs::current_path(dir_);
    headless().reset();
  }
  void TearDown() override {
    headless().reset();
    ScratchDir::TearDown();
  }
};

TEST_F(Dialog, AskShowsTheSettingsInTheDefaultDirectoryAndAnswersTheChoice) {
  abc::FileDialog d;
  d.Init();
  EXPECT_EQ(d.Flags, FILE_LongName);
  d.SetMask("TPS Files", "*.TPS");
  d.AddMask("All Files", "*.*");
  d.Title = "Select .TPS File";
  d.DefaultDirectory = runtime_dir() + "\\IN\\";
  // The trailing spaces are trimmed before the request is made: r.file below is plain output.csv.
  d.DefaultFile = "output.csv  ";
  fs::path during;
  headless().answer_file(runtime_dir() + "\\IN\\a.tps");
  EXPECT_EQ(d.Ask(), runtime_dir() + "\\IN\\a.tps");
  ASSERT_EQ(headless().dialogs().size(), 1u);
  const FileRequest& r = headless().dialogs()[0].request;
  EXPECT_EQ(r.title, "Select .TPS File");
  EXPECT_EQ(r.extensions, "TPS Files|*.TPS|All Files|*.*");
  EXPECT_EQ(r.file, "output.csv");
  EXPECT_EQ(r.flags, FILE_LongName);
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir_ / "IN"));  // the chosen file's folder, not restored
}

TEST_F(Dialog, CancelClearsOnlyWithClearOnCancelAndRestoreReturnsToTheFolderBefore) {
  struct Case {
    bool clear;
    bool restore;
    const char* answer;  // nullptr: cancelled
    std::string expected;
    fs::path current_after;
  };
  // A cancel returns an empty name only with ClearOnCancel, and DefaultFile otherwise. Without
  // restore, the current folder stays at OUT even after a cancel. With restore, it goes back to
  // the scratch folder, also after a real choice.
  const Case cases[] = {
      {true, false, nullptr, "", "OUT"},
      {false, false, nullptr, "output.csv", "OUT"},
      {true, true, nullptr, "", ""},
      {true, true, "OUT/x.csv", "OUT/x.csv", ""},
  };
  for (const Case& c : cases) {
    fs::current_path(dir_);
    abc::FileDialog d;
    d.Init();
    d.ClearOnCancel = c.clear;
    d.DefaultDirectory = runtime_dir() + "\\OUT\\";
    d.DefaultFile = "output.csv";
    if (c.answer) {
      headless().answer_file((dir_ / c.answer).string());
    } else {
      headless().cancel_file();
    }
    const std::string expected = c.answer ? (dir_ / c.answer).string() : c.expected;
    EXPECT_EQ(d.Ask(c.restore), expected);
    // (Windows' C runtime finds no folder at a path that ends in a separator.)
    const fs::path after = c.current_after.empty() ? dir_ : dir_ / c.current_after;
    EXPECT_TRUE(fs::equivalent(fs::current_path(), after)) << fs::current_path();
  }
}

TEST_F(Dialog, AMissingDefaultDirectoryLeavesTheCurrentOne) {
  abc::FileDialog d;
  d.Init();
  d.DefaultDirectory = runtime_dir() + "\\NONE\\";
  headless().cancel_file();
  d.Ask();
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir_));
}

}  // namespace

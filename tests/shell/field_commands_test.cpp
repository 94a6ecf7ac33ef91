/*
 * Tests for the main window's field and file buttons, driven by a scripted user: each test queues
 * steps (presses, clicks, dialog answers and checks run inside then()) and only afterwards runs
 * the window with start() or restart(), which consume the steps in order. The fixture puts a
 * three-field list in the global FieldListQueue and works the field picker through the "Fetch
 * Field" buttons. The tests check the SELECT and WHERE texts, the input and output lookups, what
 * the query store keeps, and that the working directory is current after each button. Every script
 * ends with close_request() so that the window's loop ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "globals/globals.h"
#include "platform/text/text.h"
#include "shell/field_picker_def.h"
#include "tests/shell/main_window_support.h"

namespace main_window_test {
namespace {

using window::Window;
namespace picker = shell::picker;

class FieldCommands : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Tests copy tables into IN so that a lookup can answer a path other than the table already on
    // the form.
    fs::create_directories(dir_ / "IN");
  }

  // A step on the main window: the field list of a table CUS with CODE and NAME.
  void field_list() {
    // Queued as a step, so the list is built only once the window runs, not when field_list() is
    // called.
    user().then([](Window&) {
      auto& q = globals::FieldListQueue;
      q.free();
      // In position order, row 1 is CUS:PTR, row 2 CUS:CODE and row 3 CUS:NAME. The expected texts
      // in the cases rely on this.
      const char* labels[] = {"CUS:PTR", "CUS:CODE", "CUS:NAME"};
      for (int i = 0; i < 3; ++i) {
        // clear() before each entry stops fields of the previous entry from carrying into the next
        // add().
        q.clear();
        q.buffer().ALF_DAFIELD = labels[i];
        q.buffer().ALF_DATYPE = "LONG";
        q.buffer().ALF_DACOUNT = i + 1;
        q.add();
      }
    });
  }
  // Steps: the form's texts set, then a field picked in row `row` (0: the
  // picker cancelled) with the SELECT (or the WHERE) "Fetch Field".
  void pick(bool where, int row) {
    // A cancelled pick still clicks row 1, so the picker is left with a row but chooses nothing.
    // Clicks go to column 1, the label, so no D or T mark is toggled.
    user().press(where ? FEQ_BUTTONFETCHFIELD2 : FEQ_BUTTONFETCHFIELD);
    if (row == 0) {
      user().click(picker::FEQ_LIST1, 1, 1).press(picker::FEQ_CANCEL);
    } else {
      user().click(picker::FEQ_LIST1, static_cast<std::size_t>(row), 1).press(picker::FEQ_CLOSE);
    }
  }
  // Whether the current directory is the scratch folder (the working directory).
  bool in_working_dir() const { return fs::equivalent(fs::current_path(), dir_); }
};

// The cases expect SELECT to get a comma before the label unless the text is blank or already ends
// in a comma. Trailing blanks are kept ("CUS:CODE " gives "CUS:CODE ,CUS:NAME"). WHERE gets the
// label with no separator at all. A cancel changes neither text.
TEST_F(FieldCommands, FetchFieldAppendsTheChosenLabelToSelectOrWhere) {
  struct Case {
    bool where;
    const char* before;
    int row;  // 0: cancelled
    const char* after;
  };
  const Case cases[] = {
      {false, "", 3, "CUS:NAME"},
      {false, "CUS:CODE,", 3, "CUS:CODE,CUS:NAME"},
      {false, "CUS:CODE", 3, "CUS:CODE,CUS:NAME"},
      {false, "CUS:CODE ", 3, "CUS:CODE ,CUS:NAME"},
      {false, "   ", 2, "   CUS:CODE"},
      {false, "CUS:CODE", 0, "CUS:CODE"},
      {true, "", 2, "CUS:CODE"},
      {true, "CUS:CODE > 1 AND ", 3, "CUS:CODE > 1 AND CUS:NAME"},
      {true, "CUS:CODE", 3, "CUS:CODECUS:NAME"},
      {true, "CUS:CODE > 1", 0, "CUS:CODE > 1"},
  };
  field_list();
  for (const Case& c : cases) {
    // The control that should show the new text and, after a pick, hold the focus.
    const int text = c.where ? FEQ_GLO_WHERE : FEQ_GLO_SELECT;
    // The global is set and then display() is called, so the form's control shows the starting
    // text as a user would see it.
    user().then([&](Window& w) {
      (c.where ? globals::GLO_WHERE : globals::GLO_SELECT) = c.before;
      w.display();
    });
    pick(c.where, c.row);
    // The steps capture c by reference. That works because start() runs every step before cases
    // goes out of scope.
    user().then([&, text](Window& w) {
      SCOPED_TRACE(testing::Message() << (c.where ? "WHERE " : "SELECT ") << '"' << c.before << "\" row " << c.row);
      EXPECT_EQ(w.label(), "P1$MENUWINDOW");
      EXPECT_EQ((c.where ? globals::GLO_WHERE : globals::GLO_SELECT).view(), c.after);
      EXPECT_EQ(w.shown(text), c.after);  // the form shows it
      // After a pick the focus moves to the text. After a cancel it goes back to the button that
      // was pressed.
      EXPECT_EQ(w.focus(), c.row ? text : c.where ? FEQ_BUTTONFETCHFIELD2 : FEQ_BUTTONFETCHFIELD);
      // The pressed text is cleared at the end of this step, so the next case starts with both
      // texts empty, as the check on the other text requires.
      EXPECT_EQ(globals::FieldChosen, c.row ? 1 : 0);
      // The other text is untouched.
      EXPECT_EQ((c.where ? globals::GLO_SELECT : globals::GLO_WHERE).view(), "");
      (c.where ? globals::GLO_WHERE : globals::GLO_SELECT).clear();
    });
  }
  user().close_request();
  start();
  // No steps left proves every queued check actually ran, and an empty refused list shows that
  // every step was accepted.
  EXPECT_EQ(user().steps_left(), 0u);
  EXPECT_TRUE(user().refused().empty());
}

// 49995 characters plus ",CUS:NAME" would be 50004. The cut at 49999 keeps ",CUS" for SELECT and
// "CUS:" for WHERE, four characters each.
TEST_F(FieldCommands, TheTextsAreCutAt49999Characters) {
  field_list();
  user().then([](Window&) {
    globals::GLO_SELECT = std::string(49995, 'x');
    globals::GLO_WHERE = std::string(49995, 'y');
  });
  pick(false, 3);
  pick(true, 3);
  std::string select, where;
  // The texts are copied while the window runs and compared only after start() returns.
  user().then([&](Window&) {
    select = globals::GLO_SELECT.str();
    where = globals::GLO_WHERE.str();
  });
  user().close_request();
  start();
  EXPECT_EQ(select, std::string(49995, 'x') + ",CUS");
  EXPECT_EQ(where, std::string(49995, 'y') + "CUS:");
}

// The first restart runs the picker steps, where row 2's D column is pressed before Cancel. The
// second restart reopens query Cust and reads entry 2, which must still carry that D.
TEST_F(FieldCommands, TheMarksSetInThePickerStayWithTheQueryEvenAfterCancel) {
  const std::string table = customers(3);
  fetch_and_close(table, "Cust");
  start();
  user().press(FEQ_BUTTONFETCHFIELD).click(picker::FEQ_LIST1, 2, picker::kDateColumn).press(picker::FEQ_CANCEL);
  user().close_request();
  restart({"\\query=Cust"});
  std::string date;
  user()
      .then([&](Window&) {
        globals::FieldListQueue.get(2);
        date = globals::FieldListQueue.buffer().ALF_DATE.str();
      })
      .close_request();
  restart({"\\query=Cust"});
  EXPECT_EQ(std::string(text::clip(date)), "D");
}

TEST_F(FieldCommands, AnotherInputTableSavesTheOldQueryFirstThenClearsTheForm) {
  const std::string old_table = customers(3, "OLD.TPS");
  const std::string new_table = runtime_dir() + "\\IN\\NEW.TPS";
  // A copy in IN gives the lookup a different path, so it counts as another table.
  fs::copy_file(dir_ / "OLD.TPS", dir_ / "IN" / "NEW.TPS");
  // Steps: an export under query "Old", then a lookup answered with the new table.
  user()
      .type(FEQ_GLO_INPUTTPSLOCATION, old_table)
      .type(FEQ_GLO_QUERYNAME, "Old")
      .type(FEQ_GLO_SELECT, "CUS:NAME")
      .press(FEQ_BUTTONFETCH)
      .pause(10)  // the export's own loop takes the user's steps until it ends
      .answer_file(new_table)
      .press(FEQ_LOOKUPFILE)
      .then([&](Window& w) {
        EXPECT_EQ(globals::GLO_INPUTTPSLOCATION.view(), new_table);
        EXPECT_EQ(w.shown(FEQ_GLO_INPUTTPSLOCATION), new_table);
        EXPECT_EQ(globals::GLO_QUERYNAME.view(), "");
        EXPECT_EQ(globals::GLO_SELECT.view(), "");
        EXPECT_EQ(globals::FieldListQueue.records(), 0u);
        EXPECT_EQ(w.focus(), FEQ_GLO_QUERYNAME);
        EXPECT_TRUE(in_working_dir());
      })
      .close_request();
  start();
  // Only the lookup opened a dialog; the export opened none.
  ASSERT_EQ(user().dialogs().size(), 1u);
  const auto& d = user().dialogs()[0].request;
  EXPECT_EQ(d.title, "Select .TPS File");
  EXPECT_EQ(d.extensions, "TPS Files|*.TPS|All Files|*.*");
  EXPECT_EQ(d.flags, window::FILE_LongName);

  // Stored before the form was cleared, under the table it belongs to.
  std::string input, select;
  user()
      .then([&](Window&) {
        input = globals::GLO_INPUTTPSLOCATION.str();
        select = globals::GLO_SELECT.str();
      })
      .close_request();
  // Reopening "Old" shows what was stored before the form was cleared.
  restart({"\\query=Old"});
  EXPECT_EQ(input, old_table);
  EXPECT_EQ(select, "CUS:NAME");
}

TEST_F(FieldCommands, TheInputDialogCancelledOrOnTheSameTableChangesNothing) {
  const std::string table = customers(3);
  struct Case {
    bool cancel;
    std::string answer;
  };
  std::string spelt_otherwise = table;  // the same file in the system's own spelling
  std::replace(spelt_otherwise.begin(), spelt_otherwise.end(), '\\', '/');
  // A cancel and three spellings of the same table: exact, with trailing blanks, and with forward
  // slashes.
  const Case cases[] = {{true, ""}, {false, table}, {false, table + "   "}, {false, spelt_otherwise}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The store file is read after the export, so only what the lookup writes could differ.
    std::string store_before;
    user()
        .type(FEQ_GLO_INPUTTPSLOCATION, table)
        .type(FEQ_GLO_QUERYNAME, "Cust")
        .press(FEQ_BUTTONFETCH)
        .pause(10)
        .then([&](Window&) { store_before = read(dir_ / "QMXSETUP.TPS"); });
    if (c.cancel) {
      user().cancel_file();
    } else {
      user().answer_file(c.answer);
    }
    user()
        .press(FEQ_LOOKUPFILE)
        .then([&](Window& w) {
          EXPECT_EQ(w.shown(FEQ_GLO_INPUTTPSLOCATION), table);
          EXPECT_EQ(globals::GLO_QUERYNAME.view(), "Cust");
          EXPECT_EQ(globals::FieldListQueue.records(), 3u);
          // The store is compared byte for byte, so any write by the lookup would show.
          EXPECT_EQ(read(dir_ / "QMXSETUP.TPS"), store_before);  // nothing saved
          EXPECT_TRUE(in_working_dir());
        })
        .close_request();
    // restart() gives each case a fresh window.
    restart();
  }
}

// No export ran here, so the field list is empty when the lookup changes the table.
TEST_F(FieldCommands, AnotherInputTableWithNoFieldListSavesNothingButClearsTheForm) {
  const std::string table = customers(3);
  user()
      .type(FEQ_GLO_QUERYNAME, "Unsaved")
      .type(FEQ_GLO_SELECT, "CUS:CODE")
      .answer_file(table)
      .press(FEQ_LOOKUPFILE)
      .then([&](Window&) {
        EXPECT_EQ(globals::GLO_INPUTTPSLOCATION.view(), table);
        EXPECT_EQ(globals::GLO_QUERYNAME.view(), "");
        EXPECT_EQ(globals::GLO_SELECT.view(), "");
      })
      .close_request();
  start();
  // Nothing was stored under the name.
  std::string name = "unset";
  user().then([&](Window&) { name = globals::GLO_QUERYNAME.str(); }).close_request();
  restart({"\\query=Unsaved"});
  EXPECT_EQ(name, "");
}

TEST_F(FieldCommands, TheOutputDirectoryEndsInABackslashAndTheOutputFileInNone) {
  struct Case {
    bool directory;
    std::optional<std::string> answer;  // none: cancelled
    const char* location;
  };
  // For a directory, the cases expect a slash as the last non-blank character to become a
  // backslash in place, keeping the blanks after it. Otherwise a backslash is added after the
  // clipped text. For a file, a trailing separator becomes a blank. A cancel keeps the old
  // location.
  const Case cases[] = {
      {true, "D:\\DATA\\OUT/", "D:\\DATA\\OUT\\"},
      {true, "D:\\DATA\\OUT", "D:\\DATA\\OUT\\"},
      {true, "D:\\DATA\\OUT\\", "D:\\DATA\\OUT\\"},
      {true, "D:\\DATA\\OUT  ", "D:\\DATA\\OUT\\"},
      {true, "D:\\DATA\\OUT/  ", "D:\\DATA\\OUT\\  "},
      {true, std::nullopt, "kept.csv"},
      {false, "D:\\DATA\\T.CSV", "D:\\DATA\\T.CSV"},
      {false, "D:\\DATA\\", "D:\\DATA "},
      {false, "D:\\DATA/", "D:\\DATA "},
      {false, std::nullopt, "kept.csv"},
  };
  for (const Case& c : cases) {
    // Each case starts from the same location, so a cancelled dialog shows it unchanged.
    user().then([](Window& w) {
      globals::GLO_OUTPUTCSVLOCATION = "kept.csv";
      w.display();
    });
    if (c.answer) {
      user().answer_file(*c.answer);
    } else {
      user().cancel_file();
    }
    user().press(c.directory ? FEQ_LOOKUPFILE_2 : FEQ_LOOKUPFILE_4).then([&](Window& w) {
      SCOPED_TRACE(c.answer.value_or("cancelled"));
      EXPECT_EQ(globals::GLO_OUTPUTCSVLOCATION.view(), c.location);
      EXPECT_EQ(w.shown(FEQ_GLO_OUTPUTCSVLOCATION), c.location);
      EXPECT_TRUE(in_working_dir());
    });
  }
  user().close_request();
  start();
  // Every case opens exactly one dialog. The first case is a directory lookup and the last a file
  // lookup, so front() and back() cover both kinds.
  ASSERT_EQ(user().dialogs().size(), std::size(cases));
  const auto& dir = user().dialogs().front().request;
  EXPECT_EQ(dir.title, "Select Output Directory");
  EXPECT_EQ(dir.flags, window::FILE_LongName | window::FILE_Directory);
  const auto& file = user().dialogs().back().request;
  EXPECT_EQ(file.title, "Output .CSV File");
  EXPECT_EQ(file.file, "output.csv");
  EXPECT_EQ(file.extensions, "CSV Files|*.CSV|All Files|*.*");
  EXPECT_EQ(file.flags, window::FILE_LongName | window::FILE_Save);
}

// Every case first makes OUT\SUB current, so each button must bring the working directory back
// itself.
TEST_F(FieldCommands, EveryFileButtonAndOpenEndInTheWorkingDirectory) {
  customers(2);
  fs::copy_file(dir_ / "CUS.TPS", dir_ / "IN" / "CUS.TPS");
  fs::create_directories(dir_ / "OUT" / "SUB");
  struct Case {
    int button;
    std::optional<std::string> answer;  // none: cancelled
  };
  const Case cases[] = {
      {FEQ_LOOKUPFILE, runtime_dir() + "\\IN\\CUS.TPS"},
      {FEQ_LOOKUPFILE, std::nullopt},
      {FEQ_LOOKUPFILE_2, runtime_dir() + "\\OUT\\SUB"},
      {FEQ_LOOKUPFILE_2, std::nullopt},
      {FEQ_LOOKUPFILE_4, runtime_dir() + "\\OUT\\SUB\\x.csv"},
      {FEQ_LOOKUPFILE_4, std::nullopt},
      {FEQ_INTERNETLINK, std::nullopt},
  };
  for (const Case& c : cases) {
    // Something left another directory current before the press.
    user().then([&](Window&) { fs::current_path(dir_ / "OUT" / "SUB"); });
    // Open asks for no file, so no answer is queued for it. That is also why seven cases yield six
    // dialogs.
    if (c.button != FEQ_INTERNETLINK) {
      if (c.answer) {
        user().answer_file(*c.answer);
      } else {
        user().cancel_file();
      }
    }
    user().press(c.button).then([&](Window&) { EXPECT_TRUE(in_working_dir()) << c.button; });
  }
  user().close_request();
  start();
  EXPECT_EQ(user().dialogs().size(), 6u);
}

TEST_F(FieldCommands, OpenHandsTheFileWrittenLastToItsProgram) {
  const std::string table = customers(3);
  // Set before start(), so the export writes into OUT.
  globals::GLO_OUTPUTCSVLOCATION = "OUT\\";
  user()
      .press(FEQ_INTERNETLINK)  // before any export: an empty name
      .type(FEQ_GLO_INPUTTPSLOCATION, table)
      .press(FEQ_BUTTONFETCH)
      .pause(10)
      .press(FEQ_INTERNETLINK)
      .then([&](Window&) { EXPECT_TRUE(in_working_dir()); })
      .close_request();
  start();
  ASSERT_EQ(user().documents().size(), 2u);
  EXPECT_EQ(user().documents()[0], "");
  // The second document is the export's output file, clipped of padding.
  EXPECT_EQ(user().documents()[1], std::string(text::clip(engine::OutputFileName.view())));
  EXPECT_NE(user().documents()[1].find("CUS.CSV"), std::string::npos);
}

}  // namespace
}  // namespace main_window_test

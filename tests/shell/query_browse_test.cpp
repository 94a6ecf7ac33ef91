// The saved-query browse "Pick Query" and its form on the headless backend:
// the list in name order a page at a time, type-ahead, Select, the empty
// store, the pop-up menu, Delete with its confirmation and its retry, the
// refused requests, the saved geometry, and the form in view mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/headless.h"
#include "shell/query_browse.h"
#include "shell/query_form.h"
#include "shell/query_windows_def.h"
#include "store_support.h"

namespace {

using namespace store_test;
using namespace shell;
using window::Window;

// Fixture for the saved-query browse and its form. Each test first queues the headless user's
// steps, then calls pick() or the form procedure. The queued steps run against the window that
// procedure opens, so the order of steps is the order the user acts.
class QueryBrowse : public Store {
 protected:
  void SetUp() override {
    Store::SetUp();
    // The ini manager must be ready before any window opens, because the browse and the form read
    // and save their geometry through it (see the geometry test).
    globals::GlobalIniManager.Init(".\\quillomar.INI");
  }

  window::Headless& user() { return window::headless(); }

  // Stores the queries in this order (their numbers are 1, 2, ...).
  void store(const std::vector<std::string>& names) {
    for (const std::string& n : names) save(n);
  }

  // Setting CallRequest to SelectRecord makes the browse offer Select. The return is the chosen
  // record's number, or 0 when the browse ends without a choice.
  std::int32_t pick() {
    globals::CallRequest = abc::SelectRecord;
    return LookupQuery();
  }

  // Reads only the rows the list holds at the moment, which is one page and not the whole table.
  // Rows and columns are 1-based.
  static std::vector<std::string> shown(Window& w) {
    std::vector<std::string> out;
    for (std::size_t r = 1; r <= w.list_rows(FEQ_BROWSE_1); ++r) out.push_back(w.list_cell(FEQ_BROWSE_1, r, 1));
    return out;
  }
  // choice() gives the 1-based highlighted row; it is cast because list_cell takes a size_t row.
  static std::string highlighted(Window& w) {
    return w.list_cell(FEQ_BROWSE_1, static_cast<std::size_t>(w.choice(FEQ_BROWSE_1)), 1);
  }
  std::vector<std::string> stored_names() const {
    std::vector<std::string> out;
    for (const Row& r : rows()) out.push_back(r.name);
    return out;
  }
  // Zero-padding to three digits makes text order match number order, so Q009 sorts before Q010;
  // for example name(7) gives "Q007".
  static std::string name(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "Q%03d", i);
    return buf;
  }
};

using Names = std::vector<std::string>;

TEST_F(QueryBrowse, ListsTheNamesInKeyOrderIgnoringCaseAPageAtATime) {
  store({"gamma", "Alpha", "beta", "ALPHA2", "Beta Max"});
  user().then([&](Window& w) {
    EXPECT_EQ(w.caption(), "Pick Query");
    EXPECT_EQ(w.label(), "P3$QUICKWINDOW");
    // Order ignores letter case: "Alpha" comes before "ALPHA2", and "beta" before "Beta Max",
    // although the stored order was different.
    EXPECT_EQ(shown(w), (Names{"Alpha", "ALPHA2", "beta", "Beta Max", "gamma"}));
    EXPECT_EQ(w.choice(FEQ_BROWSE_1), 1);
    EXPECT_EQ(w.focus(), FEQ_BROWSE_1);
    EXPECT_EQ(w.status_text(), "Browsing the QMXSETUPAlias file");
    EXPECT_EQ(w.list_format(FEQ_BROWSE_1).columns.at(0).heading, "Query Name");
    EXPECT_EQ(w.default_button(), FEQ_SELECT_2);
    // The highlighted row is in the alias's buffer, not in the store's.
    EXPECT_EQ(QMX2().QUERYNAME.view(), "Alpha");
    // "Alpha" was the second name stored, so its number is 2.
    EXPECT_EQ(QMX2().SYSID, 2);
  });
  // Closing the window is a choice of nothing: pick() returns 0 and the response is
  // RequestCancelled.
  user().close_request();
  EXPECT_EQ(pick(), 0);
  EXPECT_EQ(globals::CallResponse, abc::RequestCancelled);
  EXPECT_EQ(globals::GlobalErrorManager.ProcedureName(), "");
  // An empty refused() list means the window accepted every scripted step.
  EXPECT_TRUE(user().refused().empty());
}

TEST_F(QueryBrowse, HoldsOnePageAndReadsFurtherPagesAsTheHighlightMoves) {
  Names all;
  for (int i = 1; i <= 40; ++i) all.push_back(name(i));
  store(all);
  // from and to are 1-based and inclusive positions in all; for example slice(2, 17) is Q002
  // through Q017, 16 names.
  auto slice = [&](int from, int to) { return Names(all.begin() + from - 1, all.begin() + to); };
  user().then([&](Window& w) {
    EXPECT_EQ(shown(w), slice(1, 16));  // one page, not the table
    // Fifteen Down keys move the highlight from row 1 to row 16, the page's last row, without
    // scrolling.
    for (int i = 0; i < 15; ++i) w.user_key(FEQ_BROWSE_1, window::DownKey);
  });
  user().then([&](Window& w) {
    EXPECT_EQ(highlighted(w), "Q016");
    // One more Down scrolls by a single row: the page becomes Q002..Q017.
    w.user_key(FEQ_BROWSE_1, window::DownKey);
  });
  user().then([&](Window& w) {
    EXPECT_EQ(shown(w), slice(2, 17));
    EXPECT_EQ(highlighted(w), "Q017");
    // End reads the last page, which still holds 16 rows: Q025..Q040.
    w.user_key(FEQ_BROWSE_1, window::EndKey);
  });
  user().then([&](Window& w) {
    EXPECT_EQ(shown(w), slice(25, 40));
    EXPECT_EQ(highlighted(w), "Q040");
    w.user_key(FEQ_BROWSE_1, window::DownKey);  // nothing further
  });
  user().then([&](Window& w) {
    EXPECT_EQ(shown(w), slice(25, 40));
    EXPECT_EQ(highlighted(w), "Q040");
    // Two PgUps take the highlight back 30 names, from Q040 to Q010, and the page then starts at
    // Q010.
    w.user_key(FEQ_BROWSE_1, window::PgUpKey);
    w.user_key(FEQ_BROWSE_1, window::PgUpKey);
  });
  user().then([&](Window& w) {
    EXPECT_EQ(shown(w), slice(10, 25));
    EXPECT_EQ(highlighted(w), "Q010");
    // Up on the page's first row scrolls back by one, to Q009..Q024.
    w.user_key(FEQ_BROWSE_1, window::UpKey);
  });
  user().then([&](Window& w) {
    EXPECT_EQ(shown(w), slice(9, 24));
    w.user_key(FEQ_BROWSE_1, window::HomeKey);
  });
  user().then([&](Window& w) { EXPECT_EQ(shown(w), slice(1, 16)); });
  user().close_request();
  pick();
  EXPECT_TRUE(user().refused().empty());
}

TEST_F(QueryBrowse, TypingFindsTheFirstNameAtOrAfterTheTextInAnyCase) {
  Names all = {"Apple", "Banana", "blueberry", "Cherry", "cranberry"};
  // The thirty zz names sort after the fruit and fill beyond the first page, so locating them must
  // read past the rows already loaded.
  for (int i = 1; i <= 30; ++i) all.push_back("zz" + name(i));  // beyond the first page
  store(all);
  struct Case {
    std::string typed;  // "\b" is Backspace
    std::string found;
  };
  // Each case finds the first name at or after the typed text, ignoring case. For example, "zzq02"
  // skips zzQ019 ('1' < '2') and also passes zzQ002 ('0' < '2'). zzQ020 is found because it starts
  // with the text. "bx" matches no name, so it lands on Cherry, the next one.
  const Case cases[] = {
      {"b", "Banana"},        {"bl", "blueberry"}, {"BL", "blueberry"}, {"bL\b", "Banana"},
      {"bx", "Cherry"},       {"CR", "cranberry"}, {"zzq02", "zzQ020"}, {"zzq030", "zzQ030"},
      {"zzz", "zzQ030"},  // past every name: the last one
      {"a\b", "Apple"},   // the text taken back whole: the first one
  };
  for (const Case& c : cases) {
    // Each case opens a fresh browse; reset() clears the previous case's script and recordings.
    user().reset();
    user().then([&](Window& w) {
      for (char ch : c.typed) {
        if (ch == '\b') {
          EXPECT_TRUE(w.user_key(FEQ_BROWSE_1, window::BSKey));
        } else {
          EXPECT_TRUE(w.user_char(FEQ_BROWSE_1, ch));
        }
      }
    });
    user().then([&](Window& w) {
      EXPECT_EQ(highlighted(w), c.found) << c.typed;
      EXPECT_EQ(QMX2().QUERYNAME.view(), c.found) << c.typed;
      // Locating a name far down still keeps just one page in the list.
      EXPECT_LE(w.list_rows(FEQ_BROWSE_1), 16u);
    });
    user().close_request();
    pick();
  }
}

TEST_F(QueryBrowse, TheLocatorHoldsThirtyNineCharacters) {
  const std::string long_name(60, 'K');
  store({"A", long_name.substr(0, 39) + "A", long_name.substr(0, 39) + "Z"});
  // The locator keeps 39 K's and drops the Z. That text sorts at or before the "…A" name, so the
  // highlight stops there. Had the Z been taken, it would reach "…Z".
  user().type_keys(FEQ_BROWSE_1, long_name.substr(0, 39) + "Z");  // the 40th is not taken
  user().then([&](Window& w) { EXPECT_EQ(highlighted(w), long_name.substr(0, 39) + "A"); });
  user().close_request();
  pick();
}

TEST_F(QueryBrowse, SelectReturnsTheHighlightedNumberByButtonEnterDoubleClickOrMenu) {
  store({"one", "two", "three"});  // numbers 1 2 3; listed one, three, two
  struct Case {
    const char* how;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"button", [&] { user().click(FEQ_BROWSE_1, 2, 1).press(FEQ_SELECT_2); }},
      {"enter", [&] { user().click(FEQ_BROWSE_1, 2, 1).enter(); }},
      {"double-click", [&] { user().double_click(FEQ_BROWSE_1, 2, 1); }},
      {"menu", [&] { user().right_click(FEQ_BROWSE_1, 2).answer_popup(2); }},
  };
  for (const Case& c : cases) {
    user().reset();
    c.act();
    EXPECT_EQ(pick(), 3) << c.how;
    EXPECT_EQ(globals::CallResponse, abc::RequestCompleted) << c.how;
    // No steps left means the browse ended on the last scripted step and no earlier one.
    EXPECT_EQ(user().steps_left(), 0u) << c.how;
    EXPECT_TRUE(user().refused().empty()) << c.how;
  }
  // The menu lists Delete first and Select second, which is why the menu case answers item 2.
  EXPECT_EQ(user().popups().at(0).items, "&Delete|&Select");
  // Close ends without a choice, whatever is highlighted.
  user().reset();
  user().click(FEQ_BROWSE_1, 2, 1).press(FEQ_CLOSE);
  EXPECT_EQ(pick(), 0);
  EXPECT_EQ(globals::CallResponse, abc::RequestCancelled);
  // Close removed nothing from the store.
  EXPECT_EQ(stored_names(), (Names{"one", "two", "three"}));
}

TEST_F(QueryBrowse, WithoutASelectRequestSelectIsHiddenAndCloseCompletes) {
  store({"one", "two"});
  user().then([&](Window& w) {
    // With CallRequest 0 there is nothing to return, so Select is hidden and no button is the
    // default.
    EXPECT_EQ(w.property(FEQ_SELECT_2, window::PROP_Hide), "1");
    EXPECT_EQ(w.default_button(), 0);
  });
  // Neither the right-click menu nor the double-click ends this browse; only Close does. Close
  // then reports RequestCompleted and pick returns 0.
  user().right_click(FEQ_BROWSE_1, 1).double_click(FEQ_BROWSE_1, 2, 1).press(FEQ_CLOSE);
  globals::CallRequest = 0;
  EXPECT_EQ(LookupQuery(), 0);
  EXPECT_EQ(globals::CallResponse, abc::RequestCompleted);
  ASSERT_EQ(user().popups().size(), 1u);
  EXPECT_EQ(user().popups()[0].items, "&Delete");
}

TEST_F(QueryBrowse, TheThumbFollowsTheHighlightAndADragFindsItsPlace) {
  Names all;
  for (char c = 'A'; c <= 'Z'; ++c) all.push_back(std::string(1, c) + "name");
  store(all);
  user().then([&](Window& w) {
    // On the first record the thumb sits near the top; after End it sits near the bottom.
    EXPECT_LE(text::to_long(w.property(FEQ_BROWSE_1, window::PROP_VScrollPos)), 2);
    w.user_key(FEQ_BROWSE_1, window::EndKey);
  });
  user().then([&](Window& w) {
    EXPECT_GE(text::to_long(w.property(FEQ_BROWSE_1, window::PROP_VScrollPos)), 97);
    // Moving the thumb to 50 and posting ScrollDrag makes the browse locate the name for that
    // position. Among Aname..Zname, that lands on Nname.
    w.set_property(FEQ_BROWSE_1, window::PROP_VScrollPos, 50);
    w.post(window::EVENT_ScrollDrag, FEQ_BROWSE_1);
  });
  user().then([&](Window& w) { EXPECT_EQ(highlighted(w), "Nname"); });
  user().close_request();
  pick();
  // Checks the thumb mapping on its own. Percentiles rise with the text and stay at or below 100,
  // and GetValue of a percentile maps back to the same percentile.
  abc::StringThumb thumb;
  thumb.Init(3, abc::ScrollSort_AllowAlpha);
  int last = 0;
  for (const char* v : {"", "A", "b", "MM", "n", "ZZ", "~"}) {
    const int p = thumb.GetPercentile(v);
    EXPECT_GE(p, last) << v;
    EXPECT_LE(p, 100) << v;
    last = p;
  }
  for (int p : {1, 25, 50, 99, 100}) EXPECT_EQ(thumb.GetPercentile(thumb.GetValue(p)), p) << p;
}

TEST_F(QueryBrowse, AnEmptyStoreOffersNothingToSelectOrDelete) {
  user().then([&](Window& w) {
    EXPECT_EQ(w.list_rows(FEQ_BROWSE_1), 0u);
    EXPECT_EQ(w.property(FEQ_SELECT_2, window::PROP_Disable), "1");
    EXPECT_EQ(w.property(FEQ_DELETE_4, window::PROP_Disable), "1");
    EXPECT_EQ(w.default_button(), 0);
    // The refused buttons and Enter report false, since there is no row to act on.
    EXPECT_FALSE(w.user_press(FEQ_SELECT_2));
    EXPECT_FALSE(w.user_press(FEQ_DELETE_4));
    EXPECT_FALSE(w.user_enter());
    // A right-button AlertKey on the list opens the menu even with no rows.
    w.post(window::EVENT_AlertKey, FEQ_BROWSE_1, window::MouseRightUp);
  });
  // Both menu items carry the ~ that comes with the disabled buttons, and choosing the first gives
  // answer 0. The Delete key then asks nothing, so no message box appears.
  user().answer_popup(1).key(FEQ_BROWSE_1, window::DeleteKey).close_request();
  EXPECT_EQ(pick(), 0);
  ASSERT_EQ(user().popups().size(), 1u);
  EXPECT_EQ(user().popups()[0].items, "~&Delete|~&Select");
  EXPECT_EQ(user().popups()[0].answer, 0);
  EXPECT_TRUE(user().messages().empty());
}

TEST_F(QueryBrowse, DeleteAsksFirstAndKeepsTheBrowseOpen) {
  store({"one", "two", "three"});
  // No: nothing goes.
  user().click(FEQ_BROWSE_1, 3, 1).press(FEQ_DELETE_4).answer(window::BUTTON_NO);
  user().then([&](Window& w) {
    EXPECT_EQ(shown(w), (Names{"one", "three", "two"}));
    EXPECT_EQ(globals::CallResponse, abc::RequestCancelled);
  });
  // Yes, by the Delete key: "two" goes, the browse stays with the row after it (none: the last).
  user().key(FEQ_BROWSE_1, window::DeleteKey).answer(window::BUTTON_YES);
  user().then([&](Window& w) {
    EXPECT_EQ(shown(w), (Names{"one", "three"}));
    EXPECT_EQ(highlighted(w), "three");
    EXPECT_EQ(globals::CallResponse, abc::RequestCompleted);
    EXPECT_EQ(w.caption(), "Pick Query");
  });
  // Through the menu, the first row.
  user().right_click(FEQ_BROWSE_1, 1).answer_popup(1).answer(window::BUTTON_YES);
  user().then([&](Window& w) { EXPECT_EQ(shown(w), (Names{"three"})); });
  user().close_request();
  EXPECT_EQ(pick(), 0);
  EXPECT_EQ(stored_names(), (Names{"three"}));
  const auto& shown_boxes = user().messages();
  // One confirmation was shown for each of the three delete attempts, including the one answered
  // No.
  ASSERT_EQ(shown_boxes.size(), 3u);
  for (const auto& m : shown_boxes) {
    EXPECT_EQ(m.request.caption, "Confirm Delete");
    EXPECT_EQ(m.request.text, "Are you sure you want to delete the highlighted record?");
    EXPECT_EQ(m.request.buttons, window::BUTTON_YES | window::BUTTON_NO);
  }
  // The form's window never opened: it saved no geometry.
  EXPECT_EQ(globals::GlobalIniManager.Fetch("UpdateQMXSETUPAlias", "Width"), "");
  EXPECT_EQ(QMX().QUERYNAME.view(), "three");  // the store's own buffer is not the browse's
}

// A backend that, while message 36 is on screen, gives the record back
// (another program's lock let go) and then answers as scripted.
class GiveBackOnRetry final : public window::Backend {
 public:
  explicit GiveBackOnRetry(std::function<void()> give_back) : give_back_(std::move(give_back)) {}
  void opened(Window& w) override { h().opened(w); }
  void closed(Window& w) override { h().closed(w); }
  void changed(Window& w, int c) override { h().changed(w, c); }
  void timer_changed(Window& w) override { h().timer_changed(w); }
  bool wait(Window& w) override { return h().wait(w); }
  // The first "Record Delete Error" box runs give_back once; std::exchange clears it so later
  // boxes do not repeat it. The record is therefore back before the scripted answer is returned.
  int message(const window::MessageRequest& r) override {
    if (r.caption == "Record Delete Error" && give_back_) std::exchange(give_back_, nullptr)();
    return h().message(r);
  }
  bool file_dialog(const window::FileRequest& r, std::string& chosen) override { return h().file_dialog(r, chosen); }
  int popup(const window::PopupRequest& r) override { return h().popup(r); }
  void set_clipboard(std::string_view t) override { h().set_clipboard(t); }
  std::string clipboard() override { return h().clipboard(); }
  void open_document(std::int64_t o, std::string_view f) override { h().open_document(o, f); }

 private:
  // Every call goes on to the headless backend, so its script and its recordings still apply under
  // this backend.
  static window::Headless& h() { return window::headless(); }
  std::function<void()> give_back_;
};

TEST_F(QueryBrowse, AFailedDeleteOffersARetry) {
  store({"one", "two"});
  // The highlighted record vanishes behind the browse's back, so its delete fails.
  std::string taken;
  // Opens the store file directly and takes the first record in name order, which is "one". Its
  // bytes are kept in taken so it can be put back, and then it is erased, so the browse's own
  // delete of it fails.
  auto take_away = [&] {
    tps::KeyedTable t;
    ASSERT_EQ(t.open(dir_ / "QMXSETUP.TPS"), 0);
    t.set_key(QMX_ByQueryName);
    ASSERT_EQ(t.next(), 0);
    taken = t.buffer();
    ASSERT_EQ(t.erase(), 0);
    t.close();
  };
  // First: it stays away; No to the retry.
  user().then([&](Window&) { take_away(); });
  // The answers, in order: Yes to the confirmation, OK to "Record was not deleted", Yes to the
  // retry, OK to the second failure, and No to the second retry.
  user().press(FEQ_DELETE_4).answer(window::BUTTON_YES).answer(window::BUTTON_OK).answer(window::BUTTON_YES);
  user().answer(window::BUTTON_OK).answer(window::BUTTON_NO);
  user().then([&](Window& w) {
    EXPECT_EQ(globals::CallResponse, abc::RequestCancelled);
    // After the failed delete the list is read again and shows only what the store still holds.
    EXPECT_EQ(shown(w), (Names{"two"}));
  });
  user().close_request();
  pick();
  std::vector<std::string> captions;
  for (const auto& m : user().messages()) captions.push_back(m.request.caption);
  // Each failure shows "Record was not deleted" and then the retry question. No ends the retries.
  EXPECT_EQ(captions, (Names{"Confirm Delete", "Record was not deleted", "Record Delete Error",
                             "Record was not deleted", "Record Delete Error"}));
  ASSERT_EQ(user().messages().size(), 5u);
  const auto& retry = user().messages()[2].request;
  EXPECT_EQ(retry.text, "An error was experienced deleting this record. Do you want to try to delete it again?");
  EXPECT_EQ(retry.buttons, window::BUTTON_YES | window::BUTTON_NO);

  // Then: the record is back while the retry is asked; Yes deletes it.
  user().reset();
  GiveBackOnRetry backend([&] {
    tps::KeyedTable t;
    ASSERT_EQ(t.open(dir_ / "QMXSETUP.TPS"), 0);
    t.buffer() = taken;
    ASSERT_EQ(t.add(), 0);
    t.close();
  });
  window::set_backend(&backend);
  save("one");  // stored again (number 3)
  // take_away now erases the new "one" and overwrites taken with its bytes. The backend adds those
  // bytes back while the retry is asked, so the Yes that follows finds the record and deletes it.
  user().then([&](Window&) { take_away(); });
  user().press(FEQ_DELETE_4).answer(window::BUTTON_YES).answer(window::BUTTON_OK).answer(window::BUTTON_YES);
  user().then([&](Window& w) {
    EXPECT_EQ(globals::CallResponse, abc::RequestCompleted);
    EXPECT_EQ(shown(w), (Names{"two"}));
  });
  user().close_request();
  pick();
  window::set_backend(nullptr);
  EXPECT_EQ(stored_names(), (Names{"two"}));
  // Only three boxes appeared: the confirmation, one failure and one retry.
  EXPECT_EQ(user().messages().size(), 3u);
}

TEST_F(QueryBrowse, TheFormRefusesInsertAndChange) {
  store({"one"});
  struct Case {
    abc::BYTE request;
    const char* text;
  };
  for (const Case c : {Case{abc::InsertRecord, "This form cannot be used to insert a record"},
                       Case{abc::ChangeRecord, "This form cannot be used to update a record"}}) {
    user().reset();
    globals::CallRequest = c.request;
    // The form refuses insert and change requests. It shows the Invalid Request box, sets
    // CallRequest back to 0, and reports RequestCancelled.
    UpdateQMXSETUPAlias();
    EXPECT_EQ(globals::CallResponse, abc::RequestCancelled);
    ASSERT_EQ(user().messages().size(), 1u);
    EXPECT_EQ(user().messages()[0].request.caption, "Invalid Request");
    EXPECT_EQ(user().messages()[0].request.text, c.text);
    EXPECT_EQ(user().messages()[0].request.buttons, window::BUTTON_OK);
    EXPECT_EQ(globals::CallRequest, 0);
  }
  EXPECT_EQ(stored_names(), (Names{"one"}));
}

TEST_F(QueryBrowse, GeometryIsSavedInItsSectionAndRestored) {
  store({"one"});
  user().close_request();
  pick();
  auto& ini = globals::GlobalIniManager;
  // On the first run the window saves its designed size under the "LookupQuery" section.
  EXPECT_EQ(ini.Fetch("LookupQuery", "Width"), "154");
  EXPECT_EQ(ini.Fetch("LookupQuery", "Height"), "198");
  EXPECT_EQ(ini.Fetch("LookupQuery", "Maximize"), "No");
  ini.Update("LookupQuery", "Width", "254");
  ini.Update("LookupQuery", "Height", "298");
  user().reset();
  user().then([&](Window& w) {
    // The saved width wins over the designed one on reopening, while the minimum stays at the
    // designed 154.
    EXPECT_EQ(w.property(window::PROP_Width), "254");
    EXPECT_EQ(w.property(window::PROP_MinWidth), "154");
    // The list takes the room in width and height; the buttons stay below it,
    // each as far from its nearer edge as designed.
    EXPECT_EQ(w.property(FEQ_BROWSE_1, window::PROP_Width), "243");
    // Both sizes grow by 100 over the design (254 against 154, 298 against 198). The list and the
    // button row follow that growth, and Select keeps its place near the left edge.
    EXPECT_EQ(w.property(FEQ_BROWSE_1, window::PROP_Height), "265");
    for (auto [feq, x] : {std::pair{FEQ_SELECT_2, 3}, std::pair{FEQ_CLOSE, 153}, std::pair{FEQ_DELETE_4, 202}}) {
      EXPECT_EQ(w.property(feq, window::PROP_Xpos), std::to_string(x)) << feq;
      EXPECT_EQ(w.property(feq, window::PROP_Ypos), "280") << feq;
    }
    // A size changed while the window is open is what gets saved when it closes.
    w.set_property(window::PROP_Width, 300);
  });
  user().close_request();
  pick();
  EXPECT_EQ(ini.Fetch("LookupQuery", "Width"), "300");
}

TEST_F(QueryBrowse, TheFormShowsAQueryInViewModeAndWritesNothing) {
  globals::GLO_TPSPASSWORD = "pw";
  globals::GLO_INPUTTPSLOCATION = "C:\\IN\\CUS.TPS";
  globals::GLO_DATEFORMAT = "@D10";
  globals::GLO_DATETIMESEPARATOR = "-";
  globals::GLO_TIMEFORMAT = "@T4";
  store({"shown"});
  // The file's bytes before the form opens, compared at the end to show that view mode writes
  // nothing.
  const std::string before = read(dir_ / "QMXSETUP.TPS");
  // The browse leaves the highlighted record in the alias's buffer; here it is read directly.
  Access_QMXSETUPAlias->Open();
  QMX2().QUERYNAME = "shown";
  ASSERT_EQ(Access_QMXSETUPAlias->Fetch(QMX_ByQueryName), 0);
  Access_QMXSETUPAlias->Close();
  user().then([&](Window& w) {
    EXPECT_EQ(w.label(), "P11$QUICKWINDOW");
    EXPECT_EQ(w.caption(), "View Record");
    // The number is shown right-aligned in 14 characters: 13 blanks and then "1".
    EXPECT_EQ(w.shown(FEQ_QMX2_SYSID), std::string(13, ' ') + "1");  // @n-14
    EXPECT_EQ(w.shown(FEQ_QMX2_QUERYNAME), "shown");
    EXPECT_EQ(w.shown(FEQ_QMX2_INPUTTPSLOCATION), "C:\\IN\\CUS.TPS");
    EXPECT_EQ(w.shown(FEQ_QMX2_DATEFORMAT), "yyyy/mm/dd");
    EXPECT_EQ(w.items(FEQ_QMX2_DATEFORMAT).size(), 26u);
    EXPECT_EQ(w.items(FEQ_QMX2_DATETIMESEPARATOR).at(3).value, "`");
    EXPECT_EQ(w.items(FEQ_QMX2_DATETIMESEPARATOR).at(4).value, "");
    // Read-only entries and the disabled combos take nothing; the check box does.
    EXPECT_FALSE(w.user_type(FEQ_QMX2_QUERYNAME, "changed"));
    EXPECT_EQ(w.property(FEQ_QMX2_NULLEMPTYSTR, window::PROP_Disable), "1");
    EXPECT_EQ(w.property(FEQ_QMX2_DATETIMESEPARATOR, window::PROP_Disable), "1");
    EXPECT_TRUE(w.user_check(FEQ_QMX2_DATESTAMPINEXPORT, true));
  });
  // Ctrl+H puts the history copy (cleared: no form has completed) back into the field.
  user().then([&](Window& w) {
    EXPECT_TRUE(w.checked(FEQ_QMX2_DATESTAMPINEXPORT));
    EXPECT_TRUE(w.user_key(FEQ_QMX2_DATESTAMPINEXPORT, window::CtrlH));
  });
  user().then([&](Window& w) {
    EXPECT_FALSE(w.checked(FEQ_QMX2_DATESTAMPINEXPORT));
    EXPECT_TRUE(w.user_check(FEQ_QMX2_DATESTAMPINEXPORT, true));
    // The tabs: only the chosen one's controls are on screen.
    EXPECT_TRUE(w.on_screen(FEQ_QMX2_QUERYNAME));
    EXPECT_FALSE(w.on_screen(FEQ_QMX2_DATEFORMAT));
    EXPECT_FALSE(w.user_choose(FEQ_QMX2_DATEFORMAT, 1));
    EXPECT_TRUE(w.on_screen(FEQ_OK));
  });
  // After choosing tab 2, the date controls are on screen and accept a choice, while the name is
  // hidden.
  user().choose(FEQ_CURRENTTAB, 2);
  user().then([&](Window& w) {
    EXPECT_FALSE(w.on_screen(FEQ_QMX2_QUERYNAME));
    EXPECT_TRUE(w.on_screen(FEQ_QMX2_DATEFORMAT));
    EXPECT_TRUE(w.user_choose(FEQ_QMX2_DATEFORMAT, 1));
  });
  user().press(FEQ_OK);
  globals::CallRequest = abc::ViewRecord;
  UpdateQMXSETUPAlias();
  // Ending view mode with OK still reports RequestCancelled.
  EXPECT_EQ(globals::CallResponse, abc::RequestCancelled);
  EXPECT_EQ(user().steps_left(), 0u);
  EXPECT_TRUE(user().refused().empty());
  EXPECT_EQ(read(dir_ / "QMXSETUP.TPS"), before);
  EXPECT_EQ(QMX2().DATESTAMPINEXPORT, 0);  // the buffer is put back as it was
  // The form's window did open here, so it saved its width under its own section.
  EXPECT_EQ(globals::GlobalIniManager.Fetch("UpdateQMXSETUPAlias", "Width"), "358");
}

}  // namespace

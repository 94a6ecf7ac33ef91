// The same scripted window sessions on the headless backend and on the desktop
// backend driven by real widget events: what the user does reaches the model's
// variables and events alike, nested loops take the timer events, and message
// boxes give the chosen answer.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "platform/queue/queue.h"
#include "platform/text/text.h"
#include "tests/platform/window_qt/user.h"

namespace {

using namespace window;
using window::drive::DesktopUser;
using window::drive::HeadlessUser;
using window::drive::User;

struct Row {
  text::CString<10> code;
  text::CString<20> name;
  auto fields() { return std::tie(code, name); }
  auto fields() const { return std::tie(code, name); }
};

// Each test runs twice: the parameter false gives the headless backend, true the desktop one with
// real widgets.
class BothBackends : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The desktop case installs the shared desktop backend and a user acting on its widgets; the
    // headless case clears the backend, and its user plays the scripted actions itself.
    if (GetParam()) {
      set_backend(&drive::desktop());
      user_ = std::make_unique<DesktopUser>(drive::desktop());
    } else {
      set_backend(nullptr);
      user_ = std::make_unique<HeadlessUser>();
    }
  }
  // The user is released while the backend it was made for is still set; clearing the backend
  // afterwards lets the next test choose its own.
  void TearDown() override {
    user_.reset();
    set_backend(nullptr);
  }
  // Valid only between SetUp and TearDown, while user_ holds a user.
  User& user() { return *user_; }

 private:
  std::unique_ptr<User> user_;
};

// Field numbers equal each control's 1-based place in form().controls, kName = 1 to kFetch = 5;
// the browse test's controls[kList - 1] depends on that.
enum { kName = 1, kActive, kKind, kList, kFetch };

// The drop list's from string alternates shown text with '#' values, so its second item, Tab,
// stores "T". The list alerts EnterKey, so Enter on it comes as EVENT_AlertKey.
WindowDef form() {
  WindowDef def;
  def.label = "FORM";
  def.caption = "Form";
  def.at = {0, 0, 300, 200};
  def.controls = {
      {.type = ControlType::Entry, .label = "?NAME", .picture = "@s20", .at = {10, 10, 80, 12}},
      {.type = ControlType::Check, .label = "?ACTIVE", .text = "Active", .at = {10, 26, 60, 10}},
      {.type = ControlType::DropList, .label = "?KIND", .at = {10, 40, 80, 12}, .from = "Comma|#C|Tab|#T|Semicolon|#S"},
      {.type = ControlType::List, .label = "?LIST", .at = {10, 60, 200, 100}, .format = "40L|M~Code~80L~Name~",
       .alerts = {EnterKey}},
      {.type = ControlType::Button, .label = "?FETCH", .text = "&Fetch", .at = {220, 10, 50, 14}},
  };
  return def;
}

TEST_P(BothBackends, WhatTheUserDoesReachesTheVariablesAndTheLoop) {
  text::CString<21> name;
  std::int32_t active = 0;
  text::CString<2> kind;
  queue::Queue<Row> rows;
  for (const char* n : {"Ann", "Bob", "Cy"}) {
    rows.buffer().code = std::string("K") + n;
    rows.buffer().name = n;
    rows.add();
  }
  // Variables bind in the order of the controls that take one: name, active, kind, rows; the
  // button takes none.
  Window w(form(), {name, active, kind, rows});
  // The script is set before open() and plays out as the loop accepts. It picks drop item 2,
  // clicks row 2, column 2, sends Enter on the list, double-clicks row 3, column 1, presses Fetch,
  // then asks to close.
  user()
      .type(kName, "Sm\xE9th")  // é, a byte of the code page
      .check(kActive)
      .choose(kKind, 2)
      .click(kList, 2, 2)
      .key(kList, EnterKey)
      .double_click(kList, 3, 1)
      .press(kFetch)
      .close_request();
  w.open();
  std::vector<std::tuple<int, int, int>> seen;  // the events the loop acts on
  int selections = 0;
  while (accept()) {
    // Only a lower bound is checked for selections, so they are counted apart from the exact event
    // list.
    if (event() == EVENT_NewSelection) ++selections;
    // keycode() tells the double-click's accept (MouseLeft2) from the others, which carry 0.
    if (event() == EVENT_Accepted || event() == EVENT_AlertKey) seen.emplace_back(event(), field(), keycode());
  }
  using E = std::tuple<int, int, int>;
  // The single click gives no accept, only a selection; Enter gives an alert because EnterKey is
  // among the list's alerts.
  EXPECT_EQ(seen, (std::vector<E>{E{EVENT_Accepted, kName, 0}, E{EVENT_Accepted, kActive, 0},
                                  E{EVENT_Accepted, kKind, 0}, E{EVENT_AlertKey, kList, EnterKey},
                                  E{EVENT_Accepted, kList, MouseLeft2}, E{EVENT_Accepted, kFetch, 0}}));
  EXPECT_GE(selections, 3);  // the drop list, the click, the double-click
  EXPECT_EQ(name.str(), "Sm\xE9th");
  EXPECT_EQ(active, 1);
  EXPECT_EQ(kind.str(), "T");
  // The double-click came last, so row 3 is the choice.
  EXPECT_EQ(w.choice(kList), 3);
  // Properties come back as text: the row and column of the last mouse-down, the double-click.
  EXPECT_EQ(w.property(kList, PROPLIST_MouseDownRow), "3");
  EXPECT_EQ(w.property(kList, PROPLIST_MouseDownField), "1");
  EXPECT_FALSE(w.is_open());
}

TEST_P(BothBackends, ANestedLoopTakesTheTimerEventsAndTheOuterLoopGoesOnAfterIt) {
  WindowDef def = form();
  // A timer on the form, so timer events keep arriving through both loops.
  def.timer = 1;
  queue::Queue<Row> rows;
  text::CString<21> name;
  std::int32_t active = 0;
  text::CString<2> kind;
  Window w(def, {name, active, kind, rows});
  // The pause between the press and the close request lets timer events reach the inner loop
  // before the close comes.
  user().press(kFetch).pause(60).close_request();
  w.open();
  std::vector<int> outer;
  int inner_timers = 0, inner_other = 0;
  while (accept()) {
    if (event() == EVENT_Timer) continue;
    outer.push_back(event());
    if (accepted() == kFetch) {
      // A second accept loop inside the handler takes the events while it runs; inner_other checks
      // that only timer events came.
      while (accept()) {
        if (event() != EVENT_Timer) {
          ++inner_other;
          continue;
        }
        // Leaving after 25 hands control back to the outer loop, which must still receive the
        // close request.
        if (++inner_timers == 25) break;
      }
    }
  }
  EXPECT_EQ(inner_timers, 25);
  EXPECT_EQ(inner_other, 0);
  EXPECT_EQ(outer, (std::vector<int>{EVENT_OpenWindow, EVENT_Accepted, EVENT_CloseWindow}));
  EXPECT_FALSE(w.is_open());
}

TEST_P(BothBackends, AMessageBoxGivesTheButtonChosen) {
  queue::Queue<Row> rows;
  text::CString<21> name;
  std::int32_t active = 0;
  text::CString<2> kind;
  Window w(form(), {name, active, kind, rows});
  // Answers queue in order and each message() call takes the next: No, Cancel, then OK.
  user().answer(BUTTON_NO).answer(BUTTON_CANCEL).answer(BUTTON_OK).press(kFetch).close_request();
  w.open();
  std::vector<int> answers;
  while (accept()) {
    if (accepted() != kFetch) continue;
    // Button sets are sums of BUTTON_ flags, here Yes, No and Cancel with No as the default; '|'
    // in the next text splits it into two lines.
    answers.push_back(message("Replace it?", "Export", Icon::Question, BUTTON_YES + BUTTON_NO + BUTTON_CANCEL, BUTTON_NO));
    answers.push_back(message("Go on?|Or stop?", "Export", Icon::Exclamation, BUTTON_YES + BUTTON_CANCEL));
    answers.push_back(message("Done."));
  }
  EXPECT_EQ(answers, (std::vector<int>{BUTTON_NO, BUTTON_CANCEL, BUTTON_OK}));
}

// A browse's input: typed letters with their case, Backspace, a right click
// answered from the pop-up menu, and Enter pressing the default button, in
// the same events on either backend.
TEST_P(BothBackends, ABrowsesLettersMenuAndDefaultButtonReachTheLoop) {
  WindowDef def = form();
  // kList - 1 indexes the list because field numbers are 1-based places; the reference edits def's
  // copy.
  std::vector<int>& alerts = def.controls[kList - 1].alerts;
  // Replacing the alerts drops EnterKey, so Enter on the list presses the default button instead
  // of alerting.
  alerts = {char_keycode('b'), char_keycode('B'), BSKey, MouseRightUp};
  queue::Queue<Row> rows;
  for (const char* n : {"Ann", "Bob", "Cy"}) {
    rows.buffer().code = std::string("K") + n;
    rows.buffer().name = n;
    rows.add();
  }
  text::CString<21> name;
  std::int32_t active = 0;
  text::CString<2> kind;
  Window w(def, {name, active, kind, rows});
  w.set_default_button(kFetch);
  // answer_popup(2) is queued before the right click, so the answer waits for the pop-up the loop
  // shows on MouseRightUp.
  user().click(kList, 1, 1).type_chars(kList, "bB").key(kList, BSKey).answer_popup(2).right_click(kList, 3, 1);
  user().enter().close_request();
  w.open();
  using E = std::tuple<int, int, int, char>;
  std::vector<E> seen;
  std::vector<int> chosen;
  while (accept()) {
    if (event() == EVENT_AlertKey || event() == EVENT_Accepted) seen.emplace_back(event(), field(), keycode(), keychar());
    // The second item, marked with '~', is disabled; answering it dismisses the menu, and popup()
    // gives 0.
    if (event() == EVENT_AlertKey && keycode() == MouseRightUp) chosen.push_back(popup("&Delete|~&Edit|&Select"));
  }
  // b's keycode is char_keycode('b'), while B's is expected to be the character code 'B' itself.
  EXPECT_EQ(seen, (std::vector<E>{E{EVENT_AlertKey, kList, char_keycode('b'), 'b'}, E{EVENT_AlertKey, kList, 'B', 'B'},
                                  E{EVENT_AlertKey, kList, BSKey, 0}, E{EVENT_AlertKey, kList, MouseRightUp, 0},
                                  E{EVENT_Accepted, kFetch, EnterKey, 0}}));
  EXPECT_EQ(chosen, (std::vector<int>{0})) << "the second item is disabled: the menu is dismissed";
  // The right click records row 3 as the mouse-down row, while the choice stays on row 1 from the
  // first click.
  EXPECT_EQ(w.property(kList, PROPLIST_MouseDownRow), "3");
  EXPECT_EQ(w.choice(kList), 1);
}

// A dialog window opened over the form, with these controls.
WindowDef dialog(std::vector<ControlDef> controls) {
  // Field numbers in the dialog start again at 1, in the order of the controls passed in.
  WindowDef def;
  def.label = "PICK";
  def.caption = "Pick";
  def.at = {20, 20, 160, 80};
  def.controls = std::move(controls);
  return def;
}

// A window opened over another (a picker over the main window) has the user
// to itself: a press or the close box on the window under it does nothing, then
// or later, and it stays above that window.
TEST_P(BothBackends, OnlyTheWindowOpenedLastTakesTheUser) {
  queue::Queue<Row> rows;
  text::CString<21> name;
  std::int32_t active = 0;
  text::CString<2> kind;
  Window main(form(), {name, active, kind, rows});
  Window pick(dialog({{.type = ControlType::Button, .label = "?OK", .text = "OK", .at = {10, 10, 40, 14}}}));
  // The headless backend has no widgets to inspect, so it starts true; the desktop case sets it in
  // the then() step.
  bool above = !GetParam();
  // Fetch opens the picker; the press and close aimed at the main window come while the picker is
  // open and must be dropped; press(1) is the picker's OK, field 1.
  user()
      .press(kFetch)
      .press_in(main, kFetch)
      .close_in(main)
      .then([&](Window& w) {
        EXPECT_EQ(&w, &pick);
        EXPECT_FALSE(main.in_front());
        if (GetParam()) {
          QWidget* v = drive::desktop().widget(pick);
          above = v->isModal() && v->parentWidget() == drive::desktop().widget(main);
        }
      })
      .press(1)
      .pause(10)
      .close_request();
  main.open();
  std::vector<int> seen;
  while (accept()) {
    if (event() == EVENT_Timer || event() == EVENT_NewSelection) continue;
    seen.push_back(event());
    if (accepted() == kFetch) {
      // Opened from inside the handler with its own accept loop, which ends when OK closes it; the
      // outer loop then resumes.
      pick.open();
      while (pick.accept()) {
        if (pick.current_event().event == EVENT_Accepted) pick.close();
      }
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{EVENT_OpenWindow, EVENT_Accepted, EVENT_CloseWindow}))
      << "one press of Fetch, one close request: those made on the window under the picker were dropped";
  EXPECT_TRUE(above) << "the picker is modal to the main window and its child";
}

// Escape presses a dialog's "Cancel" (before a "Close", whatever its place),
// from any of its controls; in a window with neither it does nothing.
TEST_P(BothBackends, EscapePressesCancelOrCloseAndNothingElse) {
  queue::Queue<Row> rows;
  for (const char* n : {"Ann", "Bob"}) {
    rows.buffer().code = n;
    rows.add();
  }
  text::CString<21> name;
  std::int32_t active = 0;
  text::CString<2> kind;
  Window main(form(), {name, active, kind, rows});
  text::CString<21> typed;
  // In the picker the entry is field 1, Select 2, Close 3 and Cancel 4; only the entry takes a
  // variable.
  Window pick(dialog({
                  {.type = ControlType::Entry, .picture = "@s20", .at = {4, 4, 80, 12}},
                  {.type = ControlType::Button, .label = "?CLOSE", .text = "&Select", .at = {4, 40, 40, 14}},
                  {.type = ControlType::Button, .label = "?CLOSE:2", .text = "&Close", .at = {50, 40, 40, 14}},
                  {.type = ControlType::Button, .label = "?CANCEL", .text = "&Cancel", .at = {96, 40, 40, 14}},
              }),
              {typed});
  // The escapes on kName and kList come before Fetch and must do nothing; escape(1) and escape(0)
  // reach the picker, one in each of its openings.
  user().escape(kName).escape(kList).press(kFetch).escape(1).escape(0).pause(10).close_request();
  main.open();
  std::vector<std::pair<int, int>> main_seen, pick_seen;  // (event, field)
  while (accept()) {
    // Only accepts and closes are recorded, so other events an escape may cause on the main window
    // are not compared.
    if (event() != EVENT_Accepted && event() != EVENT_CloseWindow) continue;
    main_seen.emplace_back(event(), field());
    if (accepted() != kFetch) continue;
    for (int round = 0; round < 2; ++round) {
      pick.open();
      while (pick.accept()) {
        if (pick.current_event().event != EVENT_Accepted) continue;
        pick_seen.emplace_back(pick.current_event().event, pick.current_event().field);
        pick.close();
      }
    }
  }
  using P = std::pair<int, int>;
  EXPECT_EQ(main_seen, (std::vector<P>{P{EVENT_Accepted, kFetch}, P{EVENT_CloseWindow, 0}}));
  // Both escapes press Cancel, field 4, though Close comes before it.
  EXPECT_EQ(pick_seen, (std::vector<P>{P{EVENT_Accepted, 4}, P{EVENT_Accepted, 4}}));
}

// false runs as "Headless", true as "Desktop"; the names appear in the test output.
INSTANTIATE_TEST_SUITE_P(Backends, BothBackends, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Desktop" : "Headless"; });

}  // namespace

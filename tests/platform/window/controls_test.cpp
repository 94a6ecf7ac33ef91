// Controls bound to variables: a window created from its definition shows its
// variables, stores what the user changes back into them, and shows changes
// made by the program only after DISPLAY. Drop lists show the text item and
// store the value item.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"

namespace {

using namespace window;

// Field numbers of the form below, as in the main window.
enum : int {
  // Control numbers are positions in def.controls counted from 1; kFetch is a button and kCaption
  // a prompt, and neither takes a binding.
  kPassword = 1,
  kInput = 2,
  kStamp = 3,
  kDateFormat = 4,
  kSeparator = 5,
  kSelect = 6,
  kFetched = 7,
  kFetch = 8,
  kCaption = 9,
};

// Items are text|#value pairs: the text is shown, and the value after "#" is what the bound
// variable stores. So item 10, "* dd/mm/yyyy", stores "@D06", the value date_format starts with.
const char* kDateItems =
    "    m/dd/yy |#@D1|  mm/dd/yy|#@D01|    m/dd/yyyy|#@D2|  mm/dd/yyyy|#@D02|  mmm dd,yyyy|#@D3|"
    "  mmmmm dd, yyyy|#@D4|    d/mm/yy|#@D5|  dd/mm/yy|#@D05|    d/mm/yyyy|#@D6|* dd/mm/yyyy|#@D06|"
    "    d mmm yy|#@D7|  dd mmm yy|#@D07|    d mmm yyyy|#@D8|  dd mmm yyyy|#@D08|  yy/mm/dd|#@D9|"
    "  yyyy/mm/dd|#@D10|  yymmdd|#@D11|  yyyymmdd|#@D12|  mm/yy|#@D13|  mm/yyyy|#@D14|  yy/mm|#@D15|"
    "  yyyy/mm|#@D16|  Windows Short|#@D17|  Windows Long|#@D18";
// Item 5, "* Slash", stores "b", the starting value of separator; item 1 stores ".b".
const char* kSeparatorItems = "  Period|#.b|  Dash|#-b|  Space|#_b|  Comma|#`b|* Slash|#b";

WindowDef query_form() {
  WindowDef def;
  def.label = "P1$MENUWINDOW";
  def.caption = "Top Speed Quillomar Ver.1.01";
  def.at = {0, 0, 545, 400};
  // The timer makes the window post EVENT_Timer events, which the event loop in the first test
  // leaves out of the expected sequence.
  def.timer = 1;
  // Seven of the nine controls take a value; the button and the prompt do not, so a window over
  // this form takes seven bindings in control order.
  def.controls = {
      {.type = ControlType::Entry, .label = "?GLO:TPSPASSWORD", .picture = "@s99", .at = {84, 2, 118, 10}},
      {.type = ControlType::Entry, .label = "?GLO:INPUTTPSLOCATION", .picture = "@s255", .at = {84, 14, 184, 9},
       .tip = "*.TPS file full name with path"},
      {.type = ControlType::Check, .label = "?GLO:DATESTAMPINEXPORT", .text = "Date Stamp In Export"},
      {.type = ControlType::DropList, .label = "?GLO:DATEFORMAT", .from = kDateItems},
      {.type = ControlType::DropList, .label = "?GLO:DATETIMESEPARATOR", .from = kSeparatorItems},
      {.type = ControlType::Text, .label = "?GLO:SELECT"},
      {.type = ControlType::String, .label = "?GLO:FETCHEDNO", .use = true},
      {.type = ControlType::Button, .label = "?BUTTONFETCH", .text = "Fetch"},
      {.type = ControlType::Prompt, .label = "?PROMPT1", .text = "SELECT"},
  };
  return def;
}

class Controls : public ::testing::Test {
 protected:
  // Resetting headless before and after each test keeps one test's script and records out of the
  // next.
  void SetUp() override { headless().reset(); }
  void TearDown() override { headless().reset(); }

  text::CString<100> password = "secret";
  text::CString<256> input;
  std::uint8_t stamp = 1;
  text::CString<14> date_format = "@D06";
  text::CString<10> separator = "b";
  std::string select = "CUS:CODE";
  std::int32_t fetched = 12;
};

TEST_F(Controls, ShowBoundVariablesAndStoreWhatTheUserChanges) {
  // Bindings pair up with the value-taking controls in order: password with kPassword through to
  // fetched with kFetched.
  Window w(query_form(), {password, input, stamp, date_format, separator, select, fetched});
  // The script runs once the window is open: the then check sees the window as built from the
  // variables, each user action follows, and the close request ends the accept loop.
  headless()
      .then([&](Window& win) {
        EXPECT_EQ(win.shown(kPassword), "secret");
        EXPECT_EQ(win.shown(kInput), "");
        EXPECT_TRUE(win.checked(kStamp));
        EXPECT_EQ(win.shown(kStamp), "Date Stamp In Export");
        EXPECT_EQ(win.shown(kDateFormat), "* dd/mm/yyyy");
        EXPECT_EQ(win.choice(kDateFormat), 10);
        EXPECT_EQ(win.shown(kSeparator), "* Slash");
        EXPECT_EQ(win.shown(kSelect), "CUS:CODE");
        EXPECT_EQ(win.shown(kFetched), "12");
        EXPECT_EQ(win.shown(kCaption), "SELECT");
        EXPECT_EQ(win.property(kInput, PROP_Tip), "*.TPS file full name with path");
      })
      .type(kInput, "C:\\data\\orders.tps")
      .check(kStamp, false)
      .choose(kDateFormat, 3)
      .choose(kSeparator, 1)
      .type(kSelect, "CUS:CODE,CUS:NAME")
      .close_request();
  w.open();
  std::vector<Event> events;
  // Collects every event except timer ticks until accept returns false after the close.
  while (accept()) {
    if (event() != EVENT_Timer) events.push_back(w.current_event());
  }
  EXPECT_EQ(input, "C:\\data\\orders.tps");
  EXPECT_EQ(stamp, 0);
  // Choosing item 3, "    m/dd/yyyy", stores its value "@D2"; choosing separator item 1 stores
  // ".b".
  EXPECT_EQ(date_format, "@D2");
  EXPECT_EQ(separator, ".b");
  EXPECT_EQ(select, "CUS:CODE,CUS:NAME");
  EXPECT_EQ(w.shown(kDateFormat), "    m/dd/yyyy");
  EXPECT_EQ(w.shown(kSeparator), "  Period");
  // No scripted action was refused by a control.
  EXPECT_TRUE(headless().refused().empty());

  std::vector<std::pair<int, int>> got;
  for (const Event& e : events) got.emplace_back(e.event, e.field);
  // Each drop-list choice gives EVENT_NewSelection and then EVENT_Accepted; the entry, the check
  // box and the text give only EVENT_Accepted.
  std::vector<std::pair<int, int>> expected = {
      {EVENT_OpenWindow, 0},        {EVENT_Accepted, kInput},      {EVENT_Accepted, kStamp},
      {EVENT_NewSelection, kDateFormat}, {EVENT_Accepted, kDateFormat}, {EVENT_NewSelection, kSeparator},
      {EVENT_Accepted, kSeparator}, {EVENT_Accepted, kSelect},     {EVENT_CloseWindow, 0},
  };
  EXPECT_EQ(got, expected);
}

TEST_F(Controls, ProgramChangesShowAfterDisplay) {
  Window w(query_form(), {password, input, stamp, date_format, separator, select, fetched});
  w.open();
  // Variables changed by the program are not read by the window until display.
  password = "other";
  date_format = "@D10";
  fetched = 3;
  EXPECT_EQ(w.shown(kPassword), "secret");
  w.display();
  EXPECT_EQ(w.shown(kPassword), "other");
  EXPECT_EQ(w.shown(kDateFormat), "  yyyy/mm/dd");
  EXPECT_EQ(w.shown(kFetched), "3");
  // A value that no item holds shows no item.
  date_format = "@D99";
  // "@D99" matches no item's value, so after display the drop list shows nothing and its choice is
  // 0.
  w.display(kDateFormat);
  EXPECT_EQ(w.shown(kDateFormat), "");
  EXPECT_EQ(w.choice(kDateFormat), 0);
  EXPECT_EQ(w.shown(kPassword), "other");
}

TEST_F(Controls, NumbersTakeTypedTextAsTheRuntimeAssignsIt) {
  struct Case {
    const char* typed;
    std::int32_t as_long;
    std::uint8_t as_byte;
  };
  // The same text goes to a Long and to a Byte. The Byte keeps the low 8 bits of the number, so
  // "1,234" gives 1234 and 1234 mod 256 = 210, "-7" gives 249 and "256" gives 0. Text with no
  // number gives 0 to both.
  const Case cases[] = {
      {"1,234", 1234, static_cast<std::uint8_t>(1234)},
      {"-7", -7, static_cast<std::uint8_t>(-7)},
      {"  -7", -7, static_cast<std::uint8_t>(-7)},  // an entry's leading blanks are not its text
      {"256", 256, 0},
      {"abc", 0, 0},
  };
  WindowDef def;
  // The two unlabelled entries are controls 1 and 2, bound to number and to byte.
  def.controls = {{.type = ControlType::Entry, .picture = "@n-14"}, {.type = ControlType::Entry, .picture = "@n3"}};
  for (const Case& c : cases) {
    // Both start at 99, so a value the typing failed to store would show as 99.
    std::int32_t number = 99;
    std::uint8_t byte = 99;
    Window w(def, {number, byte});
    w.open();
    EXPECT_TRUE(w.user_type(1, c.typed));
    EXPECT_TRUE(w.user_type(2, c.typed));
    EXPECT_EQ(number, c.as_long) << c.typed;
    EXPECT_EQ(byte, c.as_byte) << c.typed;
  }
}

TEST_F(Controls, ControlsThatCannotTakeInputRefuseIt) {
  WindowDef def = query_form();
  // A control number minus 1 is its index in controls.
  def.controls[kPassword - 1].readonly = true;
  def.controls[kStamp - 1].disabled = true;
  def.controls[kDateFormat - 1].hidden = true;
  Window w(def, {password, input, stamp, date_format, separator, select, fetched});
  w.open();
  EXPECT_FALSE(w.user_type(kPassword, "typed"));
  EXPECT_FALSE(w.user_check(kStamp, false));
  EXPECT_FALSE(w.user_choose(kDateFormat, 1));
  // The separator list has five items.
  EXPECT_FALSE(w.user_choose(kSeparator, 6));   // no sixth item
  EXPECT_FALSE(w.user_type(kFetch, "text"));   // a button takes no text
  EXPECT_FALSE(w.user_press(kInput));          // an entry is not pressed
  EXPECT_FALSE(w.user_press(99));
  EXPECT_EQ(password, "secret");
  EXPECT_EQ(stamp, 1);
  EXPECT_EQ(date_format, "@D06");
  // Read-only and disabled come and go through their properties.
  w.set_property(kPassword, PROP_ReadOnly, 0);
  w.set_property(kStamp, PROP_Disable, 0);
  EXPECT_TRUE(w.user_type(kPassword, "typed"));
  EXPECT_TRUE(w.user_check(kStamp, false));
  EXPECT_EQ(password, "typed");
  EXPECT_EQ(stamp, 0);
}

// SELECT of a control that takes no keys gives the focus to the next one that
// does and is on screen; the last such control keeps nothing to pass it to.
TEST_F(Controls, SelectingAPromptFocusesTheControlAfterIt) {
  // Controls 1 to 3 take no keys, 4 is hidden and 5 is disabled, so 6 is the first that can take
  // focus; 7 is a prompt after the last entry.
  WindowDef def;
  def.label = "F";
  def.controls = {
      {.type = ControlType::Group, .text = "Query"},
      {.type = ControlType::Prompt, .text = "&Password:"},
      {.type = ControlType::String, .text = "note"},
      {.type = ControlType::Entry, .picture = "@s20", .hidden = true},
      {.type = ControlType::Entry, .picture = "@s20", .disabled = true},
      {.type = ControlType::Entry, .picture = "@s20"},
      {.type = ControlType::Prompt, .text = "last"},
  };
  // The three entries bind a, b and c in order; the group, prompts and string take no binding.
  text::CString<21> a, b, c;
  Window w(def, {a, b, c});
  w.open();
  struct Case {
    int selected, focused;
  };
  // Selecting 1, 2, 3 or 6 focuses 6; selecting 7 leaves the focus on 7, which has nothing after
  // it.
  for (Case k : {Case{2, 6}, Case{1, 6}, Case{3, 6}, Case{6, 6}, Case{7, 7}}) {
    w.select(k.selected);
    EXPECT_EQ(w.focus(), k.focused) << k.selected;
  }
}

TEST_F(Controls, BindingsMustFitTheControls) {
  WindowDef def;
  def.controls = {{.type = ControlType::Entry}, {.type = ControlType::Prompt}};
  std::string a, b;
  EXPECT_THROW(Window(def, {a, b}), std::invalid_argument);  // one control takes a value
  Window partly(def, {});                                     // unbound controls keep their own text
  partly.open();
  EXPECT_TRUE(partly.user_type(1, "kept"));
  EXPECT_EQ(partly.shown(1), "kept");
}

TEST_F(Controls, DropListItemsParse) {
  struct Case {
    const char* from;
    std::vector<std::pair<std::string, std::string>> items;  // text, value
  };
  const Case cases[] = {
      {"", {}},
      {"  Period|#.b|* Slash|#b", {{"  Period", ".b"}, {"* Slash", "b"}}},
      {"Slash|#", {{"Slash", ""}}},                      // an empty value
      {"N/Y", {{"N/Y", "N/Y"}}},                         // no value: the text is stored
      {"a||b|#x||y|c", {{"a|b", "x|y"}, {"c", "c"}}},     // "||" is a "|" inside an item
      {"#lost|a|#1|#2|b", {{"a", "1"}, {"b", "b"}}},     // values with nothing to pair are dropped
      {"a|", {{"a", "a"}, {"", ""}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> got;
    // Each parsed DropItem is reduced to its text and value for comparison.
    for (const DropItem& i : parse_items(c.from)) got.emplace_back(i.text, i.value);
    EXPECT_EQ(got, c.items) << c.from;
  }
}

TEST_F(Controls, ItemsSetAtRunTimeReplaceTheDefinedOnes) {
  Window w(query_form(), {password, input, stamp, date_format, separator, select, fetched});
  w.open();
  // The new items' values are ".", "-" and "", so the bound "b" matches none of them and nothing
  // is shown.
  w.set_property(kSeparator, PROP_From, "Period|#.|Dash|#-|Slash|#");
  EXPECT_EQ(w.items(kSeparator).size(), 3u);
  EXPECT_EQ(w.shown(kSeparator), "");  // "b" is no longer an item's value
  EXPECT_TRUE(w.user_choose(kSeparator, 3));
  // Choosing the third item stores its empty value in separator.
  EXPECT_EQ(separator, "");
  EXPECT_EQ(w.shown(kSeparator), "Slash");
}

}  // namespace

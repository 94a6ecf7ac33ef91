/*
 * Stands in for a display so that a queued script plays the user and the virtual clock replaces
 * real time. The chaining methods wrap each user action in a closure, with the pause queued before
 * it and a label for the refusal log. wait() moves the clock to the next step or timer, fires
 * every due timer, runs the step on the waiting window, and repeats until that window has an
 * event. Message boxes, file dialogs and pop-up menus take queued answers in order and record what
 * they showed. backend() falls back to this object while no other backend is installed.
 */
#include "platform/window/headless.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/text.h"
#include "platform/window/window.h"

namespace window {

namespace {
// The installed backend; null means the headless one.
Backend* installed = nullptr;

// True when exactly one bit is set: 4 gives true, while 6 gives false because 6 & 5 is 4; zero
// gives false.
bool one_button(int b) { return b > 0 && (b & (b - 1)) == 0; }
}  // namespace

Backend& backend() { return installed ? *installed : headless(); }

// The default is No: an unanswered question makes file_dialog show the dialog again, and that
// dialog is cancelled once the file answers run out.
MessageRequest overwrite_question(const FileRequest& request, std::string_view chosen) {
  MessageRequest ask;
  ask.text = std::string(chosen) + " already exists.|Do you want to replace it?";
  ask.caption = request.title;
  ask.icon = Icon::Exclamation;
  ask.buttons = BUTTON_YES + BUTTON_NO;
  ask.default_button = BUTTON_NO;
  return ask;
}
void set_backend(Backend* b) { installed = b; }

Headless& headless() {
  static Headless instance;
  return instance;
}

// ---- the script -----------------------------------------------------------------------

Headless& Headless::add(std::string what, std::function<bool(Window&)> act) {
  // Queued pauses add up into the step: pause(50).pause(20).press(3) gives that step a pause of
  // 70, and the next step starts again from zero.
  steps_.push_back({pending_pause_, std::move(what), std::move(act)});
  pending_pause_ = 0;
  return *this;
}

Headless& Headless::pause(std::int64_t hundredths) {
  // A negative pause adds nothing.
  pending_pause_ += std::max<std::int64_t>(0, hundredths);
  return *this;
}

Headless& Headless::press(int control) {
  return add("press " + std::to_string(control), [=](Window& w) { return w.user_press(control); });
}

Headless& Headless::type(int control, std::string value) {
  return add("type into " + std::to_string(control),
             [=, v = std::move(value)](Window& w) { return w.user_type(control, v); });
}

Headless& Headless::check(int control, bool on) {
  return add("check " + std::to_string(control), [=](Window& w) { return w.user_check(control, on); });
}

Headless& Headless::choose(int control, int item) {
  return add("choose item " + std::to_string(item) + " of " + std::to_string(control),
             [=](Window& w) { return w.user_choose(control, item); });
}

Headless& Headless::click(int list, std::size_t row, int column) {
  return add("click row " + std::to_string(row) + " of " + std::to_string(list),
             [=](Window& w) { return w.user_click(list, row, column); });
}

Headless& Headless::double_click(int list, std::size_t row, int column) {
  return add("double-click row " + std::to_string(row) + " of " + std::to_string(list),
             [=](Window& w) { return w.user_click(list, row, column) && w.user_click(list, row, column, true); });
}

namespace {

// The rows a list shows at once.
std::int64_t page_rows(const Window& w, int list) {
  std::int64_t items = text::to_long(w.property(list, PROP_Items));
  if (items > 0) return items;
  const ControlDef* c = w.control(list);
  // Only the list's height is used: a height of 85 gives 85 / 10 - 1 = 7 rows, and small heights
  // still give one row.
  return std::max<std::int64_t>(1, c->at.height / 10 - 1);
}

}  // namespace

Headless& Headless::list_key(int list, int keycode) {
  return add("list key " + std::to_string(keycode) + " on " + std::to_string(list), [=](Window& w) {
    const ControlDef* c = w.control(list);
    if (!c || c->type != ControlType::List) return false;
    const std::int64_t rows = static_cast<std::int64_t>(w.list_rows(list));
    const std::int64_t now = w.choice(list);
    std::int64_t to = now;
    switch (keycode) {
      case UpKey: to = now - 1; break;
      case DownKey: to = now + 1; break;
      case PgUpKey: to = now - page_rows(w, list); break;
      case PgDnKey: to = now + page_rows(w, list); break;
      case HomeKey: to = 1; break;
      case EndKey: to = rows; break;
      default: return false;
    }
    // With rows 20, now 18 and a page of 7, PgDn gives 25, clamped to 20. With no highlight (0),
    // Up gives -1 and is clamped to 1. With an empty list both bounds are 0, so the key moves
    // nothing.
    to = std::clamp<std::int64_t>(to, std::min<std::int64_t>(1, rows), rows);
    // A key that moves nothing still counts as accepted if the list is visible and enabled;
    // otherwise it goes to refused().
    if (to == now || to < 1) return w.property(list, PROP_Visible) == "1" && w.property(list, PROP_Enabled) == "1";
    return w.user_highlight(list, static_cast<std::size_t>(to), keycode);
  });
}

Headless& Headless::key(int control, int keycode) {
  return add("key " + std::to_string(keycode) + " on " + std::to_string(control),
             [=](Window& w) { return w.user_key(control, keycode); });
}

Headless& Headless::close_request() {
  return add("close request", [](Window& w) { return w.user_close(); });
}

Headless& Headless::type_keys(int control, std::string chars) {
  return add("type keys on " + std::to_string(control), [=, c = std::move(chars)](Window& w) {
    bool all = true;
    // Each character is sent even after an earlier one was refused, because user_char is called
    // before `&& all`.
    for (char ch : c) all = w.user_char(control, ch) && all;
    return all;
  });
}

Headless& Headless::enter() {
  return add("enter", [](Window& w) { return w.user_enter(); });
}

Headless& Headless::escape() {
  // The key is offered to control 0 first; user_escape runs only when that key is refused.
  return add("escape", [](Window& w) { return w.user_key(0, EscKey) || w.user_escape(); });
}

Headless& Headless::right_click(int list, std::size_t row, int column) {
  return add("right-click row " + std::to_string(row) + " of " + std::to_string(list),
             [=](Window& w) { return w.user_right_click(list, row, column); });
}

Headless& Headless::answer_popup(int item) {
  popup_answers_.push_back(item);
  return *this;
}

Headless& Headless::then(std::function<void(Window&)> step) {
  // Test code cannot be refused.
  return add("test step", [s = std::move(step)](Window& w) {
    s(w);
    return true;
  });
}

Headless& Headless::answer(int button) {
  answers_.push_back(button);
  return *this;
}

Headless& Headless::answer_file(std::string chosen) {
  file_answers_.emplace_back(std::move(chosen));
  return *this;
}

Headless& Headless::cancel_file() {
  file_answers_.emplace_back(std::nullopt);
  return *this;
}

void Headless::reset() {
  steps_.clear();
  pending_pause_ = 0;
  last_step_ = 0;
  answers_.clear();
  file_answers_.clear();
  popup_answers_.clear();
  popups_.clear();
  messages_.clear();
  dialogs_.clear();
  documents_.clear();
  refused_.clear();
  clipboard_.clear();
  now_ = 0;
  // Only a reset turns on the unscripted message limit, so a run that never calls reset() has no
  // limit.
  limit_unscripted_ = true;
  unscripted_ = 0;
  // Open windows keep their slots, but their timers are due again from clock 0, and each may
  // receive another idle close request.
  for (Slot& s : slots_) {
    s.due = s.window->timer();
    s.close_sent = false;
  }
}

// ---- windows and time --------------------------------------------------------------

Headless::Slot* Headless::slot(Window& w) {
  for (Slot& s : slots_) {
    if (s.window == &w) return &s;
  }
  return nullptr;
}

// The first timer event is due one period after the window opens.
void Headless::opened(Window& w) { slots_.push_back({&w, now_ + w.timer(), false}); }

void Headless::closed(Window& w) {
  // Once its slot is gone, the window's next wait() returns false.
  slots_.erase(std::remove_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.window == &w; }),
               slots_.end());
}

void Headless::timer_changed(Window& w) {
  if (Slot* s = slot(w)) s->due = now_ + w.timer();
}

bool Headless::wait(Window& w) {
  for (;;) {
    Slot* s = slot(w);
    if (!s) return false;
    bool has_step = !steps_.empty();
    bool has_timer = w.timer() > 0;
    if (!has_step && !has_timer) {
      // Nobody will act on this window again: it is asked to close once.
      if (s->close_sent) return false;
      s->close_sent = true;
      w.post(EVENT_CloseWindow);
      return true;
    }
    // A step is due its pause after the previous step was taken, not after the current time.
    std::int64_t step_due = has_step ? last_step_ + steps_.front().pause : 0;
    // A step wins a tie with the timer. With the last step at 100 and a pause of 50, the step is
    // due at 150; a timer due at 150 lets the step run first, while a timer due at 140 fires first
    // and the loop goes round again.
    bool take_step = has_step && (!has_timer || step_due <= s->due);
    // The clock never goes back.
    now_ = std::max(now_, take_step ? step_due : s->due);
    // Timers of every open window fire, not only the waiting one; each window's next event is then
    // due one period after now.
    for (Slot& o : slots_) {
      if (o.window->timer() > 0 && o.due <= now_) {
        o.window->post_timer();
        o.due = now_ + o.window->timer();
      }
    }
    if (take_step) {
      Step step = std::move(steps_.front());
      steps_.pop_front();
      last_step_ = now_;
      // A refused step is logged and the script goes on.
      if (!step.act(w)) refused_.push_back(step.what + " (window " + w.label() + ")");
    }
    // A step that queued no event leads straight on to the next step or timer.
    if (w.has_events()) return true;
  }
}

// ---- modal boxes and the shell ------------------------------------------------------

int Headless::message(const MessageRequest& request) {
  // Without a usable answer, the box returns its default button.
  ShownMessage m{request, request.default_button, false};
  if (!answers_.empty()) {
    int a = answers_.front();
    answers_.pop_front();
    m.scripted = true;
    // An answer naming several buttons, or a button the box does not offer, keeps the default, yet
    // the message still counts as scripted.
    if (one_button(a) && (a & request.buttons)) m.answer = a;
  } else {
    // One line per box, so a script can read the messages line by line: the
    // box's line breaks ("|", CR LF) become blanks.
    std::string body;
    for (std::size_t i = 0; i < request.text.size(); ++i) {
      const char c = request.text[i];
      // A CR LF pair becomes one blank: "a\r\nb" gives "a b".
      if (c == '\r' && i + 1 < request.text.size() && request.text[i + 1] == '\n') continue;
      body += (c == '|' || c == '\r' || c == '\n') ? ' ' : c;
    }
    // Texts of stored queries and tables are shown, never obeyed by the terminal.
    std::cerr << text::codepage::for_terminal(request.caption + ": " + body) << '\n';
    // The count grows with every unanswered box since the last reset and is never lowered.
    if (limit_unscripted_ && ++unscripted_ > kUnscriptedLimit) {
      throw UnscriptedMessages("more than " + std::to_string(kUnscriptedLimit) +
                               " message boxes that no test answered; the last: " + request.caption + ": " + body);
    }
  }
  messages_.push_back(m);
  return m.answer;
}

bool Headless::file_dialog(const FileRequest& request, std::string& chosen) {
  for (;;) {
    ShownDialog d{request, std::nullopt};
    if (!file_answers_.empty()) {
      d.answer = file_answers_.front();
      file_answers_.pop_front();
    }
    dialogs_.push_back(d);
    if (!d.answer) return false;
    // A save dialog asks before it overwrites; "No" shows the dialog again.
    bool save = (request.flags & (FILE_Save | FILE_Directory)) == FILE_Save;
    std::error_code ec;
    // A path whose existence cannot be checked counts as missing, so it is taken without asking.
    if (save && std::filesystem::exists(files::os_path(*d.answer), ec)) {
      // Each pass takes the next queued file answer.
      if (message(overwrite_question(request, *d.answer)) != BUTTON_YES) continue;
    }
    chosen = *d.answer;
    return true;
  }
}

int Headless::popup(const PopupRequest& request) {
  ShownPopup p{request.items, 0};
  if (!popup_answers_.empty()) {
    p.answer = popup_answers_.front();
    popup_answers_.pop_front();
  }
  // A disabled item or one past the end cannot be chosen: the menu is dismissed.
  int n = 0;
  bool choosable = false;
  std::size_t from = 0;
  // Items are split at '|'; with `<=`, a trailing bar yields one last empty item. "-" is a
  // separator and gets no number.
  while (from <= request.items.size()) {
    std::size_t bar = request.items.find('|', from);
    if (bar == std::string::npos) bar = request.items.size();
    std::string_view item(request.items.data() + from, bar - from);
    // With "Open|-|~Delete|Copy", answer 2 lands on "~Delete", which is disabled, and answer 3
    // lands on "Copy".
    if (item != "-" && ++n == p.answer) choosable = !item.starts_with('~');
    from = bar + 1;
  }
  // Answers of 0, below 0 or past the last item also dismiss the menu.
  if (!choosable) p.answer = 0;
  popups_.push_back(p);
  return p.answer;
}

// Only the file is recorded; the owner handle is ignored.
void Headless::open_document(std::int64_t, std::string_view file) { documents_.emplace_back(file); }

}  // namespace window

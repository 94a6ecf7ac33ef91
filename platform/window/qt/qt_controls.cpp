// A window of the model on the desktop and one widget per control: building
// them, applying the model to them, and turning what the user does into the
// model's user_* operations.
#include "platform/window/qt/qt_views.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolTip>
#include <QValidator>
#include <algorithm>
#include <cctype>

#include "platform/text/text.h"
#include "platform/text/codepage.h"

namespace window {

// ---- texts -------------------------------------------------------------------------

QString to_qstring(std::string_view bytes) {
  // Each byte becomes exactly one UTF-16 unit through the code page, so the result has as many
  // characters as the input has bytes, which is why that count is reserved.
  QString s;
  s.reserve(static_cast<qsizetype>(bytes.size()));
  for (char b : bytes) s.append(QChar(static_cast<char16_t>(text::codepage::to_unicode(static_cast<unsigned char>(b)))));
  return s;
}

// All or nothing: one character without a code-page byte makes the whole conversion fail, so
// callers get either the complete text or none of it.
std::optional<std::string> to_bytes(const QString& s) {
  std::string out;
  out.reserve(static_cast<std::size_t>(s.size()));
  for (QChar c : s) {
    if (c.isSurrogate()) return std::nullopt;  // beyond the code page, always
    auto b = text::codepage::to_byte(c.unicode());
    if (!b) return std::nullopt;
    out.push_back(static_cast<char>(*b));
  }
  return out;
}

// Letters map to their upper-case ASCII codes and digits to theirs. Keys not listed return 0
// before any modifier is added, so 0 always means a key the model has no code for. Modifiers add
// 0x100 for Shift, 0x200 for Ctrl and 0x400 for Alt; for example, Ctrl+Shift+A gives 0x41 + 0x100
// + 0x200 = 0x341.
int key_code(const QKeyEvent& e) {
  int k = e.key();
  int code = 0;
  if (k >= Qt::Key_A && k <= Qt::Key_Z) {
    code = 'A' + (k - Qt::Key_A);
  } else if (k >= Qt::Key_0 && k <= Qt::Key_9) {
    code = '0' + (k - Qt::Key_0);
  } else if (k >= Qt::Key_F1 && k <= Qt::Key_F24) {
    // F1 gives 0x70 and F12 gives 0x7B, counting on from there.
    code = 0x70 + (k - Qt::Key_F1);
  } else {
    switch (k) {
      case Qt::Key_Return:
      case Qt::Key_Enter: code = EnterKey; break;
      case Qt::Key_Escape: code = EscKey; break;
      case Qt::Key_Tab: code = 0x09; break;
      case Qt::Key_Backspace: code = 0x08; break;
      case Qt::Key_Space: code = 0x20; break;
      case Qt::Key_PageUp: code = 0x21; break;
      case Qt::Key_PageDown: code = 0x22; break;
      case Qt::Key_End: code = 0x23; break;
      case Qt::Key_Home: code = 0x24; break;
      case Qt::Key_Left: code = 0x25; break;
      case Qt::Key_Up: code = 0x26; break;
      case Qt::Key_Right: code = 0x27; break;
      case Qt::Key_Down: code = 0x28; break;
      case Qt::Key_Insert: code = 0x2D; break;
      case Qt::Key_Delete: code = DeleteKey; break;
      default: return 0;
    }
  }
  Qt::KeyboardModifiers m = e.modifiers();
  if (m & Qt::ShiftModifier) code += 0x100;
  if (m & Qt::ControlModifier) code += 0x200;
  if (m & Qt::AltModifier) code += 0x400;
  return code;
}

// 'R' and 'D' align right and 'C' centres; any other letter, including none, aligns left. Every
// case is vertically centred.
Qt::Alignment alignment(char a) {
  switch (a) {
    case 'R':
    case 'D': return Qt::AlignRight | Qt::AlignVCenter;
    case 'C': return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// The characters a picture shows: "@s20" 20, "@n-14" 14; dates and times their
namespace {

// longest form.
int picture_chars(std::string_view picture) {
  if (picture.size() < 2 || picture[0] != '@') return 20;
  // The kind letter is read in either case. Dates and times return their fixed widths without
  // looking for digits.
  char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(picture[1])));
  if (kind == 'D') return 10;
  if (kind == 'T') return 8;
  std::size_t i = 2;
  while (i < picture.size() && !std::isdigit(static_cast<unsigned char>(picture[i]))) ++i;
  int n = 0;
  // Non-digits after the kind are skipped first, so "@n-14" reads 1 and then 4 to give 14. Digits
  // stop being read once n reaches 10000, which keeps the result below 100000. With no digits, or
  // only zeros, the width falls back to 20.
  while (i < picture.size() && std::isdigit(static_cast<unsigned char>(picture[i])) && n < 10000) {
    n = n * 10 + (picture[i++] - '0');
  }
  return n > 0 ? n : 20;
}

// A caption without its "&" marks ("&&" is an "&"), for a prompt with no
// control to take its letter's focus.
QString plain_caption(const QString& caption) {
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // An '&' is dropped and the character after it is kept, even when that character is another
    // '&'. A lone '&' at the end is dropped. Traced: "A&&B" gives "A&B", and "&File" gives "File".
    if (caption[i] == QLatin1Char('&') && ++i >= caption.size()) break;
    out += caption[i];
  }
  return out;
}

// A line edit given this validator rejects any edit that would add an unmappable character. Text
// is only ever Acceptable or Invalid, never Intermediate.
class CodePageValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override { return to_bytes(input) ? Acceptable : Invalid; }
};

// A multi-line text refuses characters without a byte, typed or pasted.
class TextEdit final : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  // A key whose text has no byte is accepted here so that it neither edits nor travels on to the
  // parent. Keys with no text, such as arrows, always reach the editor.
  void keyPressEvent(QKeyEvent* e) override {
    if (!e->text().isEmpty() && !to_bytes(e->text())) {
      e->accept();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }
  // A paste or drop is refused whole if any character in it is unmappable. Data without text goes
  // to the base class unchanged.
  void insertFromMimeData(const QMimeData* source) override {
    if (source->hasText() && !to_bytes(source->text())) return;
    QPlainTextEdit::insertFromMimeData(source);
  }
  // Text committed by an input method, such as a composed character, is checked in the same way as
  // typed text.
  void inputMethodEvent(QInputMethodEvent* e) override {
    if (!e->commitString().isEmpty() && !to_bytes(e->commitString())) {
      e->accept();
      return;
    }
    QPlainTextEdit::inputMethodEvent(e);
  }
};

}  // namespace

// ---- a window and its controls ------------------------------------------------

WindowView::WindowView(QtBackend& b, Window& w, WindowView* over) : QWidget(over, Qt::Window), b_(b), w_(&w) {
  // A view opened over another blocks only its own parent window, not every window.
  if (over) setWindowModality(Qt::WindowModal);
  setWindowIcon(QtBackend::program_icon());
  // Closing never deletes the view; closeEvent ignores the close and leaves the outcome to the
  // model.
  setAttribute(Qt::WA_DeleteOnClose, false);
  timer_.setTimerType(Qt::PreciseTimer);
  // Each timeout posts the model's timer event and wakes the backend. After detach, w_ is null, so
  // a timeout still queued does nothing.
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    if (!w_) return;
    w_->post_timer();
    b_.wake();
  });
  build();
}

// feq is 1-based. Zero, negative and out-of-range values give nullptr, and so does a Tab slot,
// which has no widget.
QWidget* WindowView::control(int feq) const {
  if (feq < 1 || static_cast<std::size_t>(feq) > controls_.size()) return nullptr;
  return controls_[static_cast<std::size_t>(feq - 1)].widget;
}

// List views are detached as well, before w_ is cleared. Every handler checks w_, so once this
// runs no event reaches the model.
void WindowView::detach() {
  timer_.stop();
  for (Slot& s : controls_) {
    if (auto* l = dynamic_cast<ListView*>(s.widget)) l->detach();
  }
  w_ = nullptr;
}

void WindowView::apply_timer() {
  if (!w_) return;
  if (w_->timer() > 0) {
    // The model's timer counts hundredths of a second: 50 gives a 500 ms interval. Zero or
    // negative stops the timer.
    timer_.start(w_->timer() * 10);
  } else {
    timer_.stop();
  }
}

void WindowView::apply_window() {
  if (!w_) return;
  QString caption = to_qstring(w_->caption());
  if (windowTitle() != caption) setWindowTitle(caption);

  // Negative minimums are clamped to 0 before they are converted from units to pixels.
  int min_w = b_.pixels_x(std::max(0, static_cast<int>(text::to_long(w_->property(PROP_MinWidth)))));
  int min_h = b_.pixels_y(std::max(0, static_cast<int>(text::to_long(w_->property(PROP_MinHeight)))));
  Rect at{text::to_long(w_->property(PROP_Xpos)), text::to_long(w_->property(PROP_Ypos)),
          text::to_long(w_->property(PROP_Width)), text::to_long(w_->property(PROP_Height))};
  bool resizable = !w_->property(PROP_Resize).empty();

  // The model's geometry is applied when the program changed it; what the
  // user did is already in the model.
  if (at.width != applied_.width || at.height != applied_.height) {
    // Without a size the window holds its controls with a margin.
    QRect kids = childrenRect();
    // Uniting with a 1x1 rectangle at the origin makes the rectangle start at the window's corner.
    if (status_) kids = kids.united(QRect(0, 0, 1, 1));
    // An unset width becomes the larger of 100 units and the controls' right edge plus a 4-unit
    // margin. An unset height becomes the larger of 40 units and the bottom edge plus 4 units. The
    // status bar's height is then added below either kind of height.
    QSize s(at.width > 0 ? b_.pixels_x(at.width) : std::max(b_.pixels_x(100), kids.right() + b_.pixels_x(4)),
            (at.height > 0 ? b_.pixels_y(at.height) : std::max(b_.pixels_y(40), kids.bottom() + b_.pixels_y(4))) +
                status_height_);
    // resizeEvent compares against this value, so the program's own size is not reported back to
    // the model as a user resize.
    applied_size_ = s;
    if (resizable) {
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      resize(s);
    } else {
      // A window that cannot be resized is fixed at exactly this size.
      setFixedSize(s);
    }
  }
  // The status bar is added to the minimum height only when a minimum is given; a minimum of 0
  // stays 0.
  if (resizable) setMinimumSize(min_w, min_h + (min_h > 0 ? status_height_ : 0));
  // The window moves only when the program changed its position and neither coordinate is the
  // default, meaning no place was given.
  if ((at.x != applied_.x || at.y != applied_.y) && at.x != Rect::kDefault && at.y != Rect::kDefault) {
    applied_pos_ = QPoint(b_.pixels_x(at.x), b_.pixels_y(at.y));
    move(applied_pos_);
    // A hidden window cannot be framed yet, so settling is deferred until reveal shows it.
    if (isVisible()) {
      settle();
    } else {
      settle_due_ = true;
    }
  }
  // The geometry remembered here is what the next call compares against, so only changes the
  // program makes are applied again.
  applied_ = at;

  if (w_->hidden()) {
    if (isVisible()) hide();
    return;
  }
  // Iconized takes precedence over the Maximize property.
  Qt::WindowStates state = w_->iconized()                        ? Qt::WindowMinimized
                           : !w_->property(PROP_Maximize).empty() ? Qt::WindowMaximized
                                                                 : Qt::WindowNoState;
  // Only the minimized and maximized bits are compared, so flags such as active never trigger a
  // call to setWindowState.
  if ((windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) != state) setWindowState(state);
  // First shown when a loop waits, as the runtime shows a window, so the
  // place and size the program gives it after opening are its first ones;
  // shown again at once after that.
  if (!isVisible()) {
    show_due_ = true;
    if (shown_once_) reveal();
  }
}

// This does nothing unless a show is pending and the model still has the window visible.
void WindowView::reveal() {
  if (!show_due_ || !w_ || w_->hidden()) return;
  show_due_ = false;
  shown_once_ = true;
  show();
  activateWindow();
  // A pending placement is settled now that the window is on screen. Otherwise the position the
  // window manager chose is recorded, so moveEvent does not report it as a user move.
  if (settle_due_) {
    settle_due_ = false;
    settle();
  } else {
    applied_pos_ = pos();
  }
}

// The position is the frame's, as pos() reports it; until the window manager
// has framed a new window the toolkit places its client area there instead,
// so the window is placed again once the frame is known.
void WindowView::settle() {
  // placing_ stays set only while the frame is unknown; moveEvent uses the first move after
  // framing to put the window back at the program's position.
  placing_ = !frame_known();
  // After two seconds, placing_ is cleared anyway, so user moves are reported again even if no
  // framed move arrives.
  if (placing_) QTimer::singleShot(2000, this, [this] { placing_ = false; });
}

void WindowView::apply_all() {
  for (int feq = 1; feq <= static_cast<int>(controls_.size()); ++feq) apply(feq);
}

void WindowView::apply(int feq) {
  if (!w_ || feq < 1 || static_cast<std::size_t>(feq) > controls_.size()) return;
  Slot& s = controls_[static_cast<std::size_t>(feq - 1)];
  const ControlDef& d = *w_->control(feq);
  // While syncing_ is set, widgets change without their signal handlers reporting the changes to
  // the model as user actions.
  syncing_ = true;
  // A Tab has no widget of its own. Its page on the sheet takes the text, visibility, state and
  // tip, and the controls on that sheet are then shown or hidden again.
  if (d.type == ControlType::Tab) {
    if (auto* sheet = s.sheet ? dynamic_cast<QTabWidget*>(control(s.sheet)) : nullptr) {
      sheet->setTabText(s.tab_index, to_qstring(d.text));
      sheet->setTabVisible(s.tab_index, !d.hidden);
      sheet->setTabEnabled(s.tab_index, !d.disabled);
      sheet->setTabToolTip(s.tab_index, to_qstring(d.tip));
      apply_members(s.sheet);
    }
    syncing_ = false;
    return;
  }
  QWidget* wd = s.widget;
  if (!wd) {
    syncing_ = false;
    return;
  }
  wd->setEnabled(!d.disabled);
  QString tip = to_qstring(d.tip);
  // The tip is set only when it changed, which avoids disturbing a tip that is already showing.
  if (wd->toolTip() != tip) wd->setToolTip(tip);
  switch (d.type) {
    case ControlType::Group: static_cast<QGroupBox*>(wd)->setTitle(to_qstring(d.text)); break;
    case ControlType::Prompt: {
      auto* l = static_cast<QLabel*>(wd);
      QString t = to_qstring(d.text);
      // Without a buddy no control takes the letter's focus, so the '&' marks are removed. With a
      // buddy they stay and act as the mnemonic.
      if (!l->buddy()) t = plain_caption(t);
      l->setText(t);
      break;
    }
    case ControlType::String: static_cast<QLabel*>(wd)->setText(to_qstring(w_->shown(feq))); break;
    case ControlType::Button: {
      auto* p = static_cast<QPushButton*>(wd);
      p->setText(to_qstring(d.text));
      p->setDefault(feq == w_->default_button());
      break;
    }
    case ControlType::Entry: {
      auto* e = static_cast<QLineEdit*>(wd);
      e->setReadOnly(d.readonly);
      // The text is replaced when the model's text differs from the last one applied, or when the
      // user has not edited the field. An edit in progress therefore survives a reapply that
      // brings the same model text.
      if (std::string shown = w_->shown(feq); shown != s.applied_text || !e->isModified()) {
        if (e->text() != to_qstring(shown)) e->setText(to_qstring(shown));
        e->setModified(false);
        s.applied_text = shown;
      }
      break;
    }
    case ControlType::Text: {
      auto* e = static_cast<QPlainTextEdit*>(wd);
      e->setReadOnly(d.readonly);
      if (std::string shown = w_->shown(feq); shown != s.applied_text || !e->document()->isModified()) {
        QString t = to_qstring(shown);
        if (e->toPlainText() != t) e->setPlainText(t);
        e->document()->setModified(false);
        s.applied_text = shown;
      }
      break;
    }
    case ControlType::Check: {
      auto* c = static_cast<QCheckBox*>(wd);
      c->setText(to_qstring(d.text));
      c->setChecked(w_->checked(feq));
      break;
    }
    case ControlType::DropList:
    case ControlType::Combo: {
      auto* c = static_cast<QComboBox*>(wd);
      const std::vector<DropItem>& items = w_->items(feq);
      bool same = c->count() == static_cast<int>(items.size());
      // Items are compared by text, and the list is rebuilt only when it differs, so an unchanged
      // list keeps its state.
      for (int i = 0; same && i < c->count(); ++i) same = c->itemText(i) == to_qstring(items[static_cast<std::size_t>(i)].text);
      if (!same) {
        c->clear();
        for (const DropItem& it : items) c->addItem(to_qstring(it.text));
      }
      // The model's choice is 1-based; a choice of 0 gives index -1, which shows no selection.
      c->setCurrentIndex(w_->choice(feq) - 1);
      if (d.type == ControlType::Combo) {
        std::string shown = w_->shown(feq);
        if (shown != s.applied_text || !c->lineEdit()->isModified()) {
          c->setEditText(to_qstring(shown));
          c->lineEdit()->setModified(false);
          s.applied_text = shown;
        }
        c->lineEdit()->setReadOnly(d.readonly);
      }
      break;
    }
    case ControlType::List: {
      auto* l = static_cast<ListView*>(wd);
      std::string format = w_->property(feq, PROP_Format);
      // For a list, applied_text holds the format string. A new format refreshes the whole model
      // and lays out the columns again; the same format refreshes only the data.
      if (format != s.applied_text) {
        l->list_model().refresh();
        l->apply_format();
        s.applied_text = format;
      } else {
        l->refresh();
      }
      l->apply_choice(w_->choice(feq));
      break;
    }
    case ControlType::Sheet: {
      auto* t = static_cast<QTabWidget*>(wd);
      int choice = w_->choice(feq);
      // A choice outside 1 to count is ignored, and the current tab stays.
      if (choice >= 1 && choice <= t->count() && t->currentIndex() != choice - 1) t->setCurrentIndex(choice - 1);
      apply_members(feq);
      break;
    }
    default: break;
  }
  syncing_ = false;
  place(s, d);  // after the caption: a control of no defined size fits its text
  // Visibility is set last, after placement, and takes the control's tab and sheet into account.
  wd->setVisible(visible(feq));
}

void WindowView::focus(int feq) {
  if (QWidget* wd = control(feq)) wd->setFocus(Qt::OtherFocusReason);
}

void WindowView::closeEvent(QCloseEvent* e) {
  e->ignore();  // the model decides: its default handling closes the window
  // The backend is woken only when the model took the close request.
  if (w_ && w_->user_close()) b_.wake();
}

void WindowView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The status bar is kept along the bottom edge at its measured height.
  if (status_) status_->setGeometry(0, height() - status_height_, width(), status_height_);
  // A size equal to the one last applied is the program's own size, so it is not reported.
  if (!w_ || e->size() == applied_size_) return;
  applied_size_ = e->size();
  applied_.width = b_.units_x(e->size().width());
  // The reported height leaves out the status bar, mirroring the height added in apply_window.
  applied_.height = b_.units_y(e->size().height() - status_height_);
  if (w_->user_sized(applied_.width, applied_.height)) b_.wake();
}

// Until decorations exist, the frame's corner and the client area's corner coincide.
bool WindowView::frame_known() const { return frameGeometry().topLeft() != geometry().topLeft(); }

void WindowView::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  // The first move after framing puts the window back where the program placed it. That move
  // arrives here again at applied_pos_ and is not reported.
  if (placing_ && frame_known()) {
    placing_ = false;
    if (pos() != applied_pos_) move(applied_pos_);
    return;
  }
  // Moves are not reported while the window is hidden or being placed, or when it is already at
  // the position last recorded.
  if (!w_ || !isVisible() || placing_ || pos() == applied_pos_) return;
  applied_pos_ = pos();
  applied_.x = b_.units_x(pos().x());
  applied_.y = b_.units_y(pos().y());
  if (w_->user_moved(applied_.x, applied_.y)) b_.wake();
}

void WindowView::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (w_ && e->type() == QEvent::WindowStateChange) {
    // Both flags are reported on every state change; the model decides whether anything changed.
    if (w_->user_state(isMinimized(), isMaximized())) b_.wake();
  }
}

void WindowView::keyPressEvent(QKeyEvent* e) {
  int code = key_code(*e);
  // A key is offered first as a window-level key with control 0, and only then as the Enter or
  // Escape action. Keys nobody takes go on to QWidget.
  if (w_ && code && w_->user_key(0, code)) {
    b_.wake();
    return;
  }
  if (w_ && code == EnterKey && w_->user_enter()) {
    b_.wake();
    return;
  }
  if (w_ && code == EscKey && w_->user_escape()) {
    b_.wake();
    return;
  }
  QWidget::keyPressEvent(e);
}

bool WindowView::eventFilter(QObject* obj, QEvent* ev) {
  // build sets qm_feq on each control and on all its children. Objects without the property read
  // as 0 and pass through untouched.
  int feq = obj->property("qm_feq").toInt();
  if (!w_ || feq == 0) return QWidget::eventFilter(obj, ev);
  switch (ev->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(ev);
      // On a list, a printable character goes to the model before any key code is tried.
      if (typed_on_list(feq, *k)) return true;
      int code = key_code(*k);
      if (code && w_->user_key(feq, code)) {
        b_.wake();
        return true;
      }
      // Enter is handled only after the model declined it as a key.
      if (code == EnterKey && enter_on(obj, ev, feq)) return true;
      break;
    }
    case QEvent::ToolTip: {
      // The display time is the process's (SYSTEM{PROP:TipDisplay}).
      auto* wd = qobject_cast<QWidget*>(obj);
      // A display time of zero or less leaves the toolkit's default tooltip handling in place.
      int ms = b_.tip_display_ms();
      if (wd && ms > 0) {
        // The tip is always the control's own, even when the event comes from one of its children,
        // such as a combo box's line edit.
        QString tip = control(feq) ? control(feq)->toolTip() : QString();
        if (!tip.isEmpty()) {
          QToolTip::showText(static_cast<QHelpEvent*>(ev)->globalPos(), tip, wd, {}, ms);
          return true;
        }
      }
      break;
    }
    case QEvent::FocusOut:
      // Multi-line text, where Enter inserts a line, reaches the model only when the editor itself
      // loses focus, not when one of its children does.
      if (auto* t = dynamic_cast<QPlainTextEdit*>(control(feq)); t && obj == t) commit_text(feq);
      break;
    default: break;
  }
  return QWidget::eventFilter(obj, ev);
}

bool WindowView::typed_on_list(int feq, const QKeyEvent& k) {
  const ControlDef* d = w_->control(feq);
  if (!d || d->type != ControlType::List) return false;
  // With Ctrl or Alt held, the key is left to key_code.
  if (k.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const QString t = k.text();
  // Only a single printable character counts; control characters and DEL (0x7F) are excluded.
  if (t.size() != 1 || t[0].unicode() < 0x20 || t[0].unicode() == 0x7F) return false;
  const std::optional<std::string> byte = to_bytes(t);
  // A character without a byte, or one the model declines, is not consumed.
  if (!byte || !w_->user_char(feq, (*byte)[0])) return false;
  b_.wake();
  return true;
}

bool WindowView::enter_on(QObject* obj, QEvent* ev, int feq) {
  const ControlDef* d = w_->control(feq);
  // Enter in a Text control inserts a line, and without a default button there is nothing to
  // press.
  if (!d || d->type == ControlType::Text || !w_->default_button()) return false;
  // The line edit handles Enter first, so editingFinished hands its text to the model before the
  // Enter action runs.
  if (qobject_cast<QLineEdit*>(obj)) obj->event(ev);
  // The entry's own handling can run model code, so w_ is checked again.
  if (!w_ || !w_->user_enter()) return false;
  // Taken: the entry's refusal of Enter must not send it on to the window.
  ev->accept();
  b_.wake();
  return true;
}

void WindowView::show_status(QWidget* now) {
  // Focus outside this window leaves the message as it is. Focus on the window itself, or on a
  // widget with no feq, clears it.
  if (!w_ || !status_ || (now && now != this && !isAncestorOf(now))) return;
  const int feq = now ? now->property("qm_feq").toInt() : 0;
  const ControlDef* d = feq ? w_->control(feq) : nullptr;
  QString t = d ? to_qstring(d->msg) : QString();
  if (status_->currentMessage() != t) status_->showMessage(t);
}

void WindowView::build() {
  std::size_t n = w_->controls();
  controls_.resize(n);
  // sheet, tab and area describe the current run of a sheet, its latest tab and the sheet's
  // rectangle.
  int sheet = 0, tab = 0, tabs = 0;
  Rect area;
  for (int feq = 1; feq <= static_cast<int>(n); ++feq) {
    const ControlDef& d = *w_->control(feq);
    Slot& s = controls_[static_cast<std::size_t>(feq - 1)];
    if (d.type == ControlType::Sheet) {
      sheet = feq;
      tab = 0;
      tabs = 0;
      area = d.at;
    } else if (d.type == ControlType::Tab) {
      // A Tab outside any sheet gets no sheet, no page and never becomes the current tab.
      if (sheet) {
        tab = feq;
        s.sheet = sheet;
        s.tab_index = tabs++;
      }
      continue;
    } else if (d.parent >= 1 && d.parent < feq && w_->control(d.parent)->type == ControlType::Tab) {
      // A control that names its tab sits on it.
      s.tab = controls_[static_cast<std::size_t>(d.parent - 1)].sheet ? d.parent : 0;
    } else if (tab) {
      // Controls after a tab sit on it while they lie inside the sheet.
      bool inside = d.at.x >= area.x && d.at.y >= area.y && (area.width < 0 || d.at.x < area.x + area.width) &&
                    (area.height < 0 || d.at.y < area.y + area.height);
      // A negative sheet width or height leaves that side open. The first control outside the area
      // ends the run, so later controls sit on the window.
      if (inside) {
        s.tab = tab;
      } else {
        sheet = tab = 0;
      }
    }
    s.widget = make(feq, d);
    if (s.widget) {
      // Every child is tagged and filtered too, so events from inner widgets, such as a list's
      // viewport, map back to the control.
      s.widget->setProperty("qm_feq", feq);
      s.widget->installEventFilter(this);
      for (QWidget* child : s.widget->findChildren<QWidget*>()) {
        child->setProperty("qm_feq", feq);
        child->installEventFilter(this);
      }
    }
  }
  // A prompt's "&" letter takes the focus to the control after it.
  for (int feq = 1; feq <= static_cast<int>(n); ++feq) {
    // The buddy is the next control that can take focus: prompts, groups, lines, strings, tabs and
    // slots without a widget are skipped.
    if (w_->control(feq)->type != ControlType::Prompt) continue;
    for (int next = feq + 1; next <= static_cast<int>(n); ++next) {
      ControlType t = w_->control(next)->type;
      if (t == ControlType::Prompt || t == ControlType::Group || t == ControlType::Line || t == ControlType::String ||
          t == ControlType::Tab || !control(next)) {
        continue;
      }
      static_cast<QLabel*>(control(feq))->setBuddy(control(next));
      break;
    }
  }
  // Pages are added in feq order, so the order of tab_index values set above matches the page
  // order. Pages stay empty because the controls are children of the window and are shown per tab.
  for (int feq = 1; feq <= static_cast<int>(n); ++feq) {
    const Slot& s = controls_[static_cast<std::size_t>(feq - 1)];
    if (s.sheet) {
      static_cast<QTabWidget*>(control(s.sheet))->addTab(new QWidget, to_qstring(w_->control(feq)->text));
    }
  }
  // Below the controls, the status bar of a window defined with one.
  if (w_->has_status_bar()) {
    // The size grip is turned off, and the height is measured once for all later sizing.
    status_ = new QStatusBar(this);
    status_->setSizeGripEnabled(false);
    status_height_ = status_->sizeHint().height();
  }
}

QWidget* WindowView::make(int feq, const ControlDef& d) {
  switch (d.type) {
    case ControlType::Group: return new QGroupBox(this);
    case ControlType::Prompt:
    case ControlType::String: {
      auto* l = new QLabel(this);
      l->setTextFormat(Qt::PlainText);
      return l;
    }
    case ControlType::Entry: {
      auto* e = new QLineEdit(this);
      e->setValidator(new CodePageValidator(e));
      // Only string pictures ("@s…") limit the length, to their character count.
      if (d.picture.size() > 1 && (d.picture[1] == 's' || d.picture[1] == 'S')) e->setMaxLength(picture_chars(d.picture));
      // Only a user edit is reported. The modified flag is cleared first, and apply then shows
      // whatever text the model kept.
      QObject::connect(e, &QLineEdit::editingFinished, this, [this, feq, e] {
        if (!w_ || !e->isModified() || syncing_) return;
        e->setModified(false);
        if (auto bytes = to_bytes(e->text()); bytes && w_->user_type(feq, *bytes)) b_.wake();
        apply(feq);
      });
      return e;
    }
    case ControlType::Text: {
      auto* t = new TextEdit(this);
      // Tab moves the focus instead of inserting a tab character.
      t->setTabChangesFocus(true);
      return t;
    }
    case ControlType::Check: {
      auto* c = new QCheckBox(this);
      // If the model refuses the check, apply puts the box back to the model's state.
      QObject::connect(c, &QCheckBox::clicked, this, [this, feq](bool on) {
        if (!w_ || syncing_) return;
        if (w_->user_check(feq, on)) b_.wake();
        apply(feq);
      });
      return c;
    }
    case ControlType::DropList:
    case ControlType::Combo: {
      auto* c = new QComboBox(this);
      if (d.type == ControlType::Combo) {
        c->setEditable(true);
        // Typed text is never added to the list, because the items come only from the model.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->lineEdit()->setValidator(new CodePageValidator(c));
        QObject::connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, feq, c] {
          if (!w_ || !c->lineEdit()->isModified() || syncing_) return;
          c->lineEdit()->setModified(false);
          if (auto bytes = to_bytes(c->currentText()); bytes && w_->user_type(feq, *bytes)) b_.wake();
          apply(feq);
        });
      }
      // The widget's 0-based index becomes the model's 1-based choice.
      QObject::connect(c, &QComboBox::activated, this, [this, feq](int i) {
        if (!w_ || syncing_) return;
        if (w_->user_choose(feq, i + 1)) b_.wake();
        apply(feq);
      });
      return c;
    }
    case ControlType::Button: {
      auto* p = new QPushButton(this);
      // Without auto-default, only the model's default button takes the default role.
      p->setAutoDefault(false);
      QObject::connect(p, &QPushButton::clicked, this, [this, feq] {
        if (w_ && w_->user_press(feq)) b_.wake();
      });
      return p;
    }
    case ControlType::Line: {
      auto* f = new QFrame(this);
      f->setFrameShape(QFrame::HLine);
      f->setFrameShadow(QFrame::Sunken);
      return f;
    }
    case ControlType::List: return new ListView(b_, *w_, feq, this);
    case ControlType::Sheet: {
      auto* t = new QTabWidget(this);
      // The tab change is reported, then the shown tab is forced to the model's choice in case the
      // model refused it. syncing_ stops that correction from being reported again, and the
      // members are then shown for the resulting tab.
      QObject::connect(t, &QTabWidget::currentChanged, this, [this, feq, t](int i) {
        if (!w_ || syncing_ || i < 0) return;
        if (w_->user_choose(feq, i + 1)) b_.wake();
        syncing_ = true;
        int choice = w_->choice(feq);
        if (choice >= 1 && choice - 1 != t->currentIndex()) t->setCurrentIndex(choice - 1);
        syncing_ = false;
        apply_members(feq);
      });
      return t;
    }
    case ControlType::Tab: return nullptr;
  }
  return nullptr;
}

void WindowView::commit_text(int feq) {
  // The caller passes the feq of a Text control. Nothing is sent unless the document was modified
  // since the last commit.
  auto* t = static_cast<QPlainTextEdit*>(control(feq));
  if (!w_ || !t->document()->isModified()) return;
  t->document()->setModified(false);
  if (auto bytes = to_bytes(t->toPlainText()); bytes && w_->user_type(feq, *bytes)) b_.wake();
  apply(feq);
}

void WindowView::place(Slot& s, const ControlDef& d) {
  QWidget* wd = s.widget;
  QSize hint = wd->sizeHint();
  int x = d.at.x >= 0 ? b_.pixels_x(d.at.x) : 0;
  int y = d.at.y >= 0 ? b_.pixels_y(d.at.y) : 0;
  // An unset width is the control's size hint, except for an entry, which gets 4 units per picture
  // character plus 4: "@s20" gives 84 units.
  int width = d.at.width >= 0 ? b_.pixels_x(d.at.width)
              : d.type == ControlType::Entry ? b_.pixels_x(picture_chars(d.picture) * 4 + 4)
                                             : hint.width();
  int height = d.at.height >= 0 ? b_.pixels_y(d.at.height) : hint.height();
  if (d.type == ControlType::Line) {
    // A line is drawn from its corner across its width and height: one of no
    // height is a horizontal line there, one of no width a vertical one.
    auto* f = static_cast<QFrame*>(wd);
    // The line runs along the longer side; equal sides give a horizontal line.
    const bool across = height <= width;
    const QFrame::Shape shape = across ? QFrame::HLine : QFrame::VLine;
    if (f->frameShape() != shape) f->setFrameShape(shape);  // setting it repaints
    // A line thinner than 3 pixels is widened to 3 pixels and shifted back by one: height 0 at
    // y=50 becomes y=49 with height 3.
    if (across && height < 3) {
      y -= 1;
      height = 3;
    } else if (!across && width < 3) {
      x -= 1;
      width = 3;
    }
  }
  QRect r(x, y, width, height);
  // Geometry is set only when it changed, which avoids needless relayouts.
  if (wd->geometry() != r) wd->setGeometry(r);
}

// A control on a tab is visible only when it is not hidden, its tab is not hidden and is the
// current page, and its sheet is visible in turn. That check recurses for a sheet that itself sits
// on a tab.
bool WindowView::visible(int feq) const {
  const ControlDef& d = *w_->control(feq);
  if (d.hidden) return false;
  const Slot& s = controls_[static_cast<std::size_t>(feq - 1)];
  if (!s.tab) return true;
  const Slot& tab = controls_[static_cast<std::size_t>(s.tab - 1)];
  auto* sheet = static_cast<QTabWidget*>(control(tab.sheet));
  return !w_->control(s.tab)->hidden && sheet->currentIndex() == tab.tab_index && visible(tab.sheet);
}

void WindowView::apply_members(int sheet) {
  // Only visibility is refreshed here, for the controls on tabs of this sheet.
  for (int feq = 1; feq <= static_cast<int>(controls_.size()); ++feq) {
    const Slot& s = controls_[static_cast<std::size_t>(feq - 1)];
    if (s.tab && s.widget && controls_[static_cast<std::size_t>(s.tab - 1)].sheet == sheet) {
      s.widget->setVisible(visible(feq));
    }
  }
}
}  // namespace window

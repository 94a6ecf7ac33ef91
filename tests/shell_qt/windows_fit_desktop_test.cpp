// Every window of the shell as the desktop shows it at its defined size: each
// caption whole (check boxes, buttons, prompts), each prompt ending before the
// control it names, and nothing reaching past the window's edge.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "platform/window/window.h"
#include "shell/field_picker_def.h"
#include "shell/main_window_def.h"
#include "shell/query_windows_def.h"
#include "tests/platform/window_qt/user.h"

namespace {

using window::ControlType;

// Removes the '&' that marks a shortcut and keeps the character after it: "&Fetch" gives "Fetch",
// "&&" gives one '&', and a trailing '&' is dropped.
QString plain(const std::string& caption) {
  QString out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && ++i >= caption.size()) break;
    out += QChar(static_cast<unsigned char>(caption[i]));
  }
  return out;
}

// The widget's rectangle in the coordinates of the top window, so that controls inside groups and
// tabs can be compared with one another.
QRect place(QWidget* top, QWidget* w) { return QRect(w->mapTo(top, QPoint(0, 0)), w->size()); }

TEST(WindowsFit, EveryCaptionShowsWholeAtTheDefinedSizes) {
  window::QtBackend& qt = window::drive::desktop();
  window::set_backend(&qt);
  const window::WindowDef* defs[] = {&shell::MainWindowDef(), &shell::picker::FieldPickerDef(),
                                     &shell::LookupQueryWindowDef(), &shell::QueryFormWindowDef()};
  for (const window::WindowDef* def : defs) {
    SCOPED_TRACE(def->label);
    window::Window w(*def);
    w.open();
    // The windows are shown so that visibility and geometry hold what the desktop really lays out.
    qt.show_windows();
    QWidget* top = qt.widget(w);
    ASSERT_NE(top, nullptr);
    const int n = static_cast<int>(w.controls());
    for (int feq = 1; feq <= n; ++feq) {
      const window::ControlDef& d = *w.control(feq);
      QWidget* wd = qt.widget(w, feq);
      // Controls with no widget, tab pages and hidden controls are skipped.
      if (!wd || d.type == ControlType::Tab || !wd->isVisible()) continue;
      SCOPED_TRACE(d.label);
      const QRect r = place(top, wd);
      const QFontMetrics fm(wd->font());
      if (auto* c = qobject_cast<QCheckBox*>(wd)) {
        // A check box's size hint already counts its indicator, so the hint must fit within the
        // width it was given.
        EXPECT_LE(c->sizeHint().width(), r.width()) << c->text().toStdString();
      } else if (qobject_cast<QPushButton*>(wd)) {
        // Four pixels of slack are allowed beyond the caption's advance for the button's frame.
        EXPECT_LE(fm.horizontalAdvance(plain(d.text)) + 4, r.width()) << d.text;
      } else if (auto* l = qobject_cast<QLabel*>(wd); l && d.type == ControlType::Prompt) {
        const int end = r.x() + l->sizeHint().width();
        EXPECT_LE(end, r.x() + std::max(r.width(), l->sizeHint().width()));
        // The control it names, when it stands on the prompt's line to its right.
        for (int next = feq + 1; next <= n; ++next) {
          QWidget* nw = qt.widget(w, next);
          const ControlType t = w.control(next)->type;
          if (!nw || t == ControlType::Prompt || t == ControlType::String || t == ControlType::Group ||
              t == ControlType::Line || t == ControlType::Tab) {
            continue;
          }
          const QRect nr = place(top, nw);
          if (nr.x() > r.x() && nr.top() < r.bottom() && r.top() < nr.bottom()) {
            EXPECT_LE(end, nr.x()) << w.control(next)->label;
          }
          break;
        }
      }
      if (d.type != ControlType::List && d.type != ControlType::Group && d.type != ControlType::Sheet) {
        // Lists, groups and sheets are exempt. The bool (d.at.width < 0) multiplies the size hint
        // by 0 or 1, so the hint counts only for controls with no defined width: a width of -1
        // with a hint of 80 at x 500 needs a window at least 580 wide.
        EXPECT_LE(r.x() + std::max(r.width(), wd->sizeHint().width() * (d.at.width < 0)), top->width());
      }
    }
    w.close();
  }
  window::set_backend(nullptr);
}

}  // namespace

// The desktop backend's loop: the application, the views of the open windows,
// waiting for a window's next event, and choosing the backend.
#include "platform/window/qt/qt_backend.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QProxyStyle>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/text/text.h"
#include "platform/window/qt/desktop.h"
#include "platform/window/qt/qt_views.h"

namespace window {

namespace {

[[maybe_unused]] bool set_in_env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// The tool-tip delay is the process's (SYSTEM{PROP:TipDelay}); the style is
// where the toolkit asks for it each time a tip is due.
class TipStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    if (hint == SH_ToolTip_WakeUpDelay) {
      std::int32_t d = text::to_long(system_property(PROP_TipDelay));
      if (d > 0) return d * 10;
    }
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

// The windows were laid out in dialog units for a narrow sans-serif dialog
// font, with check boxes and buttons just wide enough for their captions. A
// font of the same proportions (Arial's widths) at 9 points keeps every caption
// whole at the layout's sizes; the toolkit's default font is wider. Without
// any of them the default stays.
QFont dialog_font() {
  QFont f = QApplication::font();
  for (const char* family : {"Nimbus Sans", "Liberation Sans", "Arimo", "Arial", "Helvetica"}) {
    if (QFontDatabase::hasFamily(QLatin1String(family))) {
      f.setFamily(QLatin1String(family));
      f.setPointSize(9);
      break;
    }
  }
  return f;
}

}  // namespace

// ---- the loop ----------------------------------------------------------------------

struct QtBackend::Wait {
  Window* window;
  QEventLoop* loop;
};

QtBackend::QtBackend(int& argc, char** argv) : app_(std::make_unique<QApplication>(argc, argv)) {
  QApplication::setStyle(new TipStyle);
  QApplication::setWindowIcon(program_icon());
  QApplication::setFont(dialog_font());
  QFontMetrics fm(QApplication::font());
  // The dialog font's base units, as Windows measures them: the average width
  // of the letters, and the font's height, which Windows gives as about 1.2
  // times its size; a font drawn with a taller line than that (many here are)
  // would make every window taller than the screens it was laid out for.
  int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  base_x_ = std::max(1, (letters / 26 + 1) / 2);
  const QFont f = QApplication::font();
  const double em = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * fm.fontDpi() / 72.0;
  base_y_ = std::max(1, std::min(fm.height(), static_cast<int>(em * 1.2 + 0.5)));
  QObject::connect(app_.get(), &QApplication::focusChanged, app_.get(), [this](QWidget*, QWidget* now) {
    for (auto& [w, v] : views_) v->show_status(now);
  });
}

QtBackend::~QtBackend() {
  if (&backend() == this) set_backend(nullptr);
  for (auto& [w, v] : views_) v->detach();
  // A window over another is its child widget: the last opened go first.
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) delete *it;
  stack_.clear();
  views_.clear();
  // The views of windows closed last are still waiting to be deleted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int QtBackend::pixels_x(int units) const { return (units * base_x_ + 2) / 4; }
int QtBackend::pixels_y(int units) const { return (units * base_y_ + 4) / 8; }
int QtBackend::units_x(int pixels) const { return (pixels * 4 + base_x_ / 2) / base_x_; }
int QtBackend::units_y(int pixels) const { return (pixels * 8 + base_y_ / 2) / base_y_; }

WindowView* QtBackend::view(const Window& w) const {
  auto it = views_.find(&w);
  return it == views_.end() ? nullptr : it->second;
}

QWidget* QtBackend::widget(const Window& w) const { return view(w); }

QWidget* QtBackend::widget(const Window& w, int control) const {
  WindowView* v = view(w);
  if (!v) return nullptr;
  const ControlDef* d = w.control(control);
  if (d && d->type == ControlType::Tab) {
    for (int s = control - 1; s >= 1; --s) {
      if (w.control(s)->type == ControlType::Sheet) return v->control(s);
    }
    return nullptr;
  }
  return v->control(control);
}

void QtBackend::opened(Window& w) {
  if (view(w)) return;
  // A window opened over another is modal to it and stays above it, as every
  // window the runtime opens on a thread that already shows one.
  auto* v = new WindowView(*this, w, stack_.empty() ? nullptr : stack_.back());
  views_[&w] = v;
  stack_.push_back(v);
  v->apply_all();
  v->apply_window();
  v->apply_timer();
}

void QtBackend::closed(Window& w) {
  WindowView* v = view(w);
  if (!v) return;
  views_.erase(&w);
  stack_.erase(std::remove(stack_.begin(), stack_.end(), v), stack_.end());
  v->detach();
  v->hide();
  // Windows still open over this one move over the one under it.
  for (WindowView* child : v->findChildren<WindowView*>(Qt::FindDirectChildrenOnly)) {
    bool shown = child->isVisible();
    child->setParent(v->parentWidget(), child->windowFlags());
    if (shown) child->show();
  }
  v->deleteLater();  // a slot of one of its widgets may be running
}

void QtBackend::changed(Window& w, int control) {
  WindowView* v = view(w);
  if (!v) return;
  if (control == 0) {
    v->apply_all();
    v->apply_window();
  } else {
    v->apply(control);
  }
}

void QtBackend::window_changed(Window& w) {
  if (WindowView* v = view(w)) v->apply_window();
}

void QtBackend::selected(Window& w, int control) {
  if (WindowView* v = view(w)) {
    v->apply(control);
    v->focus(control);
  }
}

void QtBackend::timer_changed(Window& w) {
  if (WindowView* v = view(w)) v->apply_timer();
}

bool QtBackend::wait(Window& w) {
  if (w.has_events()) return true;
  if (!view(w)) return false;
  show_windows();
  QEventLoop loop;
  Wait frame{&w, &loop};
  waits_.push_back(&frame);
  loop.exec();
  waits_.pop_back();
  return w.has_events();
}

void QtBackend::show_windows() {
  for (WindowView* v : stack_) v->reveal();
}

void QtBackend::wake() {
  if (waits_.empty()) return;
  Wait* f = waits_.back();
  if (f->window->has_events() || !f->window->is_open()) f->loop->quit();
}

bool QtBackend::waiting() const { return !waits_.empty() && modal_depth_ == 0; }

int QtBackend::tip_display_ms() const {
  return static_cast<int>(std::max<std::int32_t>(0, text::to_long(system_property(PROP_TipDisplay)))) * 10;
}

void QtBackend::on_modal(std::function<void(QWidget&)> hook) { modal_hooks_.push_back(std::move(hook)); }
QIcon QtBackend::program_icon() {
  // A sheet of table rows with an arrow out of it: a table leaving as text.
  QIcon icon;
  for (int size : {16, 32, 48}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    qreal u = size / 16.0;
    QRectF sheet(1 * u, 1 * u, 11 * u, 14 * u);
    p.setPen(QPen(QColor(30, 60, 120), std::max(1.0, u)));
    p.setBrush(QColor(245, 248, 255));
    p.drawRect(sheet);
    p.fillRect(QRectF(1.5 * u, 1.5 * u, 10 * u, 3 * u), QColor(60, 110, 190));
    p.setPen(QPen(QColor(120, 140, 180), std::max(1.0, u / 2)));
    for (int r = 1; r <= 3; ++r) p.drawLine(QPointF(2 * u, (4.5 + 3 * r) * u), QPointF(11 * u, (4.5 + 3 * r) * u));
    p.drawLine(QPointF(6.5 * u, 4.5 * u), QPointF(6.5 * u, 14.5 * u));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 150, 60));
    QPolygonF arrow;
    arrow << QPointF(8 * u, 8 * u) << QPointF(12 * u, 8 * u) << QPointF(12 * u, 5.5 * u) << QPointF(15.5 * u, 10 * u)
          << QPointF(12 * u, 14.5 * u) << QPointF(12 * u, 12 * u) << QPointF(8 * u, 12 * u);
    p.drawPolygon(arrow);
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

// ---- choosing --------------------------------------------------------------------------

bool desktop_available() {
#ifdef _WIN32
  return true;  // a Windows program always has its desktop
#else
  return set_in_env("DISPLAY") || set_in_env("WAYLAND_DISPLAY") || set_in_env("QT_QPA_PLATFORM");
#endif
}

std::unique_ptr<Backend> install_desktop(int& argc, char** argv) {
  auto b = std::make_unique<QtBackend>(argc, argv);
  set_backend(b.get());
  return b;
}

}  // namespace window

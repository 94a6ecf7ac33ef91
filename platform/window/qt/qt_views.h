// The widgets that show one window of the model on the desktop: the window
// with one widget per control (qt_controls.cpp) and the list, a table view over
// a model that reads the bound rows in place (qt_lists.cpp). Private to the
// desktop backend.
#pragma once

#include <QAbstractTableModel>
#include <QKeyEvent>
#include <QPoint>
#include <QSize>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/qt/qt_backend.h"
#include "platform/window/window.h"

class QStatusBar;

namespace window {

// The runtime's key codes: the virtual-key number, plus 0x100 for Shift, 0x200
// for Ctrl and 0x400 for Alt. 0 for a key the runtime has no code for.
int key_code(const QKeyEvent& e);
// A FORMAT or control alignment letter as the toolkit's alignment.
Qt::Alignment alignment(char a);

// Reads the bound rows through the window model as the view paints them. A few
// rows are kept as text while they are painted; nothing else is copied.
class ListModel final : public QAbstractTableModel {
 public:
  ListModel(Window& w, int feq, QObject* parent);
  void detach() { w_ = nullptr; }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : cols_; }

  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The rows or their texts may have changed (DISPLAY, a new FORMAT, a queue
  // that grew). Rows added or removed are told as such; of the cells on the
  // screen (rows and columns first to last, 0-based; none when first < 0) only
  // the rows whose texts changed are told, so that a list that grows repaints
  // nothing it already shows.
  void refresh(int first_row = -1, int last_row = -1, int first_column = 0, int last_column = -1);

  const ListColumn& column(int k) const { return w_->list_format(feq_).columns[static_cast<std::size_t>(k)]; }

 private:
  // The text of a cell. A row is read once for a band of columns around the
  // one asked for: the view paints row by row, a screenful of columns at a time.
  std::string cell(std::size_t r, int column) const;

  struct Band {
    std::size_t row;
    std::size_t first;  // column of cells[0]
    std::vector<std::string> cells;
  };
  // What the rows on the screen showed when last told: a fingerprint of each.
  std::map<int, std::size_t> shown_;
  int shown_first_column_ = -1, shown_last_column_ = -1;
  static constexpr std::size_t kCachedRows = 4;
  static constexpr std::size_t kBand = 64;
  Window* w_;
  int feq_;
  int rows_ = 0;
  int cols_ = 0;
  mutable std::vector<Band> cache_;
};

class ListView final : public QTableView {
 public:
  ListView(QtBackend& b, Window& w, int feq, QWidget* parent);
  void detach();
  ListModel& list_model() { return *model_; }
  // The model's rows changed: tells the view what it shows that changed.
  void refresh();

  // FORMAT: widths in dialog units, which columns the user may resize.
  void apply_format();

  // The highlighted row follows the model's choice.
  void apply_choice(int choice);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  // The right button's row is the one under the mouse when it comes up, as
  // MouseRightUp says; a menu it opens then takes no stray release.
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void doItemsLayout() override;

 private:
  QtBackend& b_;
  Window* w_;
  int feq_;
  ListModel* model_;
  bool appended_below_ = false;  // the rows added lie below the screen: nothing shown moves
};

class WindowView final : public QWidget {
 public:
  // `over`: the view of the window this one is opened over (none: the first).
  WindowView(QtBackend& b, Window& w, WindowView* over);

  Window* model() const { return w_; }
  QWidget* control(int feq) const;
  void detach();
  void apply_timer();
  void apply_window();
  // Shows the window if it is due to show (its loop waits for the first time).
  void reveal();
  void apply_all();
  void apply(int feq);
  void focus(int feq);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* obj, QEvent* ev) override;

 private:
  struct Slot {
    QWidget* widget = nullptr;
    int sheet = 0;       // a tab: its sheet
    int tab_index = 0;   // a tab: its place in the sheet
    int tab = 0;         // a control on a tab: that tab
    std::string applied_text;  // what the widget was last given from the model
  };

  // A character typed on a list goes to the model as the character itself
  // (KEYCHAR), not as the list's own search for a row.
  bool typed_on_list(int feq, const QKeyEvent& k);

  // Enter presses the window's default button; an entry keeps what was typed
  // in it first, and a multi-line text takes Enter as a new line.
  bool enter_on(QObject* obj, QEvent* ev, int feq);

 public:
  // The status bar shows the message of the control with the focus.
  void show_status(QWidget* now);

 private:
  void build();
  QWidget* make(int feq, const ControlDef& d);
  void commit_text(int feq);

  // AT() in dialog units; a part left to the control takes its natural size
  // (an entry: the width of its picture).
  void place(Slot& s, const ControlDef& d);
  bool visible(int feq) const;
  bool frame_known() const;
  void settle();

  // The controls on a sheet's tabs show while their tab is the current one.
  void apply_members(int sheet);

  QtBackend& b_;
  Window* w_;
  std::vector<Slot> controls_;
  QTimer timer_;
  Rect applied_{-2, -2, -2, -2};
  QSize applied_size_;
  QPoint applied_pos_;
  bool syncing_ = false;
  bool placing_ = false;     // the program's position awaits the window's frame
  bool settle_due_ = false;  // a position was given before the window showed
  bool show_due_ = false;
  bool shown_once_ = false;
  QStatusBar* status_ = nullptr;
  int status_height_ = 0;
};

}  // namespace window

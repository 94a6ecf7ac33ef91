// The lists of the desktop backend: the model that reads a list's bound rows
// as they are painted, and the table view that turns clicks and keys into the
// model's user_* operations.
#include "platform/window/qt/qt_views.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdint>

#include "platform/text/text.h"

namespace window {

namespace {

// Draws the right border of the columns whose FORMAT asks for one.
class BorderDelegate final : public QStyledItemDelegate {
 public:
  // The delegate holds a reference to the model; in ListView both have the view as parent.
  BorderDelegate(ListModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The base paint comes first, so the border is drawn over the cell's background and selection.
    QStyledItemDelegate::paint(p, option, index);
    // column() indexes the FORMAT's columns; the count check keeps an index past them from
    // reaching it.
    if (model_.columnCount({}) > index.column() && model_.column(index.column()).right_border) {
      // The pen is saved and restored, so the change does not carry into the painter's later
      // cells.
      p->save();
      p->setPen(option.palette.color(QPalette::Mid));
      p->drawLine(option.rect.topRight(), option.rect.bottomRight());
      p->restore();
    }
  }

 private:
  ListModel& model_;
};

}  // namespace

ListModel::ListModel(Window& w, int feq, QObject* parent) : QAbstractTableModel(parent), w_(&w), feq_(feq) {
  // Qt counts rows in an int, so a source with more rows shows only the first INT32_MAX.
  rows_ = static_cast<int>(std::min<std::size_t>(w.list_rows(feq), INT32_MAX));
  cols_ = static_cast<int>(w.list_format(feq).columns.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!w_ || !index.isValid()) return {};
  if (role == Qt::DisplayRole) {
    // Qt counts rows and columns from 0, the window from 1: view row 0, column 2 reads row 1,
    // column 3.
    std::string text = cell(static_cast<std::size_t>(index.row()) + 1, index.column() + 1);
    // A field's trailing blanks paint as nothing on Windows; here they would
    // make the view elide a short text in a narrow column.
    if (column(index.column()).align == 'L') return to_qstring(text::clip(text));
    return to_qstring(text);
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignment(column(index.column()).align));
  return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!w_ || orientation != Qt::Horizontal || section < 0 || section >= cols_) return {};
  if (role == Qt::DisplayRole) return to_qstring(column(section).heading);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignment(column(section).heading_align));
  return {};
}

void ListModel::refresh(int first_row, int last_row, int first_column, int last_column) {
  if (!w_) return;
  // Dropping the kept bands first makes any later paint read the bound rows afresh.
  cache_.clear();
  int rows = static_cast<int>(std::min<std::size_t>(w_->list_rows(feq_), INT32_MAX));
  int cols = static_cast<int>(w_->list_format(feq_).columns.size());
  // A changed column count cannot be told as inserted or removed rows, so the model is reset. The
  // fingerprints, taken over the old columns, are dropped.
  if (cols != cols_) {
    beginResetModel();
    rows_ = rows;
    cols_ = cols;
    endResetModel();
    shown_.clear();
    return;
  }
  // Rows gained or lost are told at the end: 10 rows becoming 14 inserts rows 10 to 13, so the
  // rows already shown keep their place and selection.
  if (rows > rows_) {
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  } else if (rows < rows_) {
    beginRemoveRows({}, rows, rows_ - 1);
    rows_ = rows;
    endRemoveRows();
  }
  // With no cells, there is nothing to fingerprint and no valid index to tell.
  if (rows_ == 0 || cols_ == 0) {
    shown_.clear();
    return;
  }
  if (first_row < 0) {
    // Nothing known of what the screen shows: every row may have changed.
    shown_.clear();
    Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
    return;
  }
  // A last row of -1 means to the end: first 0 with 30 rows covers rows 0 to 29. If first_row is
  // past the rows, the loop runs no rows and every fingerprint is forgotten.
  last_row = last_row < 0 ? rows_ - 1 : std::min(last_row, rows_ - 1);
  first_column = std::clamp(first_column, 0, cols_ - 1);
  last_column = last_column < 0 ? cols_ - 1 : std::clamp(last_column, first_column, cols_ - 1);
  // Fingerprints taken over other columns say nothing of these.
  if (first_column != shown_first_column_ || last_column != shown_last_column_) shown_.clear();
  shown_first_column_ = first_column;
  shown_last_column_ = last_column;
  // Only rows now on the screen are kept, so a row scrolled off is forgotten and told again when
  // it comes back.
  std::map<int, std::size_t> now;
  for (int r = first_row; r <= last_row; ++r) {
    std::string joined;
    for (const std::string& c : w_->list_cells(feq_, static_cast<std::size_t>(r) + 1,
                                               static_cast<std::size_t>(first_column) + 1,
                                               static_cast<std::size_t>(last_column) + 1)) {
      joined += c;
      // The separator keeps ["ab","c"] and ["a","bc"] from joining to the same text.
      joined += '\x1f';
    }
    const std::size_t print = std::hash<std::string>{}(joined);
    auto was = shown_.find(r);
    if (was == shown_.end() || was->second != print) {
      // The whole row is told, across every column, not only the columns fingerprinted.
      Q_EMIT dataChanged(index(r, 0), index(r, cols_ - 1));
    }
    now.emplace(r, print);
  }
  shown_ = std::move(now);
}

std::string ListModel::cell(std::size_t r, int column) const {
  std::size_t k = static_cast<std::size_t>(column);
  for (const Band& b : cache_) {
    // At most kCachedRows bands are scanned.
    if (b.row == r && k >= b.first && k < b.first + b.cells.size()) return b.cells[k - b.first];
  }
  // When full, the oldest band is dropped, however recently it was read.
  if (cache_.size() == kCachedRows) cache_.erase(cache_.begin());
  // The band starts a quarter band to the left of the column asked for. Column 40 reads columns 24
  // to 87; columns 1 to 16 read from column 1.
  std::size_t first = k > kBand / 4 ? k - kBand / 4 : 1;
  cache_.push_back({r, first, w_->list_cells(feq_, r, first, first + kBand - 1)});
  const Band& b = cache_.back();
  // list_cells may return fewer cells than asked for, or none, so a column past those read gives
  // an empty text.
  return k - b.first < b.cells.size() ? b.cells[k - b.first] : std::string();
}
ListView::ListView(QtBackend& b, Window& w, int feq, QWidget* parent) : QTableView(parent), b_(b), w_(&w), feq_(feq) {
  model_ = new ListModel(w, feq, this);
  setModel(model_);
  setItemDelegate(new BorderDelegate(*model_, this));
  setShowGrid(false);
  // Opaque: a change of the scroll bars or the rows' count repaints the list's
  // frame, never the window beneath it.
  setAutoFillBackground(true);
  // Rows change only through the model's choice and the user_* calls below; the view never edits a
  // cell.
  setSelectionBehavior(SelectRows);
  setSelectionMode(SingleSelection);
  setEditTriggers(NoEditTriggers);
  setWordWrap(false);
  setHorizontalScrollMode(ScrollPerPixel);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Every row has the same fixed height: one line of the font plus 2 pixels.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsMovable(false);
}

void ListView::refresh() {
  // A hidden list has no screen to compare with, so every row is told changed.
  if (!isVisible()) {
    model_->refresh();
    return;
  }
  const QRect area = viewport()->rect();
  // rowAt gives -1 past the last row. A last of -1 then means the rows stop short of the bottom,
  // and the model reads to the end.
  int first = rowAt(area.top());
  int last = rowAt(area.bottom());
  int left = columnAt(area.left());
  int right = columnAt(area.right());
  if (first < 0) first = 0;
  // Rows added below a full screen change nothing it shows but the scroll bar:
  // the view is spared its repaint of every cell.
  const bool full = last >= 0;
  const int before = model_->rowCount({});
  model_->refresh(first, last, std::max(left, 0), right);
  // Set only when rows were added while the screen was full; the next doItemsLayout consumes it.
  if (full && model_->rowCount({}) > before && model_->columnCount({}) > 0) appended_below_ = true;
}

void ListView::doItemsLayout() {
  if (appended_below_) {
    appended_below_ = false;
    // Only the scroll bars and headers are brought up to date, and only once; the next layout is a
    // full one.
    updateGeometries();
    return;
  }
  QTableView::doItemsLayout();
}

void ListView::detach() {
  // Both the view and its model forget the window, so events and paints stop reaching it.
  w_ = nullptr;
  model_->detach();
}

void ListView::apply_format() {
  if (!w_) return;
  const ListFormat& f = w_->list_format(feq_);
  QHeaderView* h = horizontalHeader();
  bool headings = false;
  for (std::size_t k = 0; k < f.columns.size(); ++k) {
    const ListColumn& c = f.columns[k];
    int section = static_cast<int>(k);
    h->setSectionResizeMode(section, c.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    // FORMAT widths are in dialog units and become pixels through the backend, at least 1 wide.
    h->resizeSection(section, std::max(1, b_.pixels_x(c.width)));
    headings = headings || !c.heading.empty();
  }
  // The header shows only when some column has a heading.
  h->setVisible(headings);
}

void ListView::apply_choice(int choice) {
  QModelIndex cur = currentIndex();
  // A choice counts from 1; 0 or a choice past the rows clears the selection.
  if (choice < 1 || choice > model_->rowCount({})) {
    if (cur.isValid()) clearSelection();
    return;
  }
  // Nothing is done when the row is already current and selected, so the view does not scroll
  // again.
  if (cur.isValid() && cur.row() == choice - 1 && selectionModel()->isRowSelected(cur.row(), {})) return;
  // The current column is kept, so choosing a row does not scroll the list sideways.
  QModelIndex i = model_->index(choice - 1, cur.isValid() ? cur.column() : 0);
  selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(i);
}

void ListView::mousePressEvent(QMouseEvent* e) {
  // The cell is taken before the base handler runs, so it is the one under the pointer when
  // pressed, whatever the handler does next.
  QModelIndex i = indexAt(e->position().toPoint());
  QTableView::mousePressEvent(e);
  if (w_ && i.isValid() && e->button() == Qt::LeftButton) {
    w_->user_click(feq_, static_cast<std::size_t>(i.row()) + 1, i.column() + 1);
    b_.wake();
  }
}

void ListView::mouseReleaseEvent(QMouseEvent* e) {
  QModelIndex i = indexAt(e->position().toPoint());
  QTableView::mouseReleaseEvent(e);
  if (w_ && i.isValid() && e->button() == Qt::RightButton) {
    // The backend is woken only when the window took the click.
    if (w_->user_right_click(feq_, static_cast<std::size_t>(i.row()) + 1, i.column() + 1)) b_.wake();
  }
}

void ListView::mouseDoubleClickEvent(QMouseEvent* e) {
  QModelIndex i = indexAt(e->position().toPoint());
  QTableView::mouseDoubleClickEvent(e);
  if (w_ && i.isValid() && e->button() == Qt::LeftButton) {
    w_->user_click(feq_, static_cast<std::size_t>(i.row()) + 1, i.column() + 1, true);
    b_.wake();
  }
}

void ListView::keyPressEvent(QKeyEvent* e) {
  int before = currentIndex().isValid() ? currentIndex().row() : -1;
  if ((e->key() == Qt::Key_Home || e->key() == Qt::Key_End) && !(e->modifiers() & Qt::ControlModifier)) {
    // Home and End go to the first and last row of a list, not of a row.
    QKeyEvent rows(e->type(), e->key(), e->modifiers() | Qt::ControlModifier, e->text());
    QTableView::keyPressEvent(&rows);
  } else {
    QTableView::keyPressEvent(e);
  }
  int after = currentIndex().isValid() ? currentIndex().row() : -1;
  // The window hears of a key only when it moved the current row: Home pressed on row 7 moves to
  // view row 0 and reports row 1.
  if (w_ && after >= 0 && after != before) {
    w_->user_highlight(feq_, static_cast<std::size_t>(after) + 1, key_code(*e));
    b_.wake();
  }
}
}  // namespace window

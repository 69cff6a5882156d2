/*
 * Implements the browse lists as table views that never move their own selection. Mouse presses,
 * arrow and page keys and typed letters all become rowPressed, and only showSelectedRow, driven
 * from outside, changes which row is chosen. keyboardSearch keeps the typed letters and a timer
 * across calls, and reads the chosen row back through selectedRow to know where to start.
 */
#include "browser/ui/browselistview.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

#include "browser/ui/checkcelldelegate.h"

BrowseListView::BrowseListView(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setItemDelegate(new CheckCellDelegate(this));
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setSectionsMovable(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows are fixed at one text line plus 4 pixels; the last column is stretched to the view's
  // width, so the horizontal scroll bar is kept off.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void BrowseListView::showSelectedRow(int row) {
  QItemSelectionModel* selection = selectionModel();
  if (!selection || !model()) return;
  // A row out of range, such as -1, clears the selection rather than leaving the old row shown.
  if (row < 0 || row >= model()->rowCount()) {
    selection->clear();
    return;
  }
  // The index is taken in the last column, the one keyboardSearch reads; the Rows flag selects the
  // whole row anyway.
  const QModelIndex index = model()->index(row, model()->columnCount() - 1);
  selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void BrowseListView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint pos = event->position().toPoint();
  const int row = rowAt(pos.y());
  // The flag is true only when a check column is set and the press lands on a row inside that
  // column; a press below the rows reports -1 with false.
  emit rowPressed(row, checkColumn_ >= 0 && row >= 0 && columnAt(pos.x()) == checkColumn_);
  event->accept();
}

// A double click is reported as one more press, so every click of it reaches the browser.
void BrowseListView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

// Dragging and releasing change nothing: the selection is set only through the browser.
void BrowseListView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void BrowseListView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void BrowseListView::keyPressEvent(QKeyEvent* event) {
  CursorAction action;
  switch (event->key()) {
    case Qt::Key_Up:
      action = MoveUp;
      break;
    case Qt::Key_Down:
      action = MoveDown;
      break;
    case Qt::Key_PageUp:
      action = MovePageUp;
      break;
    case Qt::Key_PageDown:
      action = MovePageDown;
      break;
    case Qt::Key_Home:
      action = MoveHome;
      break;
    case Qt::Key_End:
      action = MoveEnd;
      break;
    default:
      // Printable text without Control, Alt or Meta starts a search; every other key goes to
      // QWidget, skipping QTableView's handling so it cannot move the selection.
      if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
          !event->text().isEmpty() && event->text().at(0).isPrint()) {
        event->accept();
        keyboardSearch(event->text());
        return;
      }
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
  // moveCursor only computes the target; the current row stays until the browser answers through
  // showSelectedRow, and a key that leads to the same row emits nothing.
  const QModelIndex target = moveCursor(action, event->modifiers());
  if (target.isValid() && target.row() != currentIndex().row()) emit rowPressed(target.row(), false);
}

int BrowseListView::selectedRow() const {
  const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
  // With single selection there is at most one selected row; none gives -1.
  return rows.isEmpty() ? -1 : rows.first().row();
}

void BrowseListView::keyboardSearch(const QString& search) {
  if (!model() || search.isEmpty()) return;
  const int rows = model()->rowCount();
  if (rows == 0) return;
  // A pause longer than the keyboard input interval starts a new search.
  if (!sinceTyped_.isValid() || sinceTyped_.elapsed() > QApplication::keyboardInputInterval()) typed_.clear();
  sinceTyped_.restart();
  typed_ += search;

  // Typing "a" three times gives "aaa", all equal to the first letter, so the prefix stays "a";
  // typing "ab" keeps "ab" as the prefix.
  const bool oneLetterAgain = typed_.count(typed_.at(0)) == typed_.size();
  const QString prefix = oneLetterAgain ? typed_.left(1) : typed_;
  const int chosen = selectedRow();
  // A new first letter, or the same one again, looks past the chosen row; more letters refine the
  // chosen row's own match.
  const int start = oneLetterAgain ? chosen + 1 : std::max(chosen, 0);
  const int textColumn = model()->columnCount() - 1;
  // The search wraps from the last row to the first and visits each row once, comparing trimmed
  // text; with no match nothing is emitted.
  for (int k = 0; k < rows; ++k) {
    const int row = (start + k) % rows;
    const QString text = model()->index(row, textColumn).data(Qt::DisplayRole).toString().trimmed();
    if (text.startsWith(prefix, Qt::CaseInsensitive)) {
      // A match on the row already chosen emits nothing.
      if (row != chosen) emit rowPressed(row, false);
      return;
    }
  }
}

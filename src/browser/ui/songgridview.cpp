#include "browser/ui/songgridview.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

#include "browser/songgridmodel.h"
#include "browser/ui/checkcelldelegate.h"

SongGridView::SongGridView(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setItemDelegate(new CheckCellDelegate(this));
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  QHeaderView* header = horizontalHeader();
  header->setSectionsMovable(false);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(-1, Qt::DescendingOrder);
  header->setHighlightSections(false);
  header->setContextMenuPolicy(Qt::PreventContextMenu);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setMinimumSectionSize(10);
}

void SongGridView::setSongGrid(SongGridModel* grid) {
  if (grid_) disconnect(grid_, nullptr, this, nullptr);
  grid_ = grid;
  setModel(grid);
  if (!grid) return;

  QHeaderView* header = horizontalHeader();
  const QList<int> order = SongGridModel::columnsByPosition();
  for (int visual = 0; visual < order.size(); ++visual)
    header->moveSection(header->visualIndex(order.at(visual)), visual);
  for (int column = 0; column < SongGridModel::ColumnCount; ++column) {
    const SongGridModel::ColumnSpec& spec = SongGridModel::columnSpec(column);
    header->resizeSection(column, spec.width);
    setColumnHidden(column, !spec.shown);
  }

  connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
    grid_->headerClicked(column);
    // The header flips its arrow on every click, also on columns that do not sort; the model says
    // where it belongs.
    syncSortIndicator();
  });
  connect(grid, &SongGridModel::sortIndicatorChanged, this, &SongGridView::syncSortIndicator);
  connect(grid, &QAbstractItemModel::modelReset, this, &SongGridView::syncSortIndicator);
  syncSortIndicator();
}

int SongGridView::selectedRow() const {
  if (!selectionModel()) return -1;
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void SongGridView::syncSortIndicator() {
  if (!grid_) return;
  horizontalHeader()->setSortIndicator(grid_->sortColumn(), grid_->sortOrder());
}

void SongGridView::mousePressEvent(QMouseEvent* event) {
  QTableView::mousePressEvent(event);
  const QPoint pos = event->position().toPoint();
  const int row = rowAt(pos.y());
  emit mouseDown(event->button(), row, row < 0 ? -1 : columnAt(pos.x()));
}

void SongGridView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void SongGridView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    emit spacePressed();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

bool SongGridView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) + 2 * margin > columnWidth(index.column()))
    QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
  else
    QToolTip::hideText();
  return true;
}

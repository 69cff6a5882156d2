/*
 * A table view of songs over a SongGridModel: the constructor fixes its look, and setSongGrid
 * orders, hides and sizes the columns from the model's static column specs and ties the header's
 * sort arrow to the model's sort state. Column widths and row height are computed again whenever
 * the font or style changes. Mouse presses and the Space key leave the view only as signals, and a
 * tool tip appears only for a cell whose text does not fit its column.
 */
#include "browser/ui/songgridview.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

#include "browser/songgridmodel.h"
#include "browser/ui/checkcelldelegate.h"
#include "core/datetimetext.h"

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
  // Row height is the font's line height plus 6 pixels, fixed for every row.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kRowPadding);
  QHeaderView* header = horizontalHeader();
  header->setSectionsMovable(false);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  // Column -1 shows no arrow until syncSortIndicator sets the model's choice.
  header->setSortIndicator(-1, Qt::DescendingOrder);
  header->setHighlightSections(false);
  header->setContextMenuPolicy(Qt::PreventContextMenu);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setMinimumSectionSize(10);
}

void SongGridView::setSongGrid(SongGridModel* grid) {
  // Drops every connection the previous model made to this view before the new one is set.
  if (grid_) disconnect(grid_, nullptr, this, nullptr);
  grid_ = grid;
  setModel(grid);
  if (!grid) return;

  QHeaderView* header = horizontalHeader();
  const QList<int> order = SongGridModel::columnsByPosition();
  for (int visual = 0; visual < order.size(); ++visual)
    header->moveSection(header->visualIndex(order.at(visual)), visual);
  for (int column = 0; column < SongGridModel::ColumnCount; ++column)
    setColumnHidden(column, !SongGridModel::columnSpec(column).shown);
  fitColumnWidths();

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

double SongGridView::fontScale() const {
  // The widths were chosen for an average character 6 pixels wide, which is what the classic
  // 8-point dialog fonts measure; the average is taken over the letters, as those fonts' own
  // metrics are.
  static const QString kLetters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // Average advance of the 52 letters; 364 pixels for them gives 7, a scale of 7 / 6 ≈ 1.17, so a
  // listed width of 60 becomes 70.
  const double average = QFontMetricsF(font()).horizontalAdvance(kLetters) / kLetters.size();
  return average / kReferenceCharWidth;
}

int SongGridView::columnWidthFor(int column) const {
  const SongGridModel::ColumnSpec& spec = SongGridModel::columnSpec(column);
  int width = qRound(spec.width * fontScale());
  // Whatever the font, the caption with its sort arrow fits, and a date with its time does.
  width = std::max(width, horizontalHeader()->sectionSizeHint(column));
  if (spec.kind == SongGridModel::CellKind::Date) {
    // The margin Qt leaves on each side of a cell's text, plus one pixel.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    width = std::max(width, fontMetrics().horizontalAdvance(widestDateText()) + 2 * margin + kCellSlack);
  }
  return width;
}

QString SongGridView::widestDateText() {
  // Dates are shown as the locale's short date with a four-digit year, a blank and the long time.
  // Digits are equally wide in the usual fonts, so a two-digit day, month and hour stand for all.
  const QLocale locale;
  QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
  // A two-digit year is widened, e.g. "M/d/yy" becomes "M/d/yyyy"; a format already with "yyyy" is
  // kept.
  if (!dateFormat.contains(QLatin1String("yyyy"))) dateFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  const QDate date(2000, 12, 28);
  const QTime time(22, 58, 58);
  return locale.toString(date, dateFormat) + QLatin1Char(' ') +
         locale.toString(time, longTimeFormatWithoutZone(locale));
}

void SongGridView::fitColumnWidths() {
  // Without a model there are no columns to size.
  if (!grid_) return;
  QHeaderView* header = horizontalHeader();
  for (int column = 0; column < SongGridModel::ColumnCount; ++column)
    header->resizeSection(column, columnWidthFor(column));
}

void SongGridView::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  // A new font or style changes both row height and every column's width, so both are set again.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kRowPadding);
    fitColumnWidths();
  }
}

int SongGridView::selectedRow() const {
  // No selection model exists before a model is set; that counts as no selection.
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
  // Pressing below the last row gives row -1 and then column -1, even over a column.
  emit mouseDown(event->button(), row, row < 0 ? -1 : columnAt(pos.x()));
}

// The second press of a double click is handled as a press, so mouseDown is emitted for it too.
void SongGridView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void SongGridView::keyPressEvent(QKeyEvent* event) {
  // Only a bare Space is taken; Shift+Space and other keys go to QTableView's own handling.
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    emit spacePressed();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

bool SongGridView::viewportEvent(QEvent* event) {
  // Tool tip events are handled here and always consumed; every other event goes to QTableView.
  if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  // A tip shows only when the text plus both margins is wider than the column: 120 pixels of text
  // with 3-pixel margins needs 126, more than a 110-pixel column; the tip is bound to the cell's
  // rectangle.
  if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) + 2 * margin > columnWidth(index.column()))
    QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
  else
    QToolTip::hideText();
  return true;
}

/*
 * Paints cells holding only a check box by drawing the cell background without its indicator, then
 * the box alone at the cell's centre. editorEvent always returns false, so no click or key can
 * toggle a box through the delegate.
 */
#include "browser/ui/checkcelldelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

void CheckCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // Cells with text, or without a check indicator, are painted the standard way.
  if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator) || !opt.text.isEmpty()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();

  // The style puts the box at the cell's left edge; measure it there and move it to the middle.
  QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
  box.moveCenter(opt.rect.center());

  QStyleOptionViewItem background = opt;
  background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

  QStyleOptionViewItem check = opt;
  check.rect = box;
  // The focus frame is kept off the box; Qt::Checked draws as on and any other state, partial
  // included, as off.
  check.state &= ~QStyle::State_HasFocus;
  check.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
  style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
}

bool CheckCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
  (void)event;
  (void)model;
  (void)option;
  (void)index;
  return false;
}

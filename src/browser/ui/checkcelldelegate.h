#pragma once
// Paints check-box cells with the box centred, and never changes a box itself: marks change only
// through the page's click and key handlers, so the box and the song's mark cannot disagree.

#include <QStyledItemDelegate>

class CheckCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

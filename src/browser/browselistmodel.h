#pragma once
// One of the three browse lists (genre, artist, album): a single text column whose first row is the
// All row and whose other rows are the distinct values of one song field. The rows are a list of
// texts handed over whole; the model only shows them.

#include <QAbstractTableModel>
#include <QStringList>

#include "core/catalogue.h"

class BrowseListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum class Kind { Genre, Artist, Album };
  enum Column : int { col_browse, ColumnCount };

  BrowseListModel(Kind kind, const Catalogue& catalogue, QObject* parent = nullptr);

  Kind kind() const { return kind_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Replaces all rows in one step. Entry 0 is the All row's text, the others are field values; an
  // empty value is shown as the unknown caption.
  void setValues(const QStringList& values);
  void clear();
  const QStringList& values() const { return values_; }

  // What row shows; empty for a row that does not exist.
  QString rowText(int row) const;
  // "All (%u Genres)" and its siblings with count filled in.
  QString allRowText(qsizetype count) const;
  // The row shown for songs without a value in this field.
  const QString& unknownCaption() const;

  // The row the list's view is to show selected; -1 when the list is empty. Each call announces the
  // row again, because a refill or a click may have moved the view's own selection elsewhere.
  int selectedRow() const { return selectedRow_; }
  void setSelectedRow(int row);

 signals:
  void selectedRowChanged(int row);

 private:
  Kind kind_;
  const Catalogue& catalogue_;
  QStringList values_;
  int selectedRow_ = -1;
};

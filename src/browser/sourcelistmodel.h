#pragma once
// The source list: "Library" first, then one row per playlist, each with a check box that marks the
// playlist for copying. Row k stands for entry k of the playlist table; the boxes are read from and
// written to the entries' ToCopy, so box and mark always agree.
//
// The box is not toggled by the view: a click on it goes through the browser, which first switches
// the song grid to that row and then hands the row to the check marks (which may ask a question
// before anything else changes).

#include <QAbstractTableModel>
#include <QStringList>

#include "core/songmodel.h"

class Catalogue;

class SourceListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column : int { col_chk_copy, col_source, ColumnCount };
  // Width of the check box column in pixels; the source column fills the rest of the list.
  static constexpr int kCheckColumnWidth = 20;

  // playlists is the table the rows stand for; it must outlive the model.
  SourceListModel(PlaylistTable& playlists, const Catalogue& catalogue, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Sets ToCopy of the row's playlist entry from a check state in the box column.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // After a load: one row per playlist entry (at least one), "Library" first and the names of the
  // other entries after it in table order.
  void BuildSourceList();
  // No rows, as before the first load and at the start of every load.
  void clear();

  // The source column's text of row; empty for a row that does not exist.
  QString rowText(int row) const;
  // ToCopy of the row's entry; false for a row without an entry.
  bool playlistMark(int row) const;

  int selectedRow() const { return selectedRow_; }
  // Announced every time, see BrowseListModel::setSelectedRow.
  void setSelectedRow(int row);

 public slots:
  // Marks of playlist entries were changed elsewhere: repaint every box.
  void playlistMarksChanged();

 signals:
  void selectedRowChanged(int row);

 private:
  PlaylistTable& playlists_;
  const Catalogue& catalogue_;
  QStringList texts_;
  int selectedRow_ = -1;
};

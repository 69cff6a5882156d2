#pragma once
// The song grid: one view of the song table, one row per entry of a list of source indexes. Cells
// are computed from the songs when a view asks for them, so there is no object per cell and the
// check boxes always show the songs' own marks. Sorting reorders the list of source indexes only,
// which keeps every row tied to its song whatever the order.

#include <QAbstractTableModel>
#include <QAnyStringView>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <array>
#include <vector>

#include "core/catalogue.h"
#include "core/songmodel.h"

class SongGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The columns in the order they are created; this order is each column's index.
  enum Column : int {
    col_Inc_Nr,
    col_chk_copy,
    col_chk_copied,
    col_str_title,
    col_str_artist,
    col_str_album,
    col_str_tracknr,
    col_str_length,
    col_str_composer,
    col_str_year,
    col_str_genre,
    col_str_comment,
    col_str_filename,
    col_str_mb,
    col_str_bitrate,
    col_str_filetype,
    col_str_samplerate,
    col_str_cdnr,
    col_int_playcount,
    col_str_grouping,
    col_str_lastplayed,
    col_str_lastmodified,
    col_str_added,
    col_str_bpm,
    col_str_partcompilation,
    col_str_soundformat,
    col_str_channel,
    col_str_idtagver,
    col_str_encoder,
    col_str_volume,
    col_str_equalizer,
    col_rate_myrating,
    col_str_startat,
    col_str_stopat,
    col_int_sourceindex,
    ColumnCount
  };

  enum class CellKind { RowNumber, CheckBox, Text, Number, Date };
  enum class SortKind { None, Text, Numeric, Boolean, Date };

  struct ColumnSpec {
    QLatin1StringView name;
    Msg caption;
    CellKind kind;
    SortKind sort;
    int width;  // pixels at the grid's default font
    Qt::Alignment alignment;
    int position;  // place from the left among all columns, hidden ones included
    bool shown;
  };

  // Width the row-number column returns to when reset.
  static constexpr int kRowNumberDefaultWidth = 30;

  static const ColumnSpec& columnSpec(int column);
  // Case-insensitive; -1 for a name that is no column.
  static int columnIndex(QAnyStringView name);
  // Column indexes from left to right by their position; hidden columns included.
  static QList<int> columnsByPosition();

  // songs is the table the rows point into; it must outlive the model. The catalogue gives the
  // header captions whenever the view asks, so a catalogue loaded later still shows.
  SongGridModel(SongTable& songs, const Catalogue& catalogue, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Only the Copy column's check state can be set; it sets the song's ToCopy. The status totals are
  // the caller's to update.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  // Sorts the rows by column in order and remembers order as that column's direction. Columns that
  // do not sort are ignored.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // Fills ---------------------------------------------------------------------------------------
  // All songs in table order, or with checkedOnly the songs with ToCopy set, in table order.
  void FillSongGrid(bool checkedOnly);
  // One row per entry; the same song may be listed more than once. Entries that name no song of
  // the table are left out. With a sort column the rows are sorted by it in its current direction,
  // entries of equal keys in the list's order; without one they keep the list's order.
  void setRows(QList<qint32> sourceIndexes);
  void clear();
  // The source index of every row, top to bottom.
  const QList<qint32>& rows() const { return rows_; }

  // Row access ----------------------------------------------------------------------------------
  SongTable& songs() { return songs_; }
  const SongTable& songs() const { return songs_; }
  // The source index of row, or -1 when there is no such row (or it no longer names a song).
  qint32 sourceIndex(int row) const;
  // What the cell of row shows as text; empty for a row that does not exist, for a column without
  // data and for the check boxes (read those with copyMark and copiedMark).
  QString cellText(int row, int column) const;
  QString cellText(int row, QAnyStringView columnName) const;
  bool copyMark(int row) const;
  bool copiedMark(int row) const;
  // Set the row's song's ToCopy or Copied flag and repaint every row that shows the song.
  void setCopyMark(int row, bool value);
  void setCopiedMark(int row, bool value);
  // Sets ToCopy of the song of every row, in one repaint.
  void setCopyMarkOfAllRows(bool value);
  // Sets ToCopy of the song of every row whose text in column equals text exactly (code units,
  // case-sensitive; empty equals empty). column must be one of the song text columns.
  void setCopyMarkWhere(int column, const QString& text, bool value);
  // The song flags were changed behind the grid's back (a copy run, a comparison): repaint the two
  // check columns.
  void marksChangedExternally();

  // Sorting -------------------------------------------------------------------------------------
  // A click on a column header: a sortable column that is not the sort column becomes it and sorts
  // in its own direction (descending until reversed once); a click on the sort column reverses it.
  void headerClicked(int column);
  // -1 until the user first sorts; from then on every fill is sorted by it.
  int sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const;
  // The direction the column sorts in when it next becomes the sort column.
  Qt::SortOrder columnDirection(int column) const;

 signals:
  // The header's sort indicator should change; column is -1 when the rows are unsorted.
  void sortIndicatorChanged(int column, Qt::SortOrder order);

 private:
  const TSingleSongInfo* songOfRow(int row) const;
  // The current rows' positions in the order column sorts them in; a stable sort.
  std::vector<int> sortedPositions(int column, Qt::SortOrder order) const;
  // Repaints the check cell of row, or the whole column when a song may be listed twice.
  void emitMarkChanged(int row, int column);
  void setSortColumn(int column);

  SongTable& songs_;
  const Catalogue& catalogue_;
  QList<qint32> rows_;
  // Whether some song is listed in more than one row (a playlist naming it twice), so that a mark
  // change must repaint the song's other rows as well.
  bool repeatedSongs_ = false;
  int sortColumn_ = -1;
  std::array<Qt::SortOrder, ColumnCount> directions_;
};

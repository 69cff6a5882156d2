/*
 * Presents the shared song table as a Qt table model whose rows are source indexes into it. The
 * grid can therefore show any subset in any order, and the same song in several rows, while the
 * check marks live in the songs themselves. kColumns describes each column: its cell kind decides
 * how data() shows it and its sort kind how sortedPositions orders it. Number cells are parsed
 * from text, and date cells are read through DateTextParser. setRows, used by FillSongGrid and the
 * search, replaces the rows inside a model reset and reapplies the last user sort; sort reorders
 * in place within a layout change and moves the persistent indexes.
 */
#include "browser/songgridmodel.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "browser/datetextparser.h"

namespace {

using Kind = SongGridModel::CellKind;
using Sort = SongGridModel::SortKind;
constexpr Qt::Alignment kLeft = Qt::AlignLeft;
constexpr Qt::Alignment kRight = Qt::AlignRight;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter;

// Indexed by SongGridModel::Column.
const SongGridModel::ColumnSpec kColumns[SongGridModel::ColumnCount] = {
    {QLatin1StringView("col_Inc_Nr"), Msg::ColNr, Kind::RowNumber, Sort::None, 35, kRight, 0, true},
    {QLatin1StringView("col_chk_copy"), Msg::ColCopy, Kind::CheckBox, Sort::Boolean, 45, kCentre, 1, true},
    {QLatin1StringView("col_chk_copied"), Msg::ColCopied, Kind::CheckBox, Sort::Boolean, 60, kCentre, 2, true},
    {QLatin1StringView("col_str_title"), Msg::ColSongName, Kind::Text, Sort::Text, 150, kLeft, 3, true},
    {QLatin1StringView("col_str_artist"), Msg::ColArtist, Kind::Text, Sort::Text, 150, kLeft, 4, true},
    {QLatin1StringView("col_str_album"), Msg::ColAlbum, Kind::Text, Sort::Text, 150, kLeft, 5, true},
    {QLatin1StringView("col_str_tracknr"), Msg::ColTrack, Kind::Text, Sort::Numeric, 50, kRight, 9, true},
    {QLatin1StringView("col_str_length"), Msg::ColLength, Kind::Text, Sort::Text, 50, kRight, 10, true},
    {QLatin1StringView("col_str_composer"), Msg::ColComposer, Kind::Text, Sort::Text, 120, kLeft, 11, true},
    {QLatin1StringView("col_str_year"), Msg::ColYear, Kind::Number, Sort::Numeric, 50, kRight, 12, true},
    {QLatin1StringView("col_str_genre"), Msg::ColGenre, Kind::Text, Sort::Text, 100, kLeft, 13, true},
    {QLatin1StringView("col_str_comment"), Msg::ColComment, Kind::Text, Sort::Text, 120, kLeft, 14, true},
    {QLatin1StringView("col_str_filename"), Msg::ColFilename, Kind::Text, Sort::Text, 120, kLeft, 15, false},
    {QLatin1StringView("col_str_mb"), Msg::ColMB, Kind::Number, Sort::Numeric, 50, kRight, 16, true},
    {QLatin1StringView("col_str_bitrate"), Msg::ColBitrate, Kind::Text, Sort::Text, 60, kRight, 17, true},
    {QLatin1StringView("col_str_filetype"), Msg::ColKind, Kind::Text, Sort::Text, 120, kLeft, 18, false},
    {QLatin1StringView("col_str_samplerate"), Msg::ColSampleRate, Kind::Text, Sort::Text, 120, kRight, 19, false},
    {QLatin1StringView("col_str_cdnr"), Msg::ColCdNr, Kind::Text, Sort::Text, 60, kRight, 20, true},
    {QLatin1StringView("col_int_playcount"), Msg::ColPlayCount, Kind::Number, Sort::Numeric, 66, kRight, 7, true},
    {QLatin1StringView("col_str_grouping"), Msg::ColGrouping, Kind::Text, Sort::Text, 100, kLeft, 21, false},
    {QLatin1StringView("col_str_lastplayed"), Msg::ColLastPlayed, Kind::Date, Sort::Date, 110, kRight, 8, true},
    {QLatin1StringView("col_str_lastmodified"), Msg::ColLastModified, Kind::Date, Sort::Date, 80, kRight, 22, false},
    {QLatin1StringView("col_str_added"), Msg::ColAdded, Kind::Date, Sort::Date, 80, kRight, 23, false},
    {QLatin1StringView("col_str_bpm"), Msg::ColBpm, Kind::Number, Sort::Numeric, 40, kRight, 24, false},
    {QLatin1StringView("col_str_partcompilation"), Msg::ColPartOfCompilation, Kind::CheckBox, Sort::Boolean, 80, kRight,
     25, false},
    {QLatin1StringView("col_str_soundformat"), Msg::ColFormat, Kind::Text, Sort::Text, 100, kLeft, 26, false},
    {QLatin1StringView("col_str_channel"), Msg::ColChannel, Kind::Text, Sort::Text, 100, kLeft, 27, false},
    {QLatin1StringView("col_str_idtagver"), Msg::ColIdTagVersion, Kind::Text, Sort::Text, 100, kRight, 28, false},
    {QLatin1StringView("col_str_encoder"), Msg::ColEncoder, Kind::Text, Sort::Text, 100, kLeft, 29, false},
    {QLatin1StringView("col_str_volume"), Msg::ColVolume, Kind::Text, Sort::Text, 100, kRight, 30, false},
    {QLatin1StringView("col_str_equalizer"), Msg::ColEqualizer, Kind::Text, Sort::Text, 100, kLeft, 31, false},
    {QLatin1StringView("col_rate_myrating"), Msg::ColMyRating, Kind::Number, Sort::Numeric, 70, kRight, 6, true},
    {QLatin1StringView("col_str_startat"), Msg::ColStartAt, Kind::Text, Sort::Text, 100, kRight, 32, false},
    {QLatin1StringView("col_str_stopat"), Msg::ColStopAt, Kind::Text, Sort::Text, 100, kRight, 33, false},
    {QLatin1StringView("col_int_sourceindex"), Msg::ColSourceIndex, Kind::Number, Sort::Numeric, 40, kRight, 34, false},
};

// The song field a text-backed column shows, or nullptr for the columns that hold no song text.
const QString* songText(const TSingleSongInfo& s, int column) {
  // Year, MB and track number are stored as text here; numberValue parses them when a number is
  // needed.
  switch (column) {
    case SongGridModel::col_str_title:
      return &s.Title;
    case SongGridModel::col_str_artist:
      return &s.Artist;
    case SongGridModel::col_str_album:
      return &s.Album;
    case SongGridModel::col_str_tracknr:
      return &s.TrackNr;
    case SongGridModel::col_str_length:
      return &s.Length;
    case SongGridModel::col_str_composer:
      return &s.Composer;
    case SongGridModel::col_str_year:
      return &s.Year;
    case SongGridModel::col_str_genre:
      return &s.Genre;
    case SongGridModel::col_str_comment:
      return &s.Comment;
    case SongGridModel::col_str_filename:
      return &s.FileName;
    case SongGridModel::col_str_mb:
      return &s.SizeMB;
    case SongGridModel::col_str_bitrate:
      return &s.Bitrate;
    case SongGridModel::col_str_cdnr:
      return &s.CDNr;
    case SongGridModel::col_str_lastplayed:
      return &s.LastPlayed;
    default:
      return nullptr;
  }
}

QChar localeDecimalPoint() {
  // Only the first character of the locale's decimal point is used, and an empty one falls back to
  // '.'.
  const QString point = QLocale().decimalPoint();
  return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

// A number as the grid's number cells take it: an optional sign, digits and at most one decimal
// separator. Anything else is not a number and leaves the cell empty.
std::optional<double> parseNumber(QStringView text, QChar decimalPoint) {
  char buffer[64];
  // Each unit adds at most one char, so a text under 64 units fits the buffer.
  if (text.isEmpty() || text.size() >= qsizetype(sizeof buffer)) return std::nullopt;
  qsizetype n = 0;
  bool digits = false;
  bool point = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      buffer[n++] = char(c.unicode());
      digits = true;
    } else if (c == decimalPoint && !point) {
      buffer[n++] = '.';
      point = true;
    } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0) {
      if (c == QLatin1Char('-')) buffer[n++] = '-';
    } else {
      return std::nullopt;
    }
  }
  // A sign or a separator alone, such as "-", holds no digit and is no number.
  if (!digits) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(buffer, buffer + n, value);
  if (error != std::errc() || end != buffer + n || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Shortest decimal form, the user's decimal separator, no digit grouping: 8.10 shows as 8.1 and
// 12.00 as 12.
QString numberText(double value, QChar decimalPoint) {
  // 'f' with shortest precision writes the fewest digits that read back to the same double, never
  // in exponent form.
  QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  // QString::number always writes '.', which is replaced here by the user's separator.
  if (dot >= 0) text[dot] = decimalPoint;
  return text;
}

// The value a number cell holds for the song, or nothing when its text is no number.
std::optional<double> numberValue(const TSingleSongInfo& s, int column, qint32 sourceIndex, QChar decimalPoint) {
  switch (column) {
    case SongGridModel::col_str_year:
      return parseNumber(s.Year, decimalPoint);
    case SongGridModel::col_str_mb:
      return parseNumber(s.SizeMB, decimalPoint);
    case SongGridModel::col_str_tracknr:
      return parseNumber(s.TrackNr, decimalPoint);
    case SongGridModel::col_int_playcount:
      // Play count and source index always yield a value, so those cells are never empty.
      return double(s.PlayCount);
    case SongGridModel::col_rate_myrating:
      return double(s.Rating / 20);
    case SongGridModel::col_int_sourceindex:
      return double(sourceIndex);
    default:
      return std::nullopt;
  }
}

// A sort key of a number or date cell; an empty cell sorts below every value.
struct NumberKey {
  bool has = false;
  double value = 0;
};

bool lessKey(const NumberKey& a, const NumberKey& b) {
  // Example: an empty key is less than a key of 3, so empty cells come first when ascending and
  // last when descending.
  if (a.has != b.has) return !a.has;
  return a.value < b.value;
}

// The positions 0..n-1 of the rows, ordered so that keyLess(a, b) holds ascending; equal keys keep
// their current order, so sorting by a second column refines the first.
template <class Less>
std::vector<int> orderedPositions(int n, Qt::SortOrder order, Less keyLess) {
  std::vector<int> positions(n);
  for (int i = 0; i < n; ++i) positions[i] = i;
  // Descending reverses the comparator, not the sorted result, so equal keys keep their current
  // order in both directions.
  if (order == Qt::AscendingOrder)
    std::stable_sort(positions.begin(), positions.end(), keyLess);
  else
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return keyLess(b, a); });
  return positions;
}

}  // namespace

const SongGridModel::ColumnSpec& SongGridModel::columnSpec(int column) {
  Q_ASSERT(column >= 0 && column < ColumnCount);
  return kColumns[column];
}

int SongGridModel::columnIndex(QAnyStringView name) {
  // Names compare case-insensitively; an unknown name gives -1, which cellText turns into an empty
  // text.
  for (int c = 0; c < ColumnCount; ++c)
    if (QAnyStringView::compare(name, kColumns[c].name, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

QList<int> SongGridModel::columnsByPosition() {
  QList<int> columns(ColumnCount);
  // position is the column's place in the window; e.g. col_rate_myrating has position 6, so it
  // lands between album (5) and play count (7).
  for (int c = 0; c < ColumnCount; ++c) columns[kColumns[c].position] = c;
  return columns;
}

SongGridModel::SongGridModel(SongTable& songs, const Catalogue& catalogue, QObject* parent)
    : QAbstractTableModel(parent), songs_(songs), catalogue_(catalogue) {
  // Every column starts descending, so the first header click on a column sorts it descending and
  // a second click sorts it ascending.
  directions_.fill(Qt::DescendingOrder);
}

// A flat table: no index has children.
int SongGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int SongGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

const TSingleSongInfo* SongGridModel::songOfRow(int row) const {
  if (row < 0 || row >= rows_.size()) return nullptr;
  const qint32 s = rows_.at(row);
  // A load replaces the table before the grid is refilled; rows of the old table show nothing.
  if (s < 0 || s >= songs_.size()) return nullptr;
  return &songs_.at(s);
}

// Gives -1 for a row outside the grid or a row whose source index is stale.
qint32 SongGridModel::sourceIndex(int row) const { return songOfRow(row) ? rows_.at(row) : -1; }

QVariant SongGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= ColumnCount) return {};
  const int column = index.column();
  const ColumnSpec& spec = kColumns[column];
  // Alignment depends on the column alone, so it is answered even for stale rows.
  if (role == Qt::TextAlignmentRole) return int(spec.alignment | Qt::AlignVCenter);
  const TSingleSongInfo* song = songOfRow(index.row());
  if (!song) return {};
  // Only the Copy and Copied columns report a check state.
  if (role == Qt::CheckStateRole) {
    if (column == col_chk_copy) return song->ToCopy ? Qt::Checked : Qt::Unchecked;
    if (column == col_chk_copied) return song->Copied ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  if (role != Qt::DisplayRole) return {};
  switch (spec.kind) {
    case CellKind::RowNumber:
      // The number of the row in the current view, not of the song; it changes with every sort and
      // fill.
      return QString::number(index.row() + 1);
    case CellKind::CheckBox:
      return {};
    case CellKind::Text: {
      const QString* text = songText(*song, column);
      return text ? QVariant(*text) : QVariant();
    }
    case CellKind::Date: {
      // The date cell shows the text it was written from: the load writes last-played dates in
      // the locale's short date and long time already, without a time at midnight. A song never
      // played has no date at all.
      const QString* text = songText(*song, column);
      return text && !text->isEmpty() ? QVariant(*text) : QVariant();
    }
    case CellKind::Number: {
      // Example: a size text "8,10" under a ',' locale shows as "8,1"; a text that is no number
      // leaves the cell empty.
      const QChar point = localeDecimalPoint();
      const std::optional<double> value = numberValue(*song, column, rows_.at(index.row()), point);
      return value ? QVariant(numberText(*value, point)) : QVariant();
    }
  }
  return {};
}

QString SongGridModel::cellText(int row, int column) const {
  if (column < 0 || column >= ColumnCount) return QString();
  // A row outside the grid gives an invalid index and therefore an empty text.
  return data(index(row, column), Qt::DisplayRole).toString();
}

QString SongGridModel::cellText(int row, QAnyStringView columnName) const {
  return cellText(row, columnIndex(columnName));
}

QVariant SongGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only columns have captions; rows have no header text.
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
  if (role == Qt::DisplayRole) return catalogue_.text(kColumns[section].caption);
  return {};
}

Qt::ItemFlags SongGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  // Only the Copy column can be toggled by the view; Copied is shown, but it changes only through
  // setCopiedMark.
  if (index.column() == col_chk_copy) f |= Qt::ItemIsUserCheckable;
  return f;
}

bool SongGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != col_chk_copy || role != Qt::CheckStateRole) return false;
  if (!songOfRow(index.row())) return false;
  // Takes a bool or a Qt::CheckState value; only Qt::Checked counts as checked, so
  // PartiallyChecked clears the mark.
  const bool checked = value.typeId() == QMetaType::Bool ? value.toBool() : value.toInt() == int(Qt::Checked);
  setCopyMark(index.row(), checked);
  // Returns true even when the mark already had that value.
  return true;
}

bool SongGridModel::copyMark(int row) const {
  const TSingleSongInfo* song = songOfRow(row);
  return song && song->ToCopy;
}

bool SongGridModel::copiedMark(int row) const {
  const TSingleSongInfo* song = songOfRow(row);
  return song && song->Copied;
}

void SongGridModel::setCopyMark(int row, bool value) {
  if (!songOfRow(row)) return;
  // The mark is written to the song in the shared table, so every row and view showing that song
  // sees it.
  songs_[rows_.at(row)].ToCopy = value;
  emitMarkChanged(row, col_chk_copy);
}

void SongGridModel::setCopiedMark(int row, bool value) {
  if (!songOfRow(row)) return;
  songs_[rows_.at(row)].Copied = value;
  emitMarkChanged(row, col_chk_copied);
}

void SongGridModel::emitMarkChanged(int row, int column) {
  // When a song fills more than one row, another row may show the same mark, so the whole column
  // is announced.
  if (repeatedSongs_) {
    emit dataChanged(index(0, column), index(int(rows_.size()) - 1, column), {Qt::CheckStateRole});
  } else {
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
  }
}

void SongGridModel::setCopyMarkOfAllRows(bool value) {
  // An empty grid has nothing to announce; its index range would end at row -1.
  if (rows_.isEmpty()) return;
  TSingleSongInfo* songs = songs_.data();
  const qsizetype songCount = songs_.size();
  // Only the songs shown change, and stale source indexes are skipped.
  for (const qint32 s : std::as_const(rows_))
    if (s >= 0 && s < songCount) songs[s].ToCopy = value;
  emit dataChanged(index(0, col_chk_copy), index(int(rows_.size()) - 1, col_chk_copy), {Qt::CheckStateRole});
}

void SongGridModel::setCopyMarkWhere(int column, const QString& text, bool value) {
  if (rows_.isEmpty()) return;
  TSingleSongInfo* songs = songs_.data();
  const qsizetype songCount = songs_.size();
  bool changed = false;
  for (const qint32 s : std::as_const(rows_)) {
    if (s < 0 || s >= songCount) continue;
    const QString* field = songText(songs[s], column);
    // An exact, case-sensitive comparison with the field; a column without song text matches
    // nothing. The menu passes the cell text of a text column, which is the field itself, so the
    // row the menu was opened on matches.
    if (field && *field == text) {
      songs[s].ToCopy = value;
      changed = true;
    }
  }
  // Without a match no repaint is announced.
  if (changed)
    emit dataChanged(index(0, col_chk_copy), index(int(rows_.size()) - 1, col_chk_copy), {Qt::CheckStateRole});
}

void SongGridModel::marksChangedExternally() {
  if (rows_.isEmpty()) return;
  // The range spans both mark columns, which sit side by side as columns 1 and 2.
  emit dataChanged(index(0, col_chk_copy), index(int(rows_.size()) - 1, col_chk_copied), {Qt::CheckStateRole});
}

void SongGridModel::FillSongGrid(bool checkedOnly) {
  QList<qint32> list;
  const qint32 n = qint32(songs_.size());
  list.reserve(n);
  // Songs are listed in ascending source order; checkedOnly keeps only the songs marked for
  // copying.
  for (qint32 s = 0; s < n; ++s)
    if (!checkedOnly || songs_.at(s).ToCopy) list.append(s);
  setRows(std::move(list));
}

void SongGridModel::setRows(QList<qint32> sourceIndexes) {
  const qsizetype songCount = songs_.size();
  // Out-of-range indexes are dropped first, so every remaining one can index seen below.
  sourceIndexes.removeIf([songCount](qint32 s) { return s < 0 || s >= songCount; });
  // One flag per song; a second sighting of an index sets repeatedSongs_, which widens mark
  // repaints to the whole column.
  std::vector<bool> seen(size_t(songCount), false);
  bool repeated = false;
  for (const qint32 s : std::as_const(sourceIndexes)) {
    if (seen[size_t(s)]) {
      repeated = true;
      break;
    }
    seen[size_t(s)] = true;
  }
  // A reset rather than a layout change, because the row count and contents may change completely.
  beginResetModel();
  rows_ = std::move(sourceIndexes);
  repeatedSongs_ = repeated;
  // The user's sort outlives the view: every keystroke and browse click refills the grid, and the
  // rows come back in the order the user chose. Equal keys keep the fill's order.
  if (sortColumn_ >= 0) {
    // sortedPositions reads rows_, so the new rows must already be in place; the reset is still
    // open, so views only ever see the sorted result.
    const std::vector<int> positions = sortedPositions(sortColumn_, directions_[sortColumn_]);
    QList<qint32> sorted(rows_.size());
    // Example: rows [7, 3, 5] sorted ascending by source index give positions [1, 2, 0] and rows
    // [3, 5, 7].
    for (qsizetype i = 0; i < rows_.size(); ++i) sorted[i] = rows_.at(positions[size_t(i)]);
    rows_ = std::move(sorted);
  }
  endResetModel();
}

// The sort column and the directions stay, so the next fill is sorted again.
void SongGridModel::clear() { setRows({}); }

void SongGridModel::setSortColumn(int column) {
  const bool changed = column != sortColumn_;
  sortColumn_ = column;
  // Setting the same column again still emits, so the header shows a changed direction; setting -1
  // twice stays silent.
  if (changed || column >= 0) emit sortIndicatorChanged(column, sortOrder());
}

Qt::SortOrder SongGridModel::sortOrder() const {
  // With no sort column, the order reported is ascending.
  return sortColumn_ >= 0 ? directions_[sortColumn_] : Qt::AscendingOrder;
}

Qt::SortOrder SongGridModel::columnDirection(int column) const {
  // A column out of range answers with the same default as an untouched column.
  return column >= 0 && column < ColumnCount ? directions_[column] : Qt::DescendingOrder;
}

void SongGridModel::headerClicked(int column) {
  if (column < 0 || column >= ColumnCount || kColumns[column].sort == SortKind::None) return;
  Qt::SortOrder order = directions_[column];
  // A click on a column other than the sorted one reuses that column's last direction.
  if (column == sortColumn_) order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  sort(column, order);
}

void SongGridModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= ColumnCount || kColumns[column].sort == SortKind::None) return;
  // Stored first, so that a later fill re-sorts the same way.
  directions_[column] = order;
  // The layout change brackets the reorder so that views can keep their persistent indexes, which
  // are fixed up below.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

  const std::vector<int> positions = sortedPositions(column, order);
  const int n = int(rows_.size());
  QList<qint32> sorted(n);
  std::vector<int> newRowOf(n);
  for (int i = 0; i < n; ++i) {
    sorted[i] = rows_.at(positions[i]);
    // newRowOf maps an old row to its new one; with positions [1, 2, 0], old row 0 moves to row 2,
    // row 1 to row 0 and row 2 to row 1.
    newRowOf[positions[i]] = i;
  }
  rows_ = std::move(sorted);

  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  // The selection and the current cell, held as persistent indexes, follow their songs to the new
  // rows.
  for (const QModelIndex& old : from) to.append(index(newRowOf[old.row()], old.column()));
  changePersistentIndexList(from, to);

  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  // Called after layoutChanged, so the header's sort indicator moves only once the rows are in
  // order.
  setSortColumn(column);
}

std::vector<int> SongGridModel::sortedPositions(int column, Qt::SortOrder order) const {
  const int n = int(rows_.size());
  // Stale rows sort as a default-constructed song.
  static const TSingleSongInfo kNoSong;
  const auto songAt = [&](int position) -> const TSingleSongInfo& {
    const qint32 s = rows_.at(position);
    return s >= 0 && s < songs_.size() ? songs_.at(s) : kNoSong;
  };

  switch (kColumns[column].sort) {
    case SortKind::None:
      break;
    case SortKind::Text: {
      // Views side by side: a comparison reads the characters without first visiting the song.
      std::vector<QStringView> keys(n);
      for (int i = 0; i < n; ++i) {
        // A column without song text leaves null views, which compare like empty texts.
        if (const QString* text = songText(songAt(i), column)) keys[i] = *text;
      }
      // Compares by character values and case-sensitively; the locale's collation plays no part.
      return orderedPositions(n, order, [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    }
    case SortKind::Boolean: {
      std::vector<char> keys(n, 0);
      for (int i = 0; i < n; ++i) {
        const TSingleSongInfo& s = songAt(i);
        // false sorts before true when ascending; any other check-box column sorts every row as
        // false.
        keys[i] = column == col_chk_copy ? s.ToCopy : column == col_chk_copied ? s.Copied : false;
      }
      return orderedPositions(n, order, [&](int a, int b) { return keys[a] < keys[b]; });
    }
    case SortKind::Numeric: {
      const QChar point = localeDecimalPoint();
      std::vector<NumberKey> keys(n);
      for (int i = 0; i < n; ++i) {
        // Texts that are no number get no key and sort below every number.
        if (const auto value = numberValue(songAt(i), column, rows_.at(i), point)) keys[i] = {true, *value};
      }
      return orderedPositions(n, order, [&](int a, int b) { return lessKey(keys[a], keys[b]); });
    }
    case SortKind::Date: {
      // One parser serves the whole sort, so its cache reads each distinct date text through Qt at
      // most once.
      DateTextParser parser;
      std::vector<NumberKey> keys(n);
      for (int i = 0; i < n; ++i) {
        const QString* text = songText(songAt(i), column);
        if (!text) continue;
        if (const auto value = parser.parse(*text)) keys[i] = {true, *value};
      }
      return orderedPositions(n, order, [&](int a, int b) { return lessKey(keys[a], keys[b]); });
    }
  }
  // SortKind::None: the rows keep their current order.
  std::vector<int> unchanged(n);
  for (int i = 0; i < n; ++i) unchanged[i] = i;
  return unchanged;
}

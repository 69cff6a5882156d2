/*
 * Presents the playlist table as a two-column list: a Library row followed by the names of the
 * non-master playlist entries, each with a check box that is read from and written to the entry's
 * ToCopy. BuildSourceList rebuilds the row texts after a load and selects the first row, and clear
 * empties them and selects none. The texts are held as the model's own list, while the marks are
 * read from the playlist table on every request, so playlistMarksChanged only has to repaint the
 * check column.
 */
#include "browser/sourcelistmodel.h"

#include "core/catalogue.h"

SourceListModel::SourceListModel(PlaylistTable& playlists, const Catalogue& catalogue, QObject* parent)
    : QAbstractTableModel(parent), playlists_(playlists), catalogue_(catalogue) {}

int SourceListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(texts_.size()); }

int SourceListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant SourceListModel::data(const QModelIndex& index, int role) const {
  // Rows are bounded by the text list, which can differ in size from the playlist table, so a row
  // past the texts yields nothing.
  if (!index.isValid() || index.row() >= texts_.size()) return {};
  if (index.column() == col_chk_copy) {
    // The box column answers only check state and alignment and has no display text.
    if (role == Qt::CheckStateRole) return playlistMark(index.row()) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignHCenter | Qt::AlignVCenter);
    return {};
  }
  if (index.column() == col_source) {
    if (role == Qt::DisplayRole) return texts_.at(index.row());
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
  }
  return {};
}

QVariant SourceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == col_chk_copy) return catalogue_.text(Msg::ColCopy);
  if (section == col_source) return catalogue_.text(Msg::ColSource);
  return {};
}

Qt::ItemFlags SourceListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // ItemIsUserCheckable is left out, so the view draws the boxes but never toggles them itself,
  // and a change arrives only through setData.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool SourceListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != col_chk_copy || role != Qt::CheckStateRole) return false;
  const int row = index.row();
  // The row must exist both as text and as a playlist entry, because the two lists are sized
  // separately.
  if (row >= texts_.size() || row >= playlists_.size()) return false;
  // Only Qt::Checked sets the mark, so Unchecked and PartiallyChecked both clear it.
  playlists_[row].ToCopy = value.toInt() == Qt::Checked;
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

void SourceListModel::BuildSourceList() {
  // Keeps at least one slot so that row 0 can always hold Library, even when the table is empty;
  // for example, three entries with one master give Library plus two names in three slots.
  QStringList texts(qMax<qsizetype>(1, playlists_.size()));
  texts[0] = catalogue_.text(Msg::Library);
  // Rows after the first take the names of the non-master entries in table order; with the single
  // master entry at the head of the table that makes row k entry k.
  qsizetype next = 1;
  for (const TPlaylistInfo& playlist : std::as_const(playlists_)) {
    if (playlist.IsMaster) continue;
    // Grows the list when non-master entries outnumber the slots that are left, as when the table
    // has no master entry.
    if (next == texts.size()) texts.append(QString());
    texts[next++] = playlist.Name;
  }
  beginResetModel();
  texts_ = std::move(texts);
  endResetModel();
  // Selecting row 0 after the reset announces Library as the current source.
  setSelectedRow(0);
}

void SourceListModel::clear() {
  beginResetModel();
  texts_.clear();
  endResetModel();
  setSelectedRow(-1);
}

QString SourceListModel::rowText(int row) const { return row >= 0 && row < texts_.size() ? texts_.at(row) : QString(); }

bool SourceListModel::playlistMark(int row) const {
  return row >= 0 && row < texts_.size() && row < playlists_.size() && playlists_.at(row).ToCopy;
}

void SourceListModel::setSelectedRow(int row) {
  selectedRow_ = row >= 0 && row < texts_.size() ? row : -1;
  emit selectedRowChanged(selectedRow_);
}

void SourceListModel::playlistMarksChanged() {
  if (texts_.isEmpty()) return;
  // One change covers the whole check column, in the check state role only; the texts are left as
  // they are.
  emit dataChanged(index(0, col_chk_copy), index(int(texts_.size()) - 1, col_chk_copy), {Qt::CheckStateRole});
}

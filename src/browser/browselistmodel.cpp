/*
 * Serves one browse list to a view as a single column. The rows are a text list that setValues
 * replaces whole, and a selected row is stored here and announced through a signal rather than
 * kept by the view. textsOf picks the caption, the All-row pattern and the unknown caption for the
 * model's kind. These texts are looked up in the catalogue each time they are asked for.
 */
#include "browser/browselistmodel.h"

namespace {

struct KindTexts {
  Msg caption;
  Msg allRow;
  Msg unknown;
};

// Maps a kind to its three catalogue entries. The return after the switch is reached only for a
// value outside the enum, and it falls back to the genre texts.
KindTexts textsOf(BrowseListModel::Kind kind) {
  switch (kind) {
    case BrowseListModel::Kind::Genre:
      return {Msg::BrowseGenreCaption, Msg::BrowseAllGenres, Msg::BrowseUnknownGenre};
    case BrowseListModel::Kind::Artist:
      return {Msg::BrowseArtistCaption, Msg::BrowseAllArtists, Msg::BrowseUnknownArtist};
    case BrowseListModel::Kind::Album:
      return {Msg::BrowseAlbumCaption, Msg::BrowseAllAlbums, Msg::BrowseUnknownAlbum};
  }
  return {Msg::BrowseGenreCaption, Msg::BrowseAllGenres, Msg::BrowseUnknownGenre};
}

}  // namespace

BrowseListModel::BrowseListModel(Kind kind, const Catalogue& catalogue, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind), catalogue_(catalogue) {}

int BrowseListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(values_.size()); }

int BrowseListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant BrowseListModel::data(const QModelIndex& index, int role) const {
  // Invalid indexes, other columns and rows past the end all yield an empty variant.
  if (!index.isValid() || index.column() != col_browse || index.row() >= values_.size()) return {};
  if (role == Qt::DisplayRole) return rowText(index.row());
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

QVariant BrowseListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section != col_browse || role != Qt::DisplayRole) return {};
  return catalogue_.text(textsOf(kind_).caption);
}

Qt::ItemFlags BrowseListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void BrowseListModel::setValues(const QStringList& values) {
  // The model is reset rather than updated row by row, because the whole list is swapped at once.
  beginResetModel();
  values_ = values;
  endResetModel();
}

void BrowseListModel::clear() {
  // Once the values are empty, any row would be stored as -1; the call still announces -1 to the
  // view.
  setValues({});
  setSelectedRow(-1);
}

QString BrowseListModel::rowText(int row) const {
  if (row < 0 || row >= values_.size()) return QString();
  const QString& value = values_.at(row);
  // Row 0 is the All row and is shown as stored, even when empty. An empty value in any other row
  // shows the unknown caption.
  if (row > 0 && value.isEmpty()) return unknownCaption();
  return value;
}

QString BrowseListModel::allRowText(qsizetype count) const {
  return catalogue_.format(textsOf(kind_).allRow, {QString::number(count)});
}

const QString& BrowseListModel::unknownCaption() const { return catalogue_.text(textsOf(kind_).unknown); }

void BrowseListModel::setSelectedRow(int row) {
  // Any row outside the current values is stored as -1, and the signal fires even when the row is
  // unchanged. For example, with 3 values, setSelectedRow(5) stores and emits -1.
  selectedRow_ = row >= 0 && row < values_.size() ? row : -1;
  emit selectedRowChanged(selectedRow_);
}

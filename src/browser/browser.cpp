/*
 * Keeps the browse state and answers presses in the source, genre, artist and album lists. A load
 * calls clearLists and then libraryLoaded, which builds each list from the song table. The artist
 * and album builds also group their values into classes using the user locale's comparison, so
 * that later narrowings can rebuild those two lists by class without comparing any text. A browse
 * click filters the songs by genre, then artist, then album; it rebuilds the lists below the
 * clicked one, tries to keep their choices, and hands the album result to the song grid. A source
 * click resets the three browse lists and shows either the whole library or one playlist's
 * members.
 */
#include "browser/browser.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <numeric>
#include <string_view>

#include "browser/songgridmodel.h"
#include "browser/statustotals.h"

namespace {

// Views the string's UTF-16 code units without copying, so the < operator on the view compares raw
// char16_t values one after another.
std::u16string_view codeUnits(const QString& s) {
  return {reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())};
}

// Code-unit order, case-sensitive: the empty value first, capitals before small letters.
void sortValueRows(QStringList& values) {
  // Entry 0 is the All row and stays first. With fewer than three entries there is at most one
  // value, so there is nothing to sort.
  if (values.size() < 3) return;
  std::sort(values.begin() + 1, values.end(),
            [](const QString& a, const QString& b) { return codeUnits(a) < codeUnits(b); });
}

// The collator is built from the default QLocale at the time of the call.
QCollator userCollator() {
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseSensitive);
  return collator;
}

}  // namespace

Browser::Browser(SongTable& songs, PlaylistTable& playlists, SongGridModel& grid, StatusTotals& totals,
                 const Catalogue& catalogue, QObject* parent)
    : QObject(parent),
      songs_(songs),
      playlists_(playlists),
      grid_(grid),
      totals_(totals),
      sourceList_(playlists, catalogue),
      genreList_(BrowseListModel::Kind::Genre, catalogue),
      artistList_(BrowseListModel::Kind::Artist, catalogue),
      albumList_(BrowseListModel::Kind::Album, catalogue),
      collator_(userCollator()) {}

Browser::~Browser() = default;

// Loading --------------------------------------------------------------------------------------------

void Browser::clearLists() {
  // The value classes are emptied as well. Until the next load, rebuildList therefore finds no
  // classes and skips every song.
  state_ = BrowseState();
  artistClasses_ = ValueClasses();
  albumClasses_ = ValueClasses();
  sourceList_.clear();
  genreList_.clear();
  artistList_.clear();
  albumList_.clear();
  grid_.clear();
}

void Browser::libraryLoaded() {
  BuildSourceList();
  BuildGenreList();
  BuildArtistList();
  BuildAlbumList();
  grid_.FillSongGrid(false);
  totals_.UpdateStatusTotals();
}

void Browser::BuildSourceList() {
  sourceList_.BuildSourceList();
  // Row 0 of the source list is the library.
  state_.SourceRow = 0;
}

QStringList Browser::buildList(QString TSingleSongInfo::*field, const BrowseListModel& model, ValueClasses* classes) {
  // Distinct values by exact code units, each kept where it first occurs. Consecutive songs of one
  // album share their values, so the previous value spares most lookups.
  const qsizetype n = songs_.size();
  // Entry 0 holds the All row's place. A value's id is its index in values minus one.
  QStringList values{QString()};
  QHash<QString, qint32> idOfValue;
  std::vector<qint32> idOfSong(size_t(n), 0);
  const QString* previous = nullptr;
  qint32 previousId = -1;
  for (qsizetype s = 0; s < n; ++s) {
    const QString& value = songs_.at(s).*field;
    if (!previous || value != *previous) {
      auto it = idOfValue.constFind(value);
      if (it == idOfValue.cend()) {
        // The id is taken before the append, so the first distinct value gets id 0 and lands at
        // values[1].
        it = idOfValue.insert(value, qint32(values.size() - 1));
        values.append(value);
      }
      previous = &value;
      previousId = it.value();
    }
    idOfSong[size_t(s)] = previousId;
  }

  if (classes) {
    // Values that the user locale's comparison finds equal (such as a composed and a decomposed
    // accent) form one class; sorting by that comparison puts each class's members side by side.
    collator_ = userCollator();
    const qsizetype distinct = values.size() - 1;
    std::vector<qint32> order(static_cast<size_t>(distinct));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](qint32 a, qint32 b) { return collator_.compare(values.at(a + 1), values.at(b + 1)) < 0; });
    std::vector<qint32> classOfId(size_t(distinct), 0);
    qint32 classCount = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      // Walking the ids in collator order, a new class starts wherever two neighbours compare
      // unequal. For example, a composed and a decomposed spelling of the same accented name
      // followed by another name give classes 0, 0, 1.
      if (i > 0 && collator_.compare(values.at(order[i - 1] + 1), values.at(order[i] + 1)) != 0) ++classCount;
      classOfId[size_t(order[i])] = classCount;
    }
    // classCount held the last class index, so 1 is added to turn it into a count. With no songs
    // it stays 0.
    if (!order.empty()) ++classCount;
    classes->ofSong.resize(size_t(n));
    for (qsizetype s = 0; s < n; ++s) classes->ofSong[size_t(s)] = classOfId[size_t(idOfSong[size_t(s)])];
    // seen starts at 0, and the first rebuild uses pass 1, so every class starts out unseen.
    classes->seen.assign(size_t(classCount), 0);
    classes->pass = 0;
  }

  // The All text counts the distinct code-unit values, including the empty value if any song lacks
  // one. sortValueRows leaves entry 0 in place.
  values[0] = model.allRowText(values.size() - 1);
  sortValueRows(values);
  return values;
}

void Browser::BuildGenreList() {
  // Genre needs no classes, because only the artist and album lists are rebuilt on a click.
  state_.GenreValues = buildList(&TSingleSongInfo::Genre, genreList_, nullptr);
  genreList_.setValues(state_.GenreValues);
  genreList_.setSelectedRow(0);
  state_.GenreRow = 0;
  state_.GenreText = genreList_.rowText(0);
  state_.GenreListFull = true;
  // The All row is chosen, so every song passes the genre stage.
  state_.GenreSongs = allSongIndexes();
}

void Browser::BuildArtistList() {
  state_.ArtistValues = buildList(&TSingleSongInfo::Artist, artistList_, &artistClasses_);
  // The full list is kept so that ResetArtistList can restore it without rebuilding.
  state_.ArtistValuesAll = state_.ArtistValues;
  artistList_.setValues(state_.ArtistValues);
  artistList_.setSelectedRow(0);
  state_.ArtistRow = 0;
  state_.ArtistText = artistList_.rowText(0);
  state_.ArtistListFull = true;
  state_.ArtistSongs = allSongIndexes();
}

void Browser::BuildAlbumList() {
  state_.AlbumValues = buildList(&TSingleSongInfo::Album, albumList_, &albumClasses_);
  state_.AlbumValuesAll = state_.AlbumValues;
  albumList_.setValues(state_.AlbumValues);
  albumList_.setSelectedRow(0);
  state_.AlbumRow = 0;
  state_.AlbumText = albumList_.rowText(0);
  state_.AlbumListFull = true;
  state_.AlbumSongs = allSongIndexes();
}

// Narrowing ------------------------------------------------------------------------------------------

QStringList Browser::rebuildList(const QList<qint32>& songs, QString TSingleSongInfo::*field,
                                 const BrowseListModel& model, ValueClasses& classes) {
  // Raising pass marks every class as unseen without clearing seen. Only when the counter wraps to
  // 0 is the vector zeroed and pass restarted at 1, because 0 is what a never-met class holds.
  if (++classes.pass == 0) {
    std::fill(classes.seen.begin(), classes.seen.end(), 0);
    classes.pass = 1;
  }
  const qsizetype known = qsizetype(classes.ofSong.size());
  QStringList values{QString()};
  for (const qint32 s : songs) {
    // Indexes beyond the classes built at the last load, or beyond the song table, are skipped.
    if (s < 0 || s >= known || s >= songs_.size()) continue;
    quint32& seen = classes.seen[size_t(classes.ofSong[size_t(s)])];
    // Only the first song met in each class adds its value, so a class shows as one row, spelled
    // as that song spells it.
    if (seen == classes.pass) continue;
    seen = classes.pass;
    values.append(songs_.at(s).*field);
  }
  // Here the All count is the number of classes among the given songs.
  values[0] = model.allRowText(values.size() - 1);
  sortValueRows(values);
  return values;
}

// Finds the previous choice again in a rebuilt list and updates row and text in place. A choice no
// longer present falls back to the All row.
void Browser::keepSelection(const QStringList& values, const BrowseListModel& model, int& row, QString& text) const {
  qsizetype found = 0;
  // The All row stays chosen, whatever a value row happens to read.
  if (row != 0) {
    if (text == model.unknownCaption()) {
      // The unknown caption stands for the empty value, which is searched from entry 1 to skip the
      // All row. A missing empty value gives -1, which falls back to 0 below.
      found = values.indexOf(QString(), 1);
    } else {
      // Each row's value is the only one of its class, so an exact match is the first equal row.
      found = values.indexOf(text);
      // If there is no exact match, the first row the collator finds equal is taken, such as a
      // differently spelled member of the chosen value's class.
      for (qsizetype i = 0; i < values.size() && found < 0; ++i)
        if (collator_.compare(values.at(i), text) == 0) found = i;
    }
    if (found < 0) found = 0;
  }
  row = int(found);
  const QString& value = values.at(found);
  // The text is taken again from the found row, so it follows the spelling the rebuilt list shows.
  text = found > 0 && value.isEmpty() ? model.unknownCaption() : value;
}

QList<qint32> Browser::filterSongs(const QList<qint32>* from, int row, const QString& text,
                                   const BrowseListModel& model, QString TSingleSongInfo::*field) const {
  // The All row filters nothing: the songs of the stage above are passed on, or every song at the
  // first stage.
  if (row == 0) return from ? *from : allSongIndexes();
  // When the chosen text is the unknown caption, the songs kept are those with an empty value.
  const bool unknown = text == model.unknownCaption();
  const qsizetype n = songs_.size();
  QList<qint32> out;
  const auto take = [&](qint32 s) {
    if (s < 0 || s >= n) return;
    const QString& value = songs_.at(s).*field;
    if (unknown ? value.isEmpty() : value == text) out.append(s);
  };
  // Walking from keeps its order, so the result stays ascending whenever from is ascending.
  if (from) {
    for (const qint32 s : *from) take(s);
  } else {
    for (qint32 s = 0; s < n; ++s) take(s);
  }
  return out;
}

QList<qint32> Browser::allSongIndexes() const {
  QList<qint32> all(songs_.size());
  std::iota(all.begin(), all.end(), 0);
  return all;
}

// The genre stage starts from every song; the artist and album stages take the result of the stage
// above as their input.
void Browser::genreFilter() {
  state_.GenreSongs = filterSongs(nullptr, state_.GenreRow, state_.GenreText, genreList_, &TSingleSongInfo::Genre);
}

void Browser::artistFilter() {
  state_.ArtistSongs =
      filterSongs(&state_.GenreSongs, state_.ArtistRow, state_.ArtistText, artistList_, &TSingleSongInfo::Artist);
}

void Browser::albumFilter() {
  state_.AlbumSongs =
      filterSongs(&state_.ArtistSongs, state_.AlbumRow, state_.AlbumText, albumList_, &TSingleSongInfo::Album);
}

void Browser::refillArtistList() {
  artistList_.setValues(state_.ArtistValues);
  artistList_.setSelectedRow(state_.ArtistRow);
}

void Browser::refillAlbumList() {
  albumList_.setValues(state_.AlbumValues);
  albumList_.setSelectedRow(state_.AlbumRow);
}

// Clicks ---------------------------------------------------------------------------------------------

void Browser::GridView_BrowseListboxesMouseDown(BrowseList list, int row, bool inCheckColumn) {
  // Pending events are handled before the press is acted on, but only when an application object
  // exists.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  if (clearSearch_) {
    // Clearing a text shows all songs; with the flags set it leaves the lists as they are.
    setListsFull(true);
    clearSearch_();
  }
  // The flags are cleared again before the click narrows or resets the lists.
  setListsFull(false);

  int rows = 0;
  switch (list) {
    case BrowseList::Source:
      rows = sourceList_.rowCount();
      break;
    case BrowseList::Genre:
      rows = genreList_.rowCount();
      break;
    case BrowseList::Artist:
      rows = artistList_.rowCount();
      break;
    case BrowseList::Album:
      rows = albumList_.rowCount();
      break;
  }
  // A press outside the list's rows (row -1 or past the end) stops here, after the search was
  // cleared but without updating the totals.
  if (row < 0 || row >= rows) return;

  switch (list) {
    case BrowseList::Source:
      sourceClicked(row, inCheckColumn);
      break;
    case BrowseList::Genre:
      genreClicked(row);
      break;
    case BrowseList::Artist:
      artistClicked(row);
      break;
    case BrowseList::Album:
      albumClicked(row);
      break;
  }
  totals_.UpdateStatusTotals();
}

void Browser::sourceClicked(int row, bool inCheckColumn) {
  // Pressing the source row that is already chosen leaves the grid as it is, but it can still
  // toggle the check box.
  if (row != state_.SourceRow) {
    state_.SourceRow = row;
    sourceList_.setSelectedRow(row);
    ResetGenreSelection();
    ResetArtistList();
    ResetAlbumList();
    // Row 0 is the library and refills the whole grid; any other row is a playlist.
    if (state_.SourceRow != 0)
      ShowPlaylistSongs();
    else
      grid_.FillSongGrid(false);
  }
  if (inCheckColumn) emit playlistCheckClicked(row);
}

void Browser::genreClicked(int row) {
  // Pressing the genre row that is already chosen does nothing.
  if (row == state_.GenreRow) return;
  // Any browse click switches the source list back to the library.
  selectLibrary();
  state_.GenreRow = row;
  genreList_.setSelectedRow(row);
  state_.GenreText = genreList_.rowText(row);
  genreFilter();
  // Narrows both lists below the genre list: artists from the genre's songs, then albums from the
  // artist stage's songs. keepSelection runs before each filter so that the filter uses the kept
  // choice, and the refills come last.
  state_.ArtistValues = rebuildList(state_.GenreSongs, &TSingleSongInfo::Artist, artistList_, artistClasses_);
  keepSelection(state_.ArtistValues, artistList_, state_.ArtistRow, state_.ArtistText);
  artistFilter();
  state_.AlbumValues = rebuildList(state_.ArtistSongs, &TSingleSongInfo::Album, albumList_, albumClasses_);
  keepSelection(state_.AlbumValues, albumList_, state_.AlbumRow, state_.AlbumText);
  albumFilter();
  refillArtistList();
  refillAlbumList();
  ShowBrowseSongs();
}

void Browser::artistClicked(int row) {
  if (row == state_.ArtistRow) return;
  selectLibrary();
  state_.ArtistRow = row;
  artistList_.setSelectedRow(row);
  state_.ArtistText = artistList_.rowText(row);
  // ResetGenreSelection leaves GenreSongs untouched, so the genre stage is refiltered here before
  // the artist stage builds on it.
  genreFilter();
  artistFilter();
  state_.AlbumValues = rebuildList(state_.ArtistSongs, &TSingleSongInfo::Album, albumList_, albumClasses_);
  keepSelection(state_.AlbumValues, albumList_, state_.AlbumRow, state_.AlbumText);
  albumFilter();
  refillAlbumList();
  ShowBrowseSongs();
}

void Browser::albumClicked(int row) {
  if (row == state_.AlbumRow) return;
  selectLibrary();
  state_.AlbumRow = row;
  albumList_.setSelectedRow(row);
  state_.AlbumText = albumList_.rowText(row);
  // Only the album stage changes; the genre and artist results stay as they are.
  albumFilter();
  ShowBrowseSongs();
}

// Resets ---------------------------------------------------------------------------------------------

void Browser::ResetGenreSelection() {
  genreList_.setSelectedRow(0);
  state_.GenreRow = 0;
  state_.GenreText = genreList_.rowText(0);
  state_.GenreListFull = true;
}

void Browser::ResetArtistList() {
  // ArtistValuesAll is the list built at load time.
  state_.ArtistValues = state_.ArtistValuesAll;
  state_.ArtistSongs = allSongIndexes();
  state_.ArtistRow = 0;
  refillArtistList();
  // The text follows the row, so that a later narrowing cannot bring back an artist the list no
  // longer shows as chosen.
  state_.ArtistText = artistList_.rowText(0);
  state_.ArtistListFull = true;
}

void Browser::ResetAlbumList() {
  state_.AlbumValues = state_.AlbumValuesAll;
  state_.AlbumSongs = allSongIndexes();
  state_.AlbumRow = 0;
  refillAlbumList();
  state_.AlbumText = albumList_.rowText(0);
  state_.AlbumListFull = true;
}

void Browser::resetListsWhereNeeded() {
  if (!state_.GenreListFull) ResetGenreSelection();
  if (!state_.ArtistListFull) ResetArtistList();
  if (!state_.AlbumListFull) ResetAlbumList();
}

void Browser::setListsFull(bool full) {
  state_.GenreListFull = full;
  state_.ArtistListFull = full;
  state_.AlbumListFull = full;
}

void Browser::selectLibrary() {
  sourceList_.setSelectedRow(0);
  state_.SourceRow = 0;
}

// Views ----------------------------------------------------------------------------------------------

void Browser::ShowPlaylistSongs() {
  // SourceRow indexes the playlist table directly, so source row k is playlists_[k]. The members'
  // song indexes are passed on unchecked.
  const int k = state_.SourceRow;
  QList<qint32> rows;
  if (k >= 0 && k < playlists_.size()) {
    const QList<TPlaylistItemInfo>& items = playlists_.at(k).Items;
    rows.reserve(items.size());
    for (const TPlaylistItemInfo& item : items) rows.append(item.SongIndex);
  }
  grid_.setRows(std::move(rows));
}

// The grid gets a copy of the album stage's result.
void Browser::ShowBrowseSongs() { grid_.setRows(state_.AlbumSongs); }

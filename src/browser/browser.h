#pragma once
// The browse state and the clicks in the four lists beside the song grid. The source list shows the
// library or one playlist; the genre, artist and album lists narrow the whole library step by step
// (genre, then artist within the genre, then album within both), the artist and album lists
// shrinking to what the choices above them leave. Every view reaches the song grid as a list of
// source indexes.

#include <QCollator>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "browser/browselistmodel.h"
#include "browser/sourcelistmodel.h"
#include "core/songmodel.h"

class Catalogue;
class SongGridModel;
class StatusTotals;

enum class BrowseList { Source, Genre, Artist, Album };

// What the lists show and which rows are chosen. Row 0 of a browse list is its All row and means no
// filter; the value lists hold the All text at entry 0 and the field values (the empty value for
// songs without one) after it.
struct BrowseState {
  int SourceRow = 0;
  QStringList GenreValues;
  QStringList ArtistValuesAll;
  QStringList AlbumValuesAll;
  QStringList ArtistValues;
  QStringList AlbumValues;
  int GenreRow = 0;
  int ArtistRow = 0;
  int AlbumRow = 0;
  // The shown text of the chosen row; the unknown caption for the empty value.
  QString GenreText;
  QString ArtistText;
  QString AlbumText;
  // Songs passing the genre choice, ascending; of those, the ones passing the artist choice; of
  // those, the ones passing the album choice, which is what the song grid shows.
  QList<qint32> GenreSongs;
  QList<qint32> ArtistSongs;
  QList<qint32> AlbumSongs;
  // The list shows everything with its All row chosen, so resetting it can be skipped.
  bool GenreListFull = false;
  bool ArtistListFull = false;
  bool AlbumListFull = false;
};

class Browser : public QObject {
  Q_OBJECT
 public:
  // The tables, the grid and the totals must outlive the browser.
  Browser(SongTable& songs, PlaylistTable& playlists, SongGridModel& grid, StatusTotals& totals,
          const Catalogue& catalogue, QObject* parent = nullptr);
  ~Browser() override;
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  SourceListModel& sourceList() { return sourceList_; }
  BrowseListModel& genreList() { return genreList_; }
  BrowseListModel& artistList() { return artistList_; }
  BrowseListModel& albumList() { return albumList_; }
  const BrowseState& state() const { return state_; }

  // Loading ---------------------------------------------------------------------------------------
  // Start of every load: empties the four lists and the song grid and forgets the browse state, so
  // that nothing of the previous library can come back through a later reset.
  void clearLists();
  // After a successful load (members resolved): the four lists, all songs in the grid, the totals.
  void libraryLoaded();
  void BuildSourceList();
  // Each lists the distinct values of its field in code-unit order under its All row, chooses the
  // All row and sets the list's full flag.
  void BuildGenreList();
  void BuildArtistList();
  void BuildAlbumList();

  // Clicks ----------------------------------------------------------------------------------------
  // A mouse press in one of the four lists. row is the row under the pointer, -1 for none;
  // inCheckColumn tells whether the press lies in the source list's check box column. Clears the
  // search text first; a press on a row ends with the totals updated.
  void GridView_BrowseListboxesMouseDown(BrowseList list, int row, bool inCheckColumn = false);

  // Resets, used by the source click, the search and the copy run ---------------------------------
  void ResetGenreSelection();
  void ResetArtistList();
  void ResetAlbumList();
  // The three resets above, each skipped while its list's full flag is set.
  void resetListsWhereNeeded();
  void setListsFull(bool full);
  // Chooses "Library" in the source list without touching the song grid.
  void selectLibrary();

  // Views -----------------------------------------------------------------------------------------
  // The members of the playlist chosen in the source list, in member order (a song listed twice
  // shows twice).
  void ShowPlaylistSongs();
  // The browse result.
  void ShowBrowseSongs();

  // Empties the search field; a click calls it before acting. Set by the search, which sits above
  // the browser and registers itself, so the browser never needs to know it.
  void setSearchClearer(std::function<void()> clear) { clearSearch_ = std::move(clear); }

 signals:
  // A press in the check box column of a source row, after the grid has switched to that row. The
  // check marks invert the playlist's mark from here (and may ask a question); the totals are
  // updated after the signal returns, so connect directly.
  void playlistCheckClicked(int sourceRow);

 private:
  // For a field whose list is rebuilt on every narrowing: which songs hold values that the user
  // locale's case-sensitive comparison finds equal. Built once per load, so a rebuild is one pass
  // over its songs without comparing any text.
  struct ValueClasses {
    std::vector<qint32> ofSong;
    std::vector<quint32> seen;  // last pass that met each class
    quint32 pass = 0;
  };

  QStringList buildList(QString TSingleSongInfo::*field, const BrowseListModel& model, ValueClasses* classes);
  QStringList rebuildList(const QList<qint32>& songs, QString TSingleSongInfo::*field, const BrowseListModel& model,
                          ValueClasses& classes);
  void keepSelection(const QStringList& values, const BrowseListModel& model, int& row, QString& text) const;
  QList<qint32> filterSongs(const QList<qint32>* from, int row, const QString& text, const BrowseListModel& model,
                            QString TSingleSongInfo::*field) const;
  QList<qint32> allSongIndexes() const;
  void genreFilter();
  void artistFilter();
  void albumFilter();
  void refillArtistList();
  void refillAlbumList();
  void sourceClicked(int row, bool inCheckColumn);
  void genreClicked(int row);
  void artistClicked(int row);
  void albumClicked(int row);

  SongTable& songs_;
  PlaylistTable& playlists_;
  SongGridModel& grid_;
  StatusTotals& totals_;
  SourceListModel sourceList_;
  BrowseListModel genreList_;
  BrowseListModel artistList_;
  BrowseListModel albumList_;
  BrowseState state_;
  ValueClasses artistClasses_;
  ValueClasses albumClasses_;
  QCollator collator_;
  std::function<void()> clearSearch_;
};

/*
 * Tests the four browse lists (source, genre, artist and album) and how clicks on them narrow the
 * song grid. Each test fills the song and playlist tables, calls libraryLoaded, then sends clicks
 * through GridView_BrowseListboxesMouseDown. It then checks the row texts, the BrowseState fields,
 * the grid rows and the status texts recorded by RecordingRunView. init builds fresh objects for
 * each test in order: the grid over the songs, the totals over the grid and view, and the browser
 * over all of them, with a QAbstractItemModelTester attached to each list model. cleanup tears
 * them down in reverse and restores the C default locale that some tests change.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "browser/browser.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "core/catalogue.h"
#include "support/recordingrunview.h"
#include "support/songtablebuilder.h"

using Rows = QList<qint32>;

namespace {

// Every song gets the same fifth field, so songs differ only in the four texts given here.
TSingleSongInfo song(const QString& title, const QString& artist, const QString& album, const QString& genre) {
  return makeSong({title, artist, album, genre, 1000});
}

// A master entry has no name or items; the source list shows it as its "Library" row.
TPlaylistInfo master() {
  TPlaylistInfo p;
  p.IsMaster = true;
  return p;
}

// Each item pairs s + 100 with s; the grid follows the second member, so songIndexes {2, 0, 2}
// show grid rows 2, 0, 2 in that order, duplicates kept.
TPlaylistInfo playlist(const QString& name, const Rows& songIndexes) {
  TPlaylistInfo p;
  p.Name = name;
  for (qint32 s : songIndexes) p.Items.append({s + 100, s});
  return p;
}

// Collects the display text of one column, top row first; the browse lists are read through column
// 0.
QStringList rowTexts(const QAbstractItemModel& model, int column = 0) {
  QStringList texts;
  for (int r = 0; r < model.rowCount(); ++r) texts << model.data(model.index(r, column)).toString();
  return texts;
}

// A small library to narrow: genre, artist, album of each song by its source index.
SongTable narrowingLibrary() {
  // Genres: Rock 0, 1, 6; Pop 2, 3; Jazz 4; none 5. Artists: Ann 0, 1, 2; Bob 3, 4, 6; none 5.
  // Albums: X1 0, 2; X2 1; Y1 3; Y2 4; none 5, 6. The unknown value counts as a value, so the
  // genre list starts "All (4 Genres)".
  return {
      song("s0", "Ann", "X1", "Rock"),  //
      song("s1", "Ann", "X2", "Rock"),  //
      song("s2", "Ann", "X1", "Pop"),   //
      song("s3", "Bob", "Y1", "Pop"),   //
      song("s4", "Bob", "Y2", "Jazz"),  //
      song("s5", "", "", ""),           //
      song("s6", "Bob", "", "Rock"),    //
  };
}

}  // namespace

// The grid and browser see later assignments to songs_ and playlists_, so tests fill these members
// after init and before libraryLoaded.
class TestBrowseLists : public QObject {
  Q_OBJECT

 private slots:
  // Loaded once for the whole run; every grid, totals and browser built in init shares this
  // catalogue.
  void initTestCase() { catalogue_.load(QStringLiteral("ENG"), QStringLiteral("4.2")); }

  // The order matters because each object takes the ones built before it. The testers are attached
  // only once the browser exists, so they check its four list models on every later change.
  void init() {
    songs_.clear();
    playlists_.clear();
    view_ = std::make_unique<RecordingRunView>();
    grid_ = std::make_unique<SongGridModel>(songs_, catalogue_);
    totals_ = std::make_unique<StatusTotals>(*grid_, catalogue_, *view_);
    browser_ = std::make_unique<Browser>(songs_, playlists_, *grid_, *totals_, catalogue_);
    testers_.clear();
    for (QAbstractItemModel* m : std::initializer_list<QAbstractItemModel*>{
             &browser_->sourceList(), &browser_->genreList(), &browser_->artistList(), &browser_->albumList()})
      testers_.push_back(
          std::make_unique<QAbstractItemModelTester>(m, QAbstractItemModelTester::FailureReportingMode::QtTest));
  }

  // The testers go first because they watch models the browser owns. The browser goes before the
  // totals and grid it was built over. view_ is replaced by the next init.
  void cleanup() {
    testers_.clear();
    browser_.reset();
    totals_.reset();
    grid_.reset();
    QLocale::setDefault(QLocale::c());
  }

  // The source list has one row per table entry with Library first; an empty table still gets the
  // Library row.
  void sourceListRows_data() {
    QTest::addColumn<PlaylistTable>("playlists");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("master first") << PlaylistTable{master(), playlist("Road", {}), playlist("Calm", {})}
                                  << QStringList{"Library", "Road", "Calm"};
    QTest::newRow("library only") << PlaylistTable{master()} << QStringList{"Library"};
    QTest::newRow("no table entries") << PlaylistTable{} << QStringList{"Library"};
    // A second master entry keeps its row, which stays empty, so that row k is still entry k for the
    // check boxes of the rows before it.
    QTest::newRow("second master") << PlaylistTable{master(), playlist("Road", {}), master(), playlist("Calm", {})}
                                   << QStringList{"Library", "Road", "Calm", ""};
  }

  // After a load the source selection is row 0, and selectedRowChanged must have fired with 0 as
  // its last value.
  void sourceListRows() {
    QFETCH(PlaylistTable, playlists);
    QFETCH(QStringList, rows);
    playlists_ = playlists;
    QSignalSpy selected(&browser_->sourceList(), &SourceListModel::selectedRowChanged);
    browser_->libraryLoaded();
    QCOMPARE(rowTexts(browser_->sourceList(), SourceListModel::col_source), rows);
    QCOMPARE(browser_->state().SourceRow, 0);
    QCOMPARE(selected.last().at(0).toInt(), 0);
    QCOMPARE(browser_->sourceList().headerData(SourceListModel::col_chk_copy, Qt::Horizontal).toString(),
             QStringLiteral("Copy"));
    QCOMPARE(browser_->sourceList().headerData(SourceListModel::col_source, Qt::Horizontal).toString(),
             QStringLiteral("Source"));
  }

  // The copy box of each playlist row reads and writes that entry's ToCopy flag in playlists_.
  void sourceListBoxesAreThePlaylistMarks() {
    playlists_ = {master(), playlist("Road", {}), playlist("Calm", {})};
    browser_->libraryLoaded();
    SourceListModel& model = browser_->sourceList();
    const auto box = [&](int row) {
      return model.data(model.index(row, SourceListModel::col_chk_copy), Qt::CheckStateRole).value<Qt::CheckState>();
    };
    QCOMPARE(box(1), Qt::Unchecked);
    // The box column lacks ItemIsUserCheckable, yet setData below still accepts a check state on
    // it.
    QVERIFY(!model.flags(model.index(1, SourceListModel::col_chk_copy)).testFlag(Qt::ItemIsUserCheckable));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The write lands on entry 2 only and emits a single dataChanged.
    QVERIFY(model.setData(model.index(2, SourceListModel::col_chk_copy), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(playlists_[2].ToCopy);
    QVERIFY(!playlists_[1].ToCopy);
    QCOMPARE(box(2), Qt::Checked);
    QCOMPARE(changed.count(), 1);
    // Only the box column takes a CheckStateRole write; the source column rejects it and emits
    // nothing, since the count is still 1 before the next step.
    QVERIFY(!model.setData(model.index(2, SourceListModel::col_source), Qt::Unchecked, Qt::CheckStateRole));

    // Marks written elsewhere show after the repaint request.
    playlists_[0].ToCopy = true;
    // Exactly one more dataChanged follows, taking the count from 1 to 2.
    model.playlistMarksChanged();
    QCOMPARE(box(0), Qt::Checked);
    QCOMPARE(changed.count(), 2);
  }

  // A playlist that lists a song twice shows it twice in its own order, and the totals count both
  // rows.
  void playlistListingASongTwice() {
    songs_ = {song("a", "A", "A", "G"), song("b", "B", "B", "G"), song("c", "C", "C", "G")};
    playlists_ = {master(), playlist("Twice", {2, 0, 2}), playlist("Empty", {})};
    browser_->libraryLoaded();
    QCOMPARE(grid_->rows(), (Rows{0, 1, 2}));

    // Cleared first, so the size check counts just the status text of this one click.
    view_->statusTexts.clear();
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Source, 1);
    QCOMPARE(browser_->state().SourceRow, 1);
    QCOMPARE(browser_->sourceList().selectedRow(), 1);
    QCOMPARE(grid_->rows(), (Rows{2, 0, 2}));
    QCOMPARE(totals_->ShownCount(), 3);
    QCOMPARE(view_->statusTexts.size(), 1);

    // An empty playlist empties the grid; row 0 brings back the whole library in song order.
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Source, 2);
    QCOMPARE(grid_->rows(), Rows{});
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Source, 0);
    QCOMPARE(grid_->rows(), (Rows{0, 1, 2}));
  }

  // With the last argument true, playlistCheckClicked fires after the grid has switched, so the
  // handler already sees the new rows. False fires nothing, and a row past the end fires nothing
  // either.
  void playlistBoxClickComesAfterTheViewSwitch() {
    songs_ = {song("a", "A", "A", "G"), song("b", "B", "B", "G")};
    playlists_ = {master(), playlist("One", {1})};
    browser_->libraryLoaded();
    QList<std::pair<int, Rows>> seen;
    connect(browser_.get(), &Browser::playlistCheckClicked, this, [&](int row) { seen.append({row, grid_->rows()}); });

    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Source, 1, false);
    QVERIFY(seen.isEmpty());
    // A click on the row already chosen still fires, with the grid unchanged at {1}.
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Source, 1, true);  // already the chosen row
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Source, 0, true);
    QCOMPARE(seen, (QList<std::pair<int, Rows>>{{1, Rows{1}}, {0, Rows{0, 1}}}));
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Source, 5, true);  // below the rows
    QCOMPARE(seen.size(), 2);
  }

  // Rows are distinct exact values after the All row, which counts them, unknown included, with no
  // singular form. The unknown row, whose label ends in a space, comes right after All. Different
  // case makes different rows, and the order is by UTF-16 code unit.
  void browseListOrder_data() {
    QTest::addColumn<QStringList>("genres");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("case makes two rows") << QStringList{"Rock", "rock", "Pop", "Rock"}
                                         << QStringList{"All (3 Genres)", "Pop", "Rock", "rock"};
    QTest::newRow("unknown right after All")
        << QStringList{"Rock", "rock", "", "Pop"}
        << QStringList{"All (4 Genres)", "(Unknown Genre) ", "Pop", "Rock", "rock"};
    QTest::newRow("no genre at all") << QStringList{"", ""} << QStringList{"All (1 Genres)", "(Unknown Genre) "};
    QTest::newRow("empty library") << QStringList{} << QStringList{"All (0 Genres)"};
    // Code units, not letters: a capital umlaut sorts after every ASCII letter, and so on.
    QTest::newRow("code unit order") << QStringList{"\u00c4rger", "Zoo", "a", "B"}
                                     << QStringList{"All (4 Genres)", "B", "Zoo", "a", "\u00c4rger"};
  }

  // Every song carries the same text as genre, artist and album, so the artist and album rows are
  // the genre rows with only the labels swapped.
  void browseListOrder() {
    QFETCH(QStringList, genres);
    QFETCH(QStringList, rows);
    // The same values in all three fields: each list is built by the same rule with its own texts.
    for (const QString& g : genres) songs_.append(song("t", g, g, g));
    playlists_ = {master()};
    browser_->libraryLoaded();
    QCOMPARE(rowTexts(browser_->genreList()), rows);
    QStringList artists = rows;
    artists[0].replace(QStringLiteral("Genres"), QStringLiteral("Artists"));
    // replaceInStrings swaps the whole unknown-genre label, trailing space included, for the
    // artist label, which has none.
    artists.replaceInStrings(QStringLiteral("(Unknown Genre) "), QStringLiteral("(Unknown Artist)"));
    QCOMPARE(rowTexts(browser_->artistList()), artists);
    QStringList albums = rows;
    albums[0].replace(QStringLiteral("Genres"), QStringLiteral("Albums"));
    albums.replaceInStrings(QStringLiteral("(Unknown Genre) "), QStringLiteral("(Unknown Album)"));
    QCOMPARE(rowTexts(browser_->albumList()), albums);

    // A load leaves each list on its All row with all three full flags set. The narrowed artist
    // values equal the full set, and every song shows in the grid.
    const BrowseState& st = browser_->state();
    QCOMPARE(st.GenreRow, 0);
    QCOMPARE(st.GenreText, rows.first());
    QVERIFY(st.GenreListFull && st.ArtistListFull && st.AlbumListFull);
    QCOMPARE(st.ArtistValuesAll, st.ArtistValues);
    QCOMPARE(st.AlbumSongs.size(), songs_.size());
    QCOMPARE(grid_->rows().size(), songs_.size());
    // The genre header begins with a space.
    QCOMPARE(browser_->genreList().headerData(0, Qt::Horizontal).toString(), QStringLiteral(" Genre"));
  }

  // Each case is a series of clicks, named by list and row text, and what the lists and the grid
  // show afterwards.
  void narrowing_data() {
    // The text after the first colon is matched against the current rows of the named list.
    QTest::addColumn<QStringList>("clicks");  // "genre:Rock", "artist:Ann", ...
    QTest::addColumn<Rows>("shown");
    QTest::addColumn<QStringList>("artistRows");
    QTest::addColumn<QString>("artistChosen");
    QTest::addColumn<QStringList>("albumRows");
    QTest::addColumn<QString>("albumChosen");

    // The artist list at load: three distinct values counting the unknown one.
    const QStringList allArtists{"All (3 Artists)", "(Unknown Artist)", "Ann", "Bob"};
    // Rock gives songs 0, 1, 6. Their artists Ann and Bob make "All (2 Artists)"; song 6 adds the
    // unknown album to X1 and X2, giving three albums.
    QTest::newRow("genre narrows artists and albums")
        << QStringList{"genre:Rock"} << Rows{0, 1, 6} << QStringList{"All (2 Artists)", "Ann", "Bob"}
        << "All (2 Artists)" << QStringList{"All (3 Albums)", "(Unknown Album)", "X1", "X2"} << "All (3 Albums)";
    QTest::newRow("artist narrows albums only") << QStringList{"artist:Ann"} << Rows{0, 1, 2} << allArtists << "Ann"
                                                << QStringList{"All (2 Albums)", "X1", "X2"} << "All (2 Albums)";
    // Ann has Rock songs (0, 1), so she stays chosen and the grid shows their intersection.
    QTest::newRow("artist kept by a genre that has it")
        << QStringList{"artist:Ann", "genre:Rock"} << Rows{0, 1} << QStringList{"All (2 Artists)", "Ann", "Bob"}
        << "Ann" << QStringList{"All (2 Albums)", "X1", "X2"} << "All (2 Albums)";
    // Jazz has only song 4, by Bob, so Ann is dropped and the artist list falls back to its All
    // row.
    QTest::newRow("artist dropped by a genre without it")
        << QStringList{"artist:Ann", "genre:Jazz"} << Rows{4} << QStringList{"All (1 Artists)", "Bob"}
        << "All (1 Artists)" << QStringList{"All (1 Albums)", "Y2"} << "All (1 Albums)";
    // Pop with Ann leaves only song 2, whose album is X1, so both choices survive.
    QTest::newRow("album kept while the artist still leads to it")
        << QStringList{"artist:Ann", "album:X1", "genre:Pop"} << Rows{2} << QStringList{"All (2 Artists)", "Ann", "Bob"}
        << "Ann" << QStringList{"All (1 Albums)", "X1"} << "X1";
    QTest::newRow("album dropped with its artist")
        << QStringList{"artist:Ann", "album:X1", "genre:Jazz"} << Rows{4} << QStringList{"All (1 Artists)", "Bob"}
        << "All (1 Artists)" << QStringList{"All (1 Albums)", "Y2"} << "All (1 Albums)";
    // Bob has no X2 song, so the album goes back to All. With no genre chosen, the artist list
    // stays full.
    QTest::newRow("album dropped by another artist")
        << QStringList{"artist:Ann", "album:X2", "artist:Bob"} << Rows{3, 4, 6} << allArtists << "Bob"
        << QStringList{"All (3 Albums)", "(Unknown Album)", "Y1", "Y2"} << "All (3 Albums)";
    // An album click narrows neither other list; the grid shows X1's songs 0 and 2.
    QTest::newRow("album alone") << QStringList{"album:X1"} << Rows{0, 2} << allArtists << "All (3 Artists)"
                                 << QStringList{"All (5 Albums)", "(Unknown Album)", "X1", "X2", "Y1", "Y2"} << "X1";
    QTest::newRow("unknown genre") << QStringList{"genre:(Unknown Genre) "} << Rows{5}
                                   << QStringList{"All (1 Artists)", "(Unknown Artist)"} << "All (1 Artists)"
                                   << QStringList{"All (1 Albums)", "(Unknown Album)"} << "All (1 Albums)";
    // Widening the genre back to All restores the full artist list but keeps the unknown artist
    // chosen, so the grid still shows song 5 alone.
    QTest::newRow("unknown artist kept when the genre widens")
        << QStringList{"genre:(Unknown Genre) ", "artist:(Unknown Artist)", "genre:All (4 Genres)"} << Rows{5}
        << allArtists << "(Unknown Artist)" << QStringList{"All (1 Albums)", "(Unknown Album)"} << "All (1 Albums)";
    QTest::newRow("unknown album within an artist")
        << QStringList{"artist:Bob", "album:(Unknown Album)"} << Rows{6} << allArtists << "Bob"
        << QStringList{"All (3 Albums)", "(Unknown Album)", "Y1", "Y2"} << "(Unknown Album)";
    QTest::newRow("back to All genres") << QStringList{"genre:Rock", "genre:All (4 Genres)"}
                                        << Rows{0, 1, 2, 3, 4, 5, 6} << allArtists << "All (3 Artists)"
                                        << QStringList{"All (5 Albums)", "(Unknown Album)", "X1", "X2", "Y1", "Y2"}
                                        << "All (5 Albums)";
    // A playlist resets the lists; a genre chosen afterwards starts from the All rows again, not from
    // an artist the list no longer shows as chosen.
    QTest::newRow("playlist forgets the artist")
        << QStringList{"artist:Ann", "source:Mix", "genre:Rock"} << Rows{0, 1, 6}
        << QStringList{"All (2 Artists)", "Ann", "Bob"} << "All (2 Artists)"
        << QStringList{"All (3 Albums)", "(Unknown Album)", "X1", "X2"} << "All (3 Albums)";
    // The genre filters the whole library (Pop is 2, 3), not Mix's songs 4 and 0.
    QTest::newRow("genre while a playlist is shown takes the whole library")
        << QStringList{"source:Mix", "genre:Pop"} << Rows{2, 3} << QStringList{"All (2 Artists)", "Ann", "Bob"}
        << "All (2 Artists)" << QStringList{"All (2 Albums)", "X1", "Y1"} << "All (2 Albums)";
    // Choosing Mix shows its items in playlist order and puts every list back on its full All row.
    QTest::newRow("playlist after browsing")
        << QStringList{"genre:Rock", "artist:Ann", "album:X2", "source:Mix"} << Rows{4, 0} << allArtists
        << "All (3 Artists)" << QStringList{"All (5 Albums)", "(Unknown Album)", "X1", "X2", "Y1", "Y2"}
        << "All (5 Albums)";
  }

  // Mix lists songs 4 then 0. Each click finds its row in the list as earlier clicks left it, so a
  // case fails if a text is no longer shown.
  void narrowing() {
    QFETCH(QStringList, clicks);
    QFETCH(Rows, shown);
    QFETCH(QStringList, artistRows);
    QFETCH(QString, artistChosen);
    QFETCH(QStringList, albumRows);
    QFETCH(QString, albumChosen);
    songs_ = narrowingLibrary();
    playlists_ = {master(), playlist("Mix", {4, 0})};
    browser_->libraryLoaded();
    QCOMPARE(rowTexts(browser_->genreList()),
             (QStringList{"All (4 Genres)", "(Unknown Genre) ", "Jazz", "Pop", "Rock"}));

    for (const QString& click : clicks) {
      const QString listName = click.section(QLatin1Char(':'), 0, 0);
      const QString text = click.section(QLatin1Char(':'), 1);
      // Any list name other than genre, artist or album falls through to the source list's source
      // column.
      BrowseList list = BrowseList::Source;
      QStringList texts = rowTexts(browser_->sourceList(), SourceListModel::col_source);
      if (listName == QLatin1String("genre")) {
        list = BrowseList::Genre;
        texts = rowTexts(browser_->genreList());
      } else if (listName == QLatin1String("artist")) {
        list = BrowseList::Artist;
        texts = rowTexts(browser_->artistList());
      } else if (listName == QLatin1String("album")) {
        list = BrowseList::Album;
        texts = rowTexts(browser_->albumList());
      }
      // indexOf gives -1 for a text the list doesn't show, and QVERIFY2 then names the click.
      const int row = int(texts.indexOf(text));
      QVERIFY2(row >= 0, qPrintable(click));
      browser_->GridView_BrowseListboxesMouseDown(list, row);
      // Clicking a genre, artist or album list keeps the Library row as the chosen source.
      if (list != BrowseList::Source) {
        QCOMPARE(browser_->state().SourceRow, 0);
        QCOMPARE(browser_->sourceList().selectedRow(), 0);
      }
    }

    // The chosen rows and texts in the state must agree with what each model shows and selects.
    const BrowseState& st = browser_->state();
    QCOMPARE(grid_->rows(), shown);
    QCOMPARE(rowTexts(browser_->artistList()), artistRows);
    QCOMPARE(st.ArtistValues, browser_->artistList().values());
    QCOMPARE(st.ArtistText, artistChosen);
    QCOMPARE(browser_->artistList().rowText(st.ArtistRow), artistChosen);
    QCOMPARE(browser_->artistList().selectedRow(), st.ArtistRow);
    QCOMPARE(rowTexts(browser_->albumList()), albumRows);
    QCOMPARE(st.AlbumText, albumChosen);
    QCOMPARE(browser_->albumList().rowText(st.AlbumRow), albumChosen);
    QCOMPARE(browser_->albumList().selectedRow(), st.AlbumRow);
    QCOMPARE(browser_->genreList().selectedRow(), st.GenreRow);
    // The full lists built at load stay as they were.
    QCOMPARE(st.ArtistValuesAll.size(), 4);
    QCOMPARE(st.AlbumValuesAll.size(), 6);
  }

  // Row 4 of the genre list is Rock (All, unknown, Jazz, Pop, Rock).
  void clickOnTheChosenRowOnlyRecountsTotals() {
    songs_ = narrowingLibrary();
    playlists_ = {master()};
    browser_->libraryLoaded();
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Genre, 4);  // Rock
    QCOMPARE(grid_->rows(), (Rows{0, 1, 6}));

    // Marks changed behind the totals' back show up after the click, while nothing else moves.
    songs_[0].ToCopy = true;
    // Song 0 is in Rock, so after the repeat click the checked count reads 1 without any model
    // reset.
    QSignalSpy reset(grid_.get(), &QAbstractItemModel::modelReset);
    QSignalSpy artistReset(&browser_->artistList(), &QAbstractItemModel::modelReset);
    view_->statusTexts.clear();
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Genre, 4);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(artistReset.count(), 0);
    QCOMPARE(view_->statusTexts.size(), 1);
    QCOMPARE(totals_->ShownCheckedCount(), 1);

    // Outside any row: nothing at all, not even the totals.
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Artist, -1);
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Album, 99);
    QCOMPARE(view_->statusTexts.size(), 1);
    QCOMPARE(grid_->rows(), (Rows{0, 1, 6}));
    // Every click still clears the full flags, so the next search resets the lists.
    QVERIFY(!browser_->state().GenreListFull);
  }

  // setListsFull sets all three flags together, and resetListsWhereNeeded resets only the lists
  // whose flag is clear.
  void resetsAndFullFlags() {
    songs_ = narrowingLibrary();
    playlists_ = {master()};
    browser_->libraryLoaded();
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Genre, 4);   // Rock
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Artist, 1);  // Ann
    // A reference, so each later check reads the state as the last call left it.
    const BrowseState& st = browser_->state();
    QVERIFY(!st.GenreListFull && !st.ArtistListFull && !st.AlbumListFull);

    // A full flag skips its reset.
    browser_->setListsFull(true);
    browser_->resetListsWhereNeeded();
    // Row 4 is still Rock, and Ann is still chosen.
    QCOMPARE(st.GenreRow, 4);
    QCOMPARE(st.ArtistText, QStringLiteral("Ann"));

    browser_->setListsFull(false);
    browser_->resetListsWhereNeeded();
    QCOMPARE(st.GenreRow, 0);
    QCOMPARE(st.GenreText, QStringLiteral("All (4 Genres)"));
    QCOMPARE(browser_->genreList().selectedRow(), 0);
    QCOMPARE(st.ArtistValues, st.ArtistValuesAll);
    QCOMPARE(rowTexts(browser_->artistList()), (QStringList{"All (3 Artists)", "(Unknown Artist)", "Ann", "Bob"}));
    QCOMPARE(st.ArtistRow, 0);
    QCOMPARE(st.ArtistText, QStringLiteral("All (3 Artists)"));
    QCOMPARE(st.ArtistSongs.size(), songs_.size());
    QCOMPARE(st.AlbumValues, st.AlbumValuesAll);
    QCOMPARE(st.AlbumSongs.size(), songs_.size());
    QVERIFY(st.GenreListFull && st.ArtistListFull && st.AlbumListFull);
  }

  // Row 3 of the genre list is Pop.
  void clearedListsStayEmpty() {
    songs_ = narrowingLibrary();
    playlists_ = {master(), playlist("Mix", {1})};
    browser_->libraryLoaded();
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Genre, 3);

    // Clearing empties all four lists and the grid, even though songs_ still holds seven songs.
    browser_->clearLists();
    for (const QAbstractItemModel* m :
         std::initializer_list<const QAbstractItemModel*>{&browser_->sourceList(), &browser_->genreList(),
                                                          &browser_->artistList(), &browser_->albumList(), grid_.get()})
      QCOMPARE(m->rowCount(), 0);
    QCOMPARE(browser_->state().GenreRow, 0);
    QVERIFY(!browser_->state().ArtistListFull);

    // A load that failed leaves part of a table behind: a reset must not bring the old rows back.
    browser_->resetListsWhereNeeded();
    QCOMPARE(browser_->artistList().rowCount(), 0);
    QCOMPARE(browser_->albumList().rowCount(), 0);
    // Choosing the All row after a clear leaves the grid empty.
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Genre, 0);
    QCOMPARE(grid_->rowCount(), 0);
  }

  // The narrowed lists merge values that the user's locale finds equal, while the lists built at load
  // keep every exact value.
  void narrowedListsMergeLocaleEqualValues() {
    // The locale is set before the load, so every rebuilt list compares by en_US.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const QString composed = QString::fromUtf8("Beyonc\u00e9");
    const QString decomposed = QString::fromUtf8("Beyonce\u0301");
    songs_ = {song("a", decomposed, "A", "Pop"), song("b", composed, "B", "Pop"), song("c", "Cat", "C", "Pop"),
              song("d", composed, "D", "Soul")};
    playlists_ = {master()};
    browser_->libraryLoaded();
    // The lists built at load keep both spellings as separate rows.
    QCOMPARE(browser_->artistList().rowCount(), 4);  // All, both spellings, Cat

    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Genre, 1);  // Pop
    // The first song's spelling stands for both.
    QCOMPARE(rowTexts(browser_->artistList()), (QStringList{"All (2 Artists)", decomposed, "Cat"}));
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Artist, 1);
    // The merged row shows only song 0, whose spelling it carries; song 1 in Pop with the other
    // spelling is not in the grid.
    QCOMPARE(grid_->rows(), Rows{0});

    // The other spelling is the chosen artist's equal, so widening the genre keeps the choice.
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Genre, 2);  // Soul
    QCOMPARE(rowTexts(browser_->artistList()), (QStringList{"All (1 Artists)", composed}));
    QCOMPARE(browser_->state().ArtistRow, 1);
    QCOMPARE(browser_->state().ArtistText, composed);
    QCOMPARE(grid_->rows(), Rows{3});
  }

  // Only the rebuilt lists compare by locale; in the C locale the two spellings stay apart.
  void narrowedListsInTheCLocaleKeepSpellingsApart() {
    const QString composed = QString::fromUtf8("Beyonc\u00e9");
    const QString decomposed = QString::fromUtf8("Beyonce\u0301");
    songs_ = {song("a", decomposed, "A", "Pop"), song("b", composed, "B", "Pop")};
    playlists_ = {master()};
    browser_->libraryLoaded();
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Genre, 1);
    QCOMPARE(browser_->artistList().rowCount(), 3);
  }

 private:
  // Kept for the whole run, unlike the members below that init rebuilds.
  Catalogue catalogue_;
  SongTable songs_;
  PlaylistTable playlists_;
  std::unique_ptr<RecordingRunView> view_;
  std::unique_ptr<SongGridModel> grid_;
  std::unique_ptr<StatusTotals> totals_;
  std::unique_ptr<Browser> browser_;
  // One tester per list model; each reports model inconsistencies as QtTest failures.
  std::vector<std::unique_ptr<QAbstractItemModelTester>> testers_;
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestBrowseLists)
#include "tst_browselists.moc"

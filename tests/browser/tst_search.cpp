/*
 * Tests Search, the text filter over the song library, together with Browser, SongGridModel and
 * StatusTotals. The fixture builds eight songs holding "beat" in one field each, a library and a
 * Mix playlist, then the grid under a QAbstractItemModelTester, the totals, the browser and the
 * search, and calls libraryLoaded so the browse lists are filled. Tests type text through
 * Edit_SearchChange or flip field switches, then compare the grid's source rows, the totals, the
 * textChanged and modelReset signals and the settings file. The free function findSongs is also
 * tested alone, with hand-built songs and switch values.
 */
#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "browser/browser.h"
#include "browser/search.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "core/settings.h"
#include "support/recordingrunview.h"
#include "support/scriptedprompter.h"
#include "support/songtablebuilder.h"

using Rows = QList<qint32>;

namespace {
// Used for the catalogue and for every Settings the fixture makes.
const QString kVersion = QStringLiteral("4.2");

// Filled in aggregate order title, artist, album, genre, composer, comment; the last two default
// to empty, so most songs name only four.
struct Fields {
  QString title, artist, album, genre, composer = {}, comment = {};
};

TSingleSongInfo song(const Fields& f) {
  // makeSong takes the comment before the composer, so this reorders them; every song gets the
  // same 1000.
  return makeSong({f.title, f.artist, f.album, f.genre, 1000, f.comment, f.composer});
}

// Each song holds "beat" in one field only, in some case, except the last two.
SongTable beatLibrary() {
  // Song 6 spreads b, e, a, t across blanks, so it matches "bea" but never "beat".
  return {
      song({"Beat It", "Jackson", "Thriller", "Pop"}),                    // 0 title
      song({"Help", "The BEATLES", "Help!", "Pop"}),                      // 1 artist
      song({"Intro", "Moby", "Beats", "Electronic"}),                     // 2 album
      song({"Night", "Nobody", "Nights", "Pop", "Beatmaker"}),            // 3 composer
      song({"Amen", "Winstons", "Color", "Breakbeat"}),                   // 4 genre
      song({"Walk", "Someone", "Steps", "Jazz", "", "an offBEAT tune"}),  // 5 comment
      song({"Be at home", "Bea T", "B eat", "Folk"}),                     // 6 nowhere
      song({"Beat", "Beat", "Beat", "Beat", "Beat", "Beat"}),             // 7 everywhere
  };
}

// Position of text among the list's values, -1 when absent, used as the row to click.
int rowOf(const BrowseListModel& list, const char* text) { return int(list.values().indexOf(QLatin1String(text))); }

QByteArray readAll(const QString& path) {
  QFile f(path);
  // An unopenable file reads as a marker text, so a contains() check on it fails rather than
  // passing on empty data.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

class TestSearch : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { catalogue_.load(QStringLiteral("ENG"), kVersion); }

  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    log_ = std::make_unique<Log>(catalogue_, dir_->filePath(QStringLiteral("songlift4.log")));
    settings_ = makeSettings(dir_->filePath(QStringLiteral("songlift4.ini")));
    songs_ = beatLibrary();
    TPlaylistInfo library;
    library.IsMaster = true;
    TPlaylistInfo mix;
    mix.Name = QStringLiteral("Mix");
    // Each item's second member is the song index; Mix holds song 6 twice, so choosing Mix shows
    // rows {6, 6}.
    mix.Items = {{1, 6}, {2, 6}};
    playlists_ = {library, mix};
    view_ = std::make_unique<RecordingRunView>();
    grid_ = std::make_unique<SongGridModel>(songs_, catalogue_);
    // Checks every grid change against the model rules and reports breaches as QtTest failures.
    gridTester_ =
        std::make_unique<QAbstractItemModelTester>(grid_.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    totals_ = std::make_unique<StatusTotals>(*grid_, catalogue_, *view_);
    browser_ = std::make_unique<Browser>(songs_, playlists_, *grid_, *totals_, catalogue_);
    search_ = std::make_unique<Search>(*browser_, *grid_, *totals_, *settings_);
    // Fills the browse lists and shows the whole library before any test runs.
    browser_->libraryLoaded();
  }

  void cleanup() {
    // Reverse order of construction; the tester goes before the grid it watches.
    search_.reset();
    browser_.reset();
    totals_.reset();
    gridTester_.reset();
    grid_.reset();
    settings_.reset();
    log_.reset();
    dir_.reset();
  }

  // Only the named switch stays on; the others are clicked off first, with the field empty.
  void eachSwitch_data() {
    QTest::addColumn<QString>("only");
    QTest::addColumn<Rows>("found");
    // With every switch on, only song 6 is missed.
    QTest::newRow("all six") << QString() << Rows{0, 1, 2, 3, 4, 5, 7};
    QTest::newRow("Songname") << "SearchSongname" << Rows{0, 7};
    QTest::newRow("Artist") << "SearchArtist" << Rows{1, 7};
    QTest::newRow("Album") << "SearchAlbum" << Rows{2, 7};
    QTest::newRow("Composer") << "SearchComposer" << Rows{3, 7};
    QTest::newRow("Genre") << "SearchGenre" << Rows{4, 7};
    QTest::newRow("Comment") << "SearchComment" << Rows{5, 7};
    // With every switch off nothing matches, not even song 7.
    QTest::newRow("none") << "none" << Rows{};
  }

  void eachSwitch() {
    QFETCH(QString, only);
    QFETCH(Rows, found);
    const std::pair<SearchSwitch, const char*> switches[] = {
        {SearchSwitch::Songname, "SearchSongname"}, {SearchSwitch::Artist, "SearchArtist"},
        {SearchSwitch::Album, "SearchAlbum"},       {SearchSwitch::Composer, "SearchComposer"},
        {SearchSwitch::Genre, "SearchGenre"},       {SearchSwitch::Comment, "SearchComment"}};
    QSignalSpy resets(grid_.get(), &QAbstractItemModel::modelReset);
    for (const auto& [which, key] : switches) {
      // An empty only keeps all six on; "none" matches no key and turns all six off.
      const bool on = only.isEmpty() || only == QLatin1String(key);
      search_->switchClicked(which, on);
      QCOMPARE(search_->switchState(which), on);
      // Each click is written to the file at once as key=1 or key=0.
      QVERIFY2(readAll(settings_->filePath()).contains(QByteArray(key) + '=' + (on ? '1' : '0')), key);
    }
    // With an empty field a switch changes only the setting.
    QCOMPARE(resets.count(), 0);

    search_->Edit_SearchChange(QStringLiteral("beat"));
    // Song 7 has beat in all six fields, so any single switch finds it.
    QCOMPARE(grid_->rows(), found);
    QCOMPARE(totals_->ShownCount(), found.size());

    // The switches are settings: a later start reads them back.
    std::unique_ptr<Settings> later = makeSettings(settings_->filePath());
    // Two keys checked after reloading: Genre and Songname.
    QCOMPARE(later->values().SearchGenre, only.isEmpty() || only == QLatin1String("SearchGenre"));
    QCOMPARE(later->values().SearchSongname, only.isEmpty() || only == QLatin1String("SearchSongname"));
  }

  void matchingRules_data() {
    QTest::addColumn<QStringList>("fieldValues");  // one song per value, the value in its title
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("found");
    // "bet" lacks the a, so only the first four match.
    QTest::newRow("any case") << QStringList{"BEAT", "Beat", "beat", "bEaT", "bet"} << "beat" << Rows{0, 1, 2, 3};
    QTest::newRow("upper case text") << QStringList{"beat", "x"} << "BEAT" << Rows{0};
    QTest::newRow("any position") << QStringList{"abeatz", "zzbeat", "beatzz", "bea"} << "beat" << Rows{0, 1, 2};
    // The blank is found inside "a blank" and in the lone blank; the empty value and "no_blank"
    // hold none.
    QTest::newRow("one blank") << QStringList{"no_blank", "a blank", " ", ""} << " " << Rows{1, 2};
    // The trailing blank is searched too: only "beat it" has a blank after beat.
    QTest::newRow("not trimmed") << QStringList{"beat", "beat it", " beat"} << "beat " << Rows{1};
    QTest::newRow("longer than the field") << QStringList{"bea", "beat"} << "beats" << Rows{};
    // Ä upper-cases to Ä, not A, so "Arger" is missed.
    QTest::newRow("umlauts") << QStringList{"\u00c4RGER", "\u00e4rger", "Arger"} << "\u00e4rger" << Rows{0, 1};
    // Each code unit is upper-cased on its own: sharp s has no single-letter capital, so it does not
    // meet "SS"; the dotless i and the plain i share their capital I.
    QTest::newRow("sharp s") << QStringList{"STRASSE", "stra\u00dfe"} << "stra\u00dfe" << Rows{1};
    QTest::newRow("dotless i") << QStringList{"Mix", "M\u0131x", "Max"} << "m\u0131x" << Rows{0, 1};
    // λαμ upper-cases to ΛΑΜ, found in the first title; lambda in Latin letters is not met.
    QTest::newRow("greek") << QStringList{"\u039b\u0391\u039c\u0394\u0391", "lambda"} << "\u03bb\u03b1\u03bc"
                           << Rows{0};
  }

  void matchingRules() {
    QFETCH(QStringList, fieldValues);
    QFETCH(QString, text);
    QFETCH(Rows, found);
    SongTable songs;
    for (const QString& v : fieldValues) songs.append(song({v, {}, {}, {}}));
    // Default switch values; the titles are found, so Songname is on by default.
    SettingsValues switches;
    QCOMPARE(findSongs(songs, text, switches), found);
  }

  void genreSwitchFindsEveryRockGenre() {
    SongTable songs;
    for (const char* genre : {"Rock", "Pop", "Hard Rock", "Rockabilly", "Punk"})
      songs.append(song({"t", "a", "b", genre}));
    SettingsValues switches;
    // Only Genre stays on, so t, a and b in the other fields cannot match.
    switches.SearchSongname = switches.SearchArtist = switches.SearchAlbum = false;
    switches.SearchComposer = switches.SearchComment = false;
    // Substring in any case: Rock, Hard Rock and Rockabilly, not Pop or Punk.
    QCOMPARE(findSongs(songs, u"rock", switches), (Rows{0, 2, 3}));
  }

  void switchWithTextSearchesAgain() {
    search_->Edit_SearchChange(QStringLiteral("beat"));
    QCOMPARE(grid_->rows(), (Rows{0, 1, 2, 3, 4, 5, 7}));
    view_->statusTexts.clear();
    // With text present a switch click searches again at once: song 0 has beat only in its title
    // and drops, song 7 stays through its other fields.
    search_->switchClicked(SearchSwitch::Songname, false);
    QCOMPARE(grid_->rows(), (Rows{1, 2, 3, 4, 5, 7}));
    // One status update for the repeated search.
    QCOMPARE(view_->statusTexts.size(), 1);
    search_->switchClicked(SearchSwitch::Songname, true);
    QCOMPARE(grid_->rows(), (Rows{0, 1, 2, 3, 4, 5, 7}));
  }

  void switchTakesItsValueWhenTheFileCannotBeWritten() {
    QFile blocker(dir_->filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    std::unique_ptr<Settings> unwritable = makeSettings(dir_->filePath(QStringLiteral("blocker/songlift4.ini")));
    // The fixture's Search is destroyed first, so the local one is the only Search over this
    // browser and grid.
    search_.reset();
    Search search(*browser_, *grid_, *totals_, *unwritable);
    search.Edit_SearchChange(QStringLiteral("beat"));
    // The switch takes effect although the file cannot hold it: song 5, with beat only in its
    // comment, drops out.
    search.switchClicked(SearchSwitch::Comment, false);
    QVERIFY(!search.switchState(SearchSwitch::Comment));
    QCOMPARE(grid_->rows(), (Rows{0, 1, 2, 3, 4, 7}));
  }

  void emptyTextRestoresTheLibrary() {
    const Rows all{0, 1, 2, 3, 4, 5, 6, 7};
    const QString fullTotals = totals_->text();
    QSignalSpy texts(search_.get(), &Search::textChanged);
    search_->Edit_SearchChange(QStringLiteral("b"));
    search_->Edit_SearchChange(QStringLiteral("be"));
    search_->Edit_SearchChange(QStringLiteral("bea"));
    QCOMPARE(grid_->rows(), all);  // "Bea T" still matches
    search_->Edit_SearchChange(QStringLiteral("beat"));
    // Every song but song 6.
    QCOMPARE(grid_->rows().size(), 7);
    QVERIFY(totals_->text() != fullTotals);

    search_->Edit_SearchChange(QString());  // the last character deleted
    QCOMPARE(grid_->rows(), all);
    QCOMPARE(totals_->text(), fullTotals);
    // One textChanged per call, the clearing included: five.
    QCOMPARE(texts.count(), 5);
    QCOMPARE(texts.last().at(0).toString(), QString());

    // The "X" button does the same from any text; an empty field stays as it is.
    search_->Edit_SearchChange(QStringLiteral("moby"));
    QCOMPARE(grid_->rows(), Rows{2});
    search_->Button_Delete_SearchtextClick();
    QCOMPARE(search_->text(), QString());
    QCOMPARE(grid_->rows(), all);
    QSignalSpy resets(grid_.get(), &QAbstractItemModel::modelReset);
    // The field is already empty, so the second click resets nothing.
    search_->Button_Delete_SearchtextClick();
    QCOMPARE(resets.count(), 0);
  }

  void searchCoversTheWholeLibrary() {
    // A change of the text chooses "Library" together with the songs found.
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Source, 1);
    QCOMPARE(grid_->rows(), (Rows{6, 6}));
    // Typing moves the source list to row 0, the library; n occurs in songs 0, 2, 3, 4 and 5.
    search_->Edit_SearchChange(QStringLiteral("n"));
    QCOMPARE(browser_->state().SourceRow, 0);
    QCOMPARE(browser_->sourceList().selectedRow(), 0);
    QCOMPARE(grid_->rows(), (Rows{0, 2, 3, 4, 5}));
    search_->Edit_SearchChange(QString());

    // Browse to a genre and an artist, then type: the lists return to their All rows and the result
    // covers the whole library.
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Genre, rowOf(browser_->genreList(), "Pop"));
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Artist, rowOf(browser_->artistList(), "Jackson"));
    QCOMPARE(grid_->rows(), Rows{0});
    search_->Edit_SearchChange(QStringLiteral("o"));
    const BrowseState& st = browser_->state();
    QCOMPARE(st.GenreRow, 0);
    QCOMPARE(browser_->genreList().selectedRow(), 0);
    QCOMPARE(st.ArtistRow, 0);
    QCOMPARE(st.AlbumRow, 0);
    QCOMPARE(st.ArtistValues, st.ArtistValuesAll);
    QCOMPARE(browser_->artistList().values(), st.ArtistValuesAll);
    QCOMPARE(browser_->albumList().values(), st.AlbumValuesAll);
    QVERIFY(st.GenreListFull && st.ArtistListFull && st.AlbumListFull);
    // o occurs in every song but 7, whose fields all read Beat.
    QCOMPARE(grid_->rows(), (Rows{0, 1, 2, 3, 4, 5, 6}));
  }

  void searchResetsOnlyListsThatAreNotFull() {
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Genre, rowOf(browser_->genreList(), "Pop"));
    QSignalSpy artistResets(&browser_->artistList(), &QAbstractItemModel::modelReset);
    // Choosing genre Pop narrowed the artist list; the first search resets it to full, once.
    search_->Edit_SearchChange(QStringLiteral("b"));
    QCOMPARE(artistResets.count(), 1);
    QVERIFY(browser_->state().ArtistListFull);
    // Later texts and the clearing find the list already full and leave it alone.
    search_->Edit_SearchChange(QStringLiteral("be"));
    search_->Edit_SearchChange(QString());
    QCOMPARE(artistResets.count(), 1);
  }

  void browseClickClearsTheSearchFirst() {
    QSignalSpy texts(search_.get(), &Search::textChanged);
    search_->Edit_SearchChange(QStringLiteral("moby"));
    QCOMPARE(grid_->rows(), Rows{2});

    // A click on the row already chosen changes no list; only the search is cleared.
    QSignalSpy artistResets(&browser_->artistList(), &QAbstractItemModel::modelReset);
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Source, 0);
    QCOMPARE(search_->text(), QString());
    QCOMPARE(texts.last().at(0).toString(), QString());
    QCOMPARE(grid_->rows(), (Rows{0, 1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(artistResets.count(), 0);

    search_->Edit_SearchChange(QStringLiteral("moby"));
    // Choosing genre Pop clears the text first, then shows Pop's songs 0, 1 and 3; song 7's genre
    // is Beat.
    browser_->GridView_BrowseListboxesMouseDown(BrowseList::Genre, rowOf(browser_->genreList(), "Pop"));
    QCOMPARE(search_->text(), QString());
    QCOMPARE(grid_->rows(), (Rows{0, 1, 3}));
  }

  void newLoadForgetsTheText() {
    search_->Edit_SearchChange(QStringLiteral("moby"));
    QSignalSpy texts(search_.get(), &Search::textChanged);
    QSignalSpy resets(grid_.get(), &QAbstractItemModel::modelReset);
    // clearLists empties the grid, the one reset counted; libraryCleared then drops the text and
    // emits textChanged once.
    browser_->clearLists();
    search_->libraryCleared();
    QCOMPARE(search_->text(), QString());
    QCOMPARE(texts.count(), 1);
    QCOMPARE(texts.last().at(0).toString(), QString());
    // Only the load's own clearing touched the grid.
    QCOMPARE(resets.count(), 1);
    browser_->libraryLoaded();
    QCOMPARE(grid_->rows(), (Rows{0, 1, 2, 3, 4, 5, 6, 7}));
    // The same text typed again is a change and searches.
    search_->Edit_SearchChange(QStringLiteral("moby"));
    QCOMPARE(grid_->rows(), Rows{2});
  }

  void emptyLibraryIgnoresTheText() {
    browser_->clearLists();
    // Reloads with no songs at all.
    songs_.clear();
    browser_->libraryLoaded();
    QSignalSpy resets(grid_.get(), &QAbstractItemModel::modelReset);
    search_->Edit_SearchChange(QStringLiteral("beat"));
    // With no songs the typed text is kept but the grid is not touched.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(search_->text(), QStringLiteral("beat"));
  }

 private:
  // Loads at once, so a second Settings over the same file sees what the first wrote.
  std::unique_ptr<Settings> makeSettings(const QString& path) {
    auto settings = std::make_unique<Settings>(catalogue_, *log_, prompter_, path, kVersion);
    settings->LoadSettings();
    return settings;
  }

  Catalogue catalogue_;
  // Held by value and declared before settings_, so it outlives every Settings that refers to it.
  ScriptedPrompter prompter_;
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<Log> log_;
  std::unique_ptr<Settings> settings_;
  SongTable songs_;
  PlaylistTable playlists_;
  std::unique_ptr<RecordingRunView> view_;
  std::unique_ptr<SongGridModel> grid_;
  std::unique_ptr<QAbstractItemModelTester> gridTester_;
  std::unique_ptr<StatusTotals> totals_;
  std::unique_ptr<Browser> browser_;
  // Declared last, so it is destroyed before the browser, grid and totals it refers to.
  std::unique_ptr<Search> search_;
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"

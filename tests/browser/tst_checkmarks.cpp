/*
 * Tests CheckMarks, which sets and clears the ToCopy flags of songs and playlists from row clicks,
 * the song grid's popup menu and playlist checkboxes, and shows a check hint whose show-again
 * choice goes into the settings file. Each test gets a fresh fixture from init(): a temporary
 * folder for the log and settings file, a prompter that answers from a queue, six songs and three
 * playlists, then the grid, menu, totals and CheckMarks built over them. Tests set the grid's
 * shown rows and sort order, open the menu on a row, run a command, then read the flags back
 * through markedSongs and playlistMarks and the prompts through the prompter's record. cleanup()
 * fails a test that queued an answer no prompt used.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "browser/checkmarks.h"
#include "browser/songgridmenu.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "core/settings.h"
#include "support/recordingrunview.h"
#include "support/scriptedprompter.h"
#include "support/songtablebuilder.h"

using M = SongGridModel;
using I = GridMenuItem;

namespace {
// Used both for loading the catalogue and for every Settings the fixture makes.
const QString kVersion = QStringLiteral("4.2");

// Source indexes whose ToCopy flag is set, in ascending order, so expected lists are written
// sorted, e.g. {0, 1, 2, 5}.
QList<qint32> markedSongs(const SongTable& songs) {
  QList<qint32> marked;
  for (qint32 s = 0; s < songs.size(); ++s)
    if (songs[s].ToCopy) marked.append(s);
  return marked;
}

// One flag per playlist in table order, the library first; the fixture's three playlists give
// lists such as {false, true, false}.
QList<bool> playlistMarks(const PlaylistTable& playlists) {
  QList<bool> marks;
  for (const TPlaylistInfo& p : playlists) marks.append(p.ToCopy);
  return marks;
}

// One item per index in the given order, duplicates kept; each item pairs s + 100 with s, so {1,
// 3, 1} gives {101, 1}, {103, 3}, {101, 1}.
TPlaylistInfo playlist(const QString& name, const QList<qint32>& songIndexes) {
  TPlaylistInfo p;
  p.Name = name;
  for (qint32 s : songIndexes) p.Items.append({s + 100, s});
  return p;
}
}  // namespace

// The catalogue is loaded once for all tests; every other member is rebuilt by init() before each
// test.
class TestCheckMarks : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { catalogue_.load(QStringLiteral("ENG"), kVersion); }

  void init() {
    // A new folder per test, so a settings file written by an earlier test, e.g. with the hint
    // switched off, cannot carry over.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    log_ = std::make_unique<Log>(catalogue_, dir_->filePath(QStringLiteral("songlift4.log")));
    prompter_ = std::make_unique<ScriptedPrompter>();
    settings_ = makeSettings(dir_->filePath(QStringLiteral("songlift4.ini")));
    view_ = std::make_unique<RecordingRunView>();

    // Songs by source index: title, artist, album, genre.
    songs_ = {makeSong({"One", "Rock", "Best", "Pop", 1}),   makeSong({"Two", "rock", "Best", "Pop", 2}),
              makeSong({"One", "Jazz", "Best", "Jazz", 3}),  makeSong({"Three", "", "Other", "", 4}),
              makeSong({"Four", "Rock", "Other", "pop", 5}), makeSong({"Five", "", "Hidden", "", 6})};
    // Playlist 0 is the library; Mix lists song 1 twice and song 3, Other lists song 4.
    TPlaylistInfo library;
    library.IsMaster = true;
    playlists_ = {library, playlist("Mix", {1, 3, 1}), playlist("Other", {4})};

    // Built in dependency order: the totals read the grid and write to the view, and CheckMarks
    // refers to the grid, playlists, menu, totals, prompter and settings.
    grid_ = std::make_unique<M>(songs_, catalogue_);
    menu_ = std::make_unique<SongGridMenu>(catalogue_);
    totals_ = std::make_unique<StatusTotals>(*grid_, catalogue_, *view_);
    marks_ = std::make_unique<CheckMarks>(*grid_, playlists_, *menu_, *totals_, catalogue_, *prompter_, *settings_);
  }

  void cleanup() {
    // A queued answer left over means a question the test expected was never asked.
    QCOMPARE(prompter_->pendingAnswers(), 0);
    // Torn down in reverse order of construction, CheckMarks first, so nothing outlives an object
    // it refers to.
    marks_.reset();
    totals_.reset();
    menu_.reset();
    grid_.reset();
    settings_.reset();
  }

  void clickOrSpaceInvertsTheRowsSong() {
    grid_->FillSongGrid(false);
    grid_->headerClicked(M::col_str_artist);  // descending: rock, Rock, Rock, Jazz, "", ""
    // Sorting reorders rows only; invertRowMark takes a row and sourceIndex maps it back, so row 0
    // here is song 1.
    QCOMPARE(grid_->sourceIndex(0), 1);
    marks_->invertRowMark(0);
    QCOMPARE(markedSongs(songs_), QList<qint32>({1}));
    // The totals are rebuilt after each change and written to the view; a single checked song
    // gives this text.
    QVERIFY(view_->statusTexts.last().contains(QLatin1String("1 Songs (0.00 MB) checked")));
    marks_->invertRowMark(0);
    QCOMPARE(markedSongs(songs_), QList<qint32>());

    // No row selected, or a row that is not there: nothing, not even the totals.
    const qsizetype texts = view_->statusTexts.size();
    marks_->invertRowMark(-1);
    marks_->invertRowMark(6);
    QCOMPARE(view_->statusTexts.size(), texts);
    QCOMPARE(markedSongs(songs_), QList<qint32>());
  }

  void menuItems() {
    QStringList names;
    // The static entry table in item order: six check entries, then six uncheck entries, each
    // group led by its root.
    for (const GridMenuEntry& e : SongGridMenu::entries()) names << QString(e.name);
    QCOMPARE(names, QStringList({"gridpopmenu_checkroot", "gridpopmenu_checkall", "gridpopmenu_checkallartist",
                                 "gridpopmenu_checkallalbum", "gridpopmenu_checkallgenre",
                                 "gridpopmenu_checkallsongname", "gridpopmenu_uncheckroot", "gridpopmenu_uncheckall",
                                 "gridpopmenu_uncheckallartist", "gridpopmenu_uncheckallalbum",
                                 "gridpopmenu_uncheckallgenre", "gridpopmenu_uncheckallsongname"}));
    QCOMPARE(SongGridMenu::entry(I::uncheckallgenre).position, 3);
    QCOMPARE(SongGridMenu::entry(I::uncheckallgenre).root, I::uncheckroot);

    // Set before FillSongGrid so that row 2's captions carry the ampersand.
    songs_[2].Artist = QStringLiteral("Simon & Garfunkel");
    grid_->FillSongGrid(false);
    // Before any openOn, no item is visible.
    for (int i = 0; i < SongGridMenu::kItemCount; ++i) QVERIFY(!menu_->isVisible(I(i)));

    // Row 2 holds song 2, as the captions quoting its title One, album Best and genre Jazz show.
    menu_->openOn(*grid_, 2);
    for (int i = 0; i < SongGridMenu::kItemCount; ++i) QVERIFY(menu_->isVisible(I(i)));
    QCOMPARE(menu_->rememberedRow(), 2);
    QCOMPARE(menu_->caption(I::checkroot), QStringLiteral("Check"));
    QCOMPARE(menu_->caption(I::checkall), QStringLiteral("all So&ngs"));
    QCOMPARE(menu_->caption(I::uncheckroot), QStringLiteral("Unc&heck"));
    QCOMPARE(menu_->caption(I::uncheckall), QStringLiteral("all Songs"));
    // "&" would be taken for a shortcut mark.
    QCOMPARE(menu_->caption(I::checkallartist), QStringLiteral("all from Artist \"Simon && Garfunkel\""));
    QCOMPARE(menu_->caption(I::uncheckallalbum), QStringLiteral("all from Album \"Best\""));
    QCOMPARE(menu_->caption(I::checkallgenre), QStringLiteral("all with Genre \"Jazz\""));
    QCOMPARE(menu_->caption(I::uncheckallsongname), QStringLiteral("all with Songname \"One\""));

    // Closing the popup hides the items but keeps the remembered row, which a menu command acts on
    // after the popup is gone.
    menu_->EndPopup();
    for (int i = 0; i < SongGridMenu::kItemCount; ++i) QVERIFY(!menu_->isVisible(I(i)));
    QCOMPARE(menu_->rememberedRow(), 2);

    menu_->openOn(*grid_, 3);
    // Row 3 is song 3, whose artist is empty, so the caption quotes an empty string.
    QCOMPARE(menu_->caption(I::uncheckallartist), QStringLiteral("all from Artist \"\""));

    // A right click below the rows (or a menu opened from the keyboard) offers nothing.
    menu_->openOn(*grid_, -1);
    for (int i = 0; i < SongGridMenu::kItemCount; ++i) QVERIFY(!menu_->isVisible(I(i)));
    // Opening on -1 replaces the remembered row, so a later command has no row to act on.
    QCOMPARE(menu_->rememberedRow(), -1);
    // With no remembered row a command leaves every mark as it was.
    marks_->menuCommand(I::checkallartist);
    QCOMPARE(markedSongs(songs_), QList<qint32>());
  }

  // Each row names a menu item, the song whose row is clicked, whether all six songs start
  // checked, and the songs checked afterwards. Matching is exact: Rock differs from rock, Pop from
  // pop.
  void menuCommands_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<qint32>("clickedSong");
    QTest::addColumn<bool>("startMarked");
    QTest::addColumn<QList<qint32>>("marked");

    using L = QList<qint32>;
    // The view shows songs 0 to 4; song 5 is not shown and must never change.
    QTest::newRow("check all songs") << int(I::checkall) << 0 << false << L{0, 1, 2, 3, 4};
    // Song 0's artist is Rock: song 4 matches, song 1 with rock does not.
    QTest::newRow("check artist, case counts") << int(I::checkallartist) << 0 << false << L{0, 4};
    QTest::newRow("check album across artists") << int(I::checkallalbum) << 0 << false << L{0, 1, 2};
    // Song 1's genre is Pop; song 4's pop differs in case and stays unchecked.
    QTest::newRow("check genre, case counts") << int(I::checkallgenre) << 1 << false << L{0, 1};
    QTest::newRow("check song name") << int(I::checkallsongname) << 2 << false << L{0, 2};
    // Songs 3 and 5 both have an empty artist, but only song 3 is shown.
    QTest::newRow("check empty artist, shown rows only") << int(I::checkallartist) << 3 << false << L{3};
    QTest::newRow("uncheck all songs") << int(I::uncheckall) << 4 << true << L{5};
    // Song 4's album Other is shared with song 3, so both are cleared; hidden song 5 keeps its
    // mark.
    QTest::newRow("uncheck album") << int(I::uncheckallalbum) << 4 << true << L{0, 1, 2, 5};
    QTest::newRow("uncheck empty genre") << int(I::uncheckallgenre) << 3 << true << L{0, 1, 2, 4, 5};
    QTest::newRow("uncheck song name") << int(I::uncheckallsongname) << 1 << true << L{0, 2, 3, 4, 5};
  }

  void menuCommands() {
    QFETCH(int, item);
    QFETCH(qint32, clickedSong);
    QFETCH(bool, startMarked);
    QFETCH(QList<qint32>, marked);
    // Every song, hidden song 5 included, starts with the row's flag.
    for (TSingleSongInfo& s : songs_) s.ToCopy = startMarked;
    // Only songs 0 to 4 are shown, then sorted by title, so rows no longer match source indexes
    // and the clicked song's row has to be searched for.
    grid_->setRows({0, 1, 2, 3, 4});
    grid_->headerClicked(M::col_str_title);
    int row = -1;
    for (int r = 0; r < grid_->rowCount(); ++r)
      if (grid_->sourceIndex(r) == clickedSong) row = r;
    QVERIFY(row >= 0);
    // Opening and closing the popup only remembers the row; the command afterwards acts on it.
    menu_->openOn(*grid_, row);
    menu_->EndPopup();
    marks_->menuCommand(I(item));
    QCOMPARE(markedSongs(songs_), marked);
    // The command refreshes the totals once; setting up the grid recorded no status text.
    QCOMPARE(view_->statusTexts.size(), 1);
  }

  // Song 1 is already checked and shown twice; checking the playlist checks its shown rows without
  // inverting any, so song 1 stays checked. Only the chosen playlist's own flag changes.
  void checkingAPlaylistChecksItsRows() {
    QSignalSpy changed(marks_.get(), &CheckMarks::playlistMarksChanged);
    songs_[1].ToCopy = true;
    grid_->setRows({1, 3, 1});
    marks_->CheckPlaylist(1);
    QCOMPARE(playlistMarks(playlists_), QList<bool>({false, true, false}));
    QCOMPARE(markedSongs(songs_), QList<qint32>({1, 3}));
    // At least one: the test does not fix how often the signal fires per call.
    QVERIFY(changed.size() >= 1);
    // Checking never asks a question.
    QVERIFY(prompter_->shown().isEmpty());
  }

  void clearingAPlaylist_data() {
    QTest::addColumn<QList<qint32>>("markedBefore");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("uncheckAll");
    QTest::addColumn<QList<qint32>>("markedAfter");

    using L = QList<qint32>;
    // Song 0 is checked but not among the shown rows 1, 3, 1, so no member is checked and no
    // question comes.
    QTest::newRow("no member checked: no question") << L{0} << false << false << L{0};
    // Song 3 is a shown member: the answer true unchecks it, while song 0 outside the rows stays
    // checked.
    QTest::newRow("uncheck all") << L{0, 3} << true << true << L{0};
    QTest::newRow("do nothing") << L{0, 3} << true << false << L{0, 3};
  }

  void clearingAPlaylist() {
    QFETCH(QList<qint32>, markedBefore);
    QFETCH(bool, asks);
    QFETCH(bool, uncheckAll);
    QFETCH(QList<qint32>, markedAfter);
    for (qint32 s : markedBefore) songs_[s].ToCopy = true;
    playlists_[1].ToCopy = true;
    grid_->setRows({1, 3, 1});
    // The answer is queued only when a question is expected, so cleanup's check for unused answers
    // passes in every case.
    if (asks) prompter_->queueAnswers({uncheckAll});

    marks_->CheckPlaylist(1);
    // The playlist is unchecked whatever the answer.
    QVERIFY(!playlists_[1].ToCopy);
    QCOMPARE(markedSongs(songs_), markedAfter);
    QCOMPARE(prompter_->shown().size(), asks ? 1 : 0);
    if (asks) {
      const ScriptedPrompter::Shown& q = prompter_->shown().first();
      QCOMPARE(q.caption, QStringLiteral("Uncheck all songs?"));
      QCOMPARE(q.text, QStringLiteral("You have unchecked the playlist \"Mix\",\r\ncurrently some songs in this "
                                      "playlist are checked.\r\nDo you want to uncheck all songs, too?"));
      QCOMPARE(q.buttons, QStringList({"Uncheck all", "Do nothing"}));
      QVERIFY(q.question);
    }
  }

  void checkingTheLibrary() {
    grid_->setRows({0, 1});  // a genre's songs
    // Checking the library checks every playlist but only the shown songs 0 and 1, not the whole
    // table.
    marks_->CheckPlaylist(0);
    QCOMPARE(playlistMarks(playlists_), QList<bool>({true, true, true}));
    QCOMPARE(markedSongs(songs_), QList<qint32>({0, 1}));
    QVERIFY(prompter_->shown().isEmpty());
  }

  void clearingTheLibrary_data() {
    QTest::addColumn<QList<qint32>>("markedBefore");
    QTest::addColumn<bool>("playlistMarked");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("uncheckAll");
    QTest::addColumn<QList<qint32>>("markedAfter");
    QTest::addColumn<bool>("playlistMarkedAfter");

    using L = QList<qint32>;
    // The library flag always starts set and playlist Other may be set; the question comes when
    // any shown song or any playlist is checked.
    QTest::newRow("nothing checked: no question") << L{} << false << false << false << L{} << false;
    QTest::newRow("only a playlist, uncheck all") << L{} << true << true << true << L{} << false;
    QTest::newRow("only a playlist, do nothing") << L{} << true << true << false << L{} << true;
    // Song 0 is shown and cleared; song 5 lies outside rows 0 to 2 and keeps its mark.
    QTest::newRow("songs outside the view stay") << L{0, 5} << false << true << true << L{5} << false;
  }

  void clearingTheLibrary() {
    QFETCH(QList<qint32>, markedBefore);
    QFETCH(bool, playlistMarked);
    QFETCH(bool, asks);
    QFETCH(bool, uncheckAll);
    QFETCH(QList<qint32>, markedAfter);
    QFETCH(bool, playlistMarkedAfter);
    for (qint32 s : markedBefore) songs_[s].ToCopy = true;
    playlists_[0].ToCopy = true;
    // Mix stays unchecked in every row, so among playlists only Other can bring up the question.
    playlists_[2].ToCopy = playlistMarked;
    grid_->setRows({0, 1, 2});
    if (asks) prompter_->queueAnswers({uncheckAll});

    marks_->CheckPlaylist(0);
    // The library flag is always cleared; Other follows the answer.
    QVERIFY(!playlists_[0].ToCopy);
    QCOMPARE(playlists_[2].ToCopy, playlistMarkedAfter);
    QCOMPARE(markedSongs(songs_), markedAfter);
    QCOMPARE(prompter_->shown().size(), asks ? 1 : 0);
    if (asks) {
      const ScriptedPrompter::Shown& q = prompter_->shown().first();
      QCOMPARE(q.caption, QStringLiteral("Uncheck all playlists/songs?"));
      QCOMPARE(q.text, QStringLiteral("You have unchecked the library, currently some songs and/or playlists in it "
                                      "are checked.\r\nDo you want to uncheck all songs/playlists, too?"));
      QCOMPARE(q.buttons, QStringList({"Uncheck all", "Do nothing"}));
    }
  }

  void playlistRowOutOfRange() {
    QSignalSpy changed(marks_.get(), &CheckMarks::playlistMarksChanged);
    // Only rows 0 to 2 exist; rows past either end change no flag and emit nothing.
    marks_->CheckPlaylist(3);
    marks_->CheckPlaylist(-1);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(playlistMarks(playlists_), QList<bool>({false, false, false}));
  }

  void hintUntilSwitchedOff() {
    // Without a queued show-again answer the box stays ticked, so the hint shows again on the next
    // call.
    marks_->ShowCheckHint();
    marks_->ShowCheckHint();
    QCOMPARE(prompter_->shown().size(), 2);
    const ScriptedPrompter::Shown& hint = prompter_->shown().first();
    QCOMPARE(hint.caption, QStringLiteral("How to check songs for copy"));
    QCOMPARE(hint.text, QStringLiteral("Now check the checkboxes from the songs and playlists which you want to copy."
                                       "\r\n\r\nPlease notice that you can easily check and uncheck all or a group "
                                       "of specific\r\nsongs in the upcoming popup menu, which is invoked when you do "
                                       "a right click\r\non any song in the song list!"));
    QCOMPARE(hint.buttons, QStringList({"OK"}));
    QCOMPARE(hint.showAgainBox, QStringLiteral("Show this again"));
    QCOMPARE(hint.icon, MessageIcon::Information);
    QVERIFY(settings_->values().ShowHintSonglistPopupmenu);

    // Unticking the box on the third hint switches the setting off, and the fourth call shows
    // nothing.
    prompter_->queueShowAgain({false});
    marks_->ShowCheckHint();
    QCOMPARE(prompter_->shown().size(), 3);
    QVERIFY(!settings_->values().ShowHintSonglistPopupmenu);
    marks_->ShowCheckHint();
    QCOMPARE(prompter_->shown().size(), 3);

    // Later runs read the switch from the file.
    QFile file(settings_->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The switch is already in the file while the run goes on.
    QVERIFY(file.readAll().contains("ShowHintSonglistPopupmenu=0"));
    std::unique_ptr<Settings> later = makeSettings(settings_->filePath());
    QVERIFY(!later->values().ShowHintSonglistPopupmenu);
    // A CheckMarks built over the reloaded settings shows no hint either.
    CheckMarks laterMarks(*grid_, playlists_, *menu_, *totals_, catalogue_, *prompter_, *later);
    laterMarks.ShowCheckHint();
    QCOMPARE(prompter_->shown().size(), 3);
  }

  void hintOffForTheRunWhenTheFileCannotBeWritten() {
    // A plain file where the settings folder should be: nothing can be written below it.
    QFile blocker(dir_->filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Settings whose file lies below a plain file, so writing it fails.
    std::unique_ptr<Settings> unwritable = makeSettings(dir_->filePath(QStringLiteral("blocker/songlift4.ini")));
    CheckMarks marks(*grid_, playlists_, *menu_, *totals_, catalogue_, *prompter_, *unwritable);
    // Drops the prompts recorded so far, so only those from the two hint calls are counted.
    prompter_->clear();
    prompter_->queueShowAgain({false});
    marks.ShowCheckHint();
    marks.ShowCheckHint();
    int hints = 0;
    // Only prompts with a show-again box are hints; any other prompt is left out of the count.
    for (const ScriptedPrompter::Shown& s : prompter_->shown()) hints += s.showAgainBox.isEmpty() ? 0 : 1;
    QCOMPARE(hints, 1);
    // The unticked box switches the hint off in memory though the file cannot hold it, so the
    // second call shows no hint.
    QVERIFY(!unwritable->values().ShowHintSonglistPopupmenu);
  }

 private:
  // Loads at once, so values() reflects the file at path when one exists.
  std::unique_ptr<Settings> makeSettings(const QString& path) {
    auto settings = std::make_unique<Settings>(catalogue_, *log_, *prompter_, path, kVersion);
    settings->LoadSettings();
    return settings;
  }

  Catalogue catalogue_;
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<Log> log_;
  std::unique_ptr<ScriptedPrompter> prompter_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<RecordingRunView> view_;
  // CheckMarks reaches the songs only through the grid, yet its changes show up here, so the grid
  // works on this table itself.
  SongTable songs_;
  // CheckMarks sets and clears playlist flags in this table directly.
  PlaylistTable playlists_;
  std::unique_ptr<M> grid_;
  std::unique_ptr<SongGridMenu> menu_;
  std::unique_ptr<StatusTotals> totals_;
  // Declared last, so it is destroyed first when the fixture object goes.
  std::unique_ptr<CheckMarks> marks_;
};

QTEST_GUILESS_MAIN(TestCheckMarks)
#include "tst_checkmarks.moc"

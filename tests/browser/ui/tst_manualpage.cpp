/*
 * Widget tests of the manual page of MainWindow. Each test installs the program in a temporary
 * place, adds fake removable volumes with an iPod folder tree and an iTunesDB made by
 * ITunesDBBuilder or read from a fixture, and starts the window on the manual page. It then drives
 * the page with simulated mouse and key events. ScriptedPrompter records every prompt the program
 * asks to show and answers from queued replies, so tests count prompts and read their texts. The
 * private helpers find widgets by object name, click rows and cells, and read marks straight from
 * app_->state.iPodSongs.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "app/ui/mainwindow.h"
#include "browser/songgridmodel.h"
#include "browser/ui/browselistview.h"
#include "browser/ui/manualpage.h"
#include "browser/ui/songgridview.h"
#include "core/appcontext.h"
#include "core/inifile.h"
#include "support/fakevolumelister.h"
#include "support/folderbrowser.h"
#include "support/itunesdbbuilder.h"
#include "support/scriptedprompter.h"
#include "support/testinstallation.h"

using M = SongGridModel;

namespace {
// The gap of 47 blanks between the two halves of the totals text.
const QString kGap(47, QLatin1Char(' '));
// The caption of the last entry in the Scan button's list.
const QString kOpenFolder = QStringLiteral("Open iPod folder…");

// For example, (11, "12.00", 0, "0.00") gives " Total 11 Songs (12.00 MB)", then the gap, then "0
// Songs (0.00 MB) checked to copy.".
QString totalsText(int shown, const QString& shownMB, int checked, const QString& checkedMB) {
  return QStringLiteral(" Total %1 Songs (%2 MB)").arg(shown).arg(shownMB) + kGap +
         QStringLiteral("%1 Songs (%2 MB) checked to copy.").arg(checked).arg(checkedMB);
}

// The library most tests browse. By source index: title, artist, album, genre, composer, comment.
// Each of the last six songs is the only one whose field of one search switch holds a word.
QByteArray browseLibrary() {
  // Sizes are 1 MiB each except song 1 at 2 MiB, so the whole library is 12 MiB, shown as "12.00
  // MB".
  ITunesDBBuilder b;
  // The track id also names the file in its location. Composer and comment are empty unless given.
  const auto track = [&b](qint32 id, const char* title, const char* artist, const char* album, const char* genre,
                          qint32 size, const char* composer = "", const char* comment = "") {
    b.addTrack({.id = id,
                .title = title,
                .artist = artist,
                .album = album,
                .genre = genre,
                .comment = comment,
                .composer = composer,
                .location = QStringLiteral(":iPod_Control:Music:F00:T%1.mp3").arg(id),
                .sizeBytes = size});
  };
  track(10, "Abe One", "Abe", "Awake", "Rock", 1048576);                // 0
  track(11, "Abe Two", "Abe", "Awake", "Pop", 2097152);                 // 1
  track(12, "Moe One", "Moe", "Mix", "Rock", 1048576);                  // 2
  track(13, "Moe Two", "Moe", "Mix", "Jazz", 1048576);                  // 3
  track(14, "Zed One", "Zed", "Zen", "Pop", 1048576);                   // 4
  track(15, "Tango Night", "Kim", "Days", "Soul", 1048576);             // 5: song name
  track(16, "Plain", "Quasar", "Days", "Soul", 1048576);                // 6: artist
  track(17, "Plain", "Kim", "Orbit", "Soul", 1048576);                  // 7: album
  track(18, "Plain", "Kim", "Days", "Soul", 1048576, "Haydn");          // 8: composer
  track(19, "Plain", "Kim", "Days", "Ska", 1048576);                    // 9: genre
  track(20, "Plain", "Kim", "Days", "Soul", 1048576, "", "Live take");  // 10: comment
  // Source list rows are Library (0), "Twice" (1) and "Abe" (2). "Twice" lists song 0 twice around
  // song 2, giving rows {0, 2, 0}, and "Abe" gives {0, 1}.
  b.addPlaylist({.name = "Twice", .trackIds = {10, 12, 10}});
  b.addPlaylist({.name = "Abe", .trackIds = {10, 11}});
  return b.build();
}

// A library of one 1000-byte song, whose title tells which iPod was loaded.
QByteArray oneSongLibrary(const char* title) {
  ITunesDBBuilder b;
  b.addTrack({.id = 1, .title = title, .location = ":iPod_Control:Music:F00:A.mp3", .sizeBytes = 1000});
  return b.build();
}

// A program installed in <dir>/program with its settings under <dir>/config.

// What the page showed at one moment of a run.
struct Snapshot {
  // Whether the song grid widget is visible.
  bool gridVisible;
  // Whether the please-wait picture is visible.
  bool pictureVisible;
  // Whether the main progress bar is visible.
  bool progressVisible;
  // Whether the Scan button is enabled.
  bool scanEnabled;
  // Set only when both the search field and the source list are enabled.
  bool searchEnabled;
  QPoint pictureOffset;  // picture position less the centred position
};
}  // namespace

class TestManualPage : public QObject {
  Q_OBJECT

 private slots:
  // Every test gets a new installation with its help file, a prompter, fake volumes and an
  // AppContext built over the installation and prompter. The window is made later by startWindow.
  void init() {
    install_ = std::make_unique<TestInstallation>();
    QVERIFY(install_->dir.isValid());
    install_->installHelpFile();
    prompter_ = std::make_unique<ScriptedPrompter>();
    volumes_ = std::make_unique<FakeVolumeLister>();
    app_ = std::make_unique<AppContext>(install_->info(), *prompter_);
  }
  // The window goes first because it was built over the context, prompter and volumes. The others
  // go in the reverse of the order init made them.
  void cleanup() {
    window_.reset();
    app_.reset();
    volumes_.reset();
    prompter_.reset();
    install_.reset();
  }

  // Scanning ---------------------------------------------------------------------------------------

  void scanWithoutiPodWarnsAndCanScanAgain() {
    // Only an iTunes folder: no iPod.
    const QString root = volumes_->addVolume(QStringLiteral("E"), VolumeKind::Removable, QStringLiteral("E"));
    // Without iPod_Control/Music the volume is not taken for an iPod.
    QVERIFY(FakeVolumeLister::makeFolder(root, QStringLiteral("iPod_Control/iTunes")));
    startWindow();
    clickScan();
    // One warning, with the catalogue's text and the program's caption.
    QCOMPARE(prompter_->shown().size(), 1);
    QCOMPARE(prompter_->shown().first().text, app_->catalogue.text(Msg::NoiPodFound));
    QCOMPARE(prompter_->shown().first().caption, QStringLiteral("Songlift"));
    // The button stays usable for another scan.
    QVERIFY(scanButton()->isEnabled());
    // Without an iPod the list offers a folder instead.
    QCOMPARE(scanListTexts(), QStringList{kOpenFolder});
    QCOMPARE(grid()->rowCount(), 0);
    // The text before any load, with two leading blanks.
    QCOMPARE(window_->statusText(), QStringLiteral("  Press \"Scan iPod\""));
  }

  // A built library of 11 songs and a database written by iTunes with 1172 tracks.
  void scanWithOneiPodLoadsIt_data() {
    QTest::addColumn<QByteArray>("database");
    QTest::addColumn<int>("songs");
    QTest::newRow("built") << browseLibrary() << 11;
    QTest::newRow("written by iTunes") << fixtureBytes(QStringLiteral("itunesdb/classic-1172-tracks.itunesdb")) << 1172;
  }
  // A single iPod is loaded at once, without a list to choose from.
  void scanWithOneiPodLoadsIt() {
    QFETCH(QByteArray, database);
    QFETCH(int, songs);
    QVERIFY(!database.isEmpty());
    const QString root = addiPod(QStringLiteral("E"), QStringLiteral("MY IPOD"), database);
    startWindow();
    clickScan();
    QCOMPARE(app_->state.iPodDrive, root);
    QCOMPARE(grid()->rowCount(), songs);
    QCOMPARE(app_->state.iPodSongs.size(), songs);
    // With only one iPod, the list holds only the folder entry.
    QCOMPARE(scanListTexts(), QStringList{kOpenFolder});
    QVERIFY(scanButton()->isEnabled());
    QVERIFY(window_->statusText().startsWith(QStringLiteral(" Total %1 Songs (").arg(songs)));
    // The lists are built and show their first rows chosen.
    QCOMPARE(selectedRow("GridView_source"), 0);
    QCOMPARE(selectedRow("GridView_genre"), 0);
    QVERIFY(child<BrowseListView>("GridView_artist")
                ->model()
                ->data(rowIndex("GridView_artist", 0))
                .toString()
                .startsWith(QStringLiteral("All (")));
    // The hint follows the load.
    QCOMPARE(prompter_->shown().size(), 1);
    // After the load the hint is shown, with a "Show this again" box.
    QCOMPARE(prompter_->shown().first().caption, QStringLiteral("How to check songs for copy"));
    QCOMPARE(prompter_->shown().first().showAgainBox, QStringLiteral("Show this again"));
  }

  // Loading an iPod again (or another one) starts its list at the first row.
  void aLoadStartsAtTheFirstRow() {
    addiPod(QStringLiteral("E"), QStringLiteral("MY IPOD"),
            fixtureBytes(QStringLiteral("itunesdb/classic-1172-tracks.itunesdb")));
    startWindow();
    // The hint is answered with "show again" left set, so the load is not stopped by an unanswered
    // prompt.
    prompter_->queueShowAgain({true});
    clickScan();
    auto* view = child<SongGridView>("GridView_songlist");
    // Scrolling to row 600 moves the bar off the top; the second scan must bring it back to 0.
    view->scrollTo(view->model()->index(600, 1));
    QVERIFY(view->verticalScrollBar()->value() > 0);
    clickScan();
    QCOMPARE(grid()->rowCount(), 1172);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
  }

  void scanWithTwoiPodsOffersTheList() {
    // Two iPods, each with one song whose title names its drive.
    const QString first = addiPod(QStringLiteral("E"), QStringLiteral("FIRST"), oneSongLibrary("On E"));
    const QString second = addiPod(QStringLiteral("G"), QStringLiteral("SECOND"), oneSongLibrary("On G"));
    startWindow();
    clickScan();
    QMenu* list = child<QMenu>("ElPopupMenu_iPodList_Scan");
    // Two iPods open a list on the button instead of loading either one.
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(scanButton()->menu(), list);
    QVERIFY(scanButton()->isEnabled());
    QCOMPARE(scanListTexts(),
             (QStringList{first + QStringLiteral(": FIRST"), second + QStringLiteral(": SECOND"), "", kOpenFolder}));
    // Nothing is loaded or shown until an entry is chosen.
    QVERIFY(prompter_->shown().isEmpty());
    QCOMPARE(grid()->rowCount(), 0);

    // The second entry is G's iPod.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->actionGeometry(list->actions().at(1)).center());
    QTRY_COMPARE(app_->state.iPodDrive, second);
    QCOMPARE(grid()->rowCount(), 1);
    QCOMPARE(grid()->cellText(0, M::col_str_title), QStringLiteral("On G"));
    // Choosing closes the list, and the load shows the hint.
    QVERIFY(!list->isVisible());
    QCOMPARE(prompter_->shown().size(), 1);
    QCOMPARE(prompter_->shown().first().caption, QStringLiteral("How to check songs for copy"));

    // The next scan finds no iPod any more: the button offers no empty list.
    QDir(first).removeRecursively();
    QDir(second).removeRecursively();
    // Earlier prompts are forgotten so the next count starts at zero.
    prompter_->clear();
    clickScan();
    QCOMPARE(prompter_->shown().size(), 1);
    QCOMPARE(prompter_->shown().first().text, app_->catalogue.text(Msg::NoiPodFound));
    QCOMPARE(scanListTexts(), QStringList{kOpenFolder});
  }

  // Choosing the copy itself or its iPod_Control folder opens the copy. A folder below
  // iPod_Control is refused with a warning, and a cancelled browser does nothing.
  void openiPodFolder_data() {
    QTest::addColumn<QString>("choice");  // below the temporary folder; empty: the browser is cancelled
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("warned");
    QTest::newRow("a copy of an iPod") << "copy" << true << false;
    QTest::newRow("the copy's iPod_Control folder") << "copy/iPod_Control" << true << false;
    QTest::newRow("a folder without iPod_Control") << "copy/iPod_Control/iTunes" << false << true;
    QTest::newRow("browser cancelled") << "" << false << false;
  }
  void openiPodFolder() {
    QFETCH(QString, choice);
    QFETCH(bool, opened);
    QFETCH(bool, warned);
    // A connected iPod is loaded first; a refused folder must leave it as it is.
    const QString connected = addiPod(QStringLiteral("E"), QStringLiteral("MY IPOD"), oneSongLibrary("On E"));
    QTemporaryDir dir;
    // The canonical path resolves any links in the temporary path, so it compares equal with the
    // path the program stores.
    const QString copy = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/copy");
    QVERIFY(QDir().mkpath(copy + QStringLiteral("/iPod_Control/iTunes")));
    QFile database(copy + QStringLiteral("/iPod_Control/iTunes/iTunesDB"));
    // The copy holds the 11-song library, so a successful open shows 11 rows.
    QVERIFY(database.open(QIODevice::WriteOnly) && database.write(browseLibrary()) > 0);
    database.close();
    startWindow();
    prompter_->queueShowAgain({true});
    clickScan();
    QCOMPARE(grid()->rowCount(), 1);
    // The hint of the first load is forgotten so only prompts from the folder step are counted.
    prompter_->clear();

    QString title, openedAt;
    // An empty answer makes the browser report a cancel.
    const QString chosen = choice.isEmpty() ? QString() : QFileInfo(dir.path()).canonicalFilePath() + '/' + choice;
    // The scripted browser gives the chosen folder and records the title and start folder the
    // program asked for.
    answerFolderBrowser(chosen, &title, &openedAt);
    // The last action of the button's menu is "Open iPod folder…".
    scanButton()->menu()->actions().last()->trigger();
    QCOMPARE(title, QStringLiteral("Choose the folder that holds iPod_Control"));
    // The first browser starts in the home folder.
    QCOMPARE(openedAt, QDir::homePath());
    QVERIFY(scanButton()->isEnabled());
    QCOMPARE(scanListTexts(), QStringList{kOpenFolder});

    if (opened) {
      // Even when iPod_Control itself was chosen, the copy's top folder is what gets opened.
      QCOMPARE(app_->state.iPodDrive, copy);
      QCOMPARE(page()->scan().openedFolder(), copy);
      QCOMPARE(grid()->rowCount(), 11);
      QVERIFY(window_->statusText().startsWith(QStringLiteral(" Total 11 Songs (")));
      QCOMPARE(prompter_->shown().size(), 1);
      QCOMPARE(prompter_->shown().first().caption, QStringLiteral("How to check songs for copy"));
      // The next browser starts beside the folder opened, where other copies would be.
      answerFolderBrowser(QString(), nullptr, &openedAt);
      scanButton()->menu()->actions().last()->trigger();
      // The copy's parent is the temporary folder.
      QCOMPARE(openedAt, QFileInfo(copy).path());
      QCOMPARE(app_->state.iPodDrive, copy);
      return;
    }
    // A refused or cancelled folder leaves the connected iPod and its one song loaded.
    QCOMPARE(app_->state.iPodDrive, connected);
    QVERIFY(page()->scan().openedFolder().isEmpty());
    QCOMPARE(grid()->rowCount(), 1);
    QCOMPARE(grid()->cellText(0, M::col_str_title), QStringLiteral("On E"));
    QCOMPARE(prompter_->shown().size(), warned ? 1 : 0);
    if (warned) {
      const ScriptedPrompter::Shown& shown = prompter_->shown().first();
      // The warning names the chosen folder, with CR LF pairs between its sentences.
      QCOMPARE(shown.text, QStringLiteral("The folder ") + chosen +
                               QStringLiteral(" holds no iPod_Control folder.\r\n\r\nPlease choose the top folder of "
                                              "your iPod or of its copy: the folder in which iPod_Control lies."));
      QCOMPARE(shown.caption, QStringLiteral("Songlift"));
      QCOMPARE(shown.icon, MessageIcon::Warning);
    }
  }

  // The first hint is answered with "show again" kept, the second with it cleared, and the third
  // scan shows none.
  void hintSwitchedOffStaysOff() {
    addiPod(QStringLiteral("E"), QStringLiteral("MY IPOD"), oneSongLibrary("Song"));
    startWindow();
    prompter_->queueShowAgain({true});
    clickScan();
    QCOMPARE(prompter_->shown().size(), 1);
    // Keeping the box set leaves the setting on.
    QVERIFY(app_->settings.values().ShowHintSonglistPopupmenu);
    prompter_->queueShowAgain({false});
    clickScan();
    QCOMPARE(prompter_->shown().size(), 2);
    // Clearing the box switches the setting off at once.
    QVERIFY(!app_->settings.values().ShowHintSonglistPopupmenu);
    clickScan();
    QCOMPARE(prompter_->shown().size(), 2);

    // A later start reads it from the settings file.
    window_.reset();
    app_.reset();
    app_ = std::make_unique<AppContext>(install_->info(), *prompter_);
    // The new context reads the setting from the file written before.
    QVERIFY(!app_->settings.values().ShowHintSonglistPopupmenu);
    startWindow();
    clickScan();
    QCOMPARE(app_->state.iPodSongs.size(), 1);
    // The load succeeds and the prompt count stays at 2, so no hint was shown.
    QCOMPARE(prompter_->shown().size(), 2);
  }

  void closingTheWindowDuringALoadStopsIt() {
    addiPod(QStringLiteral("E"), QStringLiteral("MY IPOD"), browseLibrary());
    startWindow();
    QTimer closer;
    // The timer fires on every pass of the event loop while the load runs. It closes the window as
    // soon as the please-wait picture shows, which is once the load is under way.
    connect(&closer, &QTimer::timeout, this, [this] {
      if (child<QLabel>("Frame_Big_iPod_BMP_PleaseWait")->isVisible()) window_->close();
    });
    closer.start(0);
    clickScan();
    // The load stops: no songs are kept and no hint or warning follows.
    QVERIFY(!window_->isVisible());
    QVERIFY(app_->state.iPodSongs.isEmpty());
    QVERIFY(prompter_->shown().isEmpty());
  }

  // Display states ---------------------------------------------------------------------------------

  void loadShowsThePictureInsteadOfTheGrid() {
    addiPod(QStringLiteral("E"), QStringLiteral("MY IPOD"), browseLibrary());
    startWindow();
    QList<Snapshot> seen;
    QTimer watcher;
    // A snapshot is taken on every event loop pass during the load, so the busy moment is caught.
    connect(&watcher, &QTimer::timeout, this, [&] { seen.append(snapshot()); });
    watcher.start(0);
    clickScan();
    watcher.stop();
    // The first snapshot showing the picture stands for the busy state.
    const auto busy = std::find_if(seen.cbegin(), seen.cend(), [](const Snapshot& s) { return s.pictureVisible; });
    QVERIFY(busy != seen.cend());
    QVERIFY(!busy->gridVisible);
    QVERIFY(busy->progressVisible);
    QVERIFY(!busy->scanEnabled);
    QVERIFY(!busy->searchEnabled);
    // The picture sits exactly in the middle of the song panel.
    QCOMPARE(busy->pictureOffset, QPoint());

    const Snapshot after = snapshot();
    QVERIFY(after.gridVisible);
    QVERIFY(!after.pictureVisible);
    QVERIFY(!after.progressVisible);
    QVERIFY(after.scanEnabled);
    QVERIFY(after.searchEnabled);
  }

  void displayStatesKeepThePictureCentred() {
    startWindow();
    DisplayStateControl& display = page()->displayState();
    // Busy is set directly, without any load, so only the layout is tested.
    display.SetDisplayState(DisplayState::Busy);
    // The odd size 801 x 551 checks that halving still gives the centred position computed in
    // snapshot.
    for (const QSize size : {QSize(800, 550), QSize(1111, 777), QSize(801, 551)}) {
      window_->resize(size);
      QCoreApplication::processEvents();
      const Snapshot busy = snapshot();
      QVERIFY(busy.pictureVisible);
      QVERIFY(!busy.gridVisible);
      QCOMPARE(busy.pictureOffset, QPoint());
    }
    // Copy is off while busy.
    QVERIFY(!child<QPushButton>("Button_StartCopy")->isEnabled());

    display.SetDisplayState(DisplayState::Ready);
    Snapshot ready = snapshot();
    // Ready shows the grid again and hides the picture and progress bar.
    QVERIFY(ready.gridVisible && !ready.pictureVisible && !ready.progressVisible && ready.scanEnabled);

    // Copying keeps the grid as it is.
    display.SetDisplayState(DisplayState::Copying);
    const Snapshot copying = snapshot();
    QVERIFY(copying.gridVisible && !copying.pictureVisible && copying.progressVisible);
    QVERIFY(!copying.scanEnabled && !copying.searchEnabled);
  }

  void copyIsOfferedInReadyOnly() {
    // "Check missing songs" starts a run of its own, so it is offered where a scan is: in Ready only.
    // "Copy" is offered in Ready, and the copying state leaves it to the run, whose cancel button it
    // is then. Both captions and hints are in place.
    loadBrowseLibrary();
    const auto* copy = child<QPushButton>("Button_StartCopy");
    const auto* missing = child<QPushButton>("ElPopupButton_CheckMissingSongs");
    QCOMPARE(copy->text(), QStringLiteral("Copy"));
    QCOMPARE(missing->text(), QStringLiteral("Check missing songs"));
    QVERIFY(!copy->toolTip().isEmpty() && !missing->toolTip().isEmpty());
    // Copy is enabled in every step but Busy, while "Check missing songs" is enabled in Ready
    // only.
    const struct {
      DisplayState state;
      bool copyEnabled;
    } steps[] = {{DisplayState::Ready, true},
                 {DisplayState::Busy, false},
                 {DisplayState::Ready, true},
                 {DisplayState::Copying, true},
                 {DisplayState::Ready, true}};
    for (const auto& step : steps) {
      page()->displayState().SetDisplayState(step.state);
      QCOMPARE(copy->isEnabled(), step.copyEnabled);
      QCOMPARE(missing->isEnabled(), step.state == DisplayState::Ready);
    }
    QVERIFY(scanButton()->isEnabled());
  }

  // Every control that could change the grid's rows, their order or a mark is locked while a run
  // walks the grid row by row.
  void runsLockEveryControl_data() {
    QTest::addColumn<int>("state");
    QTest::newRow("busy") << int(DisplayState::Busy);
    QTest::newRow("copying") << int(DisplayState::Copying);
  }
  // Positions, a selected row (row 1), the rows and the totals are all taken while the page is
  // still Ready. The checks after the lock compare against them.
  void runsLockEveryControl() {
    QFETCH(int, state);
    loadBrowseLibrary();
    SongGridView* view = child<SongGridView>("GridView_songlist");
    QHeaderView* header = view->horizontalHeader();
    const QPoint artistHeader(header->sectionViewportPosition(M::col_str_artist) + 10, header->height() / 2);
    const QPoint copyCell = cellCentre(view, 0, M::col_chk_copy);
    // Column 0 of a source row is its check box; row 1 is the "Twice" playlist.
    const QRect sourceCheck = child<BrowseListView>("GridView_source")->visualRect(rowIndex("GridView_source", 1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(view, 1, M::col_str_title));
    const QList<qint32> rowsBefore = grid()->rows();
    const QString totalsBefore = window_->statusText();

    page()->displayState().SetDisplayState(DisplayState(state));
    // Every listed control must be disabled, and each failure names its control.
    const QStringList controls = {"ElPopupButton_Scanipod",
                                  "GridView_source",
                                  "GridView_genre",
                                  "GridView_artist",
                                  "GridView_album",
                                  "GridView_songlist",
                                  "Edit_Search",
                                  "Button_Delete_Searchtext",
                                  "Label_Search_In",
                                  "CheckBox_SearchSongname",
                                  "CheckBox_SearchArtist",
                                  "CheckBox_SearchAlbum",
                                  "CheckBox_SearchComposer",
                                  "CheckBox_SearchGenre",
                                  "CheckBox_SearchComment",
                                  "ElPopupButton_CheckMissingSongs"};
    for (const QString& name : controls)
      QVERIFY2(!child<QWidget>(name.toLatin1().constData())->isEnabled(), qPrintable(name));
    // While copying, "Copy" is the run's cancel button and nothing else.
    QCOMPARE(child<QPushButton>("Button_StartCopy")->isEnabled(), DisplayState(state) == DisplayState::Copying);

    // Whatever the user tries, rows, order and marks stay.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, artistHeader);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, copyCell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, copyCell);
    QTest::keyClick(view, Qt::Key_Space);
    rightClick(view, cellCentre(view, 0, M::col_str_title));
    QCoreApplication::processEvents();
    QVERIFY(!child<QMenu>("ElPopupMenu_songlist")->isVisible());
    QTest::mouseClick(child<BrowseListView>("GridView_source")->viewport(), Qt::LeftButton, {}, sourceCheck.center());
    QTest::keyClick(child<BrowseListView>("GridView_genre"), Qt::Key_Down);
    // Typing "m" would jump to Moe if the list took keys.
    QTest::keyClicks(child<BrowseListView>("GridView_artist"), QStringLiteral("m"));
    QTest::keyClicks(child<QLineEdit>("Edit_Search"), QStringLiteral("abe"));
    QTest::mouseClick(child<QCheckBox>("CheckBox_SearchArtist"), Qt::LeftButton);
    QCOMPARE(grid()->rows(), rowsBefore);
    // The header click sorted nothing.
    QCOMPARE(grid()->sortColumn(), -1);
    QCOMPARE(markedSongs(), QList<qint32>());
    // The click on the playlist's box marked nothing.
    QVERIFY(!app_->state.iPodPlaylists.at(1).ToCopy);
    QCOMPARE(selectedRow("GridView_source"), 0);
    QCOMPARE(selectedRow("GridView_genre"), 0);
    QCOMPARE(selectedRow("GridView_artist"), 0);
    QVERIFY(child<QLineEdit>("Edit_Search")->text().isEmpty());
    // The click on the artist switch did not clear it.
    QVERIFY(child<QCheckBox>("CheckBox_SearchArtist")->isChecked());
    QCOMPARE(window_->statusText(), totalsBefore);

    // Ready unlocks them again.
    page()->displayState().SetDisplayState(DisplayState::Ready);
    // With the lock lifted, the same click marks row 0's song, song 0.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, copyCell);
    QCOMPARE(markedSongs(), QList<qint32>({0}));
  }

  // Song grid and check marks ----------------------------------------------------------------------

  void checkMarkAfterSortingLandsOnTheRowsSong() {
    loadBrowseLibrary();
    SongGridView* view = child<SongGridView>("GridView_songlist");
    QHeaderView* header = view->horizontalHeader();
    const int artist = M::col_str_artist;
    // A click in the middle of the artist header sorts descending and moves the header's arrow
    // there.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(artist) + header->sectionSize(artist) / 2, header->height() / 2));
    QCOMPARE(grid()->sortColumn(), artist);
    QCOMPARE(header->sortIndicatorSection(), artist);
    // Descending: Zed's song, source index 4, is on top.
    QCOMPARE(grid()->sourceIndex(0), 4);

    // A click anywhere in the cell, on the box or beside it, inverts the mark once.
    const QRect cell = view->visualRect(grid()->index(0, M::col_chk_copy));
    // The centre, a point 2 pixels from the right edge, and a point 8 pixels from the left edge
    // each invert the mark once.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(markedSongs(), QList<qint32>({4}));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 2, cell.center().y()));
    QCOMPARE(markedSongs(), QList<qint32>());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 8, cell.center().y()));
    QCOMPARE(markedSongs(), QList<qint32>({4}));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 8, cell.center().y()));
    QCOMPARE(markedSongs(), QList<qint32>());
    // Other cells leave the mark alone.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(view, 0, M::col_str_title));
    QCOMPARE(markedSongs(), QList<qint32>());
    // The title click selects row 0.
    QCOMPARE(view->selectedRow(), 0);

    // A click on the row-number column's header neither sorts nor moves the arrow.
    const int nr = M::col_Inc_Nr;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(nr) + header->sectionSize(nr) / 2, header->height() / 2));
    QCOMPARE(header->sortIndicatorSection(), artist);
    QCOMPARE(grid()->sourceIndex(0), 4);
  }

  void doubleClickInTheCopyCellIsTwoClicks() {
    loadBrowseLibrary();
    SongGridView* view = child<SongGridView>("GridView_songlist");
    const QPoint cell = cellCentre(view, 3, M::col_chk_copy);
    // As the window system delivers a double click: press, release, double click, release.
    const auto doubleClick = [view](const QPoint& pos) {
      // mouseClick sends a press and release, then the double click and its release follow, as the
      // window system sends them.
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pos);
      QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, pos);
      QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, pos);
    };
    // The double click counts as a second click, so the mark is inverted twice and ends where it
    // started.
    doubleClick(cell);
    QCOMPARE(markedSongs(), QList<qint32>());
    QCOMPARE(grid()->data(grid()->index(3, M::col_chk_copy), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Totals are unchanged: 11 songs, 12.00 MB, none checked.
    QCOMPARE(window_->statusText(), totalsText(11, QStringLiteral("12.00"), 0, QStringLiteral("0.00")));
    // After a single click, a double click leaves the song checked.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    doubleClick(cell);
    // The single click marks song 3 and the double click inverts that twice, so the song stays
    // marked; it is 1 MiB, shown as "1.00".
    QCOMPARE(markedSongs(), QList<qint32>({3}));
    QCOMPARE(grid()->data(grid()->index(3, M::col_chk_copy), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(window_->statusText(), totalsText(11, QStringLiteral("12.00"), 1, QStringLiteral("1.00")));
    // A double click elsewhere in the row changes no mark and opens no editor.
    doubleClick(cellCentre(view, 3, M::col_str_title));
    QCOMPARE(markedSongs(), QList<qint32>({3}));
    // Neither an index widget nor any line edit appeared.
    QVERIFY(!view->indexWidget(grid()->index(3, M::col_str_title)));
    QVERIFY(!view->findChild<QLineEdit*>());
  }

  void columnsInTheirOrderWithTheUnusedOnesHidden() {
    startWindow();
    SongGridView* view = child<SongGridView>("GridView_songlist");
    QHeaderView* header = view->horizontalHeader();
    QStringList shown;
    QStringList hidden;
    // Walks the header in display order and sorts each caption into shown or hidden.
    for (int visual = 0; visual < header->count(); ++visual) {
      const int column = header->logicalIndex(visual);
      const QString caption = grid()->headerData(column, Qt::Horizontal).toString();
      (header->isSectionHidden(column) ? hidden : shown) << caption;
    }
    // 18 shown and 17 hidden, the same split the model declares.
    QCOMPARE(shown, QStringList({"Nr.", "Copy", "Copied", "Song Name", "Artist", "Album", "My Rating", "Play Count",
                                 "Last Played", "Track", "Length", "Composer", "Year", "Genre", "Comment", "MB",
                                 "Bitrate", "CD-Nr."}));
    QCOMPARE(hidden, QStringList({"Filename", "Kind", "Sample Rate", "Grouping", "Last Modified", "Added", "BPM",
                                  "Part of Comp.", "Format", "Channel", "ID-Tag Ver.", "Encoder", "Volume", "Equalizer",
                                  "Start at", "Stop at", "SourceIndex"}));
    // The user can neither move nor hide a column.
    QVERIFY(!header->sectionsMovable());
    QCOMPARE(header->contextMenuPolicy(), Qt::PreventContextMenu);
  }

  void columnWidthsFollowTheFont_data() {
    QTest::addColumn<int>("pointSize");
    QTest::newRow("default font") << 0;
    QTest::newRow("large font") << 16;
  }
  // The font is set before the scan, so the widths chosen at load follow it.
  void columnWidthsFollowTheFont() {
    QFETCH(int, pointSize);
    addiPod(QStringLiteral("E"), QStringLiteral("MY IPOD"),
            fixtureBytes(QStringLiteral("itunesdb/classic-1172-tracks.itunesdb")));
    startWindow();
    SongGridView* view = child<SongGridView>("GridView_songlist");
    if (pointSize) {
      QFont font = view->font();
      font.setPointSize(pointSize);
      view->setFont(font);
    }
    clickScan();
    QCOMPARE(grid()->rowCount(), 1172);
    QHeaderView* header = view->horizontalHeader();
    const QFontMetrics cells = view->fontMetrics();
    const QFontMetrics captions = header->fontMetrics();
    int lastPlayedShown = 0;
    for (int column = 0; column < M::ColumnCount; ++column) {
      if (header->isSectionHidden(column)) continue;
      const QString caption = grid()->headerData(column, Qt::Horizontal).toString();
      // Never narrower than listed, scaled to the font; the caption fits beside the sort arrow.
      QVERIFY2(header->sectionSize(column) >= M::columnSpec(column).width * view->fontScale() - 1, qPrintable(caption));
      // Each caption needs its width plus one line height, which leaves room for the sort arrow.
      QVERIFY2(header->sectionSize(column) >= captions.horizontalAdvance(caption) + captions.height(),
               qPrintable(caption));
    }
    // Every date of "Last Played" is shown whole.
    const int dateWidth = header->sectionSize(M::col_str_lastplayed);
    for (int row = 0; row < grid()->rowCount(); ++row) {
      const QString text = grid()->cellText(row, M::col_str_lastplayed);
      if (text.isEmpty()) continue;
      ++lastPlayedShown;
      // Each date must fit with 4 pixels to spare.
      QVERIFY2(cells.horizontalAdvance(text) + 4 <= dateWidth, qPrintable(text));
    }
    // At least one song in the fixture has been played, so the date check above measured
    // something.
    QVERIFY(lastPlayedShown > 0);
    // The widest date text the view knows also fits.
    QVERIFY(cells.horizontalAdvance(SongGridView::widestDateText()) + 4 <= dateWidth);
  }

  void spaceKeyInvertsTheSelectedRowOnce() {
    loadBrowseLibrary();
    SongGridView* view = child<SongGridView>("GridView_songlist");
    // With no selected row, Space marks nothing.
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(markedSongs(), QList<qint32>());

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(view, 2, M::col_str_title));
    QTest::keyClick(view, Qt::Key_Space);
    // After row 2 is selected, Space marks song 2 (1 MiB), and again clears it.
    QCOMPARE(markedSongs(), QList<qint32>({2}));
    QCOMPARE(window_->statusText(), totalsText(11, QStringLiteral("12.00"), 1, QStringLiteral("1.00")));
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(markedSongs(), QList<qint32>());
  }

  void playlistListingASongTwice() {
    loadBrowseLibrary();
    clickRow("GridView_source", 1);
    // "Twice" shows song 0 on rows 0 and 2.
    QCOMPARE(grid()->rows(), QList<qint32>({0, 2, 0}));
    SongGridView* view = child<SongGridView>("GridView_songlist");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(view, 2, M::col_chk_copy));
    // The click on row 2 marks song 0, which row 0 then shows as marked.
    QCOMPARE(markedSongs(), QList<qint32>({0}));
    QVERIFY(grid()->copyMark(0));
    // Both rows count.
    QCOMPARE(window_->statusText(), totalsText(3, QStringLiteral("3.00"), 2, QStringLiteral("2.00")));
  }

  void gridMenuChecksByTheClickedRow() {
    loadBrowseLibrary();
    SongGridView* view = child<SongGridView>("GridView_songlist");
    QMenu* menu = child<QMenu>("ElPopupMenu_songlist");

    // From the keyboard the menu has nothing to offer.
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(5, 5), view->viewport()->mapToGlobal(QPoint(5, 5)));
    // A keyboard context-menu request at (5, 5) opens no menu.
    QCoreApplication::sendEvent(view->viewport(), &keyboard);
    QVERIFY(!menu->isVisible());

    // Right click on Abe's second song (row 1).
    rightClick(view, cellCentre(view, 1, M::col_str_title));
    QTRY_VERIFY(menu->isVisible());
    QAction* checkRoot = child<QAction>("gridpopmenu_checkroot");
    QAction* byArtist = child<QAction>("gridpopmenu_checkallartist");
    // The entries quote the clicked row's song: artist Abe, album Awake, genre Pop, name "Abe
    // Two".
    QCOMPARE(byArtist->text(), QStringLiteral("all from Artist \"Abe\""));
    QCOMPARE(child<QAction>("gridpopmenu_uncheckallalbum")->text(), QStringLiteral("all from Album \"Awake\""));
    QCOMPARE(child<QAction>("gridpopmenu_checkallgenre")->text(), QStringLiteral("all with Genre \"Pop\""));
    QCOMPARE(child<QAction>("gridpopmenu_checkallsongname")->text(), QStringLiteral("all with Songname \"Abe Two\""));
    QVERIFY(byArtist->isVisible());

    // The check entry opens a submenu, and the artist entry there marks every song by Abe.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(checkRoot).center());
    QMenu* checkMenu = checkRoot->menu();
    QTRY_VERIFY(checkMenu->isVisible());
    QTest::mouseClick(checkMenu, Qt::LeftButton, {}, checkMenu->actionGeometry(byArtist).center());
    QTRY_VERIFY(!menu->isVisible());
    // Songs 0 and 1 are Abe's, so 2 songs of 1 + 2 MiB are checked, shown as "3.00".
    QCOMPARE(markedSongs(), QList<qint32>({0, 1}));
    QCOMPARE(window_->statusText(), totalsText(11, QStringLiteral("12.00"), 2, QStringLiteral("3.00")));
    // Closed, the menu hides its items again.
    QTRY_VERIFY(!byArtist->isVisible());

    // A right click below the rows offers nothing.
    clickRow("GridView_source", 2);
    QCOMPARE(grid()->rowCount(), 2);
    rightClick(view, QPoint(10, view->viewport()->height() - 3));
    QCoreApplication::processEvents();
    QVERIFY(!menu->isVisible());
  }

  void totalsAboveFourGigabytes() {
    ITunesDBBuilder b;
    // Three 2,000,000,000-byte tracks total 6,000,000,000 bytes, which is past 32 bits.
    for (qint32 id = 1; id <= 3; ++id)
      b.addTrack({.id = id, .title = "Big", .location = ":iPod_Control:Music:F00:B.mp4", .sizeBytes = 2000000000});
    addiPod(QStringLiteral("E"), QStringLiteral("MY IPOD"), b.build());
    startWindow();
    clickScan();
    // 6,000,000,000 / 1,048,576 = 5722.0459…, shown as "5722.05".
    QCOMPARE(window_->statusText(), totalsText(3, QStringLiteral("5722.05"), 0, QStringLiteral("0.00")));
    SongGridView* view = child<SongGridView>("GridView_songlist");
    for (int row = 0; row < 3; ++row)
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(view, row, M::col_chk_copy));
    QCOMPARE(window_->statusText(), totalsText(3, QStringLiteral("5722.05"), 3, QStringLiteral("5722.05")));
  }

  void sourceCheckQuestions_data() {
    QTest::addColumn<int>("sourceRow");
    QTest::addColumn<bool>("uncheckAll");
    QTest::addColumn<QString>("caption");
    // Row 2 is the "Abe" playlist and row 0 is the library, and each asks its own question.
    QTest::newRow("playlist, uncheck all") << 2 << true << QStringLiteral("Uncheck all songs?");
    QTest::newRow("playlist, do nothing") << 2 << false << QStringLiteral("Uncheck all songs?");
    QTest::newRow("library, uncheck all") << 0 << true << QStringLiteral("Uncheck all playlists/songs?");
    QTest::newRow("library, do nothing") << 0 << false << QStringLiteral("Uncheck all playlists/songs?");
  }
  void sourceCheckQuestions() {
    QFETCH(int, sourceRow);
    QFETCH(bool, uncheckAll);
    QFETCH(QString, caption);
    loadBrowseLibrary();
    // Checking asks nothing and marks the rows shown.
    clickRow("GridView_source", sourceRow, true);
    QVERIFY(prompter_->shown().isEmpty());
    // The library shows all 11 songs; the "Abe" playlist shows songs 0 and 1.
    const QList<qint32> shown = sourceRow == 0 ? allSongs() : QList<qint32>({0, 1});
    QCOMPARE(markedSongs(), shown);
    QVERIFY(app_->state.iPodPlaylists.at(sourceRow).ToCopy);
    QCOMPARE(child<BrowseListView>("GridView_source")
                 ->model()
                 ->data(rowIndex("GridView_source", sourceRow, 0), Qt::CheckStateRole)
                 .toInt(),
             int(Qt::Checked));

    // The second click asks, and the queued answer picks "Uncheck all" or "Do nothing".
    prompter_->queueAnswers({uncheckAll});
    clickRow("GridView_source", sourceRow, true);
    QCOMPARE(prompter_->shown().size(), 1);
    QCOMPARE(prompter_->shown().first().caption, caption);
    QCOMPARE(prompter_->shown().first().buttons, QStringList({"Uncheck all", "Do nothing"}));
    // Either answer clears the source's own mark. Only "Uncheck all" also clears the song marks.
    QVERIFY(!app_->state.iPodPlaylists.at(sourceRow).ToCopy);
    QCOMPARE(markedSongs(), uncheckAll ? QList<qint32>() : shown);
    // Checking the library also marked playlist 1, and only "Uncheck all" clears it.
    if (sourceRow == 0) QCOMPARE(app_->state.iPodPlaylists.at(1).ToCopy, !uncheckAll);
    // Kept marks show 12.00 MB for the library and 1 + 2 = 3.00 MB for "Abe".
    QCOMPARE(window_->statusText().endsWith(QStringLiteral("%1 Songs (%2 MB) checked to copy.")
                                                .arg(uncheckAll ? 0 : shown.size())
                                                .arg(uncheckAll       ? QStringLiteral("0.00")
                                                     : sourceRow == 0 ? QStringLiteral("12.00")
                                                                      : QStringLiteral("3.00"))),
             true);
  }

  // Browse lists -----------------------------------------------------------------------------------

  void browseNarrowingKeepsOrDropsTheChoice() {
    loadBrowseLibrary();
    // Artists: All, Abe, Kim, Moe, Quasar, Zed. Genres: All, Jazz, Pop, Rock, Ska, Soul.
    clickRow("GridView_artist", 1);
    // Artist row 1 is Abe, whose songs are 0 and 1.
    QCOMPARE(grid()->rows(), QList<qint32>({0, 1}));
    clickRow("GridView_genre", 2);  // Pop: Abe keeps his row
    // Pop narrows the artists to Abe and Zed, and Abe stays chosen, so only song 1, Abe's Pop
    // song, is shown.
    QCOMPARE(rowTexts("GridView_artist"), QStringList({"All (2 Artists)", "Abe", "Zed"}));
    QCOMPARE(selectedRow("GridView_artist"), 1);
    QCOMPARE(grid()->rows(), QList<qint32>({1}));
    clickRow("GridView_genre", 1);  // Jazz: no Abe, back to All
    // Jazz has only Moe, so the artist choice falls back to All and only song 3 remains.
    QCOMPARE(rowTexts("GridView_artist"), QStringList({"All (1 Artists)", "Moe"}));
    QCOMPARE(selectedRow("GridView_artist"), 0);
    QCOMPARE(grid()->rows(), QList<qint32>({3}));

    // The album follows the same rule.
    clickRow("GridView_genre", 0);
    // With genre All, choosing Awake shows Abe's songs 0 and 1.
    clickRow("GridView_album", rowTexts("GridView_album").indexOf(QStringLiteral("Awake")));
    QCOMPARE(grid()->rows(), QList<qint32>({0, 1}));
    // Rock is genre row 3; Awake is still listed there, so the choice stays and only song 0
    // remains.
    clickRow("GridView_genre", 3);  // Rock still leads to Awake
    QCOMPARE(rowTexts("GridView_album").at(selectedRow("GridView_album")), QStringLiteral("Awake"));
    QCOMPARE(grid()->rows(), QList<qint32>({0}));
    // Soul's albums do not include Awake, so the album list falls back to All.
    clickRow("GridView_genre", 5);  // Soul does not
    QCOMPARE(selectedRow("GridView_album"), 0);

    // A playlist puts every list back to All; the keyboard moves like a click.
    clickRow("GridView_source", 2);
    // The "Abe" playlist resets the genre list to All.
    QCOMPARE(selectedRow("GridView_genre"), 0);
    QCOMPARE(grid()->rows(), QList<qint32>({0, 1}));
    BrowseListView* genres = child<BrowseListView>("GridView_genre");
    // Down moves to Jazz, which also puts the source back to Library, so only song 3 shows.
    QTest::keyClick(genres, Qt::Key_Down);
    QCOMPARE(selectedRow("GridView_genre"), 1);
    QCOMPARE(selectedRow("GridView_source"), 0);
    QCOMPARE(grid()->rows(), QList<qint32>({3}));
  }

  void browseListsShareTheHeight_data() {
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<int>("rowsAtLeast");
    // The browse lists must show at least 5 rows at 800 x 550 and at least 9 at 1280 x 800.
    QTest::newRow("800x550") << QSize(800, 550) << 5;
    QTest::newRow("1280x800") << QSize(1280, 800) << 9;
  }
  void browseListsShareTheHeight() {
    QFETCH(QSize, windowSize);
    QFETCH(int, rowsAtLeast);
    startWindow();
    window_->resize(windowSize);
    QCoreApplication::processEvents();
    const int songHeight = child<QWidget>("Panel_Songs")->height();
    for (const char* name : {"GridView_genre", "GridView_artist", "GridView_album"}) {
      const BrowseListView* list = child<BrowseListView>(name);
      // Rows that fit are the viewport height divided by the default row height.
      const int rows = list->viewport()->height() / list->verticalHeader()->defaultSectionSize();
      QVERIFY2(rows >= rowsAtLeast, qPrintable(QStringLiteral("%1: %2 rows").arg(QLatin1String(name)).arg(rows)));
      // The song grid keeps the larger part.
      QVERIFY(list->height() < songHeight);
    }
  }

  void browseListsKeepTheHeightTheUserGaveThem() {
    startWindow();
    auto* splitter = child<QSplitter>("ElSplitter_Browse");
    const QWidget* lists = child<QWidget>("Panel_BrowseGroup");
    const int before = lists->height();
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    // A drag of the splitter handle 60 pixels down in two moves must grow the lists by at least 50
    // pixels.
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(0, 30));
    QTest::mouseMove(handle, grip + QPoint(0, 60));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, 60));
    QTRY_VERIFY(lists->height() >= before + 50);
    const int dragged = lists->height();
    // Written once the drag has come to rest.
    QTRY_COMPARE(settingsValue("BrowseListsHeight"), QString::number(dragged));

    // The next start shows the lists as high as they were left.
    window_.reset();
    app_.reset();
    app_ = std::make_unique<AppContext>(install_->info(), *prompter_);
    startWindow();
    // A new context and window restore the height saved in the file.
    QCOMPARE(child<QWidget>("Panel_BrowseGroup")->height(), dragged);
    // The song grid keeps its rows however high the lists were left.
    QVERIFY(child<QWidget>("Panel_Songs")->height() >= 80);

    // "Reset all settings" forgets it: the next start shares the height again.
    app_->settings.resetToDefaults();
    window_.reset();
    app_.reset();
    app_ = std::make_unique<AppContext>(install_->info(), *prompter_);
    startWindow();
    // After the reset the lists return to the height of the first start.
    QCOMPARE(child<QWidget>("Panel_BrowseGroup")->height(), before);
  }

  void aDragJustBeforeClosingIsRemembered() {
    startWindow();
    QSplitterHandle* handle = child<QSplitter>("ElSplitter_Browse")->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(0, 40));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, 40));
    // The height right after the release, before any delayed write.
    const int dragged = child<QWidget>("Panel_BrowseGroup")->height();
    // Closed before the drag has come to rest.
    window_.reset();
    // Closing the window writes the height even though the drag had not yet come to rest.
    QCOMPARE(settingsValue("BrowseListsHeight"), QString::number(dragged));
  }

  void typingInAListGoesToTheFirstMatchingRow() {
    loadBrowseLibrary();
    // Genres: All, Jazz, Pop, Rock, Ska, Soul.
    BrowseListView* genres = child<BrowseListView>("GridView_genre");
    // "S" goes to Ska, row 4, whose only song is 9.
    QTest::keyClick(genres, Qt::Key_S);
    QCOMPARE(selectedRow("GridView_genre"), 4);
    QCOMPARE(grid()->rows(), QList<qint32>({9}));
    // The same letter again steps to the next row starting with it.
    QTest::keyClick(genres, Qt::Key_S);
    // A second "S" goes to Soul, row 5, and a third wraps back to Ska.
    QCOMPARE(selectedRow("GridView_genre"), 5);
    QTest::keyClick(genres, Qt::Key_S);
    QCOMPARE(selectedRow("GridView_genre"), 4);
    // Letters typed quickly one after another are one prefix, in any case.
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    QTest::keyClicks(genres, QStringLiteral("ro"));
    // "ro" chooses Rock, row 3, whose songs are 0 and 2.
    QCOMPARE(selectedRow("GridView_genre"), 3);
    QCOMPARE(grid()->rows(), QList<qint32>({0, 2}));
    // No row starts with the letters: nothing changes.
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    QTest::keyClick(genres, Qt::Key_X);
    QCOMPARE(selectedRow("GridView_genre"), 3);

    // The source list goes to the playlist, and the grid follows.
    BrowseListView* sources = child<BrowseListView>("GridView_source");
    // "T" chooses the "Twice" playlist, row 1.
    QTest::keyClick(sources, Qt::Key_T);
    QCOMPARE(selectedRow("GridView_source"), 1);
    QCOMPARE(grid()->rows(), QList<qint32>({0, 2, 0}));
  }

  void sortSurvivesSearchAndBrowsing() {
    loadBrowseLibrary();
    SongGridView* view = child<SongGridView>("GridView_songlist");
    QHeaderView* header = view->horizontalHeader();
    const int title = M::col_str_title;
    // A click in the middle of the title header sorts by song name, descending.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(title) + header->sectionSize(title) / 2, header->height() / 2));
    // Descending by song name.
    QCOMPARE(grid()->sourceIndex(0), 4);
    QTest::keyClicks(child<QLineEdit>("Edit_Search"), QStringLiteral("one"));
    // Searching for "one" finds Zed One (4), Moe One (2) and Abe One (0), still descending.
    QCOMPARE(grid()->rows(), QList<qint32>({4, 2, 0}));
    clickRow("GridView_genre", rowTexts("GridView_genre").indexOf(QStringLiteral("Rock")));
    // Rock's songs are 0 and 2, and they stay descending.
    QCOMPARE(grid()->rows(), QList<qint32>({2, 0}));
    clickRow("GridView_source", 1);
    // "Twice" lists song 0 twice; sorted, Moe One comes before both rows of Abe One.
    QCOMPARE(grid()->rows(), QList<qint32>({2, 0, 0}));
    QCOMPARE(header->sortIndicatorSection(), title);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Nr. still reads from the top: the first row is "1".
    QCOMPARE(view->model()->data(view->model()->index(0, M::col_Inc_Nr)).toString(), QStringLiteral("1"));
  }

  // Search -----------------------------------------------------------------------------------------

  void keysThatTypeNothingLeaveTheSourceAlone() {
    loadBrowseLibrary();
    clickRow("GridView_source", 2);
    QCOMPARE(grid()->rows(), QList<qint32>({0, 1}));
    auto* field = child<QLineEdit>("Edit_Search");
    field->setFocus();
    // Arrow keys, select-all, Home and Tab change no text, so the playlist stays chosen.
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(selectedRow("GridView_source"), 2);
    QCOMPARE(grid()->rows(), QList<qint32>({0, 1}));
    // "Library" is a real choice again.
    clickRow("GridView_source", 0);
    QCOMPARE(grid()->rows(), allSongs());

    // Typed text chooses "Library" with the search; so does pasted text.
    clickRow("GridView_source", 2);
    // setText changes the text like a paste does, which chooses Library and searches it; only song
    // 4 is Zed.
    field->setText(QStringLiteral("zed"));
    QCOMPARE(selectedRow("GridView_source"), 0);
    QCOMPARE(grid()->rows(), QList<qint32>({4}));
  }

  void rescanEmptiesTheSearchField() {
    loadBrowseLibrary();
    auto* field = child<QLineEdit>("Edit_Search");
    QTest::keyClicks(field, QStringLiteral("plain"));
    // "plain" matches the five songs titled "Plain", songs 6 to 10.
    QCOMPARE(grid()->rowCount(), 5);
    // The rescan shows the hint again, answered with the setting kept.
    prompter_->queueShowAgain({true});
    clickScan();
    // The rescan empties the field and shows all 11 songs with fresh totals.
    QVERIFY(field->text().isEmpty());
    QCOMPARE(grid()->rowCount(), 11);
    QCOMPARE(window_->statusText(), totalsText(11, QStringLiteral("12.00"), 0, QStringLiteral("0.00")));
    // The same text typed again searches the new library.
    QTest::keyClicks(field, QStringLiteral("plain"));
    QCOMPARE(grid()->rowCount(), 5);
  }

  void searchWithEachSwitch_data() {
    QTest::addColumn<QString>("switchBox");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("song");
    // Each row names the one switch whose field holds the text. The texts show that matching
    // ignores case and finds a word anywhere in the field, as "aydn" and "live t" do.
    QTest::newRow("song name") << "CheckBox_SearchSongname"
                               << "tango" << 5;
    QTest::newRow("artist") << "CheckBox_SearchArtist"
                            << "QUASAR" << 6;
    QTest::newRow("album") << "CheckBox_SearchAlbum"
                           << "orb" << 7;
    QTest::newRow("composer") << "CheckBox_SearchComposer"
                              << "aydn" << 8;
    QTest::newRow("genre") << "CheckBox_SearchGenre"
                           << "ska" << 9;
    QTest::newRow("comment") << "CheckBox_SearchComment"
                             << "live t" << 10;
  }
  void searchWithEachSwitch() {
    QFETCH(QString, switchBox);
    QFETCH(QString, text);
    QFETCH(qint32, song);
    loadBrowseLibrary();
    // A playlist shown: typing searches the whole library and chooses "Library".
    clickRow("GridView_source", 1);
    auto* field = child<QLineEdit>("Edit_Search");
    QTest::keyClicks(field, text);
    QCOMPARE(grid()->rows(), QList<qint32>({song}));
    QCOMPARE(selectedRow("GridView_source"), 0);
    QVERIFY(window_->statusText().startsWith(QStringLiteral(" Total 1 Songs (1.00 MB)")));

    auto* box = child<QCheckBox>(switchBox.toLatin1().constData());
    // Every switch is on at the start.
    QVERIFY(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    // With its only switch off, the text matches no song, and the totals drop to zero.
    QCOMPARE(grid()->rowCount(), 0);
    QCOMPARE(window_->statusText(), totalsText(0, QStringLiteral("0.00"), 0, QStringLiteral("0.00")));

    // "X" empties the field, shows every song and leaves the cursor in the field.
    QTest::mouseClick(child<QPushButton>("Button_Delete_Searchtext"), Qt::LeftButton);
    QVERIFY(field->text().isEmpty());
    QCOMPARE(grid()->rowCount(), 11);
    QVERIFY(field->hasFocus());

    // The switch is kept in the settings file and set on the next start.
    window_.reset();
    app_.reset();
    app_ = std::make_unique<AppContext>(install_->info(), *prompter_);
    startWindow();
    QVERIFY(!child<QCheckBox>(switchBox.toLatin1().constData())->isChecked());
    const QStringList others =
        QStringList({"CheckBox_SearchSongname", "CheckBox_SearchArtist", "CheckBox_SearchAlbum",
                     "CheckBox_SearchComposer", "CheckBox_SearchGenre", "CheckBox_SearchComment"});
    // Only the switch turned off is off after the restart; every other switch is still on.
    for (const QString& other : others)
      if (other != switchBox) QVERIFY2(child<QCheckBox>(other.toLatin1().constData())->isChecked(), qPrintable(other));
  }

  void browseClickClearsTheSearch() {
    loadBrowseLibrary();
    auto* field = child<QLineEdit>("Edit_Search");
    QTest::keyClicks(field, QStringLiteral("plain"));
    QCOMPARE(grid()->rowCount(), 5);
    // A click in a browse list empties the search field and shows that list's choice, Abe's songs
    // 0 and 1.
    clickRow("GridView_artist", 1);
    QVERIFY(field->text().isEmpty());
    QCOMPARE(grid()->rows(), QList<qint32>({0, 1}));
  }

  // Status bars ------------------------------------------------------------------------------------

  void pagesSwitchTheStatusText() {
    loadBrowseLibrary();
    const QString totals = totalsText(11, QStringLiteral("12.00"), 0, QStringLiteral("0.00"));
    QCOMPARE(window_->statusText(), totals);
    auto* modes = child<QTabWidget>("ElPageControl_AutoManuell");
    // Tab 0 is the automatic page, which shows its own text.
    modes->setCurrentIndex(0);
    QCOMPARE(window_->statusText(), QStringLiteral("Press \"Start synchronization\" to start."));
    modes->setCurrentIndex(1);
    // Back on the manual page the text is the one before any load, not the totals.
    QCOMPARE(window_->statusText(), QStringLiteral("  Press \"Scan iPod\""));
    auto* pages = child<QTabWidget>("ElPageControl_Main");
    // Main page 2 hides the main status bar and shows the empty one instead.
    pages->setCurrentIndex(2);
    QVERIFY(!child<QStatusBar>("StatusBar_Main")->isVisible());
    QVERIFY(child<QStatusBar>("StatusBar_Leer")->isVisible());
    pages->setCurrentIndex(1);
    QVERIFY(child<QStatusBar>("StatusBar_Main")->isVisible());
    // The next change of the view brings the totals back.
    clickRow("GridView_genre", 0);
    QCOMPARE(window_->statusText(), totals);
  }

 private:
  // Adds a removable volume with iPod_Control/Music and iPod_Control/iTunes and writes the
  // database there. Any failure ends the run with qFatal, and the volume's root path is returned.
  QString addiPod(const QString& name, const QString& label, const QByteArray& database) {
    const QString root = volumes_->addVolume(name, VolumeKind::Removable, label);
    if (root.isEmpty() || !FakeVolumeLister::makeFolder(root, QStringLiteral("iPod_Control/Music")) ||
        !FakeVolumeLister::makeFolder(root, QStringLiteral("iPod_Control/iTunes")))
      qFatal("cannot make an iPod");
    QFile file(root + QStringLiteral("/iPod_Control/iTunes/iTunesDB"));
    if (!file.open(QIODevice::WriteOnly) || file.write(database) != database.size()) qFatal("cannot write iTunesDB");
    return root;
  }

  // Reads the key from the [Config] section of the settings file, giving "" when the file or the
  // key is missing.
  QString settingsValue(const char* key) const {
    const std::optional<IniFile> ini = IniFile::load(app_->settings.filePath());
    return ini ? ini->value(QStringLiteral("Config"), QLatin1String(key)).value_or(QString()) : QString();
  }

  // Builds the window over the test's context, prompter and volumes, and waits until it is
  // exposed. It then switches to main tab 1 and mode tab 1, the manual page, and lets the layout
  // settle.
  void startWindow() {
    window_ = std::make_unique<MainWindow>(*app_, *prompter_, volumes_.get());
    window_->start();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    child<QTabWidget>("ElPageControl_Main")->setCurrentIndex(1);
    child<QTabWidget>("ElPageControl_AutoManuell")->setCurrentIndex(1);
    QCoreApplication::processEvents();
  }

  // Loads the 11-song library with the hint answered, then clears the prompt record so a test
  // counts only its own prompts.
  void loadBrowseLibrary() {
    addiPod(QStringLiteral("E"), QStringLiteral("MY IPOD"), browseLibrary());
    startWindow();
    prompter_->queueShowAgain({true});
    clickScan();
    QCOMPARE(grid()->rowCount(), 11);
    prompter_->clear();
  }

  void clickScan() {
    QToolButton* button = scanButton();
    // The left part of the button, away from a drop-down arrow.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    // Lets the events queued by the scan run before the test checks anything.
    QCoreApplication::processEvents();
  }

  QToolButton* scanButton() const { return child<QToolButton>("ElPopupButton_Scanipod"); }
  // The entries of the Scan button's list as the arrow shows them; "" for a separator.
  QStringList scanListTexts() const {
    QStringList texts;
    // A menu counts only while the button shows it from its arrow; otherwise the list is taken as
    // empty.
    if (!scanButton()->menu() || scanButton()->popupMode() != QToolButton::MenuButtonPopup) return texts;
    for (const QAction* action : scanButton()->menu()->actions()) texts << action->text();
    return texts;
  }
  ManualPage* page() const { return child<ManualPage>("ManualPage"); }
  // The model behind the page's song grid.
  SongGridModel* grid() const { return &page()->songGrid(); }

  QModelIndex rowIndex(const char* list, int row, int column = -1) const {
    const QAbstractItemModel* model = child<BrowseListView>(list)->model();
    // A negative column means the last one, the row's text; column 0 is the check box.
    return model->index(row, column < 0 ? model->columnCount() - 1 : column);
  }
  void clickRow(const char* list, int row, bool inCheckColumn = false) {
    BrowseListView* view = child<BrowseListView>(list);
    // The row must be visible, or the test fails with the list's name.
    const QRect cell = view->visualRect(rowIndex(list, row, inCheckColumn ? 0 : -1));
    QVERIFY2(cell.isValid(), list);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  }
  int selectedRow(const char* list) const {
    const QModelIndexList rows = child<BrowseListView>(list)->selectionModel()->selectedRows();
    // -1 unless exactly one row is selected.
    return rows.size() == 1 ? rows.first().row() : -1;
  }
  QStringList rowTexts(const char* list) const {
    const QAbstractItemModel* model = child<BrowseListView>(list)->model();
    QStringList texts;
    // The text of every row, in order, read from the last column.
    for (int row = 0; row < model->rowCount(); ++row) texts << model->data(rowIndex(list, row)).toString();
    return texts;
  }
  // A right click as the window system delivers it: the press, then the request for a context menu.
  static void rightClick(SongGridView* view, const QPoint& pos) {
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, pos);
    QContextMenuEvent request(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(view->viewport(), &request);
  }
  static QPoint cellCentre(const SongGridView* view, int row, int column) {
    // The centre of a cell in viewport coordinates, ready for a mouse event.
    return view->visualRect(view->model()->index(row, column)).center();
  }

  // Source indexes of the marked songs, in ascending order.
  QList<qint32> markedSongs() const {
    QList<qint32> marked;
    for (qint32 s = 0; s < app_->state.iPodSongs.size(); ++s)
      if (app_->state.iPodSongs.at(s).ToCopy) marked.append(s);
    return marked;
  }
  // Every source index of the loaded library, in order.
  QList<qint32> allSongs() const {
    QList<qint32> all;
    for (qint32 s = 0; s < app_->state.iPodSongs.size(); ++s) all.append(s);
    return all;
  }

  Snapshot snapshot() const {
    const QWidget* panel = child<QWidget>("Panel_Songs");
    const QLabel* picture = child<QLabel>("Frame_Big_iPod_BMP_PleaseWait");
    // The centred position uses integer halves of the panel and picture sizes, so pictureOffset is
    // zero only when the page uses the same rounding.
    const QPoint centred(panel->width() / 2 - picture->width() / 2, panel->height() / 2 - picture->height() / 2);
    return {child<QWidget>("GridView_songlist")->isVisible(),
            picture->isVisible(),
            child<QProgressBar>("ProgressBar_Main")->isVisible(),
            scanButton()->isEnabled(),
            child<QLineEdit>("Edit_Search")->isEnabled() && child<QWidget>("GridView_source")->isEnabled(),
            picture->pos() - centred};
  }

  // Looks up a child of the window by object name and type.
  template <typename T>
  T* child(const char* name) const {
    return findNamedChild<T>(window_.get(), name);
  }

  // The members are declared in the order init makes them; cleanup frees them from the last back
  // to the first.
  std::unique_ptr<TestInstallation> install_;
  std::unique_ptr<ScriptedPrompter> prompter_;
  std::unique_ptr<FakeVolumeLister> volumes_;
  std::unique_ptr<AppContext> app_;
  std::unique_ptr<MainWindow> window_;
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestManualPage)
#include "tst_manualpage.moc"

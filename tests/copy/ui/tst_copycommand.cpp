#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "app/ui/logpage.h"
#include "app/ui/mainwindow.h"
#include "app/ui/statustextlabel.h"
#include "core/appcontext.h"
#include "support/fakevolumelister.h"
#include "support/itunesdbbuilder.h"
#include "support/scriptedprompter.h"
#include "support/songfiles.h"
#include "support/testinstallation.h"

namespace {
// A home folder of the test's own for as long as it lives, where the window finds its music folder
// and its library; the previous home and configuration folder come back afterwards.
class TemporaryHome {
 public:
  TemporaryHome() : home_(qgetenv("HOME")), configHome_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", QFile::encodeName(dir_.path()));
    qunsetenv("XDG_CONFIG_HOME");
  }
  ~TemporaryHome() {
    qputenv("HOME", home_);
    if (configHome_.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", configHome_);
  }
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;
  QString path() const { return dir_.path(); }

 private:
  const QByteArray home_;
  const QByteArray configHome_;
  QTemporaryDir dir_;
};

// Runs action once a modal dialog is up; a failed check inside must not leave the dialog waiting.
void whenDialogShown(std::function<void(QDialog*)> action) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    action(dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  poll->start(10);
}

// Chooses the custom target folder of the settings and presses the dialog's Copy.
void answerWithSavedFolder(QDialog* dialog) {
  QTest::mouseClick(findNamedChild<QRadioButton>(dialog, "ElRadioButton_SavedFolder"), Qt::LeftButton);
  QPushButton* copy = findNamedChild<QPushButton>(dialog, "ElPopupButton_CopyNow");
  QVERIFY(copy->isEnabled());
  QTest::mouseClick(copy, Qt::LeftButton);
}
}  // namespace

class TestCopyCommand : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    install_ = std::make_unique<TestInstallation>();
    QVERIFY(install_->dir.isValid());
    install_->installHelpFile();
    prompter_ = std::make_unique<ScriptedPrompter>();
    volumes_ = std::make_unique<FakeVolumeLister>();
    app_ = std::make_unique<AppContext>(install_->info(), *prompter_);
    target_ = std::make_unique<QTemporaryDir>();
    QVERIFY(target_->isValid());
  }
  void cleanup() {
    window_.reset();
    app_.reset();
    volumes_.reset();
    prompter_.reset();
    target_.reset();
  }

  void clickCopiesTheCheckedSongsIntoTheChosenFolder() {
    loadiPod(3);
    QPushButton* copy = copyButton();
    QCOMPARE(copy->text(), QStringLiteral("Copy"));
    QVERIFY(copy->isEnabled());
    check({1, 3});
    prompter_->queueAnswers({false});  // no import
    whenDialogShown(answerWithSavedFolder);
    QTest::mouseClick(copy, Qt::LeftButton);

    QCOMPARE(readFile(copyOf(1)), songBytes(1));
    QCOMPARE(readFile(copyOf(3)), songBytes(3));
    QVERIFY(!QFileInfo::exists(copyOf(2)));
    QCOMPARE(app_->state.CopiedTotal, 2);
    // Back in Ready, the button is "Copy" again and the log tells what happened.
    QCOMPARE(copy->text(), QStringLiteral("Copy"));
    QVERIFY(copy->isEnabled());
    QVERIFY(findNamedChild<QToolButton>(window_.get(), "ElPopupButton_Scanipod")->isEnabled());
    QCOMPARE(findNamedChild<QTabWidget>(window_.get(), "ElPageControl_Main")->currentWidget(),
             findNamedChild<LogPage>(window_.get(), "ElTabSheet_Log"));
  }

  // The run starts from a clean view: a search that hides a checked song neither stays in the field
  // nor keeps that song from being copied.
  void runClearsTheSearchFirst() {
    loadiPod(3);
    auto* search = findNamedChild<QLineEdit>(window_.get(), "Edit_Search");
    QTest::keyClicks(search, QStringLiteral("Song 1"));
    check({1, 3});
    prompter_->queueAnswers({false});
    whenDialogShown(answerWithSavedFolder);
    QTest::mouseClick(copyButton(), Qt::LeftButton);
    QVERIFY(search->text().isEmpty());
    QCOMPARE(readFile(copyOf(3)), songBytes(3));
    QCOMPARE(app_->state.CopiedTotal, 2);
  }

  void cancelledDialogCopiesNothing() {
    loadiPod(2);
    check({1, 2});
    whenDialogShown([](QDialog* dialog) {
      QTest::mouseClick(findNamedChild<QPushButton>(dialog, "ElPopupButton_CopyCancel"), Qt::LeftButton);
    });
    QTest::mouseClick(copyButton(), Qt::LeftButton);
    QVERIFY(QDir(target_->path()).isEmpty());
    QCOMPARE(copyButton()->text(), QStringLiteral("Copy"));
    QVERIFY(copyButton()->isEnabled());
  }

  // A click on "&Cancel Copy" during the run asks whether to stop; yes ends the run before the
  // remaining songs.
  void clickDuringTheRunCancelsIt() {
    const int songs = 40;
    loadiPod(songs, 200000);
    for (int i = 1; i <= songs; ++i) app_->state.iPodSongs[i - 1].ToCopy = true;
    prompter_->queueAnswers({true, false});  // stop the run; no import
    whenDialogShown(answerWithSavedFolder);
    QPushButton* copy = copyButton();
    const auto* status = findNamedChild<StatusTextLabel>(window_.get(), "StatusPanel_Status");
    QString statusWhileCopying;
    bool clicked = false;
    auto* cancelWhenRunning = new QTimer(this);
    // The click comes once the status bar names a song being copied.
    connect(cancelWhenRunning, &QTimer::timeout, this, [&] {
      if (clicked || copy->text() != QStringLiteral("&Cancel Copy")) return;
      if (!status->fullText().startsWith(u"  Copy Song Nr. ")) return;
      clicked = true;
      statusWhileCopying = status->fullText();
      QVERIFY(copy->isEnabled());
      QTest::mouseClick(copy, Qt::LeftButton);
    });
    cancelWhenRunning->start(0);
    QTest::mouseClick(copy, Qt::LeftButton);
    delete cancelWhenRunning;

    // The window's status bar followed the run song by song.
    QVERIFY2(clicked, qPrintable(status->fullText()));
    QVERIFY2(statusWhileCopying.contains(u" from 40 "), qPrintable(statusWhileCopying));
    QVERIFY(!prompter_->shown().isEmpty());
    QCOMPARE(prompter_->shown().first().text, app_->catalogue.text(Msg::CopyReallyCancel));
    QVERIFY(app_->state.CopiedTotal < songs);
    QVERIFY(!QFileInfo::exists(copyOf(songs)));
    QCOMPARE(copy->text(), QStringLiteral("Copy"));
  }

  // Closing the window during the run asks once. No: the run goes on to its end and the window
  // stays. Yes: the run stops as its cancel button stops it, writes its results, asks nothing more
  // (no import question), and the program is told to end.
  void closingTheWindowDuringTheRun_data() {
    QTest::addColumn<bool>("quit");
    QTest::newRow("no: keep working") << false;
    QTest::newRow("yes: stop and quit") << true;
  }
  void closingTheWindowDuringTheRun() {
    QFETCH(bool, quit);
    const int songs = 40;
    loadiPod(songs, 200000);
    int quits = 0;
    window_->setQuitApplication([&quits] { ++quits; });
    for (int i = 1; i <= songs; ++i) app_->state.iPodSongs[i - 1].ToCopy = true;
    prompter_->queueAnswers({quit, false});  // the close question; without quitting, no import
    whenDialogShown(answerWithSavedFolder);
    QPushButton* copy = copyButton();
    bool closed = false;
    auto* closeWhenRunning = new QTimer(this);
    connect(closeWhenRunning, &QTimer::timeout, this, [&] {
      if (closed || copy->text() != QStringLiteral("&Cancel Copy")) return;
      closed = true;
      window_->close();
    });
    closeWhenRunning->start(0);
    QTest::mouseClick(copy, Qt::LeftButton);
    delete closeWhenRunning;
    QCoreApplication::processEvents();

    QVERIFY(closed);
    QVERIFY(!prompter_->shown().isEmpty());
    QCOMPARE(prompter_->shown().first().text, app_->catalogue.text(Msg::QuitWhileCopying));
    const QStringList& log = app_->log.lines();
    QVERIFY(log.contains(QStringLiteral("Songs with errors:                   0")));
    if (quit) {
      // One question only, then the results block, and the program ends.
      QCOMPARE(prompter_->shown().size(), 1);
      QVERIFY(log.contains(app_->catalogue.text(Msg::CopyCancelledByUser)));
      QVERIFY(app_->state.CopiedTotal < songs);
      QVERIFY(!window_->isVisible());
      QCOMPARE(quits, 1);
    } else {
      QCOMPARE(app_->state.CopiedTotal, songs);
      QCOMPARE(prompter_->shown().last().text,
               app_->catalogue.text(Msg::CopyAskImport) + app_->catalogue.text(Msg::CopyAskImportWarning));
      QVERIFY(window_->isVisible());
      QCOMPARE(quits, 0);
    }
  }

  // On a fresh home the local library does not exist yet: the dialog offers the music folder it will
  // have, chosen, with Copy enabled, and the first copy into it creates the library.
  void firstCopyOffersTheLibrarysMusicFolder() {
    const TemporaryHome homeDir;
    AppInfo info = install_->info();
    info.libraryBackend = LibraryBackend::LocalLibrary;
    app_ = std::make_unique<AppContext>(info, *prompter_);

    loadiPod(2);
    check({1, 2});
    const QString library = homeDir.path() + QStringLiteral("/Music/Songlift Library");
    QVERIFY(!QFileInfo::exists(library));
    prompter_->queueAnswers({false});  // no import
    QString offered;
    bool chosen = false;
    bool copyEnabled = false;
    whenDialogShown([&](QDialog* dialog) {
      offered = findNamedChild<QLineEdit>(dialog, "ElEdit_ShowiTunesMusicFolder")->text();
      chosen = findNamedChild<QRadioButton>(dialog, "ElRadioButton_iTunesFolder")->isChecked();
      QPushButton* copy = findNamedChild<QPushButton>(dialog, "ElPopupButton_CopyNow");
      copyEnabled = copy->isEnabled();
      QTest::mouseClick(copy, Qt::LeftButton);
    });
    QTest::mouseClick(copyButton(), Qt::LeftButton);

    QCOMPARE(offered, QDir::toNativeSeparators(library + QStringLiteral("/Music/")));
    QVERIFY(chosen);
    QVERIFY(copyEnabled);
    QCOMPARE(app_->state.CopiedTotal, 2);
    QVERIFY(QFileInfo::exists(library + QStringLiteral("/Music/Band/Record/01 Song 1.mp3")));
    QVERIFY(QFileInfo::exists(library + QStringLiteral("/library.sqlite")));
    QVERIFY(QFileInfo::exists(library + QStringLiteral("/Songlift Library.xml")));
  }

  // A click on "&Cancel Import" during the import asks whether to stop it; yes ends it at once and
  // the button reads "Copy" again.
  void clickDuringTheImportCancelsIt() {
    // The window's library lives in the user's music folder: a home of this test's own.
    const TemporaryHome homeDir;

    // Enough songs that the import lets the window's messages through more than once, however fast
    // the machine: the click comes in while it runs.
    constexpr int kSongs = 40;
    loadiPod(kSongs, 1000, QStringLiteral("Mix"));
    QFile prefs(volumes_->volumes().first().mountRoot + QStringLiteral("/iPod_Control/iTunes/iTunesPrefs"));
    QVERIFY(prefs.open(QIODevice::WriteOnly));
    prefs.write(QByteArray(16, '\0'));  // managed manually: no eject question
    prefs.close();
    for (TSingleSongInfo& song : app_->state.iPodSongs) song.ToCopy = true;
    QCOMPARE(app_->state.iPodSongs.size(), kSongs);
    app_->state.iPodPlaylists[1].ToCopy = true;
    prompter_->queueAnswers({true, true});  // import; then really cancel it
    whenDialogShown(answerWithSavedFolder);
    QPushButton* copy = copyButton();
    QStringList captions;
    bool clicked = false;
    auto* cancelWhenImporting = new QTimer(this);
    connect(cancelWhenImporting, &QTimer::timeout, this, [&] {
      if (captions.isEmpty() || captions.last() != copy->text()) captions << copy->text();
      if (clicked || copy->text() != QStringLiteral("&Cancel Import")) return;
      clicked = true;
      QVERIFY(copy->isEnabled());
      QTest::mouseClick(copy, Qt::LeftButton);
    });
    cancelWhenImporting->start(0);
    QTest::mouseClick(copy, Qt::LeftButton);
    delete cancelWhenImporting;

    QVERIFY(clicked);
    QCOMPARE(prompter_->pendingAnswers(), 0);
    QCOMPARE(prompter_->shown().last().text, QStringLiteral("Would you really cancel importing ?"));
    const QStringList log = app_->log.lines();
    QVERIFY(log.contains(QStringLiteral("Import process cancelled by User")));
    QVERIFY(app_->state.ImportCancelRequested);
    QCOMPARE(copy->text(), QStringLiteral("Copy"));
    QVERIFY(captions.contains(QStringLiteral("&Cancel Import")));
    // The library the window imported into is the one in the user's music folder.
    QVERIFY(QFileInfo::exists(homeDir.path() + QStringLiteral("/Music/Songlift Library/library.sqlite")));
  }

 private:
  // An iPod with songs "Song 1".."Song n" by "Band" on "Record", each a real file, loaded by a scan
  // in the window; the settings' custom target folder is target_.
  void loadiPod(int count, int bytes = 1000, const QString& playlist = {}) {
    const QString root = volumes_->addVolume(QStringLiteral("E"), VolumeKind::Removable, QStringLiteral("IPOD"));
    QVERIFY(FakeVolumeLister::makeFolder(root, QStringLiteral("iPod_Control/Music/F00")));
    QVERIFY(FakeVolumeLister::makeFolder(root, QStringLiteral("iPod_Control/iTunes")));
    ITunesDBBuilder builder;
    addNumberedSongs(builder, count, bytes);
    if (!playlist.isEmpty()) {
      QList<qint32> all;
      for (int i = 1; i <= count; ++i) all << i;
      builder.addPlaylist({.name = playlist, .trackIds = all});
    }
    for (int i = 1; i <= count; ++i) {
      QFile song(root + QStringLiteral("/iPod_Control/Music/F00/S%1.mp3").arg(i));
      QVERIFY(song.open(QIODevice::WriteOnly));
      bytes_ = bytes;
      QCOMPARE(song.write(songBytes(i)), qint64(bytes));
    }
    QFile db(root + QStringLiteral("/iPod_Control/iTunes/iTunesDB"));
    const QByteArray database = builder.build();
    QVERIFY(db.open(QIODevice::WriteOnly) && db.write(database) == database.size());
    db.close();
    app_->settings.values().DestDir = target_->path();

    window_ = std::make_unique<MainWindow>(*app_, *prompter_, volumes_.get());
    window_->start();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    findNamedChild<QTabWidget>(window_.get(), "ElPageControl_Main")->setCurrentIndex(1);
    findNamedChild<QTabWidget>(window_.get(), "ElPageControl_AutoManuell")->setCurrentIndex(1);
    prompter_->queueShowAgain({true});
    QToolButton* scan = findNamedChild<QToolButton>(window_.get(), "ElPopupButton_Scanipod");
    QTest::mouseClick(scan, Qt::LeftButton, {}, QPoint(8, scan->height() / 2));
    QCoreApplication::processEvents();
    QCOMPARE(app_->state.iPodSongs.size(), count);
    prompter_->clear();
  }

  void check(std::initializer_list<int> songs) {
    for (int i : songs) app_->state.iPodSongs[i - 1].ToCopy = true;
  }
  QByteArray songBytes(int i) const { return numberedSongBytes(i, bytes_); }
  QString copyOf(int i) const {
    return target_->path() + QStringLiteral("/Band/Record/%1 Song %2.mp3").arg(i, 2, 10, QChar(u'0')).arg(i);
  }
  QPushButton* copyButton() const { return findNamedChild<QPushButton>(window_.get(), "Button_StartCopy"); }

  std::unique_ptr<TestInstallation> install_;
  std::unique_ptr<ScriptedPrompter> prompter_;
  std::unique_ptr<FakeVolumeLister> volumes_;
  std::unique_ptr<AppContext> app_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<QTemporaryDir> target_;
  int bytes_ = 1000;
};

QTEST_MAIN(TestCopyCommand)
#include "tst_copycommand.moc"

// The window's two comparison buttons: the synchronisation button acting by its caption, and "Check
// missing songs" on the manual page. The window runs with a home folder of its own, so the local
// library it opens lives in a temporary music folder.

#include <QAction>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "app/ui/mainwindow.h"
#include "browser/ui/manualpage.h"
#include "core/appcontext.h"
#include "itunes/locallibrary.h"
#include "support/fakevolumelister.h"
#include "support/folderbrowser.h"
#include "support/scriptedprompter.h"
#include "support/songfiles.h"
#include "support/testinstallation.h"
#include "sync/taggedipod.h"

namespace {
// Everything a write could change below folder: each entry's path, kind, size, permissions,
// modification time and bytes.
QStringList treeState(const QString& folder) {
  QStringList state;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info = it.nextFileInfo();
    QString line = QDir(folder).relativeFilePath(info.filePath()) +
                   (info.isDir() ? QStringLiteral("/ ") : QStringLiteral(" ")) + QString::number(info.size()) +
                   QLatin1Char(' ') + QString::number(int(info.permissions()), 8) + QLatin1Char(' ') +
                   QString::number(info.lastModified().toMSecsSinceEpoch());
    if (info.isFile())
      line +=
          QLatin1Char(' ') +
          QString::fromLatin1(QCryptographicHash::hash(readFile(info.filePath()), QCryptographicHash::Sha256).toHex());
    state << line;
  }
  state.sort();
  return state;
}

// Takes the write permission from every entry below folder and folder itself, or gives it back.
bool setWritable(const QString& folder, bool writable) {
  QStringList paths{folder};
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) paths << it.next();
  const QFileDevice::Permissions write =
      QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  bool ok = true;
  for (const QString& path : paths) {
    const QFileDevice::Permissions now = QFile::permissions(path);
    ok =
        QFile::setPermissions(path, writable ? now | QFileDevice::WriteOwner | QFileDevice::WriteUser : now & ~write) &&
        ok;
  }
  return ok;
}
}  // namespace

class TestSyncButtons : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    qputenv("HOME", QFile::encodeName(home_->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->filePath(QStringLiteral(".config"))));
    install_ = std::make_unique<TestInstallation>();
    install_->installHelpFile();
    prompter_ = std::make_unique<ScriptedPrompter>();
    volumes_ = std::make_unique<FakeVolumeLister>();
    app_ = std::make_unique<AppContext>(install_->info(), *prompter_);
  }
  void cleanup() {
    window_.reset();
    app_.reset();
    volumes_.reset();
    prompter_.reset();
    install_.reset();
    home_.reset();
  }

  void startSynchronizationRunsTheWholeSync() {
    addiPod(2);
    startWindow();
    QPushButton* button = syncButton();
    QTest::mouseClick(button, Qt::LeftButton);

    const QString narration = findNamedChild<QPlainTextEdit>(window_.get(), "ElMemo_SyncMessages")->toPlainText();
    QVERIFY2(narration.contains(u" Found 2 songs which must be syncronized."), qPrintable(narration));
    QVERIFY(narration.contains(u"Songs imported in iTunes:      2"));
    QCOMPARE(filesBelow(mediaFolder()).size(), 2);
    QCOMPARE(button->text(), QStringLiteral("Start synchronization"));
    QVERIFY(manualPage()->isEnabled());
    QVERIFY(!app_->state.AutoSyncActive);
  }

  // The local library's build tells the truth: its texts name the library and where it keeps the
  // music, the iPod by its label and mount point, and an iPod set to update automatically is not
  // asked to be ejected, since the local library never touches it.
  void theLocalLibrarysBuildSaysWhereTheMusicGoes() {
    AppInfo info = install_->info();
    info.libraryBackend = LibraryBackend::LocalLibrary;
    app_ = std::make_unique<AppContext>(info, *prompter_);
    const QString root = addiPod(2, QStringLiteral("MY IPOD"));
    QVERIFY(writeAutoUpdateSetting(root, true));
    startWindow();
    const QString media = QDir::toNativeSeparators(mediaFolder());
    QVERIFY(findNamedChild<QLabel>(window_.get(), "Label_AutoSyncDescription")->text().contains(media));
    QVERIFY(findNamedChild<QLabel>(window_.get(), "Label_WelcomeText")->text().contains(media));
    QTest::mouseClick(syncButton(), Qt::LeftButton);

    for (const ScriptedPrompter::Shown& shown : prompter_->shown()) QVERIFY2(!shown.question, qPrintable(shown.text));
    const QStringList narration = app_->log.syncMessages();
    const QString all = narration.join(u'\n');
    QVERIFY2(narration.contains(QStringLiteral(" iPod found: MY IPOD (") + root + QStringLiteral(").")),
             qPrintable(all));
    QVERIFY(narration.contains(QStringLiteral(" Found 0 tracks in your music library.")));
    QVERIFY(
        narration.contains(QStringLiteral(" Copying the missing songs to the music folder of the Songlift library.")));
    QVERIFY(narration.contains(QStringLiteral("Songs imported in library:           2")));
    // The results end with the library's folder, where players are pointed.
    QCOMPARE(narration.at(narration.size() - 2),
             QStringLiteral("Songlift library:                    ") +
                 QDir::toNativeSeparators(musicFolder() + QStringLiteral("/Songlift Library")));
    QVERIFY2(!all.contains(u"iTunes"), qPrintable(all));
    QVERIFY(app_->log.lines().contains(QStringLiteral(
        "iPod has \"Auto-update\" enabled, but the music library never updates an iPod: not necessary to eject it.")));
    QCOMPARE(filesBelow(mediaFolder()).size(), 2);
  }

  // Closing the window during a synchronisation asks once; yes stops the run without another
  // question, its narration ends by saying so, and the program is told to end.
  void closingTheWindowDuringASync_data() {
    QTest::addColumn<bool>("quit");
    QTest::newRow("no: keep working") << false;
    QTest::newRow("yes: stop and quit") << true;
  }
  void closingTheWindowDuringASync() {
    QFETCH(bool, quit);
    addiPod(20);
    startWindow();
    int quits = 0;
    window_->setQuitApplication([&quits] { ++quits; });
    prompter_->queueAnswers({quit});
    // Closed in the copy phase, as soon as the button offers to cancel the copy.
    bool closed = false;
    QTimer closeWhenCopying;
    connect(&closeWhenCopying, &QTimer::timeout, this, [&] {
      if (closed || syncButton()->text() != QStringLiteral("Cancel copy")) return;
      closed = true;
      window_->close();
    });
    closeWhenCopying.start(0);
    QTest::mouseClick(syncButton(), Qt::LeftButton);
    closeWhenCopying.stop();
    QCoreApplication::processEvents();
    QVERIFY(closed);

    QCOMPARE(prompter_->shown().size(), 1);
    QCOMPARE(prompter_->shown().first().text, app_->catalogue.text(Msg::QuitWhileSynchronizing));
    const QStringList narration = app_->log.syncMessages();
    QVERIFY(narration.contains(QStringLiteral("Playlists updated:                   0")));
    if (quit) {
      QCOMPARE(narration.last(), app_->catalogue.text(Msg::SyncCancelledByUser));
      QVERIFY(filesBelow(mediaFolder()).size() < 20);
      QVERIFY(!window_->isVisible());
      QCOMPARE(quits, 1);
    } else {
      QVERIFY(narration.contains(QStringLiteral("Songs imported in iTunes:      20")));
      QVERIFY(window_->isVisible());
      QCOMPARE(quits, 0);
    }
    QVERIFY(!app_->state.AutoSyncActive);
  }

  // The narration keeps one progress line for the copy, replaced in place song by song, and the
  // page shows the same lines.
  void theCopyProgressIsOneLine() {
    addiPod(3);
    startWindow();
    QTest::mouseClick(syncButton(), Qt::LeftButton);
    const QStringList narration = app_->log.syncMessages();
    QCOMPARE(narration.count(QStringLiteral(" Copying file : 3 from 3")), 1);
    QVERIFY(!narration.contains(QStringLiteral(" Copying file : 1 from 3")));
    QCOMPARE(findNamedChild<QPlainTextEdit>(window_.get(), "ElMemo_SyncMessages")->toPlainText(),
             narration.join(u'\n'));
  }

  // Without an iPod the narration ends by saying that the run stopped.
  void noiPodEndsWithAStoppedLine() {
    startWindow();
    QTest::mouseClick(syncButton(), Qt::LeftButton);
    const QStringList narration = app_->log.syncMessages();
    QCOMPARE(narration.last(), app_->catalogue.text(Msg::SyncStopped));
    QCOMPARE(prompter_->shown().size(), 1);
    QCOMPARE(prompter_->shown().first().text, app_->catalogue.text(Msg::NoiPodFound));
  }

  void theFirstiPodTheScanListsIsSynchronised() {
    const QString second = addiPod(1, QStringLiteral("B IPOD"));
    const QString first = addiPod(2, QStringLiteral("A IPOD"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    startWindow();
    QTest::mouseClick(syncButton(), Qt::LeftButton);
    const QStringList narration = app_->log.syncMessages();
    QVERIFY(narration.contains(QStringLiteral(" iPod found as drive ") + first + u':'));
    QVERIFY(narration.contains(QStringLiteral(" Found 2 songs on the iPod.")));
    QCOMPARE(app_->state.iPodDrive, first);
  }

  void anOpenedFolderIsSynchronised_data() {
    QTest::addColumn<bool>("iPodConnected");
    QTest::addColumn<bool>("autoUpdate");
    QTest::addColumn<bool>("diskImage");  // the folder is the root of a volume mounted read-only
    QTest::newRow("no iPod connected") << false << false << false;
    QTest::newRow("an iPod connected too: the folder wins") << true << false << false;
    // No player can update a folder or a read-only volume: nothing to eject, no question.
    QTest::newRow("set to update automatically") << false << true << false;
    QTest::newRow("a disk image set to update automatically") << false << true << true;
  }
  void anOpenedFolderIsSynchronised() {
    QFETCH(bool, iPodConnected);
    QFETCH(bool, autoUpdate);
    QFETCH(bool, diskImage);
    if (iPodConnected) QVERIFY(!addiPod(1, QStringLiteral("REAL IPOD")).isEmpty());
    // A read-only copy, as a dead iPod's disk image mounted read-only is: nothing may be written
    // into it. The check of its state also holds where permissions do not bind (as root).
    QString folder = QFileInfo(home_->path()).canonicalFilePath() + QStringLiteral("/backup");
    if (diskImage) {
      // A fixed disk: the scan does not look at it, the user opens it.
      folder = volumes_->addVolume(QStringLiteral("IMAGE"), VolumeKind::Fixed);
      volumes_->setReadOnly(folder);
    }
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(writeTaggediPod(folder, 2).size(), 2);
    QVERIFY(writeAutoUpdateSetting(folder, autoUpdate));
    QVERIFY(setWritable(folder, false));
    const auto writable = qScopeGuard([&folder] { setWritable(folder, true); });
    const QStringList before = treeState(folder);

    startWindow();
    openFolder(folder);
    QCOMPARE(app_->state.iPodSongs.size(), 2);
    QTest::mouseClick(syncButton(), Qt::LeftButton);

    const QStringList narration = app_->log.syncMessages();
    QVERIFY2(narration.contains(QStringLiteral(" iPod found as drive ") + folder + u':'),
             qPrintable(narration.join(u'\n')));
    QVERIFY(narration.contains(QStringLiteral(" Found 2 songs on the iPod.")));
    QVERIFY(narration.contains(QStringLiteral("Songs imported in iTunes:      2")));
    QCOMPARE(app_->state.iPodDrive, folder);
    QCOMPARE(filesBelow(mediaFolder()).size(), 2);
    for (const ScriptedPrompter::Shown& shown : prompter_->shown()) QVERIFY2(!shown.question, qPrintable(shown.text));
    QCOMPARE(treeState(folder), before);
  }

  void theCaptionDecidesWhatAClickDoes_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("copyCancel");
    QTest::addColumn<bool>("importCancel");
    QTest::newRow("cancel copy") << "Cancel copy" << true << false;
    QTest::newRow("other case") << "CANCEL COPY" << true << false;
    QTest::newRow("cancel import") << "cancel Import" << false << true;
    QTest::newRow("unknown") << "Cancel" << false << false;
  }
  void theCaptionDecidesWhatAClickDoes() {
    QFETCH(QString, caption);
    QFETCH(bool, copyCancel);
    QFETCH(bool, importCancel);
    addiPod(1);
    startWindow();
    syncButton()->setText(caption);
    QTest::mouseClick(syncButton(), Qt::LeftButton);
    QCOMPARE(app_->state.CopyCancelRequested, copyCancel);
    QCOMPARE(app_->state.ImportCancelRequested, importCancel);
    // No run started: nothing was narrated or copied.
    QVERIFY(app_->log.syncMessages().isEmpty());
    QVERIFY(!QFileInfo::exists(mediaFolder()));
  }

  void checkMissingSongsChecksWhatTheLibraryLacks_data() {
    QTest::addColumn<bool>("folderOpened");
    QTest::newRow("a scanned iPod") << false;
    QTest::newRow("an opened folder") << true;
  }
  void checkMissingSongsChecksWhatTheLibraryLacks() {
    QFETCH(bool, folderOpened);
    QString root;
    if (folderOpened) {
      root = QFileInfo(home_->path()).canonicalFilePath() + QStringLiteral("/backup");
      QVERIFY(QDir().mkpath(root));
      QCOMPARE(writeTaggediPod(root, 3).size(), 3);
    } else {
      root = addiPod(3);
    }
    {
      // Song 2 is in the library already, from a file of its own.
      const QString path = home_->filePath(QStringLiteral("old/2.mp3"));
      QVERIFY(writeTaggedAudioFile(path, numberedSongTags(2), 3000) > 0);
      LocalLibrary library(musicFolder());
      QCOMPARE(library.addFile(library.libraryPlaylist(), path)->tracks().size(), 1);
    }
    startWindow();
    if (folderOpened)
      openFolder(root);
    else
      QTest::mouseClick(findNamedChild<QToolButton>(window_.get(), "ElPopupButton_Scanipod"), Qt::LeftButton);
    QCOMPARE(app_->state.iPodDrive, root);
    QCOMPARE(app_->state.iPodSongs.size(), 3);
    auto* missing = findNamedChild<QPushButton>(window_.get(), "ElPopupButton_CheckMissingSongs");
    QVERIFY(missing->isEnabled());
    QTest::mouseClick(missing, Qt::LeftButton);
    QVERIFY(app_->state.iPodSongs[0].ToCopy);
    QVERIFY(!app_->state.iPodSongs[1].ToCopy);
    QVERIFY(app_->state.iPodSongs[2].ToCopy);
    QVERIFY(missing->isEnabled());
    QVERIFY(app_->log.syncMessages().isEmpty());
    // The user is told what the check found.
    QCOMPARE(prompter_->shown().last().text,
             QStringLiteral("2 songs are missing in iTunes, they are checked for copying now."));

    // Once the library has the other two, nothing is missing any more.
    {
      LocalLibrary library(musicFolder());
      for (int i : {1, 3})
        QCOMPARE(library.addFile(library.libraryPlaylist(), taggedSongFile(root, i))->tracks().size(), 1);
    }
    QTest::mouseClick(missing, Qt::LeftButton);
    QCOMPARE(prompter_->shown().last().text, QStringLiteral("No songs are missing in iTunes."));
  }

  // Without an iPod there is nothing to compare, and the user is told to scan first.
  void checkMissingSongsWithoutAniPod() {
    startWindow();
    auto* missing = findNamedChild<QPushButton>(window_.get(), "ElPopupButton_CheckMissingSongs");
    QVERIFY(missing->isEnabled());
    QTest::mouseClick(missing, Qt::LeftButton);
    QCOMPARE(prompter_->shown().size(), 1);
    QCOMPARE(prompter_->shown().first().text, app_->catalogue.text(Msg::InstallScanFirst));
  }

 private:
  // A removable volume holding an iPod with count tagged songs, set to be managed by hand.
  QString addiPod(int count, const QString& name = QStringLiteral("IPOD")) {
    const QString root = volumes_->addVolume(name, VolumeKind::Removable, name);
    if (writeTaggediPod(root, count).size() != count || !writeAutoUpdateSetting(root, false)) return {};
    return root;
  }
  void startWindow() {
    window_ = std::make_unique<MainWindow>(*app_, *prompter_, volumes_.get());
    window_->start();
  }
  // "Open iPod folder…" from the Scan button's list, with the browser answered by folder.
  void openFolder(const QString& folder) {
    answerFolderBrowser(folder);
    findNamedChild<QToolButton>(window_.get(), "ElPopupButton_Scanipod")->menu()->actions().last()->trigger();
  }
  QPushButton* syncButton() const { return findNamedChild<QPushButton>(window_.get(), "ElPopupButton_AutoSync"); }
  ManualPage* manualPage() const { return findNamedChild<ManualPage>(window_.get(), "ManualPage"); }
  QString musicFolder() const { return home_->filePath(QStringLiteral("Music")); }
  QString mediaFolder() const { return musicFolder() + QStringLiteral("/Songlift Library/Music"); }

  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<TestInstallation> install_;
  std::unique_ptr<ScriptedPrompter> prompter_;
  std::unique_ptr<FakeVolumeLister> volumes_;
  std::unique_ptr<AppContext> app_;
  std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(TestSyncButtons)
#include "tst_syncbuttons.moc"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/log.h"
#include "itunes/libraryconnection.h"
#include "itunes/locallibrary.h"
#include "support/audiofiles.h"
#include "support/englishcatalogue.h"
#include "support/recordingrunview.h"
#include "support/scriptedprompter.h"

// The local library behind the shared connection, as the runs reach it.
class TestLocalConnection : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void connectsAndWritesTheMirrorOnRelease();
  void asksToRetryOnlyWhileTheLibraryIsBusy();
  void anUnusableLibraryFailsAtOnceWithItsReason_data();
  void anUnusableLibraryFailsAtOnceWithItsReason();
  void oneRunAtATime();
  void aHeldRunKeepsTheLocalLibraryOpen();
  void theLocalLibrarysPausesOnlyLetMessagesThrough();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<Log> log_;
  ScriptedPrompter prompter_;
  RecordingRunView view_;
};

void TestLocalConnection::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  log_ = std::make_unique<Log>(englishCatalogue(), dir_->filePath(QStringLiteral("log.txt")));
  prompter_.clear();
}

void TestLocalConnection::connectsAndWritesTheMirrorOnRelease() {
  const QString musicFolder = dir_->filePath(QStringLiteral("Music"));
  const QString song = dir_->filePath(QStringLiteral("song.mp3"));
  QVERIFY(writeTaggedAudioFile(song, AudioTags{QStringLiteral("Connected")}, 500) > 0);
  LibraryConnection connection(localLibraryOpener(musicFolder), englishCatalogue(), *log_, prompter_, view_,
                               LibraryPauses{0, 0, 0, 0});
  QVERIFY(connection.Connect());
  QVERIFY(prompter_.shown().isEmpty());
  MusicLibrary* library = connection.library();
  QVERIFY(library);
  QCOMPARE(library->addFile(library->libraryPlaylist(), song)->tracks().size(), 1);
  const QString mirror = musicFolder + QStringLiteral("/Songlift Library/Songlift Library.xml");
  QFile before(mirror);
  QVERIFY(before.open(QIODevice::ReadOnly));
  QVERIFY(!before.readAll().contains("Connected"));
  before.close();
  connection.Release();
  QFile after(mirror);
  QVERIFY(after.open(QIODevice::ReadOnly));
  QVERIFY(after.readAll().contains("<key>Name</key><string>Connected</string>"));
}

void TestLocalConnection::asksToRetryOnlyWhileTheLibraryIsBusy() {
  // Busy at the first try, free at the second: the busy box asks, OK tries again.
  const QString musicFolder = dir_->filePath(QStringLiteral("Music"));
  int tries = 0;
  const LibraryOpener busyOnce = [&]() -> std::unique_ptr<MusicLibrary> {
    if (++tries == 1) throw LibraryError("the store is locked by another program", true);
    return localLibraryOpener(musicFolder)();
  };
  LibraryConnection connection(busyOnce, englishCatalogue(), *log_, prompter_, view_, LibraryPauses{0, 0, 0, 0});
  prompter_.queueAnswers({true});
  QVERIFY(connection.Connect());
  QCOMPARE(tries, 2);
  QCOMPARE(prompter_.shown().size(), 1);
  QCOMPARE(prompter_.shown()[0].text, englishCatalogue().text(Msg::iTunesBusy));
  QCOMPARE(connection.lastFailure(), LibraryFailure::None);
  connection.Release();

  // Cancel gives up.
  tries = 0;
  prompter_.clear();
  prompter_.queueAnswers({false});
  QVERIFY(!connection.Connect());
  QVERIFY(!connection.library());
  QCOMPARE(connection.lastFailure(), LibraryFailure::Declined);
}

void TestLocalConnection::anUnusableLibraryFailsAtOnceWithItsReason_data() {
  QTest::addColumn<QString>("damage");
  QTest::addColumn<QString>("reason");
  QTest::newRow("a file where the library's folder belongs")
      << "folder" << QStringLiteral("Songlift Library\" cannot be created or written to");
  QTest::newRow("a store that is no database") << "store" << QStringLiteral("cannot be opened: file is not a database");
  QTest::newRow("an empty store") << "empty" << QStringLiteral("cannot be opened: the file is empty");
}

void TestLocalConnection::anUnusableLibraryFailsAtOnceWithItsReason() {
  QFETCH(QString, damage);
  QFETCH(QString, reason);
  const QString musicFolder = dir_->filePath(QStringLiteral("Music"));
  const QString folder = musicFolder + QStringLiteral("/Songlift Library");
  QFile file(damage == u"folder" ? folder : folder + QStringLiteral("/library.sqlite"));
  QVERIFY(QDir().mkpath(damage == u"folder" ? musicFolder : folder));
  QVERIFY(file.open(QIODevice::WriteOnly));
  if (damage == u"store") file.write(QByteArray(4096, 'x'));
  file.close();
  LibraryConnection connection(localLibraryOpener(musicFolder), englishCatalogue(), *log_, prompter_, view_,
                               LibraryPauses{0, 0, 0, 0});
  QVERIFY(!connection.Connect());
  QCOMPARE(connection.lastFailure(), LibraryFailure::Unusable);
  // No busy box: pressing OK would not mend it. One message that names the file and the reason,
  // and the same in one line of the log.
  QCOMPARE(prompter_.shown().size(), 1);
  const ScriptedPrompter::Shown shown = prompter_.shown()[0];
  QVERIFY(!shown.question);
  QCOMPARE(shown.icon, MessageIcon::Error);
  QVERIFY2(shown.text.contains(reason), qPrintable(shown.text));
  QVERIFY2(shown.text.contains(file.fileName()), qPrintable(shown.text));
  QCOMPARE(log_->lines(), QStringList{shown.text});
}

void TestLocalConnection::oneRunAtATime() {
  const QString musicFolder = dir_->filePath(QStringLiteral("Music"));
  LibraryPauses pauses{0, 0, 0, 0};
  pauses.runLockWaitMs = 300;
  LibraryConnection first(localLibraryOpener(musicFolder), englishCatalogue(), *log_, prompter_, view_, pauses,
                          localLibraryLocker(musicFolder));
  LibraryConnection second(localLibraryOpener(musicFolder), englishCatalogue(), *log_, prompter_, view_, pauses,
                           localLibraryLocker(musicFolder));
  QVERIFY(first.HoldForRun());
  // An import inside the synchronisation holds it again.
  QVERIFY(first.HoldForRun());
  first.EndRun();

  // The second run waits a short while, letting window messages through, then gives up with a
  // message.
  const int pumps = view_.pumps;
  QElapsedTimer waited;
  waited.start();
  QVERIFY(!second.HoldForRun());
  QVERIFY(waited.elapsed() >= 300);
  QVERIFY(view_.pumps > pumps);
  QCOMPARE(second.lastFailure(), LibraryFailure::Unusable);
  const QString inUse = englishCatalogue().text(Msg::LibraryInUse);
  QCOMPARE(prompter_.shown().size(), 1);
  QCOMPARE(prompter_.shown()[0].text, inUse);
  QCOMPARE(log_->lines(), QStringList{inUse});

  // Once the first run ends, the second takes the library, and the lock file goes with it.
  first.EndRun();
  QVERIFY(second.HoldForRun());
  QVERIFY(QFileInfo::exists(musicFolder + QStringLiteral("/Songlift Library/library.lock")));
  second.EndRun();
  QVERIFY(!QFileInfo::exists(musicFolder + QStringLiteral("/Songlift Library/library.lock")));
  QVERIFY(first.HoldForRun());
  first.EndRun();
}

void TestLocalConnection::aHeldRunKeepsTheLocalLibraryOpen() {
  const QString musicFolder = dir_->filePath(QStringLiteral("Music"));
  const QString mirror = musicFolder + QStringLiteral("/Songlift Library/Songlift Library.xml");
  const auto mirrorHolds = [&mirror](const char* text) {
    QFile file(mirror);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
  };
  QStringList songs;
  for (const char* name : {"Kept", "Meanwhile"}) {
    songs.append(dir_->filePath(QLatin1String(name) + QStringLiteral(".mp3")));
    QVERIFY(writeTaggedAudioFile(songs.back(), AudioTags{QLatin1String(name)}, 500) > 0);
  }
  LibraryConnection connection(localLibraryOpener(musicFolder), englishCatalogue(), *log_, prompter_, view_,
                               LibraryPauses{0, 0, 0, 0}, localLibraryLocker(musicFolder),
                               LibraryBackend::LocalLibrary);
  QVERIFY(connection.HoldForRun());
  QVERIFY(connection.Connect());
  MusicLibrary* library = connection.library();
  QCOMPARE(library->addFile(library->libraryPlaylist(), songs[0])->tracks().size(), 1);
  // Connecting again within the run keeps the open library: what it changed is not written out yet.
  QVERIFY(connection.Connect());
  QCOMPARE(connection.library(), library);
  QVERIFY(!mirrorHolds("Kept"));
  // It still sees what another connection to the store changes.
  {
    LocalLibrary beside(musicFolder);
    QCOMPARE(beside.addFile(beside.libraryPlaylist(), songs[1])->tracks().size(), 1);
  }
  QCOMPARE(library->trackCount(library->libraryPlaylist()), 2);
  QCOMPARE(library->trackAt(library->libraryPlaylist(), 2).name, QStringLiteral("Meanwhile"));
  // Once the run is over, a connect opens the library afresh, letting the old one write out.
  connection.EndRun();
  QVERIFY(connection.Connect());
  QVERIFY(mirrorHolds("Kept"));
}

void TestLocalConnection::theLocalLibrarysPausesOnlyLetMessagesThrough() {
  // The local library takes no pause, yet every place a run pauses still lets the window see a
  // click on the cancel button: once, without waiting for a later pump.
  LibraryConnection connection(localLibraryOpener(dir_->filePath(QStringLiteral("Music"))), englishCatalogue(), *log_,
                               prompter_, view_, LibraryPauses::forImmediateLibrary());
  const LibraryPauses& pauses = connection.pauses();
  for (const int ms : {pauses.afterConnectMs, pauses.addPollMs, pauses.beforePlaylistMs, pauses.syncStepMs}) {
    const int pumps = view_.pumps;
    connection.Wait(ms);
    QCOMPARE(view_.pumps, pumps + 1);
  }
}

QTEST_GUILESS_MAIN(TestLocalConnection)
#include "tst_localconnection.moc"

#include <QDir>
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
  void asksToRetryWhenTheLibraryCannotBeOpened();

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

void TestLocalConnection::asksToRetryWhenTheLibraryCannotBeOpened() {
  // A file where the library's folder belongs: the first try fails, the user removes it and retries.
  const QString musicFolder = dir_->filePath(QStringLiteral("Music"));
  QVERIFY(QDir().mkpath(musicFolder));
  const QString blocker = musicFolder + QStringLiteral("/Songlift Library");
  QFile file(blocker);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.close();
  int tries = 0;
  const LibraryOpener opener = [&]() {
    if (++tries == 2) QFile::remove(blocker);
    return localLibraryOpener(musicFolder)();
  };
  LibraryConnection connection(opener, englishCatalogue(), *log_, prompter_, view_, LibraryPauses{0, 0, 0, 0});
  prompter_.queueAnswers({true});
  QVERIFY(connection.Connect());
  QCOMPARE(tries, 2);
  QCOMPARE(prompter_.shown().size(), 1);
  QCOMPARE(prompter_.shown()[0].text, englishCatalogue().text(Msg::iTunesBusy));
  connection.Release();

  // Cancel gives up.
  QVERIFY(QDir(musicFolder).removeRecursively());
  QVERIFY(QDir().mkpath(musicFolder));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.close();
  prompter_.queueAnswers({false});
  LibraryConnection refused(localLibraryOpener(musicFolder), englishCatalogue(), *log_, prompter_, view_,
                            LibraryPauses{0, 0, 0, 0});
  QVERIFY(!refused.Connect());
  QVERIFY(!refused.library());
}

QTEST_GUILESS_MAIN(TestLocalConnection)
#include "tst_localconnection.moc"

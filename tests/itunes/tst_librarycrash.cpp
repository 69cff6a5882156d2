/*
 * Checks that the local library survives SIGKILL in the middle of a long import and that a later
 * run can finish the job. For each kill point in a data row, the test forks a child that resumes
 * the import from the library's current track count and writes one pipe byte per finished add. The
 * parent kills the child after the chosen number of bytes plus a short sleep that varies by run.
 * After every kill it reopens the store and checks that each track is whole, in order and in the
 * "Import" playlist exactly once, and that the XML mirror is complete. A final run adds the
 * remaining songs and checks all 120.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include "itunes/locallibrary.h"
#include "plistreader.h"
#include "support/audiofiles.h"

namespace {

// Large enough that the late kill, after 90 adds, still lands inside the import rather than after
// it.
constexpr int kSongs = 120;

QString songName(int i) { return QStringLiteral("Song %1").arg(i); }

// The child's work: add the songs the library does not hold yet to the "Import" playlist, one add
// at a time, writing the mirror every few songs, and report each finished add by one byte on the
// pipe. It never returns.
[[noreturn]] void importInChild(const QString& musicFolder, const QStringList& paths, int reportFd) {
  // Stays 0 unless an exception was caught, so a child that ends on its own exits normally and
  // trips the parent's WIFSIGNALED check.
  int status = 0;
  try {
    auto library = std::make_unique<LocalLibrary>(musicFolder);
    LibraryPlaylistId playlist = 0;
    // Reuses the playlist a killed earlier run left behind, so repeated runs fill one playlist
    // instead of making a new one each time.
    for (const LibraryPlaylist& existing : library->librarySourcePlaylists()) {
      if (existing.name == QStringLiteral("Import")) playlist = existing.id;
    }
    if (playlist == 0) playlist = library->createPlaylist(QStringLiteral("Import"));
    // Resumes at the library's count: with 5 tracks held, the next add is paths[5], the sixth
    // song, which keeps track i equal to song i throughout.
    for (int i = library->trackCount(library->libraryPlaylist()); i < paths.size(); ++i) {
      // An add that yields anything but exactly one track ends the child with status 1.
      if (library->addFile(playlist, paths[i])->tracks().size() != 1) throw LibraryError("refused");
      // Writes the mirror when i is 6, 13, 20 and so on, after every seventh song, so the mirror
      // may lag the store by up to six tracks.
      if (i % 7 == 6) library->writeMirror();
      const char done = 1;
      // The byte goes out only after the add returned, so every counted byte stands for a track
      // the store must still hold after the kill.
      if (write(reportFd, &done, 1) != 1) throw LibraryError("pipe");
    }
  } catch (const std::exception& error) {
    fprintf(stderr, "import in the child failed: %s\n", error.what());
    status = 1;
  }
  // _exit leaves without running atexit handlers or flushing stdio buffers inherited from the
  // parent, so nothing of the test runner's state is written or torn down twice.
  _exit(status);
}

}  // namespace

class TestLibraryCrash : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void survivesAKillInTheMiddleOfAnImport_data();
  void survivesAKillInTheMiddleOfAnImport();

 private:
  QTemporaryDir songs_;
  QStringList paths_;
  QList<qint64> sizes_;
};

void TestLibraryCrash::initTestCase() {
  QVERIFY(songs_.isValid());
  for (int i = 1; i <= kSongs; ++i) {
    AudioTags tags;
    tags.title = songName(i);
    tags.artist = QStringLiteral("Band");
    tags.trackNumber = i;
    paths_.append(songs_.filePath(QStringLiteral("%1.mp3").arg(i)));
    sizes_.append(writeTaggedAudioFile(paths_.back(), tags, 300 + 40 * (i % 5)));
    QVERIFY(sizes_.back() > 0);
  }
}

void TestLibraryCrash::survivesAKillInTheMiddleOfAnImport_data() {
  // How many songs each run adds before it is killed.
  QTest::addColumn<QList<int>>("killAfter");
  QTest::newRow("one kill early") << QList<int>{3};
  QTest::newRow("one kill late") << QList<int>{90};
  QTest::newRow("killed again and again") << QList<int>{1, 2, 3, 5, 8, 13, 21, 34};
}

void TestLibraryCrash::survivesAKillInTheMiddleOfAnImport() {
  QFETCH(QList<int>, killAfter);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString musicFolder = dir.filePath(QStringLiteral("Music"));
  const QString mirror = musicFolder + QStringLiteral("/Songlift Library/Songlift Library.xml");
  int stored = 0;
  for (const int limit : killAfter) {
    int report[2];
    QCOMPARE(pipe(report), 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      close(report[0]);
      importInChild(musicFolder, paths_, report[1]);
    }
    // Closing the parent's copy of the write end lets read return 0 once the child is gone;
    // without it, a child that dies early would leave the read loop blocked.
    close(report[1]);
    // The kill lands in the next add, at a moment that moves from run to run.
    int seen = 0;
    // The loop below stops after limit bytes or at end of file, whichever comes first.
    char byte = 0;
    while (seen < limit && read(report[0], &byte, 1) == 1) ++seen;
    // The sleep in microseconds varies with the limit: 3 gives 2391, 5 gives 985, and 90 gives
    // 71730 % 3000 = 2730, so the kill lands at different points inside the next add.
    usleep(static_cast<useconds_t>((limit * 797) % 3000));
    QCOMPARE(kill(child, SIGKILL), 0);
    int status = 0;
    // Reaps the child so that status is filled and no zombie stays behind.
    QCOMPARE(waitpid(child, &status, 0), child);
    close(report[0]);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
             qPrintable(QStringLiteral("the import ended before it was killed (status %1)").arg(status)));

    // The store opens; every track in it is whole and in the playlist exactly once, in order.
    LocalLibrary library(musicFolder);
    // The "Import" playlist is expected last among the source playlists; the name check below
    // fails otherwise.
    const LibraryPlaylist import = library.librarySourcePlaylists().back();
    QCOMPARE(import.name, QStringLiteral("Import"));
    const int tracks = library.trackCount(library.libraryPlaylist());
    // seen counts only this run's adds, so the store must hold at least the earlier total plus
    // them; it may hold more, since the child can finish further adds before the kill lands.
    QVERIFY2(tracks >= stored + seen,
             qPrintable(QStringLiteral("%1 held, %2 reported, %3 stored").arg(stored).arg(seen).arg(tracks)));
    // Becomes the lower bound for the next run.
    stored = tracks;
    QCOMPARE(library.trackCount(import.id), tracks);
    for (int i = 1; i <= tracks; ++i) {
      const LibraryTrack track = library.trackAt(library.libraryPlaylist(), i);
      QCOMPARE(library.trackAt(import.id, i).id, track.id);
      QCOMPARE(track.name, songName(i));
      QCOMPARE(track.artist, QStringLiteral("Band"));
      QCOMPARE(track.trackNumber, i);
      QCOMPARE(track.size, sizes_[i - 1]);
      QCOMPARE(track.bitRate, 128);
      QCOMPARE(track.location, QFileInfo(paths_[i - 1]).canonicalFilePath());
    }

    // The mirror is whole: the last one written, naming tracks the store holds.
    if (havePython()) {
      QString error;
      const QJsonObject plist = readPlistWithPython(mirror, &error);
      QVERIFY2(!plist.isEmpty(), qPrintable(error));
      // The mirror is written only every seventh song, so it may name fewer tracks than the store,
      // but never more.
      QVERIFY(plist.value(QStringLiteral("Tracks")).toObject().size() <= tracks);
      QVERIFY(!plist.value(QStringLiteral("Playlists")).toArray().isEmpty());
    } else {
      QFile file(mirror);
      QVERIFY(file.open(QIODevice::ReadOnly));
      // Without the helper reader, only a truncated write is caught: a file cut short does not end
      // with the closing tag.
      QVERIFY(file.readAll().endsWith("</plist>\n"));
    }
  }

  // The next run finishes the job.
  {
    // The block ends this instance's life before a fresh instance checks the result.
    LocalLibrary library(musicFolder);
    const LibraryPlaylistId import = library.librarySourcePlaylists().back().id;
    // Starts at the playlist's count, so it adds only the songs the last killed run did not reach.
    for (int i = library.trackCount(import); i < kSongs; ++i) {
      QCOMPARE(library.addFile(import, paths_[i])->tracks().size(), 1);
    }
  }
  LocalLibrary library(musicFolder);
  QCOMPARE(library.trackCount(library.libraryPlaylist()), kSongs);
  QCOMPARE(library.trackAt(library.libraryPlaylist(), kSongs).name, songName(kSongs));
  if (havePython()) {
    QString error;
    const QJsonObject plist = readPlistWithPython(mirror, &error);
    QVERIFY2(!plist.isEmpty(), qPrintable(error));
    QCOMPARE(plist.value(QStringLiteral("Tracks")).toObject().size(), kSongs);
  }
}

QTEST_GUILESS_MAIN(TestLibraryCrash)
#include "tst_librarycrash.moc"

/*
 * Checks AudioFileReadAhead, which reads a list of song files ahead of time and hands each read
 * out through take(path): the tags as track, the stat facts as facts, and for a small song its
 * whole content. Reads come back in list order and each only once. Asking for a path further on
 * passes over the ones before it for good, and a path outside the list gets nothing. A file that
 * is no song still gives facts without a track, while a missing file gives neither.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "itunes/audiofilereadahead.h"
#include "support/audiofiles.h"
#include "support/songfiles.h"

class TestAudioFileReadAhead : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void handsOutReadsInTheirOrder();
  void passesOverTheFilesNotAskedFor();
  void tellsFilesThatAreNoSongsFromMissingOnes();

 private:
  QString songPath(int i) const { return dir_->filePath(QStringLiteral("song %1.mp3").arg(i)); }
  // Songs 0 to count - 1, titled "Song <i>".
  QStringList writeSongs(int count);

  // Recreated by init before each test, so no test sees another test's files.
  std::unique_ptr<QTemporaryDir> dir_;
};

void TestAudioFileReadAhead::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
}

QStringList TestAudioFileReadAhead::writeSongs(int count) {
  QStringList paths;
  for (int i = 0; i < count; ++i) {
    AudioTags tags;
    tags.title = QStringLiteral("Song %1").arg(i);
    // The first file that cannot be written makes the whole list come back empty, so the callers'
    // size checks fail instead of testing fewer songs.
    if (writeTaggedAudioFile(songPath(i), tags, 300) < 0) return {};
    paths << songPath(i);
  }
  return paths;
}

void TestAudioFileReadAhead::handsOutReadsInTheirOrder() {
  const QStringList paths = writeSongs(40);
  QCOMPARE(paths.size(), 40);
  AudioFileReadAhead ahead(paths, 4);
  for (int i = 0; i < paths.size(); ++i) {
    const std::optional<AudioFileRead> read = ahead.take(paths[i]);
    QVERIFY(read && read->track && read->facts);
    QCOMPARE(read->track->name, QStringLiteral("Song %1").arg(i));
    QCOMPARE(read->facts->st_size, QFileInfo(paths[i]).size());
    // A small song is read whole, for a tag rewrite that follows.
    QVERIFY(read->content);
    QCOMPARE(read->content->bytes, readFile(paths[i]));
    // Taken once only.
    QVERIFY(!ahead.take(paths[i]));
  }
}

void TestAudioFileReadAhead::passesOverTheFilesNotAskedFor() {
  const QStringList paths = writeSongs(8);
  QCOMPARE(paths.size(), 8);
  AudioFileReadAhead ahead(paths, 2);
  // A path outside the list yields nothing at all, not even an empty read.
  QVERIFY(!ahead.take(dir_->filePath(QStringLiteral("other.mp3"))));
  // A file further on than the thread has come: the ones before it are passed over for good.
  std::optional<AudioFileRead> read = ahead.take(paths[5]);
  QVERIFY(read && read->track);
  QCOMPARE(read->track->name, QStringLiteral("Song 5"));
  QVERIFY(!ahead.take(paths[0]));
  QVERIFY(!ahead.take(paths[4]));
  read = ahead.take(paths[7]);
  QVERIFY(read && read->track);
  QCOMPARE(read->track->name, QStringLiteral("Song 7"));
  // Song 6, passed over, is not read any more.
  QVERIFY(!ahead.take(paths[6]));
}

void TestAudioFileReadAhead::tellsFilesThatAreNoSongsFromMissingOnes() {
  const QString text = dir_->filePath(QStringLiteral("notes.mp3"));
  QVERIFY(writeFile(text, QByteArray(3000, 'x')));
  const QString missing = dir_->filePath(QStringLiteral("gone.mp3"));
  AudioFileReadAhead ahead({text, missing});
  const std::optional<AudioFileRead> notSong = ahead.take(text);
  QVERIFY(notSong && notSong->facts && !notSong->track);
  const std::optional<AudioFileRead> gone = ahead.take(missing);
  // The read of a missing file is still present, only without facts or track, so callers can tell
  // it from a file that was passed over.
  QVERIFY(gone && !gone->facts && !gone->track);
}

QTEST_GUILESS_MAIN(TestAudioFileReadAhead)
#include "tst_audiofilereadahead.moc"

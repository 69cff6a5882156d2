/*
 * Tests markSongsMissingFrom and SnapshotIndex, which match songs against a library snapshot on
 * the exact title and the exact byte size. A matched song gets ToCopy cleared and takes the
 * snapshot's location. A song without a match gets ToCopy set and keeps its own location. When
 * several snapshot tracks share a key, the earliest wins, and each call decides every song again
 * whatever its earlier flags were.
 */
#include <QTest>

#include "core/songmodel.h"
#include "itunes/snapshotindex.h"

namespace {

// Sets only the title, the size and the location. The location defaults to empty, as for a song
// that has none yet.
TSingleSongInfo record(const QString& title, qint64 size, const QString& location = {}) {
  TSingleSongInfo song;
  song.Title = title;
  song.Size = size;
  song.iTunesLocation = location;
  return song;
}

}  // namespace

class TestSnapshotIndex : public QObject {
  Q_OBJECT
 private slots:
  void matchesOnExactTitleAndSize_data();
  void matchesOnExactTitleAndSize();
  void firstTrackOfAKeyWins();
  void everySongIsDecidedAnew();
  void noSongsChangesNothing();
};

void TestSnapshotIndex::matchesOnExactTitleAndSize_data() {
  QTest::addColumn<QString>("title");
  QTest::addColumn<qint64>("size");
  QTest::addColumn<bool>("missing");
  QTest::addColumn<QString>("location");

  // The library holds "Glasswing" of 4,000,000 bytes at /lib/glasswing.mp3.
  QTest::newRow("same title and size") << "Glasswing" << qint64(4000000) << false << "/lib/glasswing.mp3";
  // Sizes are compared exactly: one byte more is enough to miss, so ToCopy is set and the location
  // stays empty.
  QTest::newRow("same title, other size") << "Glasswing" << qint64(4000001) << true << "";
  // Titles are compared as stored: letter case and blanks at either end are not ignored.
  QTest::newRow("letter case differs") << "glasswing" << qint64(4000000) << true << "";
  QTest::newRow("trailing blank") << "Glasswing " << qint64(4000000) << true << "";
  QTest::newRow("leading blank") << " Glasswing" << qint64(4000000) << true << "";
  QTest::newRow("other title, same size") << "Glass wing" << qint64(4000000) << true << "";
  // Composed and decomposed forms are different code units.
  QTest::newRow("accent composed vs decomposed") << QStringLiteral("Caf\u00e9") << qint64(10) << true << "";
  QTest::newRow("accent as stored") << QStringLiteral("Cafe\u0301") << qint64(10) << false << "/lib/cafe.mp3";
  // An empty title with size 0 is an ordinary key and finds the untitled track.
  QTest::newRow("empty title") << "" << qint64(0) << false << "/lib/untitled.mp3";
  QTest::newRow("empty title, other size") << "" << qint64(1) << true << "";
  // 2^40 does not fit in 32 bits. A key that cut the size down would not find this track.
  QTest::newRow("huge size") << "Long" << (qint64(1) << 40) << false << "/lib/long.mp3";
}

void TestSnapshotIndex::matchesOnExactTitleAndSize() {
  QFETCH(QString, title);
  QFETCH(qint64, size);
  QFETCH(bool, missing);
  QFETCH(QString, location);

  const SongTable snapshot{record(QStringLiteral("Glasswing"), 4000000, QStringLiteral("/lib/glasswing.mp3")),
                           record(QStringLiteral("Cafe\u0301"), 10, QStringLiteral("/lib/cafe.mp3")),
                           record(QString(), 0, QStringLiteral("/lib/untitled.mp3")),
                           record(QStringLiteral("Long"), qint64(1) << 40, QStringLiteral("/lib/long.mp3"))};
  // One song with no location. After marking, its location is either the snapshot's or still
  // empty.
  SongTable songs{record(title, size)};
  markSongsMissingFrom(songs, snapshot);
  QCOMPARE(songs[0].ToCopy, missing);
  QCOMPARE(songs[0].iTunesLocation, location);
}

void TestSnapshotIndex::firstTrackOfAKeyWins() {
  const SongTable snapshot{record(QStringLiteral("Other"), 5, QStringLiteral("/lib/other.mp3")),
                           record(QStringLiteral("Twice"), 7, QStringLiteral("/lib/first.mp3")),
                           record(QStringLiteral("Twice"), 8, QStringLiteral("/lib/bigger.mp3")),
                           record(QStringLiteral("Twice"), 7, QStringLiteral("/lib/second.mp3"))};
  const SnapshotIndex index(snapshot);
  // firstMatch gives the snapshot row: row 1 rather than row 3 for Twice with size 7, row 2 for
  // size 8, and -1 when no row has the key.
  QCOMPARE(index.firstMatch(QStringLiteral("Twice"), 7), 1);
  QCOMPARE(index.firstMatch(QStringLiteral("Twice"), 8), 2);
  QCOMPARE(index.firstMatch(QStringLiteral("Twice"), 9), -1);

  SongTable songs{record(QStringLiteral("Twice"), 7)};
  markSongsMissingFrom(songs, snapshot);
  QVERIFY(!songs[0].ToCopy);
  QCOMPARE(songs[0].iTunesLocation, QStringLiteral("/lib/first.mp3"));
}

void TestSnapshotIndex::everySongIsDecidedAnew() {
  // Earlier marks and flags do not count: a copied song the library lacks is checked again, an
  // unchecked song it lacks is checked, a checked one it has is unchecked; a song without a match
  // keeps the location it had.
  const SongTable snapshot{record(QStringLiteral("Have"), 1, QStringLiteral("/lib/have.mp3"))};
  SongTable songs{record(QStringLiteral("Have"), 1, QStringLiteral("/old/have.mp3")),
                  record(QStringLiteral("Lack"), 2, QStringLiteral("/old/lack.mp3")),
                  record(QStringLiteral("Copied"), 3)};
  // These earlier flags are set only to show that marking ignores them.
  songs[0].ToCopy = true;
  songs[2].Copied = true;
  markSongsMissingFrom(songs, snapshot);
  QVERIFY(!songs[0].ToCopy);
  QCOMPARE(songs[0].iTunesLocation, QStringLiteral("/lib/have.mp3"));
  QVERIFY(songs[1].ToCopy);
  QCOMPARE(songs[1].iTunesLocation, QStringLiteral("/old/lack.mp3"));
  QVERIFY(songs[2].ToCopy);
  QVERIFY(songs[2].Copied);

  // A second pass against an empty snapshot sets ToCopy on every song, including the one the first
  // pass cleared.
  SongTable again = songs;
  markSongsMissingFrom(again, SongTable());
  for (const TSingleSongInfo& song : again) QVERIFY(song.ToCopy);
}

void TestSnapshotIndex::noSongsChangesNothing() {
  SongTable songs;
  // With no songs there is nothing to mark, and the snapshot is not copied into the table.
  markSongsMissingFrom(songs, SongTable{record(QStringLiteral("x"), 1)});
  QVERIFY(songs.isEmpty());
}

QTEST_GUILESS_MAIN(TestSnapshotIndex)
#include "tst_snapshotindex.moc"

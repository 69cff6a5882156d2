// The compressed database of later iPods (iTunesCDB): it loads into exactly the tables its plain
// twin gives, the right one of two database files is chosen, and a damaged or hostile compressed
// body is refused with a clear message, within a bounded amount of memory.

#include <QDateTime>
#include <QFile>
#include <QTest>

#include "ipod/compresseddatabase.h"
#include "support/itunesdbbuilder.h"
#include "support/loadharness.h"

namespace {
// Every field of every song and playlist the load fills, one line each, so two loads compare whole.
QStringList tablesOf(const SongliftState& state) {
  QStringList lines;
  // Each song becomes one line of its fields joined by '|', in the order the load stored them. Any
  // field that differs between two loads therefore makes that line differ.
  for (const TSingleSongInfo& s : state.iPodSongs) {
    lines << QStringList{QString::number(s.TrackID),
                         s.Title,
                         s.Artist,
                         s.Album,
                         s.TrackNr,
                         s.CDNr,
                         s.Year,
                         s.Genre,
                         s.Comment,
                         s.FileName,
                         s.SizeMB,
                         QString::number(s.Size),
                         s.Length,
                         QString::number(s.PlayCount),
                         s.Composer,
                         s.LastPlayed,
                         s.Bitrate,
                         QString::number(s.Rating),
                         s.iPodFile}
                 .join(QLatin1Char('|'));
  }
  for (const TPlaylistInfo& p : state.iPodPlaylists) {
    QStringList members;
    // SongIndex is recorded beside TrackID, so a member with the right id that points at the wrong
    // row of iPodSongs still shows as a difference.
    for (const TPlaylistItemInfo& item : p.Items)
      members << QStringLiteral("%1@%2").arg(item.TrackID).arg(item.SongIndex);
    lines << QStringLiteral("playlist %1 master=%2: %3").arg(p.Name).arg(p.IsMaster).arg(members.join(u' '));
  }
  return lines;
}

// Two tracks, one with accented and one with non-Latin title text, and a playlist that lists track
// 7 twice. The comparison therefore covers text decoding and repeated members. Track 7 leaves most
// fields unset.
QByteArray builtLibrary() {
  ITunesDBBuilder b;
  b.addTrack({.id = 5,
              .title = u"Ça plane pour moi",
              .artist = u"Plastic Bertrand",
              .album = u"AN1",
              .location = u":iPod_Control:Music:F00:A.mp3",
              .sizeBytes = 3093465,
              .lengthMs = 181000,
              .rating = 80,
              .playCount = 12,
              .lastPlayed = 3500000000u});
  b.addTrack({.id = 7, .title = u"日本語", .location = u":iPod_Control:Music:F01:B.m4a", .sizeBytes = 1000});
  b.addPlaylist({.name = u"Mix", .trackIds = {7, 5, 7}});
  return b.build();
}

// Many songs that differ in little but their ids: the body shrinks far more than a real library's.
QByteArray repetitiveLibrary() {
  ITunesDBBuilder b;
  // 3000 tracks with identical texts and location, differing only in id, so compression shrinks
  // the file far more than a varied library would.
  for (int i = 1; i <= 3000; ++i)
    b.addTrack({.id = i,
                .title = u"The same title",
                .artist = u"The same artist",
                .location = u":iPod_Control:Music:F00:A.mp3"});
  return b.build();
}

QByteArray withTotalLength(QByteArray bytes, qint64 total) {
  // Overwrites the 32-bit field at offset 8, the total length the header states; nothing else in
  // the bytes changes. bytes is taken by value, so the caller's array is untouched.
  ITunesDBBuilder::putInt32(bytes, 8, static_cast<qint32>(total));
  return bytes;
}

// A compressed database whose body inflates to `inflated` zero bytes.
QByteArray zeroBomb(qint64 inflated) {
  // Keeps the first int32At(library, 4) bytes, the header whose own length sits at offset 4. It
  // drops every record after it, appends the zeros, and packs the result at level 9.
  const QByteArray library = builtLibrary();
  return compressedDatabase(library.first(ITunesDBBuilder::int32At(library, 4)) + QByteArray(inflated, '\0'), 9);
}

bool setWriteTime(const QString& path, const QDateTime& time) {
  QFile file(path);
  // The file is opened first because QFileDevice::setFileTime works only on an open file; only the
  // modification time is changed, and either step failing returns false.
  return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// These texts are compared whole against the load's result, messages and reader lines, so any
// change of wording has to be made here too.
const QString kSizeMismatch =
    QStringLiteral("The compressed iPod database is damaged: it does not end where its header says it ends.");
const QString kDamaged = QStringLiteral("The compressed iPod database is damaged: it cannot be unpacked.");
}  // namespace

class TestCompressedDatabase : public QObject {
  Q_OBJECT

 private slots:
  void loadsTheSameTablesAsItsPlainTwin_data();
  void loadsTheSameTablesAsItsPlainTwin();
  void damagedBodiesAreRefused_data();
  void damagedBodiesAreRefused();
  void bombStopsAtTheBound();
  void choosesTheDatabaseFile_data();
  void choosesTheDatabaseFile();
  void quitWhileInflatingEndsSilently();
};

void TestCompressedDatabase::loadsTheSameTablesAsItsPlainTwin_data() {
  QTest::addColumn<QByteArray>("plain");
  // level is handed to compressedDatabase; songs is the count the plain load must produce.
  QTest::addColumn<int>("level");
  QTest::addColumn<int>("songs");
  QTest::addColumn<int>("shrinking");  // how many times at least the body shrinks; 0: any
  QTest::newRow("built, non-ASCII, a song twice") << builtLibrary() << 1 << 2 << 0;
  QTest::newRow("iTunes: small") << fixtureBytes(QStringLiteral("itunesdb/small-2-tracks.itunesdb")) << 1 << 2 << 0;
  QTest::newRow("iTunes: shuffle") << fixtureBytes(QStringLiteral("itunesdb/shuffle-123-tracks.itunesdb")) << 1 << 123
                                   << 0;
  QTest::newRow("iTunes: classic, fastest")
      << fixtureBytes(QStringLiteral("itunesdb/classic-1172-tracks.itunesdb")) << 1 << 1172 << 0;
  QTest::newRow("iTunes: classic, smallest")
      << fixtureBytes(QStringLiteral("itunesdb/classic-1172-tracks.itunesdb")) << 9 << 1172 << 0;
  // More than the first room the inflation offers (sixteen times the body), less than the bound.
  QTest::newRow("shrinks more than thirty times") << repetitiveLibrary() << 9 << 3000 << 30;
}

void TestCompressedDatabase::loadsTheSameTablesAsItsPlainTwin() {
  QFETCH(QByteArray, plain);
  QFETCH(int, level);
  QFETCH(int, songs);
  QFETCH(int, shrinking);
  QVERIFY(!plain.isEmpty());
  // One harness serves both loads. Its tables after the compressed load are compared with those
  // the plain load left, and its view counts libraryLoaded from both, hence the expected 2.
  LoadHarness h;
  QVERIFY(h.loadBytes(plain).ok);
  const QStringList plainTables = tablesOf(h.state);
  const QStringList plainLines = h.readerLines();
  QCOMPARE(h.state.iPodSongs.size(), songs);

  const QByteArray compressed = compressedDatabase(plain, level);
  QVERIFY(compressed.size() < plain.size());
  // With shrinking 0 the product is 0 and the check always passes. With 30, the compressed form
  // must be under a thirtieth of the plain one, and the failure message shows its size.
  QVERIFY2(compressed.size() * shrinking < plain.size(), qPrintable(QString::number(compressed.size())));
  // The compressed file goes onto the harness's own device, and the second load reads it from that
  // device's root.
  QVERIFY(h.iPod->writeCompressedDatabase(compressed));
  const LoadResult result = h.loadiPod(h.iPod->root());
  QVERIFY2(result.ok, qPrintable(result.message));
  QCOMPARE(tablesOf(h.state), plainTables);
  QCOMPARE(h.readerLines(), plainLines);
  // The compressed file must load without any prompt being shown.
  QVERIFY(h.prompter.shown().isEmpty());
  QCOMPARE(h.view.calls.count(QStringLiteral("libraryLoaded")), 2);
}

void TestCompressedDatabase::damagedBodiesAreRefused_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("message");  // empty: the library loads
  const QByteArray good = compressedDatabase(fixtureBytes(QStringLiteral("itunesdb/classic-1172-tracks.itunesdb")));
  // The header's length sits at offset 4; several rows below cut or rebuild the file relative to
  // it.
  const qint32 header = ITunesDBBuilder::int32At(good, 4);

  // Dropping the last 100 bytes leaves the stated total pointing past the end of the file.
  QTest::newRow("cut short") << good.first(good.size() - 100) << kSizeMismatch;
  // Even with the stated total shortened to match, the stream inside is incomplete. The expected
  // message is still the size mismatch, not the unpacking failure.
  QTest::newRow("cut short, header matching the cut")
      << withTotalLength(good.first(good.size() - 100), good.size() - 100) << kSizeMismatch;
  // Zero bytes that the stated total counts but that lie after the stream's end are a mismatch
  // too.
  QTest::newRow("bytes behind the stream, inside the stated length")
      << withTotalLength(good + QByteArray(16, '\0'), good.size() + 16) << kSizeMismatch;
  // The stated total is left at the original size, so bytes past it are ignored and the full
  // library of 1172 songs loads.
  QTest::newRow("bytes behind the stated length are not the database's") << good + QByteArray(16, 'x') << QString();
  QTest::newRow("stated length shorter than the header") << withTotalLength(good, header - 1) << kSizeMismatch;
  QTest::newRow("stated length past the file") << withTotalLength(good, good.size() + 1) << kSizeMismatch;
  QByteArray flipped = good;
  // XOR-ing the middle byte damages the stream without changing the file's length, so only
  // unpacking can notice it.
  flipped[flipped.size() / 2] = char(flipped.at(flipped.size() / 2) ^ 0x5a);
  QTest::newRow("a damaged byte in the stream") << flipped << kDamaged;
  // The body becomes 4096 'm' bytes and the stated total is adjusted to match, so the size checks
  // pass and unpacking fails.
  QTest::newRow("no zlib stream at all") << withTotalLength(good.first(header) + QByteArray(4096, 'm'), header + 4096)
                                         << kDamaged;
  // A header with nothing behind it counts as a size mismatch, not as a stream that fails to
  // unpack.
  QTest::newRow("empty body") << withTotalLength(good.first(header), header) << kSizeMismatch;
  QTest::newRow("a few kilobytes that unpack to 64 MB")
      << zeroBomb(64 * 1024 * 1024)
      << QStringLiteral(
             "The compressed iPod database is damaged: it unpacks to more than 16 MB, more than any iPod library "
             "needs.");
}

void TestCompressedDatabase::damagedBodiesAreRefused() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, message);
  // Each row gets a fresh device holding only its bytes as the compressed file. An empty expected
  // message means the load must succeed with the fixture's 1172 songs.
  TemporaryiPod iPod;
  QVERIFY(iPod.writeCompressedDatabase(bytes));
  LoadHarness h;
  const LoadResult result = h.loadiPod(iPod.root());
  QCOMPARE(result.message, message);
  QCOMPARE(result.ok, message.isEmpty());
  if (message.isEmpty()) {
    QCOMPARE(h.state.iPodSongs.size(), 1172);
    return;
  }
  // A refused load leaves no songs or playlists and reports its message once, to both the message
  // list and the reader lines. It never announces a loaded library.
  QVERIFY(h.state.iPodSongs.isEmpty());
  QVERIFY(h.state.iPodPlaylists.isEmpty());
  QCOMPARE(h.messages(), QStringList{message});
  QCOMPARE(h.readerLines(), QStringList{message});
  QVERIFY(!h.view.calls.contains(QStringLiteral("libraryLoaded")));
}

void TestCompressedDatabase::bombStopsAtTheBound() {
  // 256 MB of zeros pack into a quarter of a megabyte; the inflation must stop at the bound (a
  // hundred times the body) rather than unpack it all.
  const QByteArray bomb = zeroBomb(256 * 1024 * 1024);
  QVERIFY(bomb.size() < 300 * 1024);
  // The bound is a hundred times the body, and the body is the file length minus the header, so
  // the header's length is needed to check it.
  const qint32 header = ITunesDBBuilder::int32At(bomb, 4);
  int asked = 0;
  // The callback runs during inflation and is counted here. Returning true always lets the
  // inflation go on, so only the bound can stop it.
  const InflatedDatabase inflated = inflateDatabase(bomb, [&asked] {
    ++asked;
    return true;
  });
  QCOMPARE(inflated.status, InflateStatus::TooLarge);
  QCOMPARE(inflated.limit, 100 * qint64(bomb.size() - header));
  // On TooLarge no partial output comes back.
  QVERIFY(inflated.bytes.isEmpty());
  // Asked once per megabyte made: the inflation stopped at the bound.
  QVERIFY2(asked <= inflated.limit / (1024 * 1024) + 1, qPrintable(QString::number(asked)));
}

void TestCompressedDatabase::choosesTheDatabaseFile_data() {
  QTest::addColumn<QString>("plain");  // "none", "empty", "older", "newer"
  QTest::addColumn<bool>("withCompressed");
  QTest::addColumn<QString>("chosen");
  QTest::newRow("only the plain file") << "newer" << false << "iTunesDB";
  QTest::newRow("only the compressed file") << "none" << true << "iTunesCDB";
  QTest::newRow("compressed beside an empty plain file") << "empty" << true << "iTunesCDB";
  QTest::newRow("compressed beside an older plain file") << "older" << true << "iTunesCDB";
  QTest::newRow("a plain file written after the compressed one") << "newer" << true << "iTunesDB";
  QTest::newRow("neither") << "none" << false << "iTunesDB";
}

void TestCompressedDatabase::choosesTheDatabaseFile() {
  QFETCH(QString, plain);
  QFETCH(bool, withCompressed);
  QFETCH(QString, chosen);
  TemporaryiPod iPod;
  // The compressed file is stamped an hour ago and the plain file a minute before or after that,
  // so only the order of the two times decides between them.
  const QDateTime written = QDateTime::currentDateTime().addSecs(-3600);
  ITunesDBBuilder older;
  // This library has one song and builtLibrary has two, so the song count after the load shows
  // which file was read.
  older.addTrack({.id = 1, .title = u"Only in the plain file", .location = u":iPod_Control:Music:F00:A.mp3"});
  if (withCompressed) {
    QVERIFY(iPod.writeCompressedDatabase(compressedDatabase(builtLibrary())));
    QVERIFY(setWriteTime(iPod.compressedDatabasePath(), written));
  }
  if (plain == QLatin1String("none")) {
    // With a compressed file present, a plain file must exist at databasePath and is removed, and
    // the check fails if removal fails. Without one, the short-circuit removes nothing.
    QVERIFY(!withCompressed || QFile::remove(iPod.databasePath()));
  } else {
    // The "empty" case also gets the +60 seconds below, so the empty plain file is the newer one.
    // The compressed file is still expected: an empty plain file does not count.
    QVERIFY(iPod.writeDatabase(plain == QLatin1String("empty") ? QByteArray() : older.build()));
    const qint64 offset = plain == QLatin1String("older") ? -60 : 60;
    QVERIFY(setWriteTime(iPod.databasePath(), written.addSecs(offset)));
  }
  // A path is returned even when neither file exists; in that case it is the plain file's, and the
  // load then reports that no library was found.
  const QString path = iPodLibraryLoader::databasePathOf(iPod.root());
  QCOMPARE(path, iPod.root() + QStringLiteral("/iPod_Control/iTunes/") + chosen);

  LoadHarness h;
  const LoadResult result = h.loadiPod(iPod.root());
  if (plain == QLatin1String("none") && !withCompressed) {
    // The expected text starts with two spaces and is compared whole.
    QCOMPARE(result.message, QStringLiteral("  No music library found."));
    return;
  }
  QVERIFY(result.ok);
  QCOMPARE(h.state.iPodSongs.size(), chosen == QLatin1String("iTunesCDB") ? 2 : 1);
}

void TestCompressedDatabase::quitWhileInflatingEndsSilently() {
  ITunesDBBuilder b;
  for (int i = 1; i <= 3000; ++i)
    b.addTrack({.id = i, .title = QStringLiteral("Song %1").arg(i), .location = u":iPod_Control:Music:F00:A.mp3"});
  const QByteArray compressed = compressedDatabase(b.build());
  TemporaryiPod iPod;
  QVERIFY(iPod.writeCompressedDatabase(compressed));
  // One pump before the read, one per 256 KB read; the next is the inflation's first.
  LoadHarness h;
  // Example: a 300 KB compressed file is read in two 256 KB chunks after rounding up, giving
  // quitFromPump 4. That is one pump before the read, one after each chunk, and the fourth falls
  // inside inflation.
  h.view.quitFromPump = 2 + int((compressed.size() + 256 * 1024 - 1) / (256 * 1024));
  const LoadResult result = h.loadiPod(iPod.root());
  // The load ends as cancelled and not ok; no prompt, no songs and no libraryLoaded call may
  // follow.
  QVERIFY(result.cancelled);
  QVERIFY(!result.ok);
  QCOMPARE(h.view.progressMaximum, 0);  // the read was over, the inflation under way
  QVERIFY(h.prompter.shown().isEmpty());
  QVERIFY(h.state.iPodSongs.isEmpty());
  QVERIFY(!h.view.calls.contains(QStringLiteral("libraryLoaded")));
}

QTEST_GUILESS_MAIN(TestCompressedDatabase)
#include "tst_compresseddatabase.moc"

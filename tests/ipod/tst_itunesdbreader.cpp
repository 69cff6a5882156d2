// The load of an iPod library end to end: real databases written by iTunes, and every way the
// load can fail (what the user sees, what the log gets, what the window is told).

#include <unistd.h>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include "ipod/fieldrendering.h"
#include "ipod/parsecontext.h"
#include "ipod/playlistreader.h"
#include "ipod/trackreader.h"
#include "support/itunesdbbuilder.h"
#include "support/loadharness.h"

namespace {
// Track ids 5 and 7 are stored in that order, so they become song indexes 0 and 1, and "Mix" lists
// 7 before 5. Its items should therefore resolve to indexes 1 then 0. Together with the master
// library entry, a load of this database yields two playlists.
ITunesDBBuilder twoSongs() {
  ITunesDBBuilder b;
  b.addTrack({.id = 5, .title = u"First", .location = u":iPod_Control:Music:F00:A.mp3", .sizeBytes = 8493465});
  b.addTrack({.id = 7, .title = u"Second", .location = u":iPod_Control:Music:F01:B.mp3", .sizeBytes = 1000});
  b.addPlaylist({.name = u"Mix", .trackIds = {7, 5}});
  return b;
}

// The status text the window returns to after a failed load; a successful load never sets it.
const QString kIdleStatus = QStringLiteral("  Press \"Scan iPod\"");
}  // namespace

// Each private slot is a test that QtTest runs in declaration order; each slot ending in _data
// fills a table whose rows run the slot of the same name once per row.
class TestITunesDBReader : public QObject {
  Q_OBJECT

 private slots:
  // The German locale makes sizes use comma decimals and dates use dd.MM. The expected strings in
  // realDatabaseSongs_data depend on it, and cleanupTestCase restores the C locale so that later
  // tests are unaffected.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
  void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

  // The real-database tests load files written by iTunes and check them against values decoded
  // outside this reader.
  void realDatabasesLoad_data();
  void realDatabasesLoad();
  void realDatabaseSongs_data();
  void realDatabaseSongs();
  void realDatabasePlaylists();

  // These tests check what a load reports to the view and the log, both when it succeeds and when
  // it fails.
  void successfulLoadDrivesTheView();
  void progressCountsKilobytes();
  void startLineNamesTheiPod();
  void noStartLineDuringSynchronisation();

  // These tests cover failing input: each row gives the user message, the log lines written before
  // it and how many songs survive.
  void failures_data();
  void failures();
  void failureReportsLikeEveryOther();
  void missingDatabaseAndDirectory();
  void unreadableDatabase();
  void quitWhileReadingEndsSilently();
  void databaseLongerThanFileStillLoads();
  void hugeFileIsReadOnlyAsFarAsItsHeaderSays_data();
  void hugeFileIsReadOnlyAsFarAsItsHeaderSays();
  void playlistsBeforeTracksKeepTheSongs();
  void otherDataSetsAreSkipped_data();
  void otherDataSetsAreSkipped();
  void skippedDataSetMustCarryTheCursorPastIt_data();
  void skippedDataSetMustCarryTheCursorPastIt();
  void nextLoadStartsAfresh();

  // This test drives the reading steps on deliberately damaged buffers and bounds the work and
  // table sizes against the file length.
  void craftedDamageStaysInProportion_data();
  void craftedDamageStaysInProportion();
};

// --- real databases -------------------------------------------------------------------------------

void TestITunesDBReader::realDatabasesLoad_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("songs");
  QTest::addColumn<int>("playlists");
  QTest::addColumn<qint64>("totalSize");
  QTest::addColumn<int>("totalPlays");
  // Counts and sums decoded from the files independently of this program's reader.
  QTest::newRow("small, sets 4 1 3 2 5") << "small-2-tracks.itunesdb" << 2 << 1 << qint64(12466985) << 0;
  // Each row name lists the data-set types in the order they appear in the file. The shuffle and
  // old files still load, even though they lack some of the types the small file has.
  QTest::newRow("shuffle, sets 4 1 3 2") << "shuffle-123-tracks.itunesdb" << 123 << 1 << qint64(904687811) << 0;
  // This is the only row with recorded plays and with playlists besides the master.
  // realDatabasePlaylists relies on its four entries.
  QTest::newRow("classic, sets 4 1 3 2 5") << "classic-1172-tracks.itunesdb" << 1172 << 4 << qint64(12173374120) << 305;
  // The summed size exceeds 2^31, which is why the column and the loop's accumulator are qint64
  // rather than int.
  QTest::newRow("old, sets 1 2") << "old-5375-tracks.itunesdb" << 5375 << 1 << qint64(28431348367) << 0;
}

void TestITunesDBReader::realDatabasesLoad() {
  QFETCH(QString, file);
  QFETCH(int, songs);
  QFETCH(int, playlists);
  QFETCH(qint64, totalSize);
  QFETCH(int, totalPlays);
  // A missing fixture gives an empty array. Checking for that first keeps a missing file from
  // being reported as a corrupt database.
  const QByteArray bytes = fixtureBytes(QStringLiteral("itunesdb/") + file);
  QVERIFY(!bytes.isEmpty());
  LoadHarness h;
  const LoadResult result = h.loadBytes(bytes);
  QVERIFY(result.ok);
  // A successful load shows no message box and adds nothing to the reader's part of the log.
  QVERIFY(h.prompter.shown().isEmpty());
  QCOMPARE(h.readerLines(), QStringList());
  QCOMPARE(h.state.iPodSongs.size(), songs);
  QCOMPARE(h.state.iPodPlaylists.size(), playlists);
  qint64 size = 0;
  int plays = 0;
  for (const TSingleSongInfo& s : h.state.iPodSongs) {
    size += s.Size;
    plays += s.PlayCount;
    QVERIFY(!s.Title.isEmpty());
    QVERIFY(!s.FileName.isEmpty());
    // iPodFile is the iPod root, then /iPod_Control/Music/, then the folder, then the name. The
    // endsWith check makes FileName the last path component.
    QVERIFY(s.iPodFile.startsWith(h.iPod->root() + QStringLiteral("/iPod_Control/Music/")));
    QVERIFY(s.iPodFile.endsWith(QLatin1Char('/') + s.FileName));
  }
  QCOMPARE(size, totalSize);
  QCOMPARE(plays, totalPlays);
  // The library comes first and is the only master entry; its stored name is not read.
  QVERIFY(h.state.iPodPlaylists[0].IsMaster);
  QCOMPARE(h.state.iPodPlaylists[0].Name, QString());
  // Only index 0 may carry the master flag; every later playlist is an ordinary one.
  for (qsizetype k = 1; k < h.state.iPodPlaylists.size(); ++k) QVERIFY(!h.state.iPodPlaylists[k].IsMaster);
}

void TestITunesDBReader::realDatabaseSongs_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("index");
  QTest::addColumn<int>("trackId");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("artist");
  QTest::addColumn<QString>("album");
  QTest::addColumn<qint64>("size");
  QTest::addColumn<QString>("sizeMB");
  QTest::addColumn<QString>("length");
  QTest::addColumn<int>("playCount");
  QTest::addColumn<int>("rating");
  QTest::addColumn<QString>("lastPlayed");
  QTest::addColumn<QString>("fileName");
  QTest::addColumn<QString>("musicFolder");
  QTest::addColumn<QString>("trackNrYearBitrateCD");

  // Values decoded by hand from the bytes (German locale: comma decimals, dd.MM.yy HH:mm:ss).
  QTest::newRow("small #0, Japanese title")
      << "small-2-tracks.itunesdb" << 0 << 186 << QStringLiteral("終わりへ向かう始まりの歌") << "supercell"
      << "Today Is A Beautiful Day" << qint64(2865926) << "2,73"
      << "2:09" << 0 << 0 << ""
      << "IQZL.m4a"
      << "F01"
      << "1 0 176 0";
  // The last column holds TrackNr, Year, Bitrate and CDNr joined by blanks. "0" stands for an
  // unset year or disc, as in "2 0 224 0".
  QTest::newRow("small #1") << "small-2-tracks.itunesdb" << 1 << 203 << QStringLiteral("君の知らない物語")
                            << "supercell"
                            << "Today Is A Beautiful Day" << qint64(9601059) << "9,16"
                            << "5:39" << 0 << 0 << ""
                            << "RSEG.m4a"
                            << "F01"
                            << "2 0 224 0";
  // Rating counts 20 per star, so five stars is 100 and four stars is 80. SizeMB divides by
  // 1048576 and keeps two decimals: 8133105 / 1048576 = 7.756…, giving "7,76". The folder "f06"
  // keeps the lower case it has in the stored location.
  QTest::newRow("shuffle #55, five stars") << "shuffle-123-tracks.itunesdb" << 55 << 356 << "Smells Like Teen Spirit"
                                           << "Nirvana"
                                           << "100 Greatest Guitar Solos" << qint64(8133105) << "7,76"
                                           << "5:01" << 0 << 100 << ""
                                           << "JJKTN.mp3"
                                           << "f06"
                                           << "26 1998 216 0";
  // LastPlayed uses a four-digit year here, unlike the two-digit start line of the log. It stays
  // empty for a song never played.
  QTest::newRow("classic #0, last played") << "classic-1172-tracks.itunesdb" << 0 << 859 << "Aria"
                                           << "Alan Sorrenti"
                                           << "Aria" << qint64(50060826) << "47,74"
                                           << "19:46" << 0 << 0 << "14.10.2014 19:24:46"
                                           << "RBVK.m4a"
                                           << "F14"
                                           << "1 1972 332 0";
  // PlayCount is checked both here and through the summed total of 305 in realDatabasesLoad.
  QTest::newRow("classic #56, played five times") << "classic-1172-tracks.itunesdb" << 56 << 973 << "Life On Mars?"
                                                  << "David Bowie"
                                                  << "Hunky Dory" << qint64(5556178) << "5,30"
                                                  << "3:51" << 5 << 0 << "12.11.2015 07:11:55"
                                                  << "IWBL.mp3"
                                                  << "F26"
                                                  << "4 1971 192 0";
  // This is the only row with a disc number; the same song (TrackID 2511, index 825) is the one
  // member of "On-The-Go 1".
  QTest::newRow("classic #825, disc 2") << "classic-1172-tracks.itunesdb" << 825 << 2511 << "Rocket Man"
                                        << "Elton John"
                                        << "Here & There" << qint64(4569337) << "4,36"
                                        << "4:42" << 1 << 0 << "28.10.2015 11:33:42"
                                        << "HALJ.mp3"
                                        << "F42"
                                        << "11 1972 128 2";
  // A rating of 80 renders four stars; 3594062 bytes is 3.427… MiB, so "3,43".
  QTest::newRow("classic #1130, four stars") << "classic-1172-tracks.itunesdb" << 1130 << 3121 << "Un uomo da bruciare"
                                             << "Renato Zero"
                                             << "Trapezio" << qint64(3594062) << "3,43"
                                             << "3:39" << 0 << 80 << "11.12.2014 08:47:25"
                                             << "BYEK.mp3"
                                             << "F08"
                                             << "8 1976 128 0";
  // Last played one second before 1970: the unsigned subtraction wraps to 2106.
  QTest::newRow("classic #1170, video over an hour")
      << "classic-1172-tracks.itunesdb" << 1170 << 3201 << QStringLiteral("Bjarne Stroustrup “Writing Good C  14”")
      << "CppCon 2015"
      << "Videos" << qint64(307379477) << "293,14"
      << "1:40:45" << 0 << 0 << "07.02.2106 06:28:15"
      << "w06438.m4v"
      << "F03"
      << "0 0 403 0";
  // The title carries U+00B4, the acute accent, in place of an apostrophe. The reader must decode
  // it to that character, not to the ASCII quote.
  QTest::newRow("old #33, Latin-1 accent")
      << "old-5375-tracks.itunesdb" << 33 << 31370 << QStringLiteral("Dancin\u00b4 On The Ceiling") << "Lionel Richie"
      << "Back To Front" << qint64(4250040) << "4,05"
      << "4:23" << 0 << 0 << ""
      << "KDWI.mp3"
      << "F48"
      << "9 2003 128 0";
  // Lengths of an hour or more switch to h:mm:ss, so 3902 seconds becomes "1:05:02". Shorter
  // lengths use m:ss.
  QTest::newRow("old #4039, over an hour")
      << "old-5375-tracks.itunesdb" << 4039 << 35376 << "Bullet in a Bible (Live Concert)"
      << "Unknown"
      << "Unknown" << qint64(62441011) << "59,55"
      << "1:05:02" << 0 << 0 << ""
      << "SNBM.mp3"
      << "F03"
      << "0 0 128 0";
  // Index 5374 is the last of the 5375 songs, so this also checks that the track list is read to
  // its end.
  QTest::newRow("old #5374, last") << "old-5375-tracks.itunesdb" << 5374 << 36711 << "We're Not Right"
                                   << "David Gray"
                                   << "White Ladder" << qint64(2940947) << "2,80"
                                   << "3:04" << 0 << 0 << ""
                                   << "JUAG.mp3"
                                   << "F16"
                                   << "4 2003 128 0";
}

// Each QTEST compares a value with the current row's column of that name. Only musicFolder is
// fetched by hand, because it feeds a built-up path.
void TestITunesDBReader::realDatabaseSongs() {
  QFETCH(QString, file);
  QFETCH(int, index);
  LoadHarness h;
  QVERIFY(h.loadBytes(fixtureBytes(QStringLiteral("itunesdb/") + file)).ok);
  // This guards the indexing below, so a short table fails cleanly instead of reading out of
  // range.
  QVERIFY(index < h.state.iPodSongs.size());
  const TSingleSongInfo& s = h.state.iPodSongs[index];
  // TrackID, PlayCount and Rating are cast to int so their types match the int columns, as QTEST
  // requires.
  QTEST(int(s.TrackID), "trackId");
  QTEST(s.Title, "title");
  QTEST(s.Artist, "artist");
  QTEST(s.Album, "album");
  QTEST(s.Size, "size");
  QTEST(s.SizeMB, "sizeMB");
  QTEST(s.Length, "length");
  QTEST(int(s.PlayCount), "playCount");
  QTEST(int(s.Rating), "rating");
  QTEST(s.LastPlayed, "lastPlayed");
  QTEST(s.FileName, "fileName");
  QFETCH(QString, musicFolder);
  QCOMPARE(s.iPodFile,
           h.iPod->root() + QStringLiteral("/iPod_Control/Music/") + musicFolder + QLatin1Char('/') + s.FileName);
  QTEST(QStringList({s.TrackNr, s.Year, s.Bitrate, s.CDNr}).join(QLatin1Char(' ')), "trackNrYearBitrateCD");
  // A freshly loaded song is not marked for copying, copied or imported, and it has no PC-side
  // file.
  QVERIFY(!s.ToCopy && !s.Copied && !s.Imported && s.PCFile.isEmpty());
}

// Only the classic fixture has ordinary playlists. Index 0 is the master checked in
// realDatabasesLoad, so this covers entries 1 to 3.
void TestITunesDBReader::realDatabasePlaylists() {
  LoadHarness h;
  QVERIFY(h.loadBytes(fixtureBytes(QStringLiteral("itunesdb/classic-1172-tracks.itunesdb"))).ok);
  const PlaylistTable& p = h.state.iPodPlaylists;
  QCOMPARE(p.size(), 4);
  QCOMPARE(p[1].Name, QStringLiteral("festa matrimonio"));
  QCOMPARE(p[1].Items.size(), 215);
  QList<int> indexes;
  qint64 sum = 0;
  for (const TPlaylistItemInfo& item : p[1].Items) {
    indexes << item.SongIndex;
    sum += item.SongIndex;
    // Every item's SongIndex must point at the song whose TrackID the item stores; that is how
    // members are resolved.
    QCOMPARE(h.state.iPodSongs[item.SongIndex].TrackID, item.TrackID);
  }
  // The samples at the start, middle and end, together with the sum of all 215 indexes, pin down
  // the whole order. Any reordering or wrong lookup changes at least one of them.
  QCOMPARE(indexes.mid(0, 3), QList<int>({31, 32, 33}));
  QCOMPARE(indexes.mid(100, 3), QList<int>({627, 628, 843}));
  QCOMPARE(indexes.mid(212), QList<int>({366, 367, 368}));
  QCOMPARE(sum, qint64(115013));
  QCOMPARE(p[2].Name, QStringLiteral("On-The-Go 1"));
  QCOMPARE(p[2].Items.size(), 1);
  QCOMPARE(p[2].Items[0].TrackID, 2511);
  // This matches row "classic #825" of realDatabaseSongs_data, where TrackID 2511 sits at song
  // index 825.
  QCOMPARE(p[2].Items[0].SongIndex, 825);
  QCOMPARE(p[3].Name, QStringLiteral("On-The-Go 2"));
  // An empty playlist is still listed, with no items.
  QVERIFY(p[3].Items.isEmpty());
  for (const TPlaylistInfo& entry : p) QVERIFY(!entry.ToCopy);
}

// --- what a load tells the window ----------------------------------------------------------------

void TestITunesDBReader::successfulLoadDrivesTheView() {
  LoadHarness h;
  const LoadResult result = h.loadBytes(twoSongs().build());
  QVERIFY(result.ok);
  QVERIFY(!result.cancelled);
  QCOMPARE(result.message, QString());
  // After a success the status is set once, to the waiting text, and never back to the idle text.
  QCOMPARE(h.view.statusTexts, QStringList{QStringLiteral("  Please wait, collecting iPod data...")});
  // The view must be told in exactly this order, with the library announced last.
  QCOMPARE(h.view.calls, QStringList({"status", "clearLists", "progressRange", "progressRange", "libraryLoaded"}));
  QCOMPARE(h.state.iPodSongs.size(), 2);
  QCOMPARE(h.state.iPodPlaylists.size(), 2);
  // "Mix" lists track 7 and then track 5, which were stored second and first, so the indexes are 1
  // and 0.
  QCOMPARE(h.state.iPodPlaylists[1].Items[0].SongIndex, 1);
  QCOMPARE(h.state.iPodPlaylists[1].Items[1].SongIndex, 0);
}

void TestITunesDBReader::progressCountsKilobytes() {
  // One step per started 1024 bytes of the file; the maximum is the whole kilobytes.
  ITunesDBBuilder b;
  for (int i = 1; i <= 600; ++i) b.addTrack({.id = i, .title = QStringLiteral("Song %1").arg(i)});
  const QByteArray db = b.build();
  // The size must leave a partial last kilobyte so that the final progress value exceeds the
  // maximum by one. For a 70000-byte file the maximum is 68, and 69 kilobytes are started, so the
  // last value is 69.
  QVERIFY(db.size() % 1024 != 0);
  LoadHarness h;
  QVERIFY(h.loadBytes(db).ok);
  QCOMPARE(h.view.progressMinimum, 0);
  QCOMPARE(h.view.progressMaximum, db.size() / 1024);
  QCOMPARE(h.view.progressValues.first(), 0);
  QCOMPARE(h.view.progressValues.last(), db.size() / 1024 + 1);
  // Progress must never move backwards between reports.
  for (qsizetype i = 1; i < h.view.progressValues.size(); ++i)
    QVERIFY(h.view.progressValues[i] >= h.view.progressValues[i - 1]);
}

void TestITunesDBReader::startLineNamesTheiPod() {
  LoadHarness h;
  h.log->AppendLog(QStringLiteral("earlier line"));
  QVERIFY(h.loadBytes(twoSongs().build()).ok);
  const QStringList lines = h.log->lines();
  // The log holds the earlier line, a blank separator the load adds, and the start line.
  QCOMPARE(lines.size(), 3);
  QCOMPARE(lines[1], QString());
  // Short date, a blank and the long time of the user's locale, two blanks, then the iPod.
  const QRegularExpression start(
      QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d  Started scanning iPod "
                     "on drive (.+):$"));
  const QRegularExpressionMatch m = start.match(lines[2]);
  QVERIFY2(m.hasMatch(), qPrintable(lines[2]));
  // The captured drive must equal the harness iPod's root path.
  QCOMPARE(m.captured(1), h.iPod->root());
}

void TestITunesDBReader::noStartLineDuringSynchronisation() {
  LoadHarness h;
  // During synchronisation the load writes neither the blank line nor the start line, so only the
  // error text reaches the log.
  h.state.AutoSyncActive = true;
  QVERIFY(!h.loadBytes(QByteArray("not a database")).ok);
  QCOMPARE(h.log->lines(), QStringList{QStringLiteral("iPod database is corrupt.")});
}

// --- failures ------------------------------------------------------------------------------------

void TestITunesDBReader::failures_data() {
  QTest::addColumn<QByteArray>("database");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QStringList>("logLines");  // before the message itself
  QTest::addColumn<int>("songsKept");

  const QString corrupt = QStringLiteral("iPod database is corrupt.");
  const QString loadError = QStringLiteral("Error while loading iPod database.");

  // With no tag anywhere in 4096 bytes, the load reports a corrupt database and logs no extra
  // line.
  QTest::newRow("no mhbd tag") << QByteArray(4096, 'x') << corrupt << QStringList() << 0;
  QTest::newRow("empty file") << QByteArray() << corrupt << QStringList() << 0;
  // The tag sits at the very end, so no length fields follow it.
  QTest::newRow("mhbd tag in the last four bytes") << QByteArray(100, '\0') + "mhbd" << corrupt << QStringList() << 0;
  {
    ITunesDBBuilder b = twoSongs();
    // The header length equals the total, which leaves no data after the header.
    b.setDatabaseLengths({.header = 0xf4, .total = 0xf4});
    QTest::newRow("header only") << b.build() << corrupt << QStringList{"Only header available."} << 0;
  }
  {
    ITunesDBBuilder b = twoSongs();
    // A header claiming more bytes than the whole database is treated as header-only too.
    b.setDatabaseLengths({.header = 0x1000, .total = 0x100});
    QTest::newRow("header longer than total") << b.build() << corrupt << QStringList{"Only header available."} << 0;
  }
  {
    ITunesDBBuilder b = twoSongs();
    // A zero or negative header length gives only the corrupt message, without the header-only
    // line.
    b.setDatabaseLengths({.header = 0, .total = 0x100});
    QTest::newRow("header length 0") << b.build() << corrupt << QStringList() << 0;
  }
  {
    ITunesDBBuilder b = twoSongs();
    b.setDatabaseLengths({.header = -8, .total = 0x100});
    QTest::newRow("header length negative") << b.build() << corrupt << QStringList() << 0;
  }
  // The seven bytes hold the tag and only three bytes of the first length field.
  QTest::newRow("mhbd cut inside its lengths") << QByteArray("mhbd\xf4\0\0", 7) << corrupt << QStringList() << 0;
  {
    ITunesDBBuilder b = twoSongs();
    // Only a playlist data set is present, so the search for the track data set fails.
    b.setDataSetOrder({2});
    QTest::newRow("no track data set") << b.build() << loadError << QStringList{"No mhsd-header found in database."}
                                       << 0;
  }
  {
    ITunesDBBuilder b = twoSongs();
    // Type 7 is neither tracks nor playlists; it is skipped, and no track set follows it.
    b.setDataSetOrder({7});
    QTest::newRow("only a data set of another type")
        << b.build() << loadError << QStringList{"No mhsd-header found in database."} << 0;
  }
  {
    ITunesDBBuilder b = twoSongs();
    b.omitTrackList();
    QTest::newRow("no mhlt") << b.build() << loadError << QStringList{"No mhlt-header found in database."} << 0;
  }
  {
    ITunesDBBuilder b = twoSongs();
    // The tracks are read, then the missing playlist set fails the load, and the two songs stay in
    // the table.
    b.setDataSetOrder({1});
    QTest::newRow("no playlist data set")
        << b.build() << loadError << QStringList{"No mhsd-header found in database."} << 2;
  }
  {
    ITunesDBBuilder b = twoSongs();
    b.omitPlaylistList();
    QTest::newRow("no mhlp") << b.build() << loadError << QStringList{"No mhlp-header found in database."} << 2;
  }
  {
    ITunesDBBuilder b = twoSongs();
    // The declared total reaches far past the end of the built buffer. The container-size check
    // rejects it before any track is read.
    b.setDataSetLengths(1, {.total = 0x7fff0000});
    QTest::newRow("track data set past the end")
        << b.build() << loadError << QStringList{"Size of song container is not valid in database."} << 0;
  }
  {
    ITunesDBBuilder b = twoSongs();
    b.setDataSetLengths(2, {.total = 0x7fff0000});
    QTest::newRow("playlist data set past the end")
        << b.build() << loadError << QStringList{"Size of song container is not valid in database."} << 2;
  }
  {
    ITunesDBBuilder b = twoSongs();
    // A data set of length 0 would never move the cursor, so it is rejected like one that overruns
    // the file.
    b.setDataSetLengths(1, {.total = 0});
    QTest::newRow("track data set of length 0")
        << b.build() << loadError << QStringList{"Size of song container is not valid in database."} << 0;
  }
  {
    ITunesDBBuilder b = twoSongs();
    b.setDataSetLengths(1, {.header = -0x60});
    QTest::newRow("track data set with negative header")
        << b.build() << loadError << QStringList{"Size of song container is not valid in database."} << 0;
  }
  // A skipped data set that states no length would be found again and again.
  for (const qint32 total : {0, -0x60, -0x7fffffff - 1}) {
    ITunesDBBuilder b = twoSongs();
    b.setDataSetOrder({4, 1, 2});
    b.setDataSetLengths(4, {.total = total});
    QTest::addRow("skipped data set of length %d", total)
        << b.build() << loadError << QStringList{"No mhsd-header found in database."} << 0;
  }
  {
    ITunesDBBuilder b = twoSongs();
    b.setDataSetOrder({1, 3, 2});
    // A length of -0x10000 on the skipped type-3 set would send the cursor back before it. The
    // load fails at that set, after the tracks were read, so two songs are kept.
    b.setDataSetLengths(3, {.total = -0x10000});
    QTest::newRow("skipped data set pointing backwards")
        << b.build() << loadError << QStringList{"No mhsd-header found in database."} << 2;
  }
  {
    // Where the track count would put more records than the rest of the file can hold.
    ITunesDBBuilder b = twoSongs();
    // 2147483647 tracks cannot fit in what is left of the buffer. The count is logged with its
    // value and rejected before any record is read.
    b.setDeclaredTrackCount(0x7fffffff);
    QTest::newRow("absurd track count") << b.build() << loadError
                                        << QStringList{"Track count 2147483647 is not valid in database."} << 0;
  }
  {
    ITunesDBBuilder b = twoSongs();
    // A negative count is rejected with the same message and its value.
    b.setDeclaredTrackCount(-1);
    QTest::newRow("negative track count")
        << b.build() << loadError << QStringList{"Track count -1 is not valid in database."} << 0;
  }
  {
    ITunesDBBuilder b = twoSongs();
    // A track list header of length 0 fails the load with only the general message.
    b.setTrackListHeaderLength(0);
    QTest::newRow("track list header length 0") << b.build() << loadError << QStringList() << 0;
  }
  {
    ITunesDBBuilder b = twoSongs();
    // The tracks are read before the playlist count is checked, so two songs are kept.
    b.setDeclaredPlaylistCount(0x7fffffff);
    QTest::newRow("absurd playlist count")
        << b.build() << loadError << QStringList{"Playlist count 2147483647 is not valid in database."} << 2;
  }
  {
    ITunesDBBuilder b = twoSongs();
    b.setPlaylistListHeaderLength(-4);
    QTest::newRow("playlist list header negative") << b.build() << loadError << QStringList() << 2;
  }
  {
    ITunesDBBuilder b = twoSongs();
    // A declared count of zero fails the load even though the playlist list exists; two songs are
    // kept.
    b.setDeclaredPlaylistCount(0);
    QTest::newRow("no playlists declared") << b.build() << loadError << QStringList() << 2;
  }
}

void TestITunesDBReader::failures() {
  QFETCH(QByteArray, database);
  QFETCH(QString, message);
  QFETCH(QStringList, logLines);
  QFETCH(int, songsKept);
  LoadHarness h;
  const LoadResult result = h.loadBytes(database);
  QVERIFY(!result.ok);
  QVERIFY(!result.cancelled);
  QCOMPARE(result.message, message);
  // The user sees exactly one message, and it is the same text returned in the result.
  QCOMPARE(h.messages(), QStringList{message});
  // The reader's log holds the row's detail lines first and then the user message.
  QCOMPARE(h.readerLines(), logLines + QStringList{message});
  // A failed load keeps what was read before the failure.
  QCOMPARE(h.state.iPodSongs.size(), songsKept);
  // A failed load never announces a loaded library.
  QVERIFY(!h.view.calls.contains(QStringLiteral("libraryLoaded")));
}

void TestITunesDBReader::failureReportsLikeEveryOther() {
  LoadHarness h;
  // Four bytes hold the tag and nothing else, so the load fails.
  QVERIFY(!h.loadBytes(QByteArray("mhbd")).ok);
  QCOMPARE(h.prompter.shown().size(), 1);
  const ScriptedPrompter::Shown& box = h.prompter.shown().first();
  QCOMPARE(box.caption, QStringLiteral("Error"));
  QCOMPARE(box.icon, MessageIcon::Error);
  QVERIFY(!box.question);
  // After the failure the status goes from the waiting text back to the idle text, and the song
  // grid is the last thing shown.
  QCOMPARE(h.view.statusTexts, QStringList({QStringLiteral("  Please wait, collecting iPod data..."), kIdleStatus}));
  QCOMPARE(h.view.calls.last(), QStringLiteral("showSongGrid"));
}

void TestITunesDBReader::missingDatabaseAndDirectory() {
  {
    // A temporary iPod created without arguments has no database file.
    TemporaryiPod iPod;
    LoadHarness h;
    const LoadResult result = h.loadiPod(iPod.root());
    QVERIFY(!result.ok);
    QCOMPARE(h.messages(), QStringList{QStringLiteral("  No music library found.")});
    // The log holds a blank line, the start line and the text with its two leading blanks. That
    // text is also what the user is shown.
    QCOMPARE(h.log->lines().size(), 3);  // the empty line, the start line and the text
    QCOMPARE(h.readerLines(), QStringList{QStringLiteral("  No music library found.")});
    QCOMPARE(h.view.statusTexts.last(), kIdleStatus);
  }
  {
    // A folder where the file belongs is no database file.
    TemporaryiPod iPod;
    // mkpath makes a directory at the database path itself. The load must reject it with the same
    // message as a missing file.
    QVERIFY(QDir(iPod.root()).mkpath(QStringLiteral("iPod_Control/iTunes/iTunesDB")));
    LoadHarness h;
    QVERIFY(!h.loadiPod(iPod.root()).ok);
    QCOMPARE(h.messages(), QStringList{QStringLiteral("  No music library found.")});
  }
}

void TestITunesDBReader::unreadableDatabase() {
  {
    // The directory entry holds a 32-bit size: a sparse file past 2 GiB cannot be an iPod's database.
    TemporaryiPod iPod(QByteArray("mhbd"));
    QFile file(iPod.databasePath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The test is skipped where the file system cannot extend the file to 3 GiB; otherwise resize
    // grows it sparsely.
    if (!file.resize(qint64(3) << 30)) QSKIP("the temporary folder cannot hold a sparse 3 GiB file");
    file.close();
    LoadHarness h;
    QVERIFY(!h.loadiPod(iPod.root()).ok);
    QCOMPARE(h.messages(), QStringList{QStringLiteral("iPod database is unreadable.")});
    // The same text goes to the user and is the only line the reader adds to the log.
    QCOMPARE(h.readerLines(), QStringList{QStringLiteral("iPod database is unreadable.")});
  }
  {
    // A file that yields fewer bytes than its directory entry promises (a kernel attribute file
    // states a size of a page and holds a line).
    const QString shortFile = QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled");
    const QFileInfo info(shortFile);
    // The test is skipped where the attribute file is missing or states less than 1024 bytes.
    if (!info.isFile() || info.size() < 1024) QSKIP("no kernel attribute file to read");
    TemporaryiPod iPod;
    QVERIFY(QDir(iPod.root()).mkpath(QStringLiteral("iPod_Control/iTunes")));
    // A symbolic link puts the short-reading file where the database belongs.
    QVERIFY(QFile::link(shortFile, iPod.databasePath()));
    LoadHarness h;
    QVERIFY(!h.loadiPod(iPod.root()).ok);
    QCOMPARE(h.messages(), QStringList{QStringLiteral("iPod database is unreadable.")});
  }
}

void TestITunesDBReader::quitWhileReadingEndsSilently() {
  ITunesDBBuilder b;
  for (int i = 1; i <= 2000; ++i) b.addTrack({.id = i, .title = QStringLiteral("Song %1").arg(i)});
  LoadHarness h;
  // With the value 2, the quit arrives on the second pump, while the 2000 tracks are still being
  // read.
  h.view.quitFromPump = 2;  // the first pump happens before the read starts
  const LoadResult result = h.loadBytes(b.build());
  QVERIFY(!result.ok);
  // A quit is reported as cancelled, not as a failure. No box is shown, nothing is logged, the
  // songs are cleared and the view is neither redrawn nor told of a library.
  QVERIFY(result.cancelled);
  QVERIFY(h.prompter.shown().isEmpty());
  QCOMPARE(h.readerLines(), QStringList());
  QVERIFY(h.state.iPodSongs.isEmpty());
  QVERIFY(!h.view.calls.contains(QStringLiteral("showSongGrid")));
  QVERIFY(!h.view.calls.contains(QStringLiteral("libraryLoaded")));
}

void TestITunesDBReader::databaseLongerThanFileStillLoads() {
  ITunesDBBuilder b = twoSongs();
  // The stated total goes far beyond the buffer. The load logs one warning and then reads what is
  // there, so both songs still arrive.
  b.setDatabaseLengths({.total = 0x7fffffff});
  LoadHarness h;
  QVERIFY(h.loadBytes(b.build()).ok);
  QCOMPARE(h.readerLines(), QStringList{QStringLiteral("Size of database is unvalid.")});
  QCOMPARE(h.state.iPodSongs.size(), 2);
}

void TestITunesDBReader::hugeFileIsReadOnlyAsFarAsItsHeaderSays_data() {
  QTest::addColumn<qint64>("garbageBefore");  // bytes in front of the database header
  QTest::newRow("header at the start") << qint64(0);
  // With 300 KiB and 3 bytes of filler, the header starts at an offset that is not a multiple of
  // 1024.
  QTest::newRow("header further in") << qint64(300 * 1024 + 3);
}

// A database followed by a gigabyte (sparse, so it costs no disk): the load reads the header first
// and stops where the header says the database ends.
void TestITunesDBReader::hugeFileIsReadOnlyAsFarAsItsHeaderSays() {
  QFETCH(qint64, garbageBefore);
  // The filler is counted in db, so the expected progress below includes the bytes before the
  // header.
  const QByteArray db = QByteArray(garbageBefore, 'x') + twoSongs().build();
  TemporaryiPod iPod(db);
  QVERIFY(iPod.isValid());
  {
    QFile file(iPod.databasePath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Growing to 1 GiB appends zero bytes after the database without writing them to disk.
    QVERIFY(file.resize(qint64(1) << 30));
  }
  LoadHarness h;
  QVERIFY(h.loadiPod(iPod.root()).ok);
  QCOMPARE(h.state.iPodSongs.size(), 2);
  QCOMPARE(h.readerLines(), QStringList());
  // The progress counts what was read: the database, not the file.
  QCOMPARE(h.view.progressMaximum, db.size() / 1024);
  // The last value may exceed the maximum by at most one, for the started partial kilobyte.
  QVERIFY(h.view.progressValues.last() <= db.size() / 1024 + 1);
}

void TestITunesDBReader::playlistsBeforeTracksKeepTheSongs() {
  ITunesDBBuilder b = twoSongs();
  // Playlists come before tracks. The playlist search resumes after the tracks and finds nothing,
  // yet the songs already read stay.
  b.setDataSetOrder({2, 1});
  LoadHarness h;
  QVERIFY(!h.loadBytes(b.build()).ok);
  QCOMPARE(h.readerLines(), QStringList({"No mhsd-header found in database.", "Error while loading iPod database."}));
  QCOMPARE(h.state.iPodSongs.size(), 2);
  QCOMPARE(h.state.iPodSongs[1].Title, QStringLiteral("Second"));
}

void TestITunesDBReader::otherDataSetsAreSkipped_data() {
  QTest::addColumn<QList<qint32>>("order");
  // These data-set types are not tracks or playlists, so each must be skipped by its stated length
  // without any log line.
  QTest::newRow("as iTunes writes them") << QList<qint32>{4, 1, 3, 2, 5};
  QTest::newRow("unknown types between") << QList<qint32>{9, 1, 4, 5, 3, 7, 2};
  QTest::newRow("podcast list before the tracks") << QList<qint32>{3, 1, 2};
  // A second track set after the playlists is never read, which keeps the count at two.
  QTest::newRow("a second track list after the playlists") << QList<qint32>{1, 2, 1};
}

void TestITunesDBReader::otherDataSetsAreSkipped() {
  QFETCH(QList<qint32>, order);
  ITunesDBBuilder b = twoSongs();
  b.setDataSetOrder(order);
  LoadHarness h;
  QVERIFY(h.loadBytes(b.build()).ok);
  QCOMPARE(h.readerLines(), QStringList());
  QCOMPARE(h.state.iPodSongs.size(), 2);
  QCOMPARE(h.state.iPodPlaylists.size(), 2);
  QCOMPARE(h.state.iPodPlaylists[1].Name, QStringLiteral("Mix"));
  QCOMPARE(h.state.iPodPlaylists[1].Items[0].SongIndex, 1);
}

void TestITunesDBReader::skippedDataSetMustCarryTheCursorPastIt_data() {
  QTest::addColumn<qint32>("total");  // stated length of the skipped data set
  QTest::addColumn<bool>("ok");
  // The database header states 0x20 bytes, so the cursor starts 0xd4 bytes before the skipped set
  // and moves on from there by its length; the track data set follows it 0xbc bytes later.
  QTest::newRow("its real length falls short of it") << 0xbc << false;
  // This lands exactly on the skipped set's own start, so nothing moves on.
  QTest::newRow("ending where it starts") << 0xd4 << false;
  // This lands one byte inside the skipped set; the search goes on from there and reaches the
  // track set.
  QTest::newRow("ending one byte into it") << 0xd5 << true;
  // 0xd4 + 0xbc lands exactly on the track data set.
  QTest::newRow("ending at the track data set") << 0xd4 + 0xbc << true;
}

void TestITunesDBReader::skippedDataSetMustCarryTheCursorPastIt() {
  QFETCH(qint32, total);
  QFETCH(bool, ok);
  ITunesDBBuilder b = twoSongs();
  // A short header length places the cursor before the first data set, which gives the offsets
  // used in the rows.
  b.setDatabaseLengths({.header = 0x20});
  b.setDataSetOrder({4, 1, 2});
  b.setDataSetLengths(4, {.total = total});
  LoadHarness h;
  QCOMPARE(h.loadBytes(b.build()).ok, ok);
  // Falling short, the search would find the same data set once for every byte before it.
  QCOMPARE(
      h.readerLines(),
      ok ? QStringList() : QStringList({"No mhsd-header found in database.", "Error while loading iPod database."}));
  // Because nothing is read on failure, no songs remain; on success both songs from twoSongs are
  // loaded.
  QCOMPARE(h.state.iPodSongs.size(), ok ? 2 : 0);
}

void TestITunesDBReader::nextLoadStartsAfresh() {
  LoadHarness h;
  QVERIFY(h.loadBytes(twoSongs().build()).ok);
  // The flag is set so the test can show that the next load does not carry marks over.
  h.state.iPodSongs[0].ToCopy = true;
  ITunesDBBuilder one;
  one.addTrack({.id = 1, .title = u"Only"});
  QVERIFY(h.loadBytes(one.build()).ok);
  QCOMPARE(h.state.iPodSongs.size(), 1);
  QCOMPARE(h.state.iPodSongs[0].Title, QStringLiteral("Only"));
  // The one song loaded again starts without a copy mark.
  QVERIFY(!h.state.iPodSongs[0].ToCopy);
  QCOMPARE(h.state.iPodPlaylists.size(), 1);
  // A failed load after a good one leaves both tables empty rather than keeping the earlier
  // library.
  QVERIFY(!h.loadBytes(QByteArray("junk")).ok);
  QVERIFY(h.state.iPodSongs.isEmpty());
  QVERIFY(h.state.iPodPlaylists.isEmpty());
}

// --- damage that would cost more than the file is worth ------------------------------------------

void TestITunesDBReader::craftedDamageStaysInProportion_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<qint64>("bytes");
  QTest::addColumn<bool>("ok");
  // Each kind builds a buffer of a chosen size filled with one pattern of damage. The names become
  // the row labels.
  const std::pair<CraftedDamage, const char*> kinds[] = {{CraftedDamage::FarDataSet, "far data set of length 1"},
                                                         {CraftedDamage::OneByteObjects, "1-byte data objects"},
                                                         {CraftedDamage::OneByteItems, "1-byte items"},
                                                         {CraftedDamage::TinyTracks, "0-count list of tiny tracks"},
                                                         {CraftedDamage::PlaylistFlood, "playlist flood"},
                                                         {CraftedDamage::DamagedObjects, "damaged objects"}};
  for (const auto& [kind, name] : kinds) {
    // Damaged playlists, objects and items end only their own reading; the load goes on.
    const bool ok =
        kind != CraftedDamage::FarDataSet && kind != CraftedDamage::TinyTracks && kind != CraftedDamage::DamagedObjects;
    // The sizes run from 16 KiB to 3 MiB, so the bounds must hold in proportion at every scale,
    // not just at one.
    for (const qint64 kib : {16, 256, 1024, 3072})
      QTest::addRow("%s, %lld KiB", name, kib) << int(kind) << kib * 1024 << ok;
  }
}

void TestITunesDBReader::craftedDamageStaysInProportion() {
  QFETCH(int, kind);
  QFETCH(qint64, bytes);
  const QByteArray db = craftedDatabase(static_cast<CraftedDamage>(kind), bytes);
  QCOMPARE(db.size(), bytes);
  // The steps of a load on bytes in memory, so that the work they did can be read afterwards.
  LoadHarness h;
  // The context reads the buffer from offset 0 and shares the harness's catalogue, log and view.
  // Its work counter is read after the steps run.
  ParseContext ctx{DBBuffer(db), 0, h.catalogue, *h.log, h.view};
  const FieldRenderer renderer;
  SongTable songs;
  PlaylistTable playlists;
  // && makes each step run only if the previous one succeeded; members are resolved only when all
  // three succeed.
  const bool ok = CheckDatabaseHeader(ctx) && ReadTracks(ctx, songs, renderer, QStringLiteral("/media/ipod")) &&
                  ReadPlaylists(ctx, playlists);
  if (ok) ResolveMembers(playlists, songs);
  QTEST(ok, "ok");
  // Bytes searched, strings decoded and entries made: a few times the file at most, at every size.
  QVERIFY2(ctx.work <= 3 * bytes, qPrintable(QStringLiteral("work %1 for %2 bytes").arg(ctx.work).arg(bytes)));
  // Tables no larger than the records the file could hold.
  QVERIFY2(songs.size() <= bytes / 96, qPrintable(QString::number(songs.size())));
  QVERIFY(playlists.size() <= bytes / 24 + 1);
  qint64 members = 0;
  int masters = 0;
  for (const TPlaylistInfo& p : playlists) {
    members += p.Items.size();
    masters += p.IsMaster ? 1 : 0;
  }
  QVERIFY2(members <= bytes / 28, qPrintable(QString::number(members)));
  // However the damage is made, at most one entry may be marked as master.
  QVERIFY2(masters <= 1, qPrintable(QString::number(masters)));
  // Damage goes to the log record by record only up to a limit.
  QVERIFY2(h.log->lines().size() <= ParseContext::kDamageLines + 8, qPrintable(QString::number(h.log->lines().size())));
}

// The tests run under a core application without a GUI; the included moc file supplies the
// meta-object code for the slots.
QTEST_GUILESS_MAIN(TestITunesDBReader)
#include "tst_itunesdbreader.moc"

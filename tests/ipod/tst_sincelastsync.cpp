// What the iPod records beside its database between syncs: the readers of "Play Counts", the
// On-The-Go playlist files and "PlayCounts.plist" on small byte fixtures (both byte orders, every
// entry length, short and damaged files), the merge rules, the On-The-Go names, and the load that
// brings them together without touching a file on the iPod.

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QTest>

#include "core/catalogue.h"
#include "ipod/besidefiles.h"
#include "ipod/fieldrendering.h"
#include "ipod/playcountsplist.h"
#include "ipod/sincelastsync.h"
#include "support/besidefilesbuilder.h"
#include "support/itunesdbbuilder.h"
#include "support/loadharness.h"

// QTest data columns and QFETCH need a metatype for every column type, so both enums used as
// columns are registered here.
Q_DECLARE_METATYPE(BesideByteOrder)
Q_DECLARE_METATYPE(BesideFileStatus)

namespace {
constexpr quint32 kJuly2008 = 3300000000u;  // 27 July 2008 10:40:00, seconds since 1904
// Later than kJuly2008, so in merges that compare play times it is the one kept.
constexpr quint32 kMay2010 = 3356000000u;

// Three songs with what the database knows of them.
ITunesDBBuilder threeSongs() {
  ITunesDBBuilder b;
  // Song index 0 starts with 4 plays, rating 60 and the earlier time; index 1 has no plays and no
  // last-played time; index 2 has 9 plays and the later time. The merge tests build on these, e.g.
  // song 0's 4 plays plus 3 recorded make 7.
  b.addTrack({.id = 10,
              .title = u"One",
              .location = u":iPod_Control:Music:F00:A.mp3",
              .rating = 60,
              .playCount = 4,
              .lastPlayed = kJuly2008,
              .persistentId = 0x1111222233334444});
  b.addTrack({.id = 11,
              .title = u"Two",
              .location = u":iPod_Control:Music:F00:B.mp3",
              .rating = 20,
              .playCount = 0,
              .persistentId = 0xfedcba9876543210});
  // The plist fixtures reach this third song, index 2, by persistent id 7, and the second song by
  // 0xfedcba9876543210.
  b.addTrack({.id = 12,
              .title = u"Three",
              .location = u":iPod_Control:Music:F00:C.mp3",
              .rating = 100,
              .playCount = 9,
              .lastPlayed = kMay2010,
              .persistentId = 7});
  // Mix puts a regular playlist right behind the library, so On-The-Go playlists added by a load
  // begin at index 2.
  b.addPlaylist({.name = u"Mix", .trackIds = {12, 10}});
  return b;
}

// A load of the three songs with the given files beside the database.
struct LoadedWith {
  // Builds a temporary iPod from the database bytes and writes each file beside the database
  // before loading, because the load reads those files; the builder defaults to the three songs
  // above.
  explicit LoadedWith(const QList<std::pair<QString, QByteArray>>& files, ITunesDBBuilder b = threeSongs()) {
    h.iPod = std::make_unique<TemporaryiPod>(b.build());
    for (const auto& [name, bytes] : files) h.iPod->writeBesideFile(name, bytes);
    result = h.loadiPod(h.iPod->root());
  }
  // Index into the loaded song table; with the default builder only 0 to 2 exist.
  const TSingleSongInfo& song(int i) const { return h.state.iPodSongs[i]; }
  LoadHarness h;
  // Tests check result.ok before they read songs, since a failed load leaves the table empty.
  LoadResult result;
};

// Covers two tracks only, so on the three songs song 2 keeps its database values.
QList<PlayCountsEntry> twoEntries() {
  // First entry: 3 plays at the later time and rating 80, so song 0 becomes 4 + 3 = 7 plays. The
  // second is all zeros, which still sets a rating of 0 when the entry carries ratings.
  return {{.plays = 3, .lastPlayed = kMay2010, .rating = 80, .skips = 2}, {.plays = 0, .lastPlayed = 0, .rating = 0}};
}
}  // namespace

// The cases fall into three groups: the readers on byte fixtures, the merge and numbering rules on
// plain values, and whole loads on a temporary iPod through LoadHarness.
class TestSinceLastSync : public QObject {
  Q_OBJECT

 private slots:
  // A non-C default locale holds for the whole run; cleanupTestCase puts the C locale back so
  // nothing run after the tests inherits it.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
  void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

  void playCountsEntries_data();
  void playCountsEntries();
  void playCountsCoverTheTrackList();
  void playCountsDamage_data();
  void playCountsDamage();
  void onTheGoFile_data();
  void onTheGoFile();
  void plistTracks_data();
  void plistTracks();
  void plistDamage_data();
  void plistDamage();

  void mergeRules_data();
  void mergeRules();
  void onTheGoNumber_data();
  void onTheGoNumber();

  void loadMergesPlayCounts();
  void loadReadsThePlistWithoutPlayCounts();
  void loadPrefersPlayCountsToThePlist();
  void loadAddsOnTheGoPlaylists();
  void onTheGoContinuesAfterTheDatabase();
  void damagedFilesAreLeftOut_data();
  void damagedFilesAreLeftOut();
  void nothingOnTheiPodChanges();
};

// --- "Play Counts" -------------------------------------------------------------------------------

void TestSinceLastSync::playCountsEntries_data() {
  QTest::addColumn<quint32>("entryLength");
  QTest::addColumn<BesideByteOrder>("order");
  // Five entry lengths in two byte orders give ten rows, named by the length in hex without a
  // prefix, e.g. "1c byte-swapped".
  for (const quint32 length : {0x0cu, 0x10u, 0x14u, 0x1cu, 0x24u}) {
    for (const BesideByteOrder order : {BesideByteOrder::Little, BesideByteOrder::Swapped}) {
      const QByteArray row =
          QByteArray::number(length, 16) + (order == BesideByteOrder::Little ? " little-endian" : " byte-swapped");
      QTest::newRow(row.constData()) << length << order;
    }
  }
}

void TestSinceLastSync::playCountsEntries() {
  QFETCH(quint32, entryLength);
  QFETCH(BesideByteOrder, order);
  // The second argument of ReadPlayCounts is the track count; with 3 tracks both entries fit and
  // are kept.
  const QByteArray bytes = playCountsBytes({.entries = twoEntries(), .entryLength = entryLength, .order = order});
  const PlayCountsContent content = ReadPlayCounts(bytes, 3);
  QCOMPARE(content.status, BesideFileStatus::Read);
  QCOMPARE(content.entries.size(), 2);
  QCOMPARE(content.entries[0].plays, 3u);
  QCOMPARE(content.entries[0].lastPlayed, kMay2010);
  QCOMPARE(content.entries[1].plays, 0u);
  // Only entries of 0x10 bytes and more carry the current rating; a 0 there is a rating too.
  if (entryLength >= 0x10) {
    QCOMPARE(content.entries[0].rating, std::optional<quint8>(80));
    QCOMPARE(content.entries[1].rating, std::optional<quint8>(0));
  } else {
    // Shorter entries give no rating at all rather than 0, so a merge leaves the database's rating
    // as it was.
    QVERIFY(!content.entries[0].rating && !content.entries[1].rating);
  }
}

void TestSinceLastSync::playCountsCoverTheTrackList() {
  // Four entries with only plays set; the track count passed below decides how many are kept.
  const QByteArray four = playCountsBytes({.entries = {{.plays = 1}, {.plays = 2}, {.plays = 3}, {.plays = 4}}});
  // More entries than tracks: those beyond the track list are not kept.
  const PlayCountsContent longer = ReadPlayCounts(four, 2);
  QCOMPARE(longer.status, BesideFileStatus::Read);
  QCOMPARE(longer.entries.size(), 2);
  QCOMPARE(longer.entries[1].plays, 2u);
  // Fewer entries than tracks: they cover the first tracks.
  const PlayCountsContent shorter = ReadPlayCounts(four, 10);
  QCOMPARE(shorter.entries.size(), 4);
  QCOMPARE(shorter.entries[3].plays, 4u);
  // A track count of 0 keeps no entry at all.
  QCOMPARE(ReadPlayCounts(four, 0).entries.size(), 0);
  // A rating the iPod never writes counts as none.
  const QByteArray odd = playCountsBytes({.entries = {{.plays = 1, .rating = 101}}});
  QVERIFY(!ReadPlayCounts(odd, 1).entries[0].rating);
}

void TestSinceLastSync::playCountsDamage_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<BesideFileStatus>("status");
  const QByteArray good = playCountsBytes({.entries = twoEntries()});
  // A file shorter than a header counts as Empty, not Damaged; 0x5f bytes fall short, so the
  // header is longer than that. A header with no entries after it is still Read.
  QTest::newRow("empty file") << QByteArray() << BesideFileStatus::Empty;
  QTest::newRow("shorter than a header") << good.left(0x5f) << BesideFileStatus::Empty;
  QTest::newRow("header alone") << playCountsBytes({}) << BesideFileStatus::Read;
  // Any tag other than the expected one makes the file Damaged, whatever follows.
  QTest::newRow("other tag") << playCountsBytes({.entries = twoEntries(), .tag = "mhpo"}) << BesideFileStatus::Damaged;
  QTest::newRow("zeros") << QByteArray(0x200, '\0') << BesideFileStatus::Damaged;
  QTest::newRow("header too short") << playCountsBytes({.entries = twoEntries(), .headerLength = 0x5c})
                                    << BesideFileStatus::Damaged;
  // A stated header length far past the file's end must be refused before any entry is read.
  QTest::newRow("header past the end") << playCountsBytes(
                                              {.entries = twoEntries() + twoEntries(), .headerLength = 0x7fffffff})
                                       << BesideFileStatus::Damaged;
  QTest::newRow("entry too short") << playCountsBytes({.entries = twoEntries(), .entryLength = 8})
                                   << BesideFileStatus::Damaged;
  // An entry length of 0xffffffff must not wrap around when the reader multiplies or adds it.
  QTest::newRow("huge entry length") << playCountsBytes({.entries = twoEntries(), .entryLength = 0xffffffff})
                                     << BesideFileStatus::Damaged;
  QTest::newRow("one entry missing") << playCountsBytes({.entries = twoEntries(), .declaredCount = 3})
                                     << BesideFileStatus::Damaged;
  // The declared count decides how many entries are read; one or billions more than the bytes hold
  // are both Damaged.
  QTest::newRow("huge declared count") << playCountsBytes({.entries = twoEntries(), .declaredCount = 0xffffffff})
                                       << BesideFileStatus::Damaged;
  // In the swapped order the count is read in that order too; 0x40000000 entries cannot fit in
  // this small file.
  QTest::newRow("huge count, swapped") << playCountsBytes({.entries = twoEntries(),
                                                           .order = BesideByteOrder::Swapped,
                                                           .declaredCount = 0x40000000})
                                       << BesideFileStatus::Damaged;
  // One byte short of the last entry: a partly present entry makes the whole file Damaged rather
  // than dropping that entry.
  QTest::newRow("cut inside an entry") << good.left(good.size() - 1) << BesideFileStatus::Damaged;
}

void TestSinceLastSync::playCountsDamage() {
  QFETCH(QByteArray, bytes);
  QFETCH(BesideFileStatus, status);
  // With 1 << 20 tracks the track cap never trims entries, so only the status is judged.
  const PlayCountsContent content = ReadPlayCounts(bytes, 1 << 20);
  QCOMPARE(content.status, status);
  // Nothing half-read comes back from an Empty or Damaged file, so a load has nothing to merge
  // from it.
  if (status != BesideFileStatus::Read) QVERIFY(content.entries.isEmpty());
}

// --- On-The-Go playlist files ----------------------------------------------------------------------

void TestSinceLastSync::onTheGoFile_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<BesideFileStatus>("status");
  QTest::addColumn<QList<quint32>>("positions");
  // Positions may repeat, as 2 does here; the reader keeps them as they stand and in order.
  const QList<quint32> three = {2, 0, 2};
  QTest::newRow("little-endian") << onTheGoBytes({.positions = three}) << BesideFileStatus::Read << three;
  QTest::newRow("byte-swapped") << onTheGoBytes({.positions = three, .order = BesideByteOrder::Swapped})
                                << BesideFileStatus::Read << three;
  // Stated lengths longer than the minimum are honoured: the reader skips the extra header bytes
  // and steps 12 bytes per entry.
  QTest::newRow("longer header and entries")
      << onTheGoBytes({.positions = three, .headerLength = 0x40, .entryLength = 12}) << BesideFileStatus::Read << three;
  QTest::newRow("no members") << onTheGoBytes({}) << BesideFileStatus::Read << QList<quint32>();
  QTest::newRow("empty file") << QByteArray() << BesideFileStatus::Empty << QList<quint32>();
  QTest::newRow("other tag") << onTheGoBytes({.positions = three, .tag = "mhdp"}) << BesideFileStatus::Damaged
                             << QList<quint32>();
  QTest::newRow("header too short") << onTheGoBytes({.positions = three, .headerLength = 0x10})
                                    << BesideFileStatus::Damaged << QList<quint32>();
  QTest::newRow("entry too short") << onTheGoBytes({.positions = three, .entryLength = 2}) << BesideFileStatus::Damaged
                                   << QList<quint32>();
  // A count far beyond the bytes gives Damaged and an empty position list, not the positions that
  // are present.
  QTest::newRow("huge declared count") << onTheGoBytes({.positions = three, .declaredCount = 0xfffffff0})
                                       << BesideFileStatus::Damaged << QList<quint32>();
}

void TestSinceLastSync::onTheGoFile() {
  QFETCH(QByteArray, bytes);
  QFETCH(BesideFileStatus, status);
  QFETCH(QList<quint32>, positions);
  const OnTheGoContent content = ReadOnTheGo(bytes);
  QCOMPARE(content.status, status);
  // Positions come back only for a Read file; Empty and Damaged rows expect an empty list.
  QCOMPARE(content.positions, positions);
}

// --- "PlayCounts.plist" ----------------------------------------------------------------------------

void TestSinceLastSync::plistTracks_data() {
  QTest::addColumn<bool>("binary");
  QTest::newRow("XML") << false;
  QTest::newRow("binary") << true;
}

void TestSinceLastSync::plistTracks() {
  QFETCH(bool, binary);
  const QList<PlistTrack> tracks = {
      {.persistentId = 7, .playCount = 2, .playDate = kMay2010, .userRating = 80},
      // An id above the signed 64-bit range, and a rating of 0: unchanged.
      {.persistentId = 0xfedcba9876543210, .playCount = 1, .playDate = 0, .userRating = 0},
      // A dictionary naming no track is passed over.
      {.playCount = 5},
      // Values the iPod never writes count as not recorded.
      {.persistentId = 9, .playCount = -3, .playDate = -1, .userRating = 140},
  };
  // Both plist formats hold the same tracks and must read alike.
  const QByteArray bytes = binary ? playCountsBinaryPlist(tracks) : playCountsXmlPlist(tracks);
  QList<std::pair<quint64, RecordedPlays>> found;
  // The reader calls back once for each track dictionary that names an id, in array order, and
  // returns false only on damage, as plistDamage checks.
  QVERIFY(ReadPlayCountsPlist(bytes, [&found](quint64 id, const RecordedPlays& p) { found.append({id, p}); }));
  // Four dictionaries, one without an id, make three calls.
  QCOMPARE(found.size(), 3);
  QCOMPARE(found[0].first, quint64(7));
  QCOMPARE(found[0].second.plays, 2u);
  QCOMPARE(found[0].second.lastPlayed, kMay2010);
  QCOMPARE(found[0].second.rating, std::optional<quint8>(80));
  QCOMPARE(found[1].first, quint64(0xfedcba9876543210));
  QCOMPARE(found[1].second.plays, 1u);
  // In the plist a rating of 0 means none recorded, unlike "Play Counts", where a 0 is a rating.
  QVERIFY(!found[1].second.rating);
  QCOMPARE(found[2].first, quint64(9));
  // The negative count and date come back as 0, and the rating of 140 as none.
  QCOMPARE(found[2].second.plays, 0u);
  QCOMPARE(found[2].second.lastPlayed, 0u);
  QVERIFY(!found[2].second.rating);
}

void TestSinceLastSync::plistDamage_data() {
  QTest::addColumn<QByteArray>("bytes");
  const QList<PlistTrack> one = {{.persistentId = 7, .playCount = 2}};
  const QByteArray xml = playCountsXmlPlist(one);
  const QByteArray binary = playCountsBinaryPlist(one);
  // Each row must make ReadPlayCountsPlist return false; the rows cover both formats' structure,
  // cuts and out-of-range references.
  QTest::newRow("not a property list") << QByteArray("hello");
  QTest::newRow("XML cut short") << xml.left(xml.size() / 2);
  QTest::newRow("XML without tracks") << QByteArray("<?xml version=\"1.0\"?><plist><dict></dict></plist>");
  QTest::newRow("XML tracks not an array") << QByteArray("<plist><dict><key>tracks</key><dict></dict></dict></plist>");
  QTest::newRow("XML key without value") << QByteArray("<plist><dict><key>tracks</key></dict></plist>");
  QTest::newRow("XML value without key") << QByteArray("<plist><dict><integer>1</integer></dict></plist>");
  QTest::newRow("binary without trailer") << binary.left(binary.size() - 8);
  QTest::newRow("binary header alone") << QByteArray("bplist00");
  QByteArray offsetOut = binary;
  offsetOut[offsetOut.size() - 8] = char(0x7f);  // the offset table's position, past the end
  QTest::newRow("binary offset table outside") << offsetOut;
  QByteArray topOut = binary;
  topOut[topOut.size() - 16] = char(0x7f);  // the top object's index, beyond the objects
  QTest::newRow("binary top object outside") << topOut;
  QByteArray objectOut = binary;
  // The first entry of the offset table (4 bytes, big-endian) pointing past the objects.
  const qsizetype tableAt = qsizetype(quint8(binary[binary.size() - 2])) << 8 | quint8(binary[binary.size() - 1]);
  // A high byte of 0x7f makes the first offset at least 0x7f000000, far past this small file.
  objectOut[tableAt] = char(0x7f);
  QTest::newRow("binary object outside") << objectOut;
  // The same track dictionary listed twice in the tracks array.
  QByteArray twice = playCountsBinaryPlist({{.persistentId = 7}, {.persistentId = 8}});
  // In the binary plist format 0xa2 marks an array of two entries; here it is the tracks array,
  // found after the header.
  const qsizetype at = twice.indexOf(QByteArray("\xa2", 1));
  QVERIFY(at > 0);
  // Copying the first two-byte reference over the second makes both array entries name the same
  // dictionary.
  twice[at + 3] = twice[at + 1];
  twice[at + 4] = twice[at + 2];
  QTest::newRow("binary dictionary listed twice") << twice;
}

void TestSinceLastSync::plistDamage() {
  QFETCH(QByteArray, bytes);
  // The callback does nothing: only the return value matters here.
  QVERIFY(!ReadPlayCountsPlist(bytes, [](quint64, const RecordedPlays&) {}));
}

// --- the merge -------------------------------------------------------------------------------------

void TestSinceLastSync::mergeRules_data() {
  QTest::addColumn<qint32>("count");
  QTest::addColumn<quint32>("last");
  QTest::addColumn<int>("rating");
  QTest::addColumn<quint32>("plays");
  QTest::addColumn<quint32>("played");
  QTest::addColumn<int>("recordedRating");  // -1: none recorded
  QTest::addColumn<qint32>("wantCount");
  QTest::addColumn<quint32>("wantLast");
  QTest::addColumn<int>("wantRating");
  QTest::addColumn<bool>("changed");
  // Worked case: 4 plays plus 3 recorded gives 7, and the later recorded time replaces kJuly2008;
  // no recorded rating keeps 60.
  QTest::newRow("plays add up, later play counts")
      << 4 << kJuly2008 << 60 << 3u << kMay2010 << -1 << 7 << kMay2010 << 60 << true;
  QTest::newRow("first play") << 0 << 0u << 0 << 1u << kJuly2008 << -1 << 1 << kJuly2008 << 0 << true;
  // Plays still add up, 4 + 1 = 5, but an earlier recorded time does not replace the database's
  // later one.
  QTest::newRow("earlier time keeps the database's")
      << 4 << kMay2010 << 60 << 1u << kJuly2008 << -1 << 5 << kMay2010 << 60 << true;
  // Nothing recorded: the song stays the same and the merge reports no change.
  QTest::newRow("no time recorded") << 4 << kJuly2008 << 60 << 0u << 0u << -1 << 4 << kJuly2008 << 60 << false;
  QTest::newRow("rating recorded") << 4 << kJuly2008 << 60 << 0u << 0u << 100 << 4 << kJuly2008 << 100 << true;
  // A recorded 0 replaces 60: the rating was taken off on the iPod, not left unrecorded.
  QTest::newRow("rating taken off on the iPod") << 4 << 0u << 60 << 0u << 0u << 0 << 4 << 0u << 0 << true;
  // A recorded rating equal to the song's own counts as no change.
  QTest::newRow("same rating") << 4 << 0u << 60 << 0u << 0u << 60 << 4 << 0u << 60 << false;
  // 2147483000 + 4000000000 overflows qint32; the count stops at 2147483647 instead of wrapping.
  QTest::newRow("count stops at its largest")
      << 2147483000 << 0u << 0 << 4000000000u << 0u << -1 << 2147483647 << 0u << 0 << true;
}

void TestSinceLastSync::mergeRules() {
  QFETCH(qint32, count);
  QFETCH(quint32, last);
  QFETCH(int, rating);
  QFETCH(quint32, plays);
  QFETCH(quint32, played);
  QFETCH(int, recordedRating);
  // Renders the last-played text from a time; the song keeps both, and they must agree before and
  // after the merge.
  const FieldRenderer renderer;
  TSingleSongInfo song;
  song.PlayCount = count;
  song.LastPlayedTime = last;
  song.LastPlayed = renderer.LastPlayed(last);
  song.Rating = quint8(rating);
  // Fields are plays, time and rating in that order; the rating stays empty unless the row gives
  // one.
  RecordedPlays recorded{plays, played, {}};
  if (recordedRating >= 0) recorded.rating = quint8(recordedRating);
  // The return value tells whether any field of the song changed.
  QTEST(MergeRecordedPlays(song, recorded, renderer), "changed");
  QTEST(song.PlayCount, "wantCount");
  QTEST(song.LastPlayedTime, "wantLast");
  QCOMPARE(song.LastPlayed, renderer.LastPlayed(song.LastPlayedTime));
  QTEST(int(song.Rating), "wantRating");
}

void TestSinceLastSync::onTheGoNumber_data() {
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<qint64>("next");
  // With no On-The-Go names the numbering starts at 1.
  QTest::newRow("none") << QStringList{u"Mix"_qs} << qint64(1);
  // The highest number, 7, decides, not the last name or the count of names, so the next is 8.
  QTest::newRow("after the highest") << QStringList{u"On-The-Go 2"_qs, u"On-The-Go 7"_qs, u"On-The-Go 3"_qs}
                                     << qint64(8);
  // Only the exact capitalisation with a whole number of digits matches; a missing number,
  // letters, a trailing letter, lower case or a minus sign all fail to count.
  QTest::newRow("look-alikes do not count")
      << QStringList{u"On-The-Go"_qs, u"On-The-Go x"_qs, u"On-The-Go 4b"_qs, u"on-the-go 5"_qs, u"On-The-Go -6"_qs}
      << qint64(1);
  // A number too large to hold is passed over rather than wrapping, so the next follows "On-The-Go
  // 1".
  QTest::newRow("a number beyond counting")
      << QStringList{u"On-The-Go 99999999999999999999"_qs, u"On-The-Go 1"_qs} << qint64(2);
}

void TestSinceLastSync::onTheGoNumber() {
  QFETCH(QStringList, names);
  QFETCH(qint64, next);
  PlaylistTable playlists;
  playlists.append({u"On-The-Go 40"_qs, true, false, {}});  // the library's own name never counts
  for (const QString& name : names) playlists.append({name, false, false, {}});
  // The pattern's %d stands for the number both when existing names are matched and when the next
  // is chosen.
  QCOMPARE(NextOnTheGoNumber(playlists, QStringLiteral("On-The-Go %d")), next);
}

// --- the load --------------------------------------------------------------------------------------

void TestSinceLastSync::loadMergesPlayCounts() {
  // Both byte orders must give the same merged library.
  for (const BesideByteOrder order : {BesideByteOrder::Little, BesideByteOrder::Swapped}) {
    const LoadedWith l({{u"Play Counts"_qs, playCountsBytes({.entries = twoEntries(), .order = order})}});
    QVERIFY(l.result.ok);
    const FieldRenderer renderer;
    // Song 0: 4 + 3 = 7 plays, the later time and rating 80 from the first entry.
    QCOMPARE(l.song(0).PlayCount, 7);
    QCOMPARE(l.song(0).LastPlayedTime, kMay2010);
    QCOMPARE(l.song(0).LastPlayed, renderer.LastPlayed(kMay2010));
    QCOMPARE(l.song(0).Rating, quint8(80));
    // An entry without plays still carries the current rating.
    QCOMPARE(l.song(1).PlayCount, 0);
    // The zero entry gives song 1 rating 0 in place of 20, while its count and its empty
    // last-played text stay.
    QCOMPARE(l.song(1).Rating, quint8(0));
    QVERIFY(l.song(1).LastPlayed.isEmpty());
    // The file covers the first two tracks only.
    QCOMPARE(l.song(2).PlayCount, 9);
    QCOMPARE(l.song(2).Rating, quint8(100));
    // The log counts the two entries merged, not the three songs.
    QCOMPARE(l.h.readerLines(),
             QStringList{u"Plays and ratings recorded on the iPod since its last sync are shown for 2 songs."_qs});
  }
}

void TestSinceLastSync::loadReadsThePlistWithoutPlayCounts() {
  // Id 7 reaches song 2 and 0xfedcba9876543210 song 1; 12345 names no song and is passed over.
  const QList<PlistTrack> tracks = {{.persistentId = 7, .playCount = 2, .playDate = kJuly2008, .userRating = 40},
                                    {.persistentId = 0xfedcba9876543210, .playCount = 5, .playDate = kMay2010},
                                    {.persistentId = 12345, .playCount = 8}};
  for (const bool binary : {false, true}) {
    // A "Play Counts" too short to carry anything, as a disk check leaves it, stands for none.
    const LoadedWith l({{u"Play Counts"_qs, QByteArray()},
                        {u"PlayCounts.plist"_qs, binary ? playCountsBinaryPlist(tracks) : playCountsXmlPlist(tracks)}});
    QVERIFY(l.result.ok);
    // Song 0 has no plist entry for its id and keeps its database values.
    QCOMPARE(l.song(0).PlayCount, 4);
    QCOMPARE(l.song(0).Rating, quint8(60));
    // 0 + 5 = 5 plays and the recorded time; no rating recorded, so 20 stays.
    QCOMPARE(l.song(1).PlayCount, 5);
    QCOMPARE(l.song(1).LastPlayedTime, kMay2010);
    QCOMPARE(l.song(1).Rating, quint8(20));
    // The later of the two times; the rating recorded.
    QCOMPARE(l.song(2).PlayCount, 11);
    QCOMPARE(l.song(2).LastPlayedTime, kMay2010);
    QCOMPARE(l.song(2).Rating, quint8(40));
  }
}

void TestSinceLastSync::loadPrefersPlayCountsToThePlist() {
  const LoadedWith l({{u"Play Counts"_qs, playCountsBytes({.entries = {{.plays = 1}}})},
                      {u"PlayCounts.plist"_qs, playCountsXmlPlist({{.persistentId = 7, .playCount = 50}})}});
  QVERIFY(l.result.ok);
  // 4 + 1 = 5 from "Play Counts"; the plist's 50 plays for id 7 are not added anywhere.
  QCOMPARE(l.song(0).PlayCount, 5);
  // Song 2 keeps 9: once "Play Counts" is read, the plist is not read at all.
  QCOMPARE(l.song(2).PlayCount, 9);
}

void TestSinceLastSync::loadAddsOnTheGoPlaylists() {
  const LoadedWith l({{u"OTGPlaylistInfo"_qs, onTheGoBytes({.positions = {2, 0, 5}})},
                      {u"OTGPlaylistInfo_1"_qs, onTheGoBytes({})},
                      {u"OTGPlaylistInfo_2"_qs, onTheGoBytes({.positions = {1}, .order = BesideByteOrder::Swapped})},
                      // Not read: the files are numbered without a gap.
                      {u"OTGPlaylistInfo_4"_qs, onTheGoBytes({.positions = {0}})}});
  QVERIFY(l.result.ok);
  const PlaylistTable& p = l.h.state.iPodPlaylists;
  // Library, Mix and two On-The-Go lists: the empty file adds none, and OTGPlaylistInfo_4 is not
  // reached because OTGPlaylistInfo_3 does not exist.
  QCOMPARE(p.size(), 4);
  QVERIFY(p[0].IsMaster);
  QCOMPARE(p[1].Name, u"Mix"_qs);
  QCOMPARE(p[2].Name, u"On-The-Go 1"_qs);
  QVERIFY(!p[2].IsMaster && !p[2].ToCopy);
  // Position 5 lies beyond the three songs and is left out, leaving positions 2 and 0.
  QCOMPARE(p[2].Items.size(), 2);
  QCOMPARE(p[2].Items[0].SongIndex, 2);
  QCOMPARE(p[2].Items[0].TrackID, 12);
  // Positions are indexes into the song table; each item also takes that song's track id, 12 and
  // 10 here.
  QCOMPARE(p[2].Items[1].SongIndex, 0);
  QCOMPARE(p[2].Items[1].TrackID, 10);
  // The empty list of OTGPlaylistInfo_1 is not shown and takes no number.
  QCOMPARE(p[3].Name, u"On-The-Go 2"_qs);
  QCOMPARE(p[3].Items.size(), 1);
  // Position 1 read from the byte-swapped file gives song index 1.
  QCOMPARE(p[3].Items[0].SongIndex, 1);
  const QString file = QDir::toNativeSeparators(l.h.iPod->besideFilePath(u"OTGPlaylistInfo"_qs));
  // The log names the file by its native path and counts the one position left out.
  QCOMPARE(
      l.h.readerLines(),
      QStringList{u"1 songs of the On-The-Go playlist %1 are not in the iPod database and are left out."_qs.arg(file)});
}

void TestSinceLastSync::onTheGoContinuesAfterTheDatabase() {
  // iTunes kept two On-The-Go playlists of earlier syncs in this database.
  LoadHarness h;
  // 1172 tracks, so 1171 is the last valid position.
  h.iPod = std::make_unique<TemporaryiPod>(fixtureBytes(QStringLiteral("itunesdb/classic-1172-tracks.itunesdb")));
  h.iPod->writeBesideFile(u"OTGPlaylistInfo"_qs, onTheGoBytes({.positions = {1171, 0}}));
  h.iPod->writeBesideFile(u"OTGPlaylistInfo_1"_qs, onTheGoBytes({.positions = {825}}));
  QVERIFY(h.loadiPod(h.iPod->root()).ok);
  const PlaylistTable& p = h.state.iPodPlaylists;
  QCOMPARE(p.size(), 6);
  // The highest On-The-Go number already in the database is 2, so the two files' lists become 3
  // and 4.
  QCOMPARE(p[3].Name, u"On-The-Go 2"_qs);
  QCOMPARE(p[4].Name, u"On-The-Go 3"_qs);
  QCOMPARE(p[4].Items.size(), 2);
  QCOMPARE(p[4].Items[0].SongIndex, 1171);
  QCOMPARE(p[4].Items[0].TrackID, h.state.iPodSongs[1171].TrackID);
  QCOMPARE(p[5].Name, u"On-The-Go 4"_qs);
  // Position 825 resolves to track id 2511: items take the song's id, not the position.
  QCOMPARE(p[5].Items[0].TrackID, 2511);
}

void TestSinceLastSync::damagedFilesAreLeftOut_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("line");
  // One message serves both "Play Counts" and the plist, since either failing loses the same plays
  // and ratings.
  const QString counts =
      u"%1 is damaged or cannot be read: the plays and ratings recorded on the iPod since its last "
      u"sync are not shown."_qs;
  const QString onTheGo = u"%1 is damaged or cannot be read: its On-The-Go playlist is not shown."_qs;
  QTest::newRow("Play Counts, huge count")
      << u"Play Counts"_qs << playCountsBytes({.entries = twoEntries(), .declaredCount = 0xfffffff0}) << counts;
  // Bytes long enough for a header but with the wrong tag count as damaged, not empty.
  QTest::newRow("Play Counts, bad header") << u"Play Counts"_qs << QByteArray(0x100, 'x') << counts;
  QTest::newRow("plist cut short") << u"PlayCounts.plist"_qs
                                   << playCountsXmlPlist({{.persistentId = 7, .playCount = 2}}).left(300) << counts;
  // Cutting three bytes breaks the trailer that the binary reader starts from.
  QTest::newRow("binary plist, bad trailer")
      << u"PlayCounts.plist"_qs << playCountsBinaryPlist({{.persistentId = 7, .playCount = 2}}).chopped(3) << counts;
  // A header length of 4 is too short to hold the header's fields.
  QTest::newRow("On-The-Go, bad header") << u"OTGPlaylistInfo"_qs << onTheGoBytes({.positions = {1}, .headerLength = 4})
                                         << onTheGo;
}

void TestSinceLastSync::damagedFilesAreLeftOut() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, line);
  const LoadedWith l({{name, bytes}});
  // A damaged file beside the database never fails the load; it only adds one log line.
  QVERIFY(l.result.ok);
  QCOMPARE(l.h.readerLines(), QStringList{line.arg(QDir::toNativeSeparators(l.h.iPod->besideFilePath(name)))});
  // The library is the database's, as if the file were not there.
  const LoadedWith plain({});
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(l.song(i).PlayCount, plain.song(i).PlayCount);
    QCOMPARE(l.song(i).Rating, plain.song(i).Rating);
    QCOMPARE(l.song(i).LastPlayed, plain.song(i).LastPlayed);
  }
  // A damaged On-The-Go file adds no playlist.
  QCOMPARE(l.h.state.iPodPlaylists.size(), plain.h.state.iPodPlaylists.size());
}

void TestSinceLastSync::nothingOnTheiPodChanges() {
  // All three kinds of files are present, so every reader has a chance to touch the iPod.
  const QList<std::pair<QString, QByteArray>> files = {
      {u"Play Counts"_qs, playCountsBytes({.entries = twoEntries()})},
      {u"PlayCounts.plist"_qs, playCountsXmlPlist({{.persistentId = 7, .playCount = 2}})},
      {u"OTGPlaylistInfo"_qs, onTheGoBytes({.positions = {0, 1}})},
      {u"OTGPlaylistInfo_1"_qs, onTheGoBytes({.positions = {9}})}};
  ITunesDBBuilder b = threeSongs();
  TemporaryiPod iPod(b.build());
  for (const auto& [name, bytes] : files) QVERIFY(iPod.writeBesideFile(name, bytes));
  // Records each path with its modification time and full contents in hex, so any rename, rewrite
  // or touch shows up.
  const auto snapshot = [&iPod] {
    QStringList entries;
    // Hidden entries and all subdirectories are included, so no file on the iPod escapes the
    // comparison.
    QDirIterator it(iPod.root(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo info = it.nextFileInfo();
      QFile file(info.filePath());
      // Directories and unreadable entries get empty contents and are compared by path and time
      // only.
      const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
      entries << info.filePath() + QLatin1Char(' ') + info.lastModified().toString(Qt::ISODateWithMs) +
                     QLatin1Char(' ') + QString::fromLatin1(bytes.toHex());
    }
    // Sorting makes the result independent of the order the directory walk returns entries in.
    entries.sort();
    return entries;
  };
  const QStringList before = snapshot();
  LoadHarness h;
  QVERIFY(h.loadiPod(iPod.root()).ok);
  // The second On-The-Go list names no song of the database and is not shown.
  QCOMPARE(h.state.iPodPlaylists.size(), 3);
  // 4 + 3 = 7 comes from "Play Counts"; the plist, also present, is left unread.
  QCOMPARE(h.state.iPodSongs[0].PlayCount, 7);
  // A second load must also succeed; after both loads the tree must still match the first snapshot
  // in names, times and bytes.
  QVERIFY(h.loadiPod(iPod.root()).ok);
  QCOMPARE(snapshot(), before);
}

// Generates main to run the tests without a GUI application; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestSinceLastSync)
#include "tst_sincelastsync.moc"

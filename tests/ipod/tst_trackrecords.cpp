// The track reader on built databases: fields, data objects, declared counts against the records
// held, and damaged records.

#include <QLocale>
#include <QTest>

#include "support/itunesdbbuilder.h"
#include "support/loadharness.h"

namespace {
// Builds a track with only an id, a title and a location under F00 named after the id. For
// example, id 2 gives ":iPod_Control:Music:F00:T2.mp3", so tests that count records get distinct,
// valid files.
TrackSpec plainTrack(qint32 id, const QString& title) {
  return {.id = id, .title = title, .location = QStringLiteral(":iPod_Control:Music:F00:T%1.mp3").arg(id)};
}

// The string bytes of a data object exactly as given, with the stated length their size.
QByteArray rawStringObject(qint32 type, const QByteArray& stringBytes) {
  // The 16-byte header is zero apart from the value 1 at offset 0 and the byte count at offset 4.
  // The string bytes follow it unchanged, so odd or malformed UTF-16 reaches the reader exactly as
  // written.
  QByteArray header(16, '\0');
  ITunesDBBuilder::putInt32(header, 0, 1);
  ITunesDBBuilder::putInt32(header, 4, static_cast<qint32>(stringBytes.size()));
  return ITunesDBBuilder::rawObject(type, header + stringBytes);
}

// Collects the titles in table order, so a song left empty shows as "" at its own place and one
// comparison checks both count and position.
QStringList titles(const SongTable& songs) {
  QStringList out;
  for (const TSingleSongInfo& s : songs) out << s.Title;
  return out;
}
}  // namespace

class TestTrackRecords : public QObject {
  Q_OBJECT

 private slots:
  // Dates, sizes and lengths are rendered through the default locale, so expected texts such as
  // "7/27/2008 10:40:00 AM" hold only under en_US. cleanupTestCase puts the C locale back for
  // whatever runs afterwards.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

  void everyFieldOfATrack();
  void strings_data();
  void strings();
  void podcastAndUnknownObjectsChangeNothing();
  void locations_data();
  void locations();

  void declaredAgainstHeld_data();
  void declaredAgainstHeld();
  void undeclaredTracksAreBoundedByTheFile();
  void damageIsLoggedUpToALimit();

  void damagedTrack_data();
  void damagedTrack();
  void damagedObject_data();
  void damagedObject();
  void truncatedFile_data();
  void truncatedFile();
};

// Worked numbers: 8493465 bytes / 1048576 is 8.0999…, shown with two decimals as "8.10". 298000 ms
// is 298 s, that is 4 minutes 58 seconds, "4:58". FileName is the part after the last colon, and
// iPodFile turns the colons into slashes below the harness's iPod root.
void TestTrackRecords::everyFieldOfATrack() {
  ITunesDBBuilder b;
  b.addTrack({.id = 5,
              .title = u"Drift",
              .artist = u"Glasswing",
              .album = u"Lanterns",
              .genre = u"Rock",
              .comment = u"A comment",
              .composer = u"Someone",
              .location = u":iPod_Control:Music:F00:ABCD.mp3",
              .sizeBytes = 8493465,
              .lengthMs = 298000,
              .rating = 60,
              .playCount = 3,
              .lastPlayed = 3300000000u,
              .trackNr = 5,
              .year = 1999,
              .bitrate = 225,
              .cdNr = -1});
  LoadHarness h;
  QVERIFY(h.loadBytes(b.build()).ok);
  QCOMPARE(h.state.iPodSongs.size(), 1);
  const TSingleSongInfo& s = h.state.iPodSongs[0];
  QCOMPARE(s.TrackID, 5);
  QCOMPARE(s.Title, QStringLiteral("Drift"));
  QCOMPARE(s.Artist, QStringLiteral("Glasswing"));
  QCOMPARE(s.Album, QStringLiteral("Lanterns"));
  QCOMPARE(s.Genre, QStringLiteral("Rock"));
  QCOMPARE(s.Comment, QStringLiteral("A comment"));
  QCOMPARE(s.Composer, QStringLiteral("Someone"));
  QCOMPARE(s.FileName, QStringLiteral("ABCD.mp3"));
  QCOMPARE(s.iPodFile, h.iPod->root() + QStringLiteral("/iPod_Control/Music/F00/ABCD.mp3"));
  QCOMPARE(s.Size, qint64(8493465));
  QCOMPARE(s.SizeMB, QStringLiteral("8.10"));
  QCOMPARE(s.Length, QStringLiteral("4:58"));
  QCOMPARE(s.Rating, quint8(60));
  QCOMPARE(s.PlayCount, 3);
  QCOMPARE(s.LastPlayed, QStringLiteral("7/27/2008 10:40:00 AM"));
  QCOMPARE(s.TrackNr, QStringLiteral("5"));
  QCOMPARE(s.Year, QStringLiteral("1999"));
  QCOMPARE(s.Bitrate, QStringLiteral("225"));
  QCOMPARE(s.CDNr, QStringLiteral("-1"));
}

// Each row gives one title object as it lies in the file, and the title the reader should make of
// it. The stated length counts bytes of UTF-16LE. So 7 bytes hold three whole code units and the
// odd byte is dropped, and 1 byte holds none. "A\0\0\0B\0\0\0" holds A, 0, B, 0, of which the
// zeros are left out.
void TestTrackRecords::strings_data() {
  QTest::addColumn<QByteArray>("object");
  QTest::addColumn<QString>("title");
  QTest::newRow("empty") << ITunesDBBuilder::stringObject(1, QString()) << QString();
  QTest::newRow("odd length 7 gives three characters") << rawStringObject(1, QByteArray("S\0o\0n\0g", 7)) << "Son";
  QTest::newRow("length 1") << rawStringObject(1, QByteArray("S", 1)) << QString();
  QTest::newRow("zero code units are dropped") << rawStringObject(1, QByteArray("A\0\0\0B\0\0\0", 8)) << "AB";
  QTest::newRow("surrogate pair kept") << ITunesDBBuilder::stringObject(1, QStringLiteral("G \U0001D11E"))
                                       << QStringLiteral("G \U0001D11E");
  // The first two bytes form the high surrogate 0xd834 with no low surrogate after it; the reader
  // passes it through next to the 'x'.
  QTest::newRow("lone surrogate kept") << rawStringObject(1, QByteArray("\x34\xd8x\0", 4))
                                       << QString(QChar(0xd834)) + QLatin1Char('x');
  // The text is the object's last L bytes, wherever its header says it starts.
  QTest::newRow("stated length shorter than the text")
      << ITunesDBBuilder::stringObject(1, QStringLiteral("Long title"), 10) << "title";
  // A negative stated length yields an empty title rather than a failed load.
  QTest::newRow("negative stated length") << ITunesDBBuilder::stringObject(1, QStringLiteral("Title"), -4) << QString();
}

// Besides the title, the album of the same track and an empty reader log show that none of these
// rows counts as damage or disturbs the track's other objects.
void TestTrackRecords::strings() {
  QFETCH(QByteArray, object);
  ITunesDBBuilder b;
  b.addTrack({.id = 1, .album = u"Album", .extraObjects = {object}});
  LoadHarness h;
  QVERIFY(h.loadBytes(b.build()).ok);
  QTEST(h.state.iPodSongs[0].Title, "title");
  QCOMPARE(h.state.iPodSongs[0].Album, QStringLiteral("Album"));
  QCOMPARE(h.readerLines(), QStringList());
}

// Loads the same track twice: once plain, and once with URL objects of types 15 and 16 and string
// objects of types 6 and 100. Every text field must come out the same. iPodFile is compared after
// each harness's own root is cut off, since the roots differ.
void TestTrackRecords::podcastAndUnknownObjectsChangeNothing() {
  const TrackSpec plain{.id = 9, .title = u"Episode", .artist = u"Host", .location = u":iPod_Control:Music:F02:E.mp3"};
  TrackSpec withObjects = plain;
  // Podcast addresses carry no string header; what would be its length field is part of the URL.
  withObjects.extraObjects = {ITunesDBBuilder::urlObject(15, "http://example.org/episode.mp3"),
                              ITunesDBBuilder::urlObject(16, "http://example.org/feed.xml"),
                              ITunesDBBuilder::stringObject(6, QStringLiteral("file kind")),
                              ITunesDBBuilder::stringObject(100, QStringLiteral("unknown")),
                              // Objects of kinds not kept are not decoded, whatever length they state.
                              ITunesDBBuilder::stringObject(100, QStringLiteral("unknown"), 0x7fffffff),
                              ITunesDBBuilder::urlObject(15, QByteArray(2, 'x'))};
  LoadHarness a;
  LoadHarness b;
  ITunesDBBuilder plainDb;
  plainDb.addTrack(plain);
  ITunesDBBuilder objectsDb;
  objectsDb.addTrack(withObjects);
  QVERIFY(a.loadBytes(plainDb.build()).ok);
  QVERIFY(b.loadBytes(objectsDb.build()).ok);
  QCOMPARE(b.readerLines(), QStringList());
  const TSingleSongInfo& x = a.state.iPodSongs[0];
  const TSingleSongInfo& y = b.state.iPodSongs[0];
  QCOMPARE(y.Title, x.Title);
  QCOMPARE(y.Artist, x.Artist);
  QCOMPARE(y.Album, x.Album);
  QCOMPARE(y.Genre, x.Genre);
  QCOMPARE(y.Comment, x.Comment);
  QCOMPARE(y.Composer, x.Composer);
  QCOMPARE(y.FileName, x.FileName);
  QCOMPARE(y.iPodFile.mid(b.iPod->root().size()), x.iPodFile.mid(a.iPod->root().size()));
}

// FileName is what follows the last colon or backslash. relativeFile is the location with colons
// and backslashes turned into slashes. It is empty wherever a ".." step appears as a folder, in
// which case the song has no file on the iPod. "..mp3" is a name, not a step.
void TestTrackRecords::locations_data() {
  QTest::addColumn<QString>("location");
  QTest::addColumn<QString>("fileName");
  QTest::addColumn<QString>("relativeFile");  // below the iPod root; empty: no file on the iPod
  QTest::newRow("usual") << ":iPod_Control:Music:F00:ABCD.mp3"
                         << "ABCD.mp3"
                         << "/iPod_Control/Music/F00/ABCD.mp3";
  QTest::newRow("no colon") << "ABCD.mp3"
                            << "ABCD.mp3"
                            << "/ABCD.mp3";
  // A backslash separates folders as the file name already takes it to.
  QTest::newRow("backslash after the last colon") << ":iPod_Control:Music:F00\\ABCD.mp3"
                                                  << "ABCD.mp3"
                                                  << "/iPod_Control/Music/F00/ABCD.mp3";
  QTest::newRow("parent step") << ":iPod_Control:Music:..:..:..:etc:passwd"
                               << "passwd"
                               << "";
  QTest::newRow("parent step last") << ":iPod_Control:.."
                                    << ".."
                                    << "";
  // The slash is no separator for FileName, so the name keeps the whole tail, yet the ".." steps
  // inside it still leave the song without an iPod file.
  QTest::newRow("parent step behind a slash") << ":iPod_Control:Music:F00/../../x.mp3"
                                              << "F00/../../x.mp3"
                                              << "";
  QTest::newRow("dots in a name are fine") << ":iPod_Control:Music:F00:..mp3"
                                           << "..mp3"
                                           << "/iPod_Control/Music/F00/..mp3";
}

// An empty relativeFile means iPodFile must be an empty string; otherwise it is the harness root
// with relativeFile appended.
void TestTrackRecords::locations() {
  QFETCH(QString, location);
  QFETCH(QString, relativeFile);
  ITunesDBBuilder b;
  b.addTrack({.id = 1, .location = location});
  LoadHarness h;
  QVERIFY(h.loadBytes(b.build()).ok);
  const TSingleSongInfo& s = h.state.iPodSongs[0];
  QTEST(s.FileName, "fileName");
  QCOMPARE(s.iPodFile, relativeFile.isEmpty() ? QString() : h.iPod->root() + relativeFile);
}

// Rows set the count the list header declares against the tracks actually written. A count above
// the held tracks leaves trailing songs empty and still loads, unless no track is held at all,
// where 2 declared fails. A count of 0 reads every record found. A smaller nonzero count stops
// after it, e.g. 1 of 3 gives only T1.
void TestTrackRecords::declaredAgainstHeld_data() {
  QTest::addColumn<int>("declared");
  QTest::addColumn<int>("held");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QStringList>("titles");
  QTest::newRow("as many as held") << 2 << 2 << true << QStringList{"T1", "T2"};
  QTest::newRow("3 declared, 2 held: third stays empty") << 3 << 2 << true << QStringList{"T1", "T2", ""};
  QTest::newRow("0 declared, 3 held: all read") << 0 << 3 << true << QStringList{"T1", "T2", "T3"};
  QTest::newRow("0 declared, none held") << 0 << 0 << true << QStringList{};
  QTest::newRow("2 declared, none held") << 2 << 0 << false << QStringList{"", ""};
  QTest::newRow("1 declared, 3 held: later ones not read") << 1 << 3 << true << QStringList{"T1"};
}

void TestTrackRecords::declaredAgainstHeld() {
  QFETCH(int, declared);
  QFETCH(int, held);
  QFETCH(bool, ok);
  ITunesDBBuilder b;
  for (int i = 1; i <= held; ++i) b.addTrack(plainTrack(i, QStringLiteral("T%1").arg(i)));
  // Overrides the count build would otherwise write from the tracks added.
  b.setDeclaredTrackCount(declared);
  LoadHarness h;
  QCOMPARE(h.loadBytes(b.build()).ok, ok);
  QTEST(titles(h.state.iPodSongs), "titles");
  // A trailing placeholder song has TrackID 0, no size text and no iPod file.
  if (declared > held && ok) {
    const TSingleSongInfo& empty = h.state.iPodSongs.last();
    QCOMPARE(empty.TrackID, 0);
    QCOMPARE(empty.SizeMB, QString());
    QCOMPARE(empty.iPodFile, QString());
  }
  if (ok) {
    // The master playlist lists every track; the library stands for all songs.
    QVERIFY(h.state.iPodPlaylists[0].IsMaster);
    // A count that differs from the records held is not logged as damage.
    QCOMPARE(h.readerLines(), QStringList());
  }
}

void TestTrackRecords::undeclaredTracksAreBoundedByTheFile() {
  // A list declaring no tracks, followed by 12-byte track records: each song needs at least the 96
  // bytes its fields take, so the file cannot hold more songs than that, and a table of one song
  // per 12 bytes would take dozens of times the file's size.
  const QByteArray db = craftedDatabase(CraftedDamage::TinyTracks, 16 * 1024);
  // Worked example: in a 16384-byte file with "mhlt" at offset 244, (16384 - 244) / 96 = 168 songs
  // are expected, rounded down.
  const qint64 list = db.indexOf("mhlt");
  LoadHarness h;
  QVERIFY(!h.loadBytes(db).ok);
  QCOMPARE(h.state.iPodSongs.size(), (db.size() - list) / 96);
  // The load stops with the too-many-records line, followed by the general load error.
  QCOMPARE(h.readerLines(),
           QStringList({"More track records found than the database can hold.", "Error while loading iPod database."}));
}

void TestTrackRecords::damageIsLoggedUpToALimit() {
  // One track whose data objects, 12 bytes apart, all state length 0: a log line for each would
  // write hundreds of thousands of lines for a few megabytes.
  const QByteArray db = craftedDatabase(CraftedDamage::DamagedObjects, 16 * 1024);
  LoadHarness h;
  // The load fails, yet the single track's title is still read as "Song".
  QVERIFY(!h.loadBytes(db).ok);
  QCOMPARE(h.state.iPodSongs.size(), 1);
  QCOMPARE(h.state.iPodSongs[0].Title, QStringLiteral("Song"));
  // Exactly 100 object-error lines are written. One line then says later damage goes unlogged, and
  // the general error closes the log.
  const QStringList expected =
      QStringList(100, QStringLiteral("Error in mhod-header found.")) +
      QStringList{"Further damaged records are not logged.", "Error while loading iPod database."};
  QCOMPARE(h.readerLines(), expected);
}

// Each row patches one 32-bit field of one of three built track records: offset 4 is the header
// length and offset 8 the total length, as the row names say. Damage in the first or middle track
// leaves an empty song at its place while the others are read. Damage in the last track makes the
// load fail, still with three songs.
void TestTrackRecords::damagedTrack_data() {
  QTest::addColumn<int>("damaged");  // index of the damaged track among three
  QTest::addColumn<int>("field");    // offset in the track record
  QTest::addColumn<qint32>("value");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QStringList>("titles");

  const QStringList middleLost{"T1", "", "T3"};
  QTest::newRow("total length 0, middle") << 1 << 8 << 0 << true << middleLost;
  QTest::newRow("total length negative, middle") << 1 << 8 << -0x184 << true << middleLost;
  QTest::newRow("total length past the end, middle") << 1 << 8 << 0x7fffffff << true << middleLost;
  QTest::newRow("header length 0, middle") << 1 << 4 << 0 << true << middleLost;
  // -0x7fffffff - 1 is the smallest qint32, written this way since 0x80000000 does not fit a
  // signed literal of that type.
  QTest::newRow("header length negative, middle") << 1 << 4 << -0x7fffffff - 1 << true << middleLost;
  QTest::newRow("total length 0, last") << 2 << 8 << 0 << false << QStringList{"T1", "T2", ""};
  QTest::newRow("header length 0, first") << 0 << 4 << 0 << true << QStringList{"", "T2", "T3"};
  // Shorter than its header: the objects behind the header are not the track's any more.
  QTest::newRow("total shorter than header") << 1 << 8 << 0x20 << true << middleLost;
}

void TestTrackRecords::damagedTrack() {
  QFETCH(int, damaged);
  QFETCH(int, field);
  QFETCH(qint32, value);
  QFETCH(bool, ok);
  ITunesDBBuilder b;
  for (int i = 1; i <= 3; ++i) b.addTrack(plainTrack(i, QStringLiteral("T%1").arg(i)));
  QByteArray db = b.build();
  // layout().tracks holds each track record's byte offset in the built file; adding field reaches
  // the patched value.
  ITunesDBBuilder::putInt32(db, b.layout().tracks[damaged] + field, value);
  LoadHarness h;
  const LoadResult result = h.loadBytes(db);
  QCOMPARE(result.ok, ok);
  QTEST(titles(h.state.iPodSongs), "titles");
  const QStringList lines = h.readerLines();
  // A total length of 0x20 is the one row where nothing is logged.
  if (field == 8 && value == 0x20) {
    QCOMPARE(lines, QStringList());  // not damage, just a track without objects
    return;
  }
  // Exactly one track-error line is logged, and it comes first. The general error line ends the
  // log only when the load fails.
  QCOMPARE(lines.first(), QStringLiteral("Error in mhit-header found."));
  QCOMPARE(lines.count(QStringLiteral("Error in mhit-header found.")), 1);
  if (!ok) QCOMPARE(lines.last(), QStringLiteral("Error while loading iPod database."));
}

// In each row the damaged object is placed ahead of the track's title object, so reading T1 and T2
// shows that the objects after it are still read. In the last row, "Album" takes 10 bytes of
// UTF-16 but 51 are stated.
void TestTrackRecords::damagedObject_data() {
  QTest::addColumn<int>("track");  // which of two tracks carries the damaged object
  QTest::addColumn<QByteArray>("object");
  QTest::addColumn<bool>("ok");
  // A damaged object is skipped; the objects after it in the same track are still read.
  QTest::newRow("length 0 in the first track") << 0 << ITunesDBBuilder::rawObject(1, {}, {.total = 0}) << true;
  QTest::newRow("negative length in the first track")
      << 0 << ITunesDBBuilder::rawObject(1, {}, {.total = -100}) << true;
  QTest::newRow("length past the end in the first track")
      << 0 << ITunesDBBuilder::rawObject(1, {}, {.total = 0x7fffffff}) << true;
  QTest::newRow("negative header and length")
      << 0 << ITunesDBBuilder::rawObject(1, {}, {.header = -1, .total = -1}) << true;
  QTest::newRow("length 0 in the last track") << 1 << ITunesDBBuilder::rawObject(4, {}, {.total = 0}) << false;
  // Its text would start before the object, in the records ahead of it.
  QTest::newRow("string longer than its object")
      << 0 << ITunesDBBuilder::stringObject(3, QStringLiteral("Album"), 51) << true;
}

void TestTrackRecords::damagedObject() {
  QFETCH(int, track);
  QFETCH(QByteArray, object);
  QFETCH(bool, ok);
  ITunesDBBuilder b;
  for (int i = 0; i < 2; ++i) {
    // Both tracks carry artist "Artist" and id i + 1. Only the chosen track gets the damaged
    // object, and the title object is appended after it in either case.
    TrackSpec t{.id = i + 1, .artist = u"Artist"};
    if (i == track) t.extraObjects = {object};
    t.extraObjects.append(ITunesDBBuilder::stringObject(1, QStringLiteral("T%1").arg(i + 1)));
    b.addTrack(t);
  }
  LoadHarness h;
  QCOMPARE(h.loadBytes(b.build()).ok, ok);
  QCOMPARE(titles(h.state.iPodSongs), QStringList({"T1", "T2"}));
  QCOMPARE(h.state.iPodSongs[track].Artist, QStringLiteral("Artist"));
  QCOMPARE(h.state.iPodSongs[track].TrackID, track + 1);
  // One object-error line is expected in every row, plus the general error when the damage sits in
  // the last track.
  QStringList expected{QStringLiteral("Error in mhod-header found.")};
  if (!ok) expected << QStringLiteral("Error while loading iPod database.");
  QCOMPARE(h.readerLines(), expected);
}

void TestTrackRecords::truncatedFile_data() {
  QTest::addColumn<bool>("inPlaylists");  // cut inside the playlist data set rather than the track one
  QTest::addColumn<int>("cut");           // bytes kept behind the start of the last track or playlist
  // cut counts bytes kept after the start of the last record: 40 and 90 fall inside the header and
  // fields, 0x184 just behind the fields, as the row names say.
  QTest::newRow("inside the last track's header") << false << 40;
  QTest::newRow("inside the last track's fields") << false << 90;
  QTest::newRow("behind the fields, objects gone") << false << 0x184;
  QTest::newRow("inside the last playlist") << true << 8;
}

void TestTrackRecords::truncatedFile() {
  QFETCH(bool, inPlaylists);
  QFETCH(int, cut);
  ITunesDBBuilder b;
  b.addTrack(plainTrack(1, QStringLiteral("T1")));
  b.addTrack(plainTrack(2, QStringLiteral("T2")));
  b.addPlaylist({.name = u"Mix", .trackIds = {2, 1}});
  QByteArray db = b.build();
  // layout().playlists and layout().tracks give record start offsets. Truncating at one of them
  // plus cut leaves a file whose stated sizes run past its end.
  db.truncate((inPlaylists ? b.layout().playlists.last() : b.layout().tracks.last()) + cut);
  LoadHarness h;
  QVERIFY(!h.loadBytes(db).ok);
  // The data set that the cut falls into states an end past the file; nothing of it is read.
  QCOMPARE(h.state.iPodSongs.size(), inPlaylists ? 2 : 0);
  // The same three lines, in this order, are expected for every row, including the cut among the
  // playlists.
  QCOMPARE(h.readerLines(),
           QStringList({"Size of database is unvalid.", "Size of song container is not valid in database.",
                        "Error while loading iPod database."}));
}

QTEST_GUILESS_MAIN(TestTrackRecords)
#include "tst_trackrecords.moc"

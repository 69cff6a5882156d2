// The playlist reader and the resolution of members on built databases: the library entry, regular
// playlists, counts that differ from the records, damaged playlists, objects and items.

#include <QTest>

#include "ipod/playlistreader.h"
#include "support/itunesdbbuilder.h"
#include "support/loadharness.h"

namespace {
ITunesDBBuilder threeSongs() {
  ITunesDBBuilder b;
  b.addTrack({.id = 10, .title = u"A"});
  b.addTrack({.id = 20, .title = u"B"});
  b.addTrack({.id = 30, .title = u"C"});
  return b;
}

// "*Name" for a library entry, "Name" for a regular one.
QStringList entryNames(const PlaylistTable& playlists) {
  QStringList out;
  for (const TPlaylistInfo& p : playlists) out << (p.IsMaster ? QLatin1Char('*') + p.Name : p.Name);
  return out;
}

QList<int> songIndexes(const TPlaylistInfo& p) {
  QList<int> out;
  for (const TPlaylistItemInfo& item : p.Items) out << item.SongIndex;
  return out;
}

QList<int> memberTrackIds(const TPlaylistInfo& p) {
  QList<int> out;
  for (const TPlaylistItemInfo& item : p.Items) out << item.TrackID;
  return out;
}

// The range a playlist's problem lines name: behind its header up to its stated end.
QString range(const QByteArray& db, qint64 playlist) {
  return QStringLiteral(" in playlist range: %1 to %2")
      .arg(playlist + 0x6c)
      .arg(playlist + ITunesDBBuilder::int32At(db, playlist + 8));
}
}  // namespace

class TestPlaylists : public QObject {
  Q_OBJECT

 private slots:
  void entries_data();
  void entries();
  void members_data();
  void members();
  void resolutionTakesTheFirstSongWithTheId();

  void damagedContents_data();
  void damagedContents();
  void damagedPlaylistHeader_data();
  void damagedPlaylistHeader();
  void playlistPastTheEndStopsReading();
  void memberCountsAreBoundedByTheBytes();
  void cursorMustPassEachRecord_data();
  void cursorMustPassEachRecord();
  void oneLibraryOnly_data();
  void oneLibraryOnly();
  void idZeroNamesNoSong();
};

void TestPlaylists::entries_data() {
  QTest::addColumn<QByteArray>("database");
  QTest::addColumn<QStringList>("entries");
  {
    ITunesDBBuilder b = threeSongs();
    b.setMaster(1, u"My iPod");
    b.addPlaylist({.name = u"Mix", .trackIds = {20}});
    QTest::newRow("master with flags 1 first, its name not read") << b.build() << QStringList{"*", "Mix"};
  }
  for (const qint32 flags : {2, 257, 0x01000000, -1}) {
    ITunesDBBuilder b = threeSongs();
    b.setMaster(flags);
    b.addPlaylist({.name = u"Mix"});
    QTest::addRow("master with flags %d", flags) << b.build() << QStringList{"*", "Mix"};
  }
  {
    ITunesDBBuilder b = threeSongs();
    b.withoutMaster();
    b.addPlaylist({.name = u"Mix", .trackIds = {20}});
    b.addPlaylist({.name = u"Other"});
    QTest::newRow("no master: library inserted first") << b.build() << QStringList{"*Library", "Mix", "Other"};
  }
  {
    ITunesDBBuilder b = threeSongs();
    b.setMaster(0, u"Not the library");
    QTest::newRow("flags 0 first is a regular playlist") << b.build() << QStringList{"*Library", "Not the library"};
  }
  {
    ITunesDBBuilder b = threeSongs();
    b.addPlaylist({.name = u"Smart",
                   .trackIds = {30},
                   .flags = 256,
                   .extraObjects = {ITunesDBBuilder::rawObject(50, QByteArray(0x48, '\1')),
                                    ITunesDBBuilder::rawObject(51, QByteArray(0x88, '\2'))}});
    QTest::newRow("flags 256 is a regular playlist") << b.build() << QStringList{"*", "Smart"};
  }
  {
    ITunesDBBuilder b = threeSongs();
    b.addPlaylist({.trackIds = {10}});
    b.addPlaylist({.trackIds = {}, .extraObjects = {ITunesDBBuilder::stringObject(100, QStringLiteral("x"))}});
    QTest::newRow("without a name object") << b.build() << QStringList{"*", "", ""};
  }
  {
    ITunesDBBuilder b = threeSongs();
    b.addPlaylist({.name = u"One"});
    b.addPlaylist({.name = u"Two"});
    b.setDeclaredPlaylistCount(2);
    QTest::newRow("fewer declared than held") << b.build() << QStringList{"*", "One"};
  }
  {
    ITunesDBBuilder b = threeSongs();
    b.addPlaylist({.name = u"One"});
    b.setDeclaredPlaylistCount(4);
    QTest::newRow("more declared than held") << b.build() << QStringList{"*", "One", "", ""};
  }
  {
    // Reading stops at the first missing playlist, before the library entry would be inserted.
    ITunesDBBuilder b = threeSongs();
    b.withoutMaster();
    b.addPlaylist({.name = u"One"});
    b.setDeclaredPlaylistCount(3);
    QTest::newRow("more declared than held, no master") << b.build() << QStringList{"One", "", ""};
  }
  {
    ITunesDBBuilder b;
    QTest::newRow("no tracks: library without members") << b.build() << QStringList{"*"};
  }
}

void TestPlaylists::entries() {
  QFETCH(QByteArray, database);
  LoadHarness h;
  QVERIFY(h.loadBytes(database).ok);
  QCOMPARE(h.readerLines(), QStringList());
  QTEST(entryNames(h.state.iPodPlaylists), "entries");
  for (const TPlaylistInfo& p : h.state.iPodPlaylists) QVERIFY(!p.ToCopy);
}

void TestPlaylists::members_data() {
  QTest::addColumn<QList<qint32>>("trackIds");
  QTest::addColumn<QList<int>>("songIndexes");
  QTest::newRow("in member order") << QList<qint32>{30, 10, 20} << QList<int>{2, 0, 1};
  QTest::newRow("no items") << QList<qint32>{} << QList<int>{};
  QTest::newRow("a song listed twice") << QList<qint32>{20, 30, 20} << QList<int>{1, 2, 1};
  // Ids naming no song get no song index, so that no list shows the first song in their place.
  QTest::newRow("unknown, zero and negative ids") << QList<qint32>{99, 0, -10, 30} << QList<int>{-1, -1, -1, 2};
}

void TestPlaylists::members() {
  QFETCH(QList<qint32>, trackIds);
  ITunesDBBuilder b = threeSongs();
  b.addPlaylist({.name = u"Mix", .trackIds = trackIds});
  LoadHarness h;
  QVERIFY(h.loadBytes(b.build()).ok);
  const TPlaylistInfo& mix = h.state.iPodPlaylists[1];
  QCOMPARE(memberTrackIds(mix), trackIds);
  QTEST(songIndexes(mix), "songIndexes");
}

void TestPlaylists::resolutionTakesTheFirstSongWithTheId() {
  ITunesDBBuilder b;
  b.addTrack({.id = 7, .title = u"first 7"});
  b.addTrack({.id = 5, .title = u"first 5"});
  b.addTrack({.id = 7, .title = u"second 7"});
  b.addTrack({.id = 5, .title = u"second 5"});
  b.addPlaylist({.name = u"Mix", .trackIds = {5, 7}});
  LoadHarness h;
  QVERIFY(h.loadBytes(b.build()).ok);
  QCOMPARE(songIndexes(h.state.iPodPlaylists[1]), QList<int>({1, 0}));

  // Library entries are never resolved, whatever they hold.
  PlaylistTable playlists(2);
  playlists[0].IsMaster = true;
  playlists[0].Items = {{.TrackID = 7, .SongIndex = 0}};
  playlists[1].Items = {{.TrackID = 5, .SongIndex = 0}};
  ResolveMembers(playlists, h.state.iPodSongs);
  QCOMPARE(playlists[0].Items[0].SongIndex, 0);
  QCOMPARE(playlists[1].Items[0].SongIndex, 1);
}

void TestPlaylists::damagedContents_data() {
  QTest::addColumn<QString>("problem");  // the start of the log line; the number and the range follow
  QTest::addColumn<int>("number");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QList<int>>("trackIds");

  // The builder's playlist: name "Mix", members 30, 10 and 20; each row damages it differently.
  QTest::newRow("an item missing") << "Missing mhip data Nr." << 4 << "Mix" << QList<int>{30, 10, 20, 0};
  QTest::newRow("an object missing") << "Missing mhod data Nr." << 2 << "Mix" << QList<int>{30, 10, 20};
  QTest::newRow("an object past the end") << "Invalid mhod data size Nr." << 2 << "Mix" << QList<int>{30, 10, 20};
  QTest::newRow("an object of length 0") << "Invalid mhod data size Nr." << 2 << "Mix" << QList<int>{30, 10, 20};
  // A second name whose stated string would start before its object, in the records ahead of it.
  QTest::newRow("a name longer than its object")
      << "Invalid mhod data size Nr." << 2 << "Mix" << QList<int>{30, 10, 20};
  QTest::newRow("an item past the end") << "Invalid mhip data size Nr." << 2 << "Mix" << QList<int>{30, 0, 0};
  QTest::newRow("an item of length 0") << "Invalid mhip data size Nr." << 1 << "Mix" << QList<int>{0, 0, 0};
  QTest::newRow("an item of negative length") << "Invalid mhip data size Nr." << 3 << "Mix" << QList<int>{30, 10, 0};
}

void TestPlaylists::damagedContents() {
  QFETCH(QString, problem);
  QFETCH(int, number);
  const QString row = QString::fromLatin1(QTest::currentDataTag());
  ITunesDBBuilder b = threeSongs();
  PlaylistSpec mix{.name = u"Mix", .trackIds = {30, 10, 20}};
  if (row == QLatin1String("an item missing")) mix.itemCount = 4;
  if (row == QLatin1String("an object missing")) mix.objectCount = 2;
  if (row == QLatin1String("an object past the end"))
    mix.extraObjects = {ITunesDBBuilder::rawObject(50, QByteArray(8, '\0'), {.total = 0x7fff0000})};
  if (row == QLatin1String("a name longer than its object"))
    mix.extraObjects = {ITunesDBBuilder::stringObject(1, QStringLiteral("Other"), 0x7fff)};
  if (row == QLatin1String("an object of length 0"))
    mix.extraObjects = {ITunesDBBuilder::rawObject(50, QByteArray(8, '\0'), {.total = 0})};
  b.addPlaylist(mix);
  b.addPlaylist({.name = u"After", .trackIds = {10}});
  QByteArray db = b.build();
  const qint64 playlist = b.layout().playlists[1];
  const QList<qint64>& items = b.layout().items[1];
  if (row == QLatin1String("an item past the end")) ITunesDBBuilder::putInt32(db, items[1] + 8, 0x7fff0000);
  if (row == QLatin1String("an item of length 0")) ITunesDBBuilder::putInt32(db, items[0] + 8, 0);
  if (row == QLatin1String("an item of negative length")) ITunesDBBuilder::putInt32(db, items[2] + 8, -0x4c);

  LoadHarness h;
  QVERIFY(h.loadBytes(db).ok);
  QCOMPARE(h.readerLines(), QStringList{problem + QString::number(number) + range(db, playlist)});
  QCOMPARE(h.state.iPodPlaylists.size(), 3);
  const TPlaylistInfo& damaged = h.state.iPodPlaylists[1];
  QTEST(damaged.Name, "name");
  QTEST(memberTrackIds(damaged), "trackIds");
  // The next playlist is read as usual.
  QCOMPARE(h.state.iPodPlaylists[2].Name, QStringLiteral("After"));
  QCOMPARE(songIndexes(h.state.iPodPlaylists[2]), QList<int>{0});
}

void TestPlaylists::damagedPlaylistHeader_data() {
  QTest::addColumn<int>("damaged");  // 1 or 2: which of the two regular playlists
  QTest::addColumn<int>("field");
  QTest::addColumn<qint32>("value");
  QTest::addColumn<bool>("ok");
  QTest::newRow("total length 0, not the last") << 1 << 8 << 0 << true;
  QTest::newRow("total length negative, not the last") << 1 << 8 << -0x6c << true;
  QTest::newRow("header length 0, not the last") << 1 << 4 << 0 << true;
  QTest::newRow("absurd item count, not the last") << 1 << 16 << 0x7fffffff << true;
  QTest::newRow("negative item count, not the last") << 1 << 16 << -3 << true;
  // More items than its own stated length could hold, though the rest of the file could.
  QTest::newRow("item count beyond its length, not the last") << 1 << 16 << 1000 << true;
  QTest::newRow("absurd object count, not the last") << 1 << 12 << 0x7fffffff << true;
  QTest::newRow("total length 0, the last") << 2 << 8 << 0 << false;
  QTest::newRow("header length negative, the last") << 2 << 4 << -1 << false;
}

void TestPlaylists::damagedPlaylistHeader() {
  QFETCH(int, damaged);
  QFETCH(int, field);
  QFETCH(qint32, value);
  QFETCH(bool, ok);
  // Behind a damaged header the cursor stands inside One and moves on by Two's length; Two, longer
  // than the rest of One, carries it past itself (cursorMustPassEachRecord has the other case).
  ITunesDBBuilder b = threeSongs();
  b.addPlaylist({.name = u"One", .trackIds = {10}});
  b.addPlaylist({.name = u"Two", .trackIds = {30, 20}});
  QByteArray db = b.build() + QByteArray(64 * 1024, '\0');
  ITunesDBBuilder::putInt32(db, b.layout().playlists[damaged] + field, value);
  LoadHarness h;
  QCOMPARE(h.loadBytes(db).ok, ok);
  QStringList expected{QStringLiteral("Error in mhyp-header found.")};
  // A refused count says which count it was.
  if (field == 12)
    expected.prepend(QStringLiteral("Data object count %1 of playlist is not valid in database.").arg(value));
  if (field == 16) expected.prepend(QStringLiteral("Item count %1 of playlist is not valid in database.").arg(value));
  if (!ok) expected << QStringLiteral("Error while loading iPod database.");
  QCOMPARE(h.readerLines(), expected);
  QCOMPARE(h.state.iPodPlaylists.size(), 3);
  QCOMPARE(h.state.iPodPlaylists[damaged].Name, QString());
  const int other = damaged == 1 ? 2 : 1;
  QCOMPARE(h.state.iPodPlaylists[other].Name, other == 1 ? QStringLiteral("One") : QStringLiteral("Two"));
}

void TestPlaylists::playlistPastTheEndStopsReading() {
  ITunesDBBuilder b = threeSongs();
  b.withoutMaster();
  b.addPlaylist({.name = u"One", .trackIds = {10}});
  b.addPlaylist({.name = u"Too long", .trackIds = {20}});
  b.addPlaylist({.name = u"Three", .trackIds = {30}});
  QByteArray db = b.build();
  ITunesDBBuilder::putInt32(db, b.layout().playlists[1] + 8, 0x7fff0000);
  LoadHarness h;
  QVERIFY(h.loadBytes(db).ok);
  QCOMPARE(h.readerLines(), QStringList{QStringLiteral("Size of playlist container is not valid in database.")});
  // Reading ends there: no library entry is inserted and the rest stays empty.
  QCOMPARE(entryNames(h.state.iPodPlaylists), QStringList({"One", "", ""}));
  QCOMPARE(songIndexes(h.state.iPodPlaylists[0]), QList<int>{0});
}

void TestPlaylists::memberCountsAreBoundedByTheBytes() {
  // Many small playlists, each claiming as many items as the rest of the file could hold: the
  // members the table gets must stay in proportion to the file, not to the square of its size.
  ITunesDBBuilder b = threeSongs();
  b.withoutMaster();
  for (int i = 0; i < 300; ++i) b.addPlaylist({.name = u"P"});
  QByteArray db = b.build();
  for (const qint64 playlist : b.layout().playlists)
    ITunesDBBuilder::putInt32(db, playlist + 16, qint32((db.size() - playlist) / 28));
  LoadHarness h;
  h.loadBytes(db);
  qint64 members = 0;
  for (const TPlaylistInfo& p : h.state.iPodPlaylists) members += p.Items.size();
  QVERIFY2(members <= db.size() / 28, qPrintable(QString::number(members)));
  // Every playlist but the last, whose stated end is the end of the file, claims more than it holds;
  // the log names the first fifty (two lines each) and then says that it stops.
  const QStringList lines = h.readerLines();
  QCOMPARE(lines.size(), 101);
  QCOMPARE(lines.count(QStringLiteral("Error in mhyp-header found.")), 50);
  QCOMPARE(lines[0], QStringLiteral("Item count %1 of playlist is not valid in database.")
                         .arg((db.size() - b.layout().playlists[0]) / 28));
  QCOMPARE(lines.last(), QStringLiteral("Further damaged records are not logged."));
}

void TestPlaylists::cursorMustPassEachRecord_data() {
  QTest::addColumn<QByteArray>("database");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QStringList>("entries");
  QTest::addColumn<QList<int>>("trackIds");  // of the last entry
  // The playlist, object and item loops move their cursor by a record's stated length from where
  // the cursor stood, not from where the record was found. A record found ahead of the cursor whose
  // length does not carry the cursor past it would be found again on the next search: damage.
  const QString mhyp = QStringLiteral("Error in mhyp-header found.");
  {
    // One's damaged header leaves the cursor 4 bytes into it; Two is found at One's end, and its
    // length (shorter than One's) would leave the cursor before it. Three, as long as Two, passes.
    ITunesDBBuilder b = threeSongs();
    b.addPlaylist({.name = u"One", .trackIds = {10, 20}});
    b.addPlaylist({.name = u"Two", .trackIds = {30}});
    b.addPlaylist({.name = u"Three", .trackIds = {20}});
    QByteArray db = b.build();
    ITunesDBBuilder::putInt32(db, b.layout().playlists[1] + 4, 0);
    QTest::newRow("a playlist behind a damaged one")
        << db << QStringList{mhyp, mhyp} << QStringList{"*", "", "", "Three"} << QList<int>{20};
  }
  // Objects stating 8 bytes, though they hold 40: the cursor falls behind by 32 bytes.
  const QByteArray shortObject = ITunesDBBuilder::rawObject(50, QByteArray(16, '\0'), {.total = 8});
  for (const int payload : {8, 9}) {
    // The next object is 24 + payload bytes long: 32 bytes only bring the cursor to its start.
    ITunesDBBuilder b = threeSongs();
    b.addPlaylist({.trackIds = {10},
                   .extraObjects = {shortObject, ITunesDBBuilder::rawObject(51, QByteArray(payload, '\0')),
                                    ITunesDBBuilder::stringObject(1, QStringLiteral("Mix"))}});
    const QByteArray db = b.build();
    const qint64 playlist = b.layout().playlists[1];
    if (payload == 8)
      QTest::newRow("an object the cursor does not pass")
          << db << QStringList{QStringLiteral("Invalid mhod data size Nr.2") + range(db, playlist)}
          << QStringList{"*", ""} << QList<int>{10};
    else
      QTest::newRow("an object the cursor just passes")
          << db << QStringList() << QStringList{"*", "Mix"} << QList<int>{10};
  }
  for (const qint32 second : {80, 81}) {
    // Items of 120 bytes: the first states 40, so the cursor falls 80 bytes behind the second.
    ITunesDBBuilder b = threeSongs();
    b.addPlaylist({.name = u"Mix", .trackIds = {30, 10, 20}});
    QByteArray db = b.build();
    const QList<qint64>& items = b.layout().items[1];
    ITunesDBBuilder::putInt32(db, items[0] + 8, 40);
    ITunesDBBuilder::putInt32(db, items[1] + 8, second);
    if (second == 80)
      QTest::newRow("an item the cursor does not pass")
          << db << QStringList{QStringLiteral("Invalid mhip data size Nr.2") + range(db, b.layout().playlists[1])}
          << QStringList{"*", "Mix"} << QList<int>{30, 0, 0};
    else
      QTest::newRow("an item the cursor just passes")
          << db << QStringList() << QStringList{"*", "Mix"} << QList<int>{30, 10, 20};
  }
}

void TestPlaylists::cursorMustPassEachRecord() {
  QFETCH(QByteArray, database);
  LoadHarness h;
  QVERIFY(h.loadBytes(database).ok);
  QTEST(h.readerLines(), "lines");
  QTEST(entryNames(h.state.iPodPlaylists), "entries");
  QTEST(memberTrackIds(h.state.iPodPlaylists.last()), "trackIds");
}

void TestPlaylists::oneLibraryOnly_data() {
  QTest::addColumn<bool>("secondLast");
  QTest::newRow("a second library between playlists") << false;
  QTest::newRow("a second library last") << true;
}

void TestPlaylists::oneLibraryOnly() {
  // A database has one library; a second playlist marked as one is a damaged header.
  QFETCH(bool, secondLast);
  ITunesDBBuilder b = threeSongs();
  b.addPlaylist({.name = u"Also a library", .trackIds = {10, 30}, .flags = 1});
  if (!secondLast) b.addPlaylist({.name = u"Mix", .trackIds = {20}});
  LoadHarness h;
  QCOMPARE(h.loadBytes(b.build()).ok, !secondLast);
  QStringList lines{QStringLiteral("Error in mhyp-header found.")};
  if (secondLast) lines << QStringLiteral("Error while loading iPod database.");
  QCOMPARE(h.readerLines(), lines);
  QCOMPARE(entryNames(h.state.iPodPlaylists), secondLast ? QStringList({"*", ""}) : QStringList({"*", "", "Mix"}));
  QVERIFY(h.state.iPodPlaylists[1].Items.isEmpty());
}

void TestPlaylists::idZeroNamesNoSong() {
  // Songs that the list declared but that have no record keep track id 0, as do members whose item
  // is missing; neither may make the member name that empty song.
  ITunesDBBuilder b = threeSongs();
  b.setDeclaredTrackCount(4);
  b.addPlaylist({.name = u"Mix", .trackIds = {0, 20}, .itemCount = 3});
  LoadHarness h;
  QVERIFY(h.loadBytes(b.build()).ok);
  QCOMPARE(h.state.iPodSongs.size(), 4);
  QCOMPARE(h.state.iPodSongs[3].TrackID, 0);
  const TPlaylistInfo& mix = h.state.iPodPlaylists[1];
  QCOMPARE(memberTrackIds(mix), QList<int>({0, 20, 0}));
  QCOMPARE(songIndexes(mix), QList<int>({kNoSong, 1, kNoSong}));
}

QTEST_GUILESS_MAIN(TestPlaylists)
#include "tst_playlists.moc"

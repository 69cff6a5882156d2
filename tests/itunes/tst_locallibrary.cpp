/*
 * Tests for LocalLibrary, run against real tagged audio files that the support helpers write into
 * a temporary folder made fresh for every test. Each test writes its songs, opens a library on a
 * "My Music" folder inside that temporary folder, adds files through addFile, and reads the
 * results back by 1-based position with trackAt and trackCount, or by id with storedTrack and
 * trackLocation. Persistence and sharing are checked by letting one LocalLibrary go out of scope
 * and opening another on the same folder. Several tests reach past the library into the store
 * itself, either through LocalStore or by overwriting the store file's bytes, to build long
 * playlists or damaged and foreign stores. The data-driven cases use QTest's _data rows fetched
 * with QFETCH.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "itunes/locallibrary.h"
#include "support/audiofiles.h"

namespace {

// Every field a track can carry is set here, and the text fields hold non-ASCII letters, an
// ampersand, angle brackets and double quotes. A track added from this file must come back with
// each of them unchanged.
AudioTags fullTags() {
  AudioTags tags;
  tags.title = QStringLiteral("Nachtflug über Köln");
  tags.artist = QStringLiteral("Die Ärzte & Co <live>");
  tags.album = QStringLiteral("Album \"One\"");
  tags.genre = QStringLiteral("Krautrock");
  tags.composer = QStringLiteral("Jürgen Müller");
  tags.comment = QStringLiteral("first take");
  tags.trackNumber = 7;
  tags.discNumber = 2;
  tags.year = 1979;
  return tags;
}

// Minimal tags whose title and track number both follow i, so tests can tell tracks apart by name.
// For example, i = 3 gives "Song 3" as track 3.
AudioTags numberedTags(int i) {
  AudioTags tags;
  tags.title = QStringLiteral("Song %1").arg(i);
  tags.artist = QStringLiteral("Band");
  tags.album = QStringLiteral("Record");
  tags.trackNumber = i;
  return tags;
}

// Adds one file and returns the id of the single track the status reports. It returns -1 when the
// add is still in progress or reports zero or several tracks, so callers can test for a failure
// with id > 0. Exceptions from addFile are not caught here.
LibraryTrackId addOne(MusicLibrary& library, LibraryPlaylistId playlist, const QString& path) {
  const std::unique_ptr<LibraryAddStatus> status = library.addFile(playlist, path);
  if (status->inProgress()) return -1;
  const QList<LibraryTrackId> tracks = status->tracks();
  return tracks.size() == 1 ? tracks.front() : -1;
}

// Lists a playlist's track ids in playlist order. Positions run from 1 to trackCount inclusive,
// the same 1-based indexing trackAt is tested against further down.
QList<LibraryTrackId> memberIds(MusicLibrary& library, LibraryPlaylistId playlist) {
  QList<LibraryTrackId> ids;
  const int count = library.trackCount(playlist);
  for (int i = 1; i <= count; ++i) ids.append(library.trackAt(playlist, i).id);
  return ids;
}

}  // namespace

// QTest runs each private slot as its own test, and calls init before every one of them, so no
// test sees files left behind by another.
class TestLocalLibrary : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void writesRealAudioFiles();
  void addsAFileWithEveryProperty();
  void namesUntitledFilesAfterTheFile();
  void readsPlayingTimesAsPlayersShowThem_data();
  void readsPlayingTimesAsPlayersShowThem();
  void keepsPlaylistOrderAndDuplicates();
  void addsAFileOnlyOnceToTheLibrary();
  void takesFilesReadAheadOnlyAsTheyAreNow();
  void storesTheRealPathOfFilesReachedThroughLinks();
  void refusesWhatIsNotAudio_data();
  void refusesWhatIsNotAudio();
  void throwsForMissingFilesAndUnknownHandles();
  void keepsUserData();
  void refusesUserDataOutOfRange();
  void findsEverythingAfterReopening();
  void seesChangesOfAnotherConnection();
  void walksLongPlaylistsInOrder();
  void seesItsOwnChangesWhileWalking();
  void speaksTheInterfaceVersion();
  void refusesUnusableFolders();
  void refusesADamagedStore_data();
  void refusesADamagedStore();
  void aChangeScopeLandsWholeOrNotAtAll();
  void refusesStoresItDoesNotKnow_data();
  void refusesStoresItDoesNotKnow();

 private:
  // Paths of the songs to add sit under "songs/" in the temporary folder, kept apart from the
  // music folder the library is opened on.
  QString songPath(const QString& name) const { return dir_->filePath(QStringLiteral("songs/") + name); }
  QString musicFolder() const { return dir_->filePath(QStringLiteral("My Music")); }

  // Replaced by init before each test, which drops the previous temporary folder and the files in
  // it.
  std::unique_ptr<QTemporaryDir> dir_;
};

void TestLocalLibrary::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
}

// At the 128 kbit/s that addsAFileWithEveryProperty expects from these files, one second of frames
// is 16000 bytes. So 5000 ms must give more than 80000 bytes, and the file on disk must be exactly
// the size the writer returned.
void TestLocalLibrary::writesRealAudioFiles() {
  const QString path = songPath(QStringLiteral("a.mp3"));
  const qint64 size = writeTaggedAudioFile(path, fullTags(), 5000);
  QVERIFY(size > 5 * 16000);
  QCOMPARE(QFileInfo(path).size(), size);
  // A longer song is a bigger file: the frames, not the tag, make up the bulk.
  QVERIFY(writeTaggedAudioFile(songPath(QStringLiteral("b.mp3")), fullTags(), 10000) > size + 4 * 16000);
}

// Opening the library is expected to create its Music folder and its store file right away, before
// anything is added.
void TestLocalLibrary::addsAFileWithEveryProperty() {
  const QString path = songPath(QStringLiteral("full.mp3"));
  const qint64 size = writeTaggedAudioFile(path, fullTags(), 4000);
  QVERIFY(size > 0);
  LocalLibrary library(musicFolder());
  QVERIFY(QFileInfo(musicFolder() + QStringLiteral("/Songlift Library/Music")).isDir());
  QVERIFY(QFileInfo::exists(library.storePath()));
  const LibraryTrackId id = addOne(library, library.libraryPlaylist(), path);
  QVERIFY(id > 0);
  QCOMPARE(library.trackCount(library.libraryPlaylist()), 1);
  const LibraryTrack track = library.trackAt(library.libraryPlaylist(), 1);
  QCOMPARE(track.id, id);
  QCOMPARE(track.kind, int(TrackKindFile));
  const AudioTags tags = fullTags();
  QCOMPARE(track.name, tags.title);
  QCOMPARE(track.artist, tags.artist);
  QCOMPARE(track.album, tags.album);
  QCOMPARE(track.genre, tags.genre);
  QCOMPARE(track.composer, tags.composer);
  QCOMPARE(track.comment, tags.comment);
  QCOMPARE(track.trackNumber, 7);
  QCOMPARE(track.discNumber, 2);
  QCOMPARE(track.year, 1979);
  // The location is compared with the canonical path because the library stores resolved paths
  // (see storesTheRealPathOfFilesReachedThroughLinks).
  QCOMPARE(track.location, QFileInfo(path).canonicalFilePath());
  QCOMPARE(track.size, size);
  // 4000 ms is shown as "0:04", while the stored total time only has to be within 60 ms of 4000,
  // since the decoded length of the frames need not match the requested length exactly.
  QCOMPARE(track.time, QStringLiteral("0:04"));
  QCOMPARE(track.bitRate, 128);
  QCOMPARE(track.playedCount, 0);
  QCOMPARE(library.trackLocation(id), track.location);
  const StoredTrack stored = library.storedTrack(id);
  QVERIFY(qAbs(stored.totalTimeMs - 4000) < 60);
  QCOMPARE(stored.rating, 0);
  QVERIFY(!stored.playedDate.isValid());
  // The add date is only checked to be within a minute of the current UTC time.
  QVERIFY(qAbs(stored.dateAdded.secsTo(QDateTime::currentDateTimeUtc())) < 60);
}

// With empty tags the name falls back to the file name with only the last extension removed:
// "Untitled song.v2.mp3" becomes "Untitled song.v2". Missing numbers read as 0 and a missing
// artist as an empty string.
void TestLocalLibrary::namesUntitledFilesAfterTheFile() {
  const QString path = songPath(QStringLiteral("Untitled song.v2.mp3"));
  QVERIFY(writeTaggedAudioFile(path, AudioTags{}) > 0);
  LocalLibrary library(musicFolder());
  const LibraryTrackId id = addOne(library, library.libraryPlaylist(), path);
  QVERIFY(id > 0);
  const LibraryTrack track = library.trackAt(library.libraryPlaylist(), 1);
  QCOMPARE(track.name, QStringLiteral("Untitled song.v2"));
  QCOMPARE(track.artist, QString());
  QCOMPARE(track.trackNumber, 0);
  QCOMPARE(track.discNumber, 0);
}

// Times are rounded to the nearest second: 2499 ms gives 2 s and 2500 ms gives 3 s. Hours appear
// only from one hour on, with minutes then padded to two digits. For example, 37230000 ms is 37230
// s, which is 10 h 20 min 30 s, shown as "10:20:30".
void TestLocalLibrary::readsPlayingTimesAsPlayersShowThem_data() {
  QTest::addColumn<qint64>("milliseconds");
  QTest::addColumn<QString>("text");
  QTest::newRow("zero") << qint64(0) << QStringLiteral("0:00");
  QTest::newRow("rounded down") << qint64(2499) << QStringLiteral("0:02");
  QTest::newRow("rounded up") << qint64(2500) << QStringLiteral("0:03");
  QTest::newRow("minutes") << qint64(225000) << QStringLiteral("3:45");
  QTest::newRow("just under an hour") << qint64(3599000) << QStringLiteral("59:59");
  QTest::newRow("an hour") << qint64(3600000) << QStringLiteral("1:00:00");
  QTest::newRow("hours") << qint64(37230000) << QStringLiteral("10:20:30");
}

void TestLocalLibrary::readsPlayingTimesAsPlayersShowThem() {
  QFETCH(qint64, milliseconds);
  QFETCH(QString, text);
  QCOMPARE(trackTimeText(milliseconds), text);
}

// Playlists may share a name and still get distinct ids. A playlist may hold one track more than
// once, while the library playlist holds each track once, however many playlists it was added
// through.
void TestLocalLibrary::keepsPlaylistOrderAndDuplicates() {
  QStringList paths;
  for (int i = 1; i <= 3; ++i) {
    paths.append(songPath(QStringLiteral("%1.mp3").arg(i)));
    QVERIFY(writeTaggedAudioFile(paths.back(), numberedTags(i), 500) > 0);
  }
  LocalLibrary library(musicFolder());
  const LibraryPlaylistId first = library.createPlaylist(QStringLiteral("Mix"));
  const LibraryPlaylistId second = library.createPlaylist(QStringLiteral("Mix"));
  QVERIFY(first != second);
  // Added in the order 3, 1, 3, 2: the playlist keeps that order and the second 3.
  const LibraryTrackId three = addOne(library, first, paths[2]);
  const LibraryTrackId one = addOne(library, first, paths[0]);
  // Adding a file already in the library returns its existing id instead of making a new track.
  QCOMPARE(addOne(library, first, paths[2]), three);
  const LibraryTrackId two = addOne(library, first, paths[1]);
  QCOMPARE(addOne(library, second, paths[1]), two);
  QCOMPARE(memberIds(library, first), (QList<LibraryTrackId>{three, one, three, two}));
  QCOMPARE(memberIds(library, second), (QList<LibraryTrackId>{two}));
  // The library playlist lists every track once, in the order added.
  QCOMPARE(memberIds(library, library.libraryPlaylist()), (QList<LibraryTrackId>{three, one, two}));
  QCOMPARE(library.trackAt(first, 4).name, QStringLiteral("Song 2"));

  // The source playlists list the library playlist first and then the user playlists in creation
  // order, which is why index 1 is "Mix" (first) and index 2 is its twin (second).
  const QList<LibraryPlaylist> playlists = library.librarySourcePlaylists();
  QCOMPARE(playlists.size(), 3);
  QCOMPARE(playlists[0].id, library.libraryPlaylist());
  QCOMPARE(playlists[0].kind, int(PlaylistKindLibrary));
  QCOMPARE(playlists[1].id, first);
  QCOMPARE(playlists[1].kind, int(PlaylistKindUser));
  QCOMPARE(playlists[1].name, QStringLiteral("Mix"));
  QCOMPARE(playlists[1].smart, false);
  QCOMPARE(playlists[1].specialKind, 0);
  QCOMPARE(playlists[2].id, second);

  // A smart playlist with special kind 4 is created through the same call and listed last. It
  // starts with no tracks.
  const LibraryPlaylistId smart = library.createPlaylist(QStringLiteral("Mix"), true, 4);
  const LibraryPlaylist listed = library.librarySourcePlaylists().back();
  QCOMPARE(listed.id, smart);
  QCOMPARE(listed.kind, int(PlaylistKindUser));
  QVERIFY(listed.smart);
  QCOMPARE(listed.specialKind, 4);
  QCOMPARE(library.trackCount(smart), 0);
}

// Four adds of one file reached by three different paths (the path itself, a symbolic link, and a
// path with "../") must all yield the same id and leave a single library track.
void TestLocalLibrary::addsAFileOnlyOnceToTheLibrary() {
  const QString path = songPath(QStringLiteral("once.mp3"));
  QVERIFY(writeTaggedAudioFile(path, numberedTags(1), 500) > 0);
  // The same file under a second name: a link, and a path with a detour.
  const QString link = songPath(QStringLiteral("link.mp3"));
  QVERIFY(QFile::link(path, link));
  LocalLibrary library(musicFolder());
  const LibraryTrackId id = addOne(library, library.libraryPlaylist(), path);
  QVERIFY(id > 0);
  QCOMPARE(addOne(library, library.libraryPlaylist(), path), id);
  QCOMPARE(addOne(library, library.libraryPlaylist(), link), id);
  QCOMPARE(addOne(library, library.libraryPlaylist(), songPath(QStringLiteral("../songs/once.mp3"))), id);
  QCOMPARE(library.trackCount(library.libraryPlaylist()), 1);
}

void TestLocalLibrary::storesTheRealPathOfFilesReachedThroughLinks() {
  // A music folder reached through a link (~/Music on another disk), and a song that is itself a
  // link: the library names each file by its real path, however it was reached.
  const QString real = dir_->filePath(QStringLiteral("real/Music/Band"));
  for (const char* name : {"a.mp3", "b.mp3"})
    QVERIFY(writeTaggedAudioFile(real + u'/' + QLatin1String(name), numberedTags(1), 500) > 0);
  QVERIFY(writeTaggedAudioFile(dir_->filePath(QStringLiteral("other/c.mp3")), numberedTags(2), 500) > 0);
  QVERIFY(QFile::link(dir_->filePath(QStringLiteral("real")), dir_->filePath(QStringLiteral("linked"))));
  QVERIFY(QFile::link(dir_->filePath(QStringLiteral("other/c.mp3")), real + QStringLiteral("/c.mp3")));
  QVERIFY(QFile::link(dir_->filePath(QStringLiteral("other")), real + QStringLiteral("/more")));
  // The expected locations are built from the canonical temporary folder, so they still match when
  // that folder is itself reached through a link.
  const QString base = QFileInfo(dir_->path()).canonicalFilePath() + u'/';

  // Each row pairs the path handed to addFile with the path the library must store, both relative
  // to the temporary folder. The third and fourth rows reach other/c.mp3 through a linked file and
  // a linked folder. The last row adds b.mp3 a second time by a detour, so five adds leave three
  // tracks.
  const struct {
    const char* added;
    const char* stored;
  } files[] = {
      {"linked/Music/Band/a.mp3", "real/Music/Band/a.mp3"},
      {"linked/Music/Band/b.mp3", "real/Music/Band/b.mp3"},
      {"real/Music/Band/c.mp3", "other/c.mp3"},
      {"linked/Music/Band/more/c.mp3", "other/c.mp3"},
      {"linked/Music/../Music/Band/b.mp3", "real/Music/Band/b.mp3"},
  };
  LocalLibrary library(musicFolder());
  for (const auto& file : files) {
    const LibraryTrackId id = addOne(library, library.libraryPlaylist(), dir_->filePath(QLatin1String(file.added)));
    QVERIFY2(id > 0, file.added);
    QCOMPARE(library.trackLocation(id), base + QLatin1String(file.stored));
  }
  QCOMPARE(library.trackCount(library.libraryPlaylist()), 3);
}

// Each row writes a file the library must turn down: text in a file named like audio, an empty
// file, a file with an unknown extension, and a file without one.
void TestLocalLibrary::refusesWhatIsNotAudio_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("text in an mp3 name") << QStringLiteral("notes.mp3") << QByteArray("just some words, no frames\n");
  QTest::newRow("empty mp3") << QStringLiteral("empty.mp3") << QByteArray();
  QTest::newRow("unknown extension") << QStringLiteral("cover.jpg") << QByteArray(2000, '\xFF');
  QTest::newRow("no extension") << QStringLiteral("README") << QByteArray("read me");
}

// A refused file gives a finished status with no tracks and no exception, and it lands neither in
// the library nor in the playlist it was meant for.
void TestLocalLibrary::refusesWhatIsNotAudio() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  const QString path = songPath(name);
  // The songs folder is made by hand because here no audio writer creates it.
  QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
  file.close();
  LocalLibrary library(musicFolder());
  const LibraryPlaylistId playlist = library.createPlaylist(QStringLiteral("List"));
  const std::unique_ptr<LibraryAddStatus> status = library.addFile(playlist, path);
  QVERIFY(!status->inProgress());
  QCOMPARE(status->tracks().size(), 0);
  QCOMPARE(library.trackCount(library.libraryPlaylist()), 0);
  QCOMPARE(library.trackCount(playlist), 0);
}

// Five files exist but only four are announced through expectFiles. The announced files may be
// read ahead on another thread, and each add must still reflect the file as it is when added, not
// as it was when read ahead.
void TestLocalLibrary::takesFilesReadAheadOnlyAsTheyAreNow() {
  QStringList paths;
  for (int i = 1; i <= 4; ++i) {
    paths << songPath(QStringLiteral("%1.mp3").arg(i));
    QVERIFY(writeTaggedAudioFile(paths.back(), numberedTags(i), 500) > 0);
  }
  const QString unexpected = songPath(QStringLiteral("5.mp3"));
  QVERIFY(writeTaggedAudioFile(unexpected, numberedTags(5), 500) > 0);
  LocalLibrary library(musicFolder());
  const LibraryPlaylistId list = library.createPlaylist(QStringLiteral("List"));
  library.expectFiles(paths);
  const auto nameOf = [&](const QString& path) {
    const LibraryTrackId id = addOne(library, list, path);
    return id > 0 ? library.storedTrack(id).name : QString();
  };
  QCOMPARE(nameOf(paths[0]), QStringLiteral("Song 1"));
  // Time for the reading thread to reach the next files, so that the change below comes after their
  // read (the outcome must be the same when it does not).
  QTest::qWait(100);
  // Changed after it was read ahead: a longer title, a larger file.
  QVERIFY(writeTaggedAudioFile(paths[2], numberedTags(30), 500) > 0);
  QCOMPARE(nameOf(paths[2]), QStringLiteral("Song 30"));
  // Passed over, and one that was never expected: both read as they are added.
  QCOMPARE(nameOf(paths[1]), QStringLiteral("Song 2"));
  QCOMPARE(nameOf(unexpected), QStringLiteral("Song 5"));
  QCOMPARE(nameOf(paths[3]), QStringLiteral("Song 4"));
  // With the expectation cleared and the fourth file removed, its second add throws instead of
  // returning a stale read-ahead result. The list count stays at the five earlier adds: paths 0,
  // 2, 1, the unexpected file and path 3.
  library.expectFiles({});
  QVERIFY(QFile::remove(paths[3]));
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.addFile(list, paths[3]));
  QCOMPARE(library.trackCount(list), 5);
}

// A missing file, a folder, and an id 100 past the new playlist's all throw LibraryError. trackAt
// on an empty list throws too, and so do positions 0 and 2 once the list holds a single track. The
// same goes for any per-track call with an id one past the only track.
void TestLocalLibrary::throwsForMissingFilesAndUnknownHandles() {
  const QString path = songPath(QStringLiteral("here.mp3"));
  QVERIFY(writeTaggedAudioFile(path, numberedTags(1), 500) > 0);
  LocalLibrary library(musicFolder());
  const LibraryPlaylistId list = library.createPlaylist(QStringLiteral("List"));
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.addFile(list, songPath(QStringLiteral("gone.mp3"))));
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.addFile(list, dir_->path()));
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.addFile(list + 100, path));
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.trackCount(list + 100));
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.trackAt(list, 1));
  QCOMPARE(library.trackCount(library.libraryPlaylist()), 0);
  const LibraryTrackId id = addOne(library, list, path);
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.trackAt(list, 0));
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.trackAt(list, 2));
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.trackLocation(id + 1));
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.setRating(id + 1, 20));
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.setPlayedCount(id + 1, 2));
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.setPlayedDate(id + 1, QDateTime::currentDateTimeUtc()));
}

// The rating, play count and played date are set in one connection and read back in a fresh one.
// The library is destroyed at the closing brace, before the second one opens.
void TestLocalLibrary::keepsUserData() {
  const QString path = songPath(QStringLiteral("played.mp3"));
  QVERIFY(writeTaggedAudioFile(path, numberedTags(1), 500) > 0);
  const QDateTime when(QDate(2024, 3, 31), QTime(1, 30, 15), Qt::UTC);
  LibraryTrackId id = 0;
  {
    LocalLibrary library(musicFolder());
    id = addOne(library, library.libraryPlaylist(), path);
    library.setRating(id, 80);
    library.setPlayedCount(id, 12);
    // A local time is kept as the moment it names.
    library.setPlayedDate(id, when.toLocalTime());
    QCOMPARE(library.trackAt(library.libraryPlaylist(), 1).playedCount, 12);
  }
  LocalLibrary library(musicFolder());
  const StoredTrack stored = library.storedTrack(id);
  QCOMPARE(stored.rating, 80);
  QCOMPARE(stored.playCount, 12);
  // The date was passed as local time and must come back equal to the UTC moment it was made from.
  QCOMPARE(stored.playedDate, when);
  library.setRating(id, 0);
  QCOMPARE(library.storedTrack(id).rating, 0);
}

// Ratings run from 0 to 100 inclusive and play counts must not be negative. An invalid QDateTime
// is refused. A refused call leaves the earlier rating of 100 in place.
void TestLocalLibrary::refusesUserDataOutOfRange() {
  const QString path = songPath(QStringLiteral("x.mp3"));
  QVERIFY(writeTaggedAudioFile(path, numberedTags(1), 500) > 0);
  LocalLibrary library(musicFolder());
  const LibraryTrackId id = addOne(library, library.libraryPlaylist(), path);
  library.setRating(id, 100);
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.setRating(id, 101));
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.setRating(id, -1));
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.setPlayedCount(id, -1));
  QVERIFY_THROWS_EXCEPTION(LibraryError, library.setPlayedDate(id, QDateTime()));
  QCOMPARE(library.storedTrack(id).rating, 100);
}

// Everything added in the first scope must be found again after reopening. That includes the
// library's order, the playlist's repeated first track (positions 1 to 4 hold ids 0, 1, 2, 0), and
// the playlist's name.
void TestLocalLibrary::findsEverythingAfterReopening() {
  QList<LibraryTrackId> ids;
  LibraryPlaylistId list = 0;
  {
    LocalLibrary library(musicFolder());
    list = library.createPlaylist(QStringLiteral("Kept"));
    for (int i = 1; i <= 3; ++i) {
      const QString path = songPath(QStringLiteral("%1.mp3").arg(i));
      QVERIFY(writeTaggedAudioFile(path, numberedTags(i), 500) > 0);
      ids.append(addOne(library, list, path));
    }
    addOne(library, list, songPath(QStringLiteral("1.mp3")));
  }
  LocalLibrary library(musicFolder());
  QCOMPARE(memberIds(library, library.libraryPlaylist()), ids);
  QCOMPARE(memberIds(library, list), (QList<LibraryTrackId>{ids[0], ids[1], ids[2], ids[0]}));
  QCOMPARE(library.librarySourcePlaylists().back().name, QStringLiteral("Kept"));
  QCOMPARE(library.trackAt(list, 2).name, QStringLiteral("Song 2"));
  // A new track after reopening gets an id of its own.
  const QString path = songPath(QStringLiteral("4.mp3"));
  QVERIFY(writeTaggedAudioFile(path, numberedTags(4), 500) > 0);
  QVERIFY(!ids.contains(addOne(library, list, path)));
}

// The reader is opened before the writer adds anything, so its second count proves it reads the
// store anew rather than keeping what it saw at opening.
void TestLocalLibrary::seesChangesOfAnotherConnection() {
  const QString path = songPath(QStringLiteral("1.mp3"));
  QVERIFY(writeTaggedAudioFile(path, numberedTags(1), 500) > 0);
  LocalLibrary reader(musicFolder());
  QCOMPARE(reader.trackCount(reader.libraryPlaylist()), 0);
  {
    LocalLibrary writer(musicFolder());
    QVERIFY(addOne(writer, writer.libraryPlaylist(), path) > 0);
  }
  QCOMPARE(reader.trackCount(reader.libraryPlaylist()), 1);
  QCOMPARE(reader.trackAt(reader.libraryPlaylist(), 1).name, QStringLiteral("Song 1"));
}

// The tracks are written through LocalStore directly, which avoids writing 1300 audio files. The
// playlists then hold the library's tracks backwards and every other one.
void TestLocalLibrary::walksLongPlaylistsInOrder() {
  // More tracks than one read of the store takes at a time, put straight into the store.
  constexpr int kTracks = 1300;
  QList<LibraryTrackId> inOrder;
  LibraryPlaylistId reversed = 0;
  LibraryPlaylistId evens = 0;
  {
    LocalLibrary library(musicFolder());
    LocalStore store(library.storePath());
    reversed = store.createPlaylist(QStringLiteral("Backwards"), PlaylistKindUser, false, 0);
    evens = store.createPlaylist(QStringLiteral("Every other"), PlaylistKindUser, false, 0);
    for (int i = 0; i < kTracks; ++i) {
      StoredTrack track;
      track.location = QStringLiteral("/music/%1.mp3").arg(i);
      track.name = QStringLiteral("Track %1").arg(i);
      track.size = 1000 + i;
      track.playCount = i;
      track.dateAdded = QDateTime::currentDateTimeUtc();
      inOrder.append(store.addTrack(track, store.libraryPlaylist()));
    }
    for (int i = kTracks - 1; i >= 0; --i) {
      // Only the location is filled in here, since the store is expected to match it to the track
      // already added under that path rather than making a new one.
      StoredTrack known;
      known.location = QStringLiteral("/music/%1.mp3").arg(i);
      store.addTrack(known, reversed);
    }
    for (int i = 0; i < kTracks; i += 2) {
      StoredTrack known;
      known.location = QStringLiteral("/music/%1.mp3").arg(i);
      store.addTrack(known, evens);
    }
  }
  LocalLibrary library(musicFolder());
  const LibraryPlaylistId all = library.libraryPlaylist();
  QCOMPARE(library.trackCount(all), kTracks);
  for (int i = 1; i <= kTracks; ++i) {
    const LibraryTrack track = library.trackAt(all, i);
    QCOMPARE(track.id, inOrder[i - 1]);
    QCOMPARE(track.name, QStringLiteral("Track %1").arg(i - 1));
    QCOMPARE(track.size, 1000 + i - 1);
    QCOMPARE(track.playedCount, i - 1);
  }
  // Backwards, and jumping between two playlists.
  QCOMPARE(library.trackCount(reversed), kTracks);
  // In the reversed list position i holds the track added (kTracks - i)-th: position 1300 is
  // inOrder[0] and position 1 is inOrder[1299]. Stepping by 7 also alternates between the two
  // playlists on every iteration.
  for (int i = kTracks; i >= 1; i -= 7) {
    QCOMPARE(library.trackAt(reversed, i).id, inOrder[kTracks - i]);
    QCOMPARE(library.trackAt(all, i).id, inOrder[i - 1]);
  }

  // A walk over the library after some of its tracks were read through another playlist reads
  // only the others, which leaves gaps in each run it reads.
  LocalLibrary other(musicFolder());
  QCOMPARE(other.trackCount(evens), kTracks / 2);
  QCOMPARE(other.trackAt(evens, 2).name, QStringLiteral("Track 2"));
  QCOMPARE(other.trackCount(all), kTracks);
  for (int i = 1; i <= kTracks; ++i) {
    const LibraryTrack track = other.trackAt(all, i);
    QCOMPARE(track.id, inOrder[i - 1]);
    QCOMPARE(track.name, QStringLiteral("Track %1").arg(i - 1));
    QCOMPARE(track.playedCount, i - 1);
  }
}

// Changes made through one connection must show up in its next reads, including reads of playlists
// it has already walked.
void TestLocalLibrary::seesItsOwnChangesWhileWalking() {
  QStringList paths;
  for (int i = 1; i <= 3; ++i) {
    paths.append(songPath(QStringLiteral("%1.mp3").arg(i)));
    QVERIFY(writeTaggedAudioFile(paths.back(), numberedTags(i), 500) > 0);
  }
  LocalLibrary library(musicFolder());
  const LibraryPlaylistId all = library.libraryPlaylist();
  const LibraryPlaylistId list = library.createPlaylist(QStringLiteral("List"));
  const LibraryTrackId one = addOne(library, list, paths[0]);
  QCOMPARE(library.trackCount(list), 1);
  QCOMPARE(library.trackAt(all, 1).playedCount, 0);
  library.setPlayedCount(one, 9);
  QCOMPARE(library.trackAt(all, 1).playedCount, 9);
  QCOMPARE(library.trackAt(list, 1).playedCount, 9);
  const LibraryTrackId two = addOne(library, list, paths[1]);
  QCOMPARE(library.trackCount(all), 2);
  QCOMPARE(library.trackAt(all, 2).id, two);
  QCOMPARE(library.trackAt(list, 2).id, two);
  // A track the library holds already grows the playlist only.
  QCOMPARE(addOne(library, list, paths[0]), one);
  QCOMPARE(library.trackCount(all), 2);
  QCOMPARE(library.trackCount(list), 3);
  QCOMPARE(library.trackAt(list, 3).id, one);
  // Adding the third file to the library playlist and then to the list gives one id, growing the
  // library by one and the list by one.
  QCOMPARE(addOne(library, all, paths[2]), addOne(library, list, paths[2]));
  QCOMPARE(library.trackCount(all), 3);
  QCOMPARE(library.trackCount(list), 4);
}

// Any version up to 1.5 is accepted and anything above is refused. The version text starts with
// "1.5".
void TestLocalLibrary::speaksTheInterfaceVersion() {
  LocalLibrary library(musicFolder());
  QVERIFY(library.checkVersion(1, 5));
  QVERIFY(library.checkVersion(1, 0));
  QVERIFY(library.checkVersion(0, 9));
  QVERIFY(!library.checkVersion(1, 6));
  QVERIFY(!library.checkVersion(2, 0));
  QVERIFY(library.version().startsWith(QStringLiteral("1.5")));
  // The opener for the connection gives the same library.
  const std::unique_ptr<MusicLibrary> opened = localLibraryOpener(musicFolder())();
  QVERIFY(opened->checkVersion(1, 5));
}

// messageOf returns the LibraryError text thrown while opening the folder, or an empty string when
// the library opened.
void TestLocalLibrary::refusesUnusableFolders() {
  auto messageOf = [](const QString& folder) -> QString {
    try {
      LocalLibrary library(folder);
    } catch (const LibraryError& error) {
      return QString::fromUtf8(error.what());
    }
    return {};
  };
  QVERIFY(messageOf(QString()).contains(QStringLiteral("no music folder")));
  // A place where no one may make folders, root included.
  QVERIFY(messageOf(QStringLiteral("/proc/songlift-music"))
              .contains(QStringLiteral("\"/proc/songlift-music/Songlift Library\" cannot be created")));
  // A file where the library's folder should be.
  QVERIFY(QDir().mkpath(musicFolder()));
  // An ordinary file is put where the library's own folder would go, so that folder cannot be
  // created. The opener must fail the same way the constructor does.
  QFile blocker(musicFolder() + QStringLiteral("/Songlift Library"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QVERIFY(messageOf(musicFolder()).contains(QStringLiteral("Songlift Library\" cannot be created")));
  QVERIFY_THROWS_EXCEPTION(LibraryError, localLibraryOpener(musicFolder())());
  // A folder that cannot be written (root may write anywhere, so the case needs a plain user).
  const QString locked = dir_->filePath(QStringLiteral("locked"));
  QVERIFY(QDir().mkpath(locked));
  // The folder is left readable and enterable by its owner but not writable. Where the user may
  // still write into it the last check is skipped.
  QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
  if (QFileInfo(locked).isWritable()) QSKIP("This user may write into a read-only folder (root)");
  QVERIFY(messageOf(locked).contains(QStringLiteral("cannot be created")));
}

// Each row gives the bytes to put in the store file and the text its error must contain. The
// header row starts with the SQLite magic string and its terminating zero, then pads to 4096
// bytes.
void TestLocalLibrary::refusesADamagedStore_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("reason");
  QTest::newRow("not a database") << QByteArray(8192, 'x')
                                  << QStringLiteral("cannot be opened: file is not a database");
  QByteArray header("SQLite format 3");
  header.append('\0');
  header.append(QByteArray(4096 - header.size(), '\x7F'));
  QTest::newRow("damaged header") << header << QStringLiteral("cannot be opened: file is not a database");
  // SQLite would take an empty file for a new database, and the library would start afresh in it.
  QTest::newRow("empty") << QByteArray() << QStringLiteral("cannot be opened: the file is empty");
  // A real store (made below) whose pages after the first were overwritten.
  QTest::newRow("damaged pages") << QByteArray("pages")
                                 << QStringLiteral("cannot be opened: database disk image is malformed");
}

void TestLocalLibrary::refusesADamagedStore() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, reason);
  const QString folder = musicFolder() + QStringLiteral("/Songlift Library");
  QVERIFY(QDir().mkpath(folder));
  QFile store(folder + QStringLiteral("/library.sqlite"));
  QByteArray mirror;
  // Three songs are added so the store grows past its first 4096 bytes. The library's XML mirror
  // is read at that point so it can later be checked as untouched.
  if (bytes == "pages") {
    {
      LocalLibrary library(musicFolder());
      for (int i = 1; i <= 3; ++i) {
        const QString path = dir_->filePath(QStringLiteral("%1.mp3").arg(i));
        QVERIFY(writeTaggedAudioFile(path, numberedTags(i), 500) > 0);
        QVERIFY(addOne(library, library.libraryPlaylist(), path) > 0);
      }
    }
    QVERIFY(store.open(QIODevice::ReadOnly));
    bytes = store.readAll();
    store.close();
    QVERIFY(bytes.size() > 4096);
    bytes.replace(4096, bytes.size() - 4096, QByteArray(bytes.size() - 4096, '\x5A'));
    QFile written(folder + QStringLiteral("/Songlift Library.xml"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    mirror = written.readAll();
  }
  QVERIFY(store.open(QIODevice::WriteOnly));
  QCOMPARE(store.write(bytes), bytes.size());
  store.close();
  // Opening must throw, with a message that names the store file and gives the reason, and the
  // error must not report the store as busy.
  try {
    LocalLibrary library(musicFolder());
    QFAIL("a damaged store was opened");
  } catch (const LibraryError& error) {
    const QString message = QString::fromUtf8(error.what());
    QVERIFY2(message.contains(QStringLiteral("library.sqlite")), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY(!error.busy());
  }
  // The damaged file is left for the user to look at, never replaced; the mirror other players
  // read is not rewritten from it (nor made, where there was none).
  QFile after(store.fileName());
  QVERIFY(after.open(QIODevice::ReadOnly));
  QCOMPARE(after.readAll(), bytes);
  QFile mirrorAfter(folder + QStringLiteral("/Songlift Library.xml"));
  QCOMPARE(mirrorAfter.exists(), !mirror.isEmpty());
  if (!mirror.isEmpty()) {
    QVERIFY(mirrorAfter.open(QIODevice::ReadOnly));
    QCOMPARE(mirrorAfter.readAll(), mirror);
  }
  // Nothing was built beside it either (SQLite's own journal files aside).
  QStringList files = QDir(folder).entryList(QDir::Files);
  files.removeIf([](const QString& name) { return name.endsWith(u"-wal") || name.endsWith(u"-shm"); });
  QStringList expected{QStringLiteral("library.sqlite")};
  if (!mirror.isEmpty()) expected << QStringLiteral("Songlift Library.xml");
  QCOMPARE(files, expected);
}

// Change scopes nest. An inner scope left without commit undoes its own changes at once. Work
// inside an uncommitted outer scope stays invisible to other connections, and leaving that outer
// scope without commit also undoes the inner scopes it committed.
void TestLocalLibrary::aChangeScopeLandsWholeOrNotAtAll() {
  QVector<QString> paths;
  for (int i = 1; i <= 3; ++i) {
    paths.append(dir_->filePath(QStringLiteral("%1.mp3").arg(i)));
    QVERIFY(writeTaggedAudioFile(paths.back(), numberedTags(i), 500) > 0);
  }
  LocalLibrary library(musicFolder());
  const LibraryPlaylistId mix = library.createPlaylist(QStringLiteral("Mix"));
  {
    // A batch of two songs: the first is kept, the second undone inside it.
    LibraryChangeScope batch(library);
    {
      LibraryChangeScope song(library);
      const LibraryTrackId one = addOne(library, mix, paths[0]);
      library.setRating(one, 80);
      song.commit();
    }
    {
      LibraryChangeScope song(library);
      const LibraryTrackId two = addOne(library, mix, paths[1]);
      library.setPlayedCount(two, 4);
      QCOMPARE(library.trackCount(mix), 2);
    }
    QCOMPARE(library.trackCount(mix), 1);
    QCOMPARE(library.trackCount(library.libraryPlaylist()), 1);
    // Another connection sees nothing before the batch is committed.
    LocalLibrary other(musicFolder());
    QCOMPARE(other.trackCount(other.libraryPlaylist()), 0);
    batch.commit();
    QCOMPARE(other.trackCount(other.libraryPlaylist()), 1);
  }
  {
    // A batch left without commit takes back everything in it, its committed songs too.
    LibraryChangeScope batch(library);
    LibraryChangeScope song(library);
    addOne(library, mix, paths[2]);
    song.commit();
  }
  QCOMPARE(memberIds(library, mix).size(), 1);
  const StoredTrack kept = library.storedTrack(memberIds(library, mix).first());
  QCOMPARE(kept.name, QStringLiteral("Song 1"));
  QCOMPARE(kept.rating, 80);
  // Without a scope every change is its own.
  QVERIFY(addOne(library, mix, paths[1]) > 0);
  LocalLibrary other(musicFolder());
  QCOMPARE(other.trackCount(other.libraryPlaylist()), 2);
}

void TestLocalLibrary::refusesStoresItDoesNotKnow_data() {
  QTest::addColumn<int>("userVersion");
  QTest::addColumn<QString>("reason");
  QTest::newRow("from a newer program") << 2 << QStringLiteral("written by a newer version of Songlift");
  QTest::newRow("another program's database") << 0 << QStringLiteral("a database of another program");
}

void TestLocalLibrary::refusesStoresItDoesNotKnow() {
  QFETCH(int, userVersion);
  QFETCH(QString, reason);
  QString store;
  { store = LocalLibrary(musicFolder()).storePath(); }
  // The layout number sits at byte 60 of the file's header, big-endian; the last connection has
  // moved every change from the log into the file.
  QFile file(store);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.seek(60));
  // Only the last of the four bytes carries the number, which is enough for the row values 2 and
  // 0.
  const char number[4] = {0, 0, 0, static_cast<char>(userVersion)};
  QCOMPARE(file.write(number, 4), qint64(4));
  file.close();
  try {
    LocalLibrary library(musicFolder());
    QFAIL("a store of unknown layout was opened");
  } catch (const LibraryError& error) {
    QVERIFY2(QString::fromUtf8(error.what()).contains(reason), error.what());
  }
}

QTEST_GUILESS_MAIN(TestLocalLibrary)
#include "tst_locallibrary.moc"

/*
 * Tests the XML mirror that a LocalLibrary writes of its tracks and playlists. The text, URL and
 * kind helpers are checked table by table. Whole libraries are then built in a fresh temporary
 * folder for each test, and their mirror is parsed back by python3's plist reader or compared byte
 * for byte. Each library object sits in its own brace scope, so destroying it ends a batch; the
 * tests expect the mirror to be written then and not after each change. Marker bytes written over
 * the mirror show whether a later batch rewrote it, and a folder put in the mirror's place makes
 * writing fail.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "copy/musicfolder.h"
#include "itunes/locallibrary.h"
#include "itunes/localmirror.h"
#include "plistreader.h"
#include "support/audiofiles.h"

namespace {

// Adds one file to a playlist and returns its track id. Any other count of tracks from addFile
// gives -1, so a failed or multiple add shows up as an id mismatch in the caller's comparisons.
LibraryTrackId addOne(MusicLibrary& library, LibraryPlaylistId playlist, const QString& path) {
  const QList<LibraryTrackId> tracks = library.addFile(playlist, path)->tracks();
  return tracks.size() == 1 ? tracks.front() : -1;
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  // A missing or unreadable file gives an empty array, which never equals the non-empty markers
  // the tests compare against.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool overwrite(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // Truncate drops any longer earlier content, so the file then holds exactly these bytes; a short
  // write counts as a failure.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The path a "file://localhost/..." URL names.
QString pathOfUrl(const QString& url) {
  const QString prefix = QStringLiteral("file://localhost");
  // Any other prefix gives an empty path, which then fails the comparison with the media folder.
  if (!url.startsWith(prefix)) return {};
  return QUrl::fromPercentEncoding(url.mid(prefix.size()).toLatin1());
}

// The file a track's Location names, read as the players do, by a URL parser; empty unless it is a
// "file:///" URL without a host (Qt reads "file://localhost/x" as the network path "//localhost/x").
QString fileOfLocation(const QString& location) {
  if (!location.startsWith(QStringLiteral("file:///"))) return {};
  return QUrl(location).toLocalFile();
}

}  // namespace

// QTest runs each private slot in turn and calls init before every one of them.
class TestLibraryMirror : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void escapesTextForXml_data();
  void escapesTextForXml();
  void escapesFileUrls_data();
  void escapesFileUrls();
  void namesTheKindOfEachFile_data();
  void namesTheKindOfEachFile();
  void mirrorsEveryTrackAndPlaylist();
  void namesTheMediaFolderForTheDiscovery();
  void isWrittenOncePerBatch();
  void reportsAMirrorThatCannotBeWritten();
  void catchesUpAfterAMissedWrite();

 private:
  // Audio files live under songs/ in the temporary folder, outside the music folders the libraries
  // are opened on.
  QString songPath(const QString& name) const { return dir_->filePath(QStringLiteral("songs/") + name); }

  // Replaced in init, so each test starts in an empty folder; the previous QTemporaryDir removes
  // its contents when it is destroyed.
  std::unique_ptr<QTemporaryDir> dir_;
};

void TestLibraryMirror::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
}

void TestLibraryMirror::escapesTextForXml_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("xml");
  QTest::newRow("plain") << QStringLiteral("Song") << QByteArray("Song");
  // Only &, < and > are escaped; quotes stay as they are because text content needs no quote
  // escaping.
  QTest::newRow("markup") << QStringLiteral("a & b <c> \"d\" 'e'") << QByteArray("a &amp; b &lt;c&gt; \"d\" 'e'");
  // An existing entity is not recognised, so its ampersand is escaped a second time.
  QTest::newRow("entity lookalike") << QStringLiteral("&amp;") << QByteArray("&amp;amp;");
  QTest::newRow("non-ASCII") << QStringLiteral("Köln – 東京") << QStringLiteral("Köln – 東京").toUtf8();
  QTest::newRow("outside the BMP") << QString::fromUcs4(U"\U0001F3B5 x") << QByteArray("\xF0\x9F\x8E\xB5 x");
  QTest::newRow("tab and line feed kept") << QStringLiteral("a\tb\nc") << QByteArray("a\tb\nc");
  // XML line-end normalisation would turn a raw CR into a line feed on reading, so it is written
  // as &#13; and comes back unchanged.
  QTest::newRow("carriage return as a reference") << QStringLiteral("a\r\nb") << QByteArray("a&#13;\nb");
  // Characters below 0x20 other than tab, LF and CR are not allowed in XML 1.0, so they are
  // dropped rather than escaped.
  QTest::newRow("control characters left out") << QString::fromLatin1(
                                                      "a\x01\x08\x0B\x1F"
                                                      "b")
                                               << QByteArray("ab");
  QTest::newRow("NUL left out") << QString(QChar(0)) + QStringLiteral("x") << QByteArray("x");
  // A lone high or low surrogate has no UTF-8 encoding and is dropped, while the valid pair in the
  // row above is kept.
  QTest::newRow("unpaired surrogates left out")
      << QString(QChar(0xD800)) + QStringLiteral("a") + QString(QChar(0xDC00)) << QByteArray("a");
  // U+FFFE and U+FFFF are outside the XML character range.
  QTest::newRow("non-characters left out")
      << QString(QChar(0xFFFE)) + QString(QChar(0xFFFF)) + QStringLiteral("z") << QByteArray("z");
}

void TestLibraryMirror::escapesTextForXml() {
  QFETCH(QString, text);
  QFETCH(QByteArray, xml);
  QCOMPARE(xmlText(text), xml);
}

void TestLibraryMirror::escapesFileUrls_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<bool>("folder");
  QTest::addColumn<QByteArray>("url");
  // Tracks: no host, which players resolve to the file; the music folder: iTunes' own form.
  QTest::newRow("plain") << QStringLiteral("/home/u/a.mp3") << false << QByteArray("file:///home/u/a.mp3");
  QTest::newRow("blank and umlaut") << QStringLiteral("/home/u/Mü sic/x.m4a") << false
                                    << QByteArray("file:///home/u/M%C3%BC%20sic/x.m4a");
  // Percent, hash, question mark and markup characters are all percent-escaped, so the URL holds
  // no & or < and its path cannot be cut short by a fragment or query.
  QTest::newRow("markup, percent and hash")
      << QStringLiteral("/a&b/<c>/100%/#1?.mp3") << false << QByteArray("file:///a%26b/%3Cc%3E/100%25/%231%3F.mp3");
  QTest::newRow("folder: blank and umlaut")
      << QStringLiteral("/home/u/Mü sic/") << true << QByteArray("file://localhost/home/u/M%C3%BC%20sic/");
  // A folder path without a trailing slash gets one appended.
  QTest::newRow("folder gets its slash") << QStringLiteral("/m/Music") << true
                                         << QByteArray("file://localhost/m/Music/");
}

void TestLibraryMirror::escapesFileUrls() {
  QFETCH(QString, path);
  QFETCH(bool, folder);
  QFETCH(QByteArray, url);
  QCOMPARE(folder ? musicFolderUrl(path) : fileUrl(path), url);
  // Track URLs must round-trip through Qt's parser to the same path. Folder URLs are not checked
  // this way, because Qt reads their localhost host as a network path.
  if (!folder) QCOMPARE(QUrl::fromEncoded(url).toLocalFile(), path);
}

void TestLibraryMirror::namesTheKindOfEachFile_data() {
  QTest::addColumn<QString>("location");
  QTest::addColumn<int>("bitRate");
  QTest::addColumn<QString>("kind");
  QTest::newRow("MP3") << "/m/a.mp3" << 128 << "MPEG audio file";
  // Extension matching ignores case.
  QTest::newRow("MP3 in capitals") << "/m/A.MP3" << 320 << "MPEG audio file";
  QTest::newRow("AAC") << "/m/a.m4a" << 256 << "AAC audio file";
  // This row has the same extension as the AAC row, so the bit rate alone decides: 880 names the
  // lossless kind, while 256 names AAC.
  QTest::newRow("Apple Lossless") << "/m/a.m4a" << 880 << "Apple Lossless audio file";
  QTest::newRow("protected AAC") << "/m/a.m4p" << 128 << "Protected AAC audio file";
  QTest::newRow("video") << "/m/a.m4v" << 1500 << "MPEG-4 video file";
  QTest::newRow("WAV") << "/m/a.wav" << 1411 << "WAV audio file";
  QTest::newRow("AIFF") << "/m/a.aif" << 1411 << "AIFF audio file";
  QTest::newRow("Audible") << "/m/a.aa" << 32 << "Audible file";
  // An unknown extension gives an empty kind rather than a guess.
  QTest::newRow("unknown") << "/m/a.xyz" << 128 << "";
}

void TestLibraryMirror::namesTheKindOfEachFile() {
  QFETCH(QString, location);
  QFETCH(int, bitRate);
  QFETCH(QString, kind);
  QCOMPARE(trackKind(location, bitRate), kind);
}

void TestLibraryMirror::mirrorsEveryTrackAndPlaylist() {
  // The mirror must parse with an independent plist reader, so without python3 this test is
  // skipped instead of passing unchecked.
  if (!havePython()) QSKIP("python3 is not installed: the mirror cannot be checked with a real plist parser");
  AudioTags first;
  // The title mixes markup, a CR LF pair and a control character. The artist holds a character
  // outside the BMP, and the album holds "]]>", the sequence that ends a CDATA section.
  first.title = QStringLiteral("Nacht & <Tag> \"über\" Köln\r\nzwei\x01 Zeilen");
  first.artist = QStringLiteral("Ärzte 東京 \U0001F3B5");
  first.album = QStringLiteral("Album]]>");
  first.genre = QStringLiteral("Rock");
  first.composer = QStringLiteral("Müller");
  first.comment = QStringLiteral("take <1>");
  first.trackNumber = 3;
  first.discNumber = 2;
  first.year = 1999;
  AudioTags second;
  second.title = QStringLiteral("Plain");
  const QString firstPath = songPath(QStringLiteral("Mü & sic/<1> #1 100%.mp3"));
  const QString secondPath = songPath(QStringLiteral("2.mp3"));
  // The 2000 passed here is what Total Time is later checked against, with a tolerance.
  const qint64 firstSize = writeTaggedAudioFile(firstPath, first, 2000);
  QVERIFY(firstSize > 0);
  QVERIFY(writeTaggedAudioFile(secondPath, second, 500) > 0);
  const QString musicFolder = dir_->filePath(QStringLiteral("Mü & <sic>"));
  const QDateTime played(QDate(2023, 12, 24), QTime(18, 5, 9), Qt::UTC);
  LibraryTrackId one = 0;
  LibraryTrackId two = 0;
  LibraryPlaylistId list = 0;
  QString mirror;
  QString mediaFolder;
  {
    // The library lives only inside this block; leaving it ends the batch and writes the mirror
    // that is parsed below.
    LocalLibrary library(musicFolder);
    mirror = library.mirrorPath();
    mediaFolder = library.mediaFolder();
    list = library.createPlaylist(QStringLiteral("Best & <worst>"));
    library.createPlaylist(QStringLiteral("Empty"));
    one = addOne(library, list, firstPath);
    two = addOne(library, list, secondPath);
    // Adding the same file again returns the existing track id but appends it to the playlist a
    // second time, giving the items one, two, one checked below.
    QCOMPARE(addOne(library, list, firstPath), one);
    library.setRating(one, 60);
    library.setPlayedCount(one, 7);
    library.setPlayedDate(one, played);
    // The iPod's disc number goes only where the file names none.
    library.setDiscNumber(one, 5);
    // The second file has no disc number tag, so 3 is kept; the first track's 5 gives way to its
    // tag's 2.
    library.setDiscNumber(two, 3);
  }
  QString error;
  const QJsonObject plist = readPlistWithPython(mirror, &error);
  QVERIFY2(!plist.isEmpty(), qPrintable(error));
  QCOMPARE(plist.value(QStringLiteral("Major Version")).toInt(), 1);
  QCOMPARE(plist.value(QStringLiteral("Minor Version")).toInt(), 1);
  QVERIFY(!plist.value(QStringLiteral("Application Version")).toString().isEmpty());
  const QString musicFolderUrl = plist.value(QStringLiteral("Music Folder")).toString();
  QVERIFY(musicFolderUrl.endsWith(QLatin1Char('/')));
  // The music folder URL names the media folder, not the folder the library was opened on.
  QCOMPARE(pathOfUrl(musicFolderUrl), mediaFolder + QLatin1Char('/'));

  const QJsonObject tracks = plist.value(QStringLiteral("Tracks")).toObject();
  QCOMPARE(tracks.size(), 2);
  // Tracks are keyed by the track id written in decimal.
  const QJsonObject track = tracks.value(QString::number(one)).toObject();
  QCOMPARE(track.value(QStringLiteral("Track ID")).toInteger(), one);
  // What XML cannot hold is left out; a CR comes back as a CR.
  QCOMPARE(track.value(QStringLiteral("Name")).toString(),
           QStringLiteral("Nacht & <Tag> \"über\" Köln\r\nzwei Zeilen"));
  QCOMPARE(track.value(QStringLiteral("Artist")).toString(), first.artist);
  QCOMPARE(track.value(QStringLiteral("Album")).toString(), first.album);
  QCOMPARE(track.value(QStringLiteral("Genre")).toString(), first.genre);
  QCOMPARE(track.value(QStringLiteral("Composer")).toString(), first.composer);
  QCOMPARE(track.value(QStringLiteral("Comments")).toString(), first.comment);
  QCOMPARE(track.value(QStringLiteral("Track Number")).toInt(), 3);
  QCOMPARE(track.value(QStringLiteral("Disc Number")).toInt(), 2);
  QCOMPARE(track.value(QStringLiteral("Year")).toInt(), 1999);
  QCOMPARE(track.value(QStringLiteral("Size")).toInteger(), firstSize);
  // Total Time may differ from the requested 2000 by at most 59.
  QVERIFY(qAbs(track.value(QStringLiteral("Total Time")).toInt() - 2000) < 60);
  QCOMPARE(track.value(QStringLiteral("Bit Rate")).toInt(), 128);
  QCOMPARE(track.value(QStringLiteral("Play Count")).toInt(), 7);
  QCOMPARE(track.value(QStringLiteral("Play Date UTC")).toString(), QStringLiteral("2023-12-24T18:05:09Z"));
  // Seconds since 1904 in local time: the tests run in Pacific/Chatham, 13:45 ahead in December.
  QCOMPARE(track.value(QStringLiteral("Play Date")).toInteger(), Q_INT64_C(3786335409));
  QCOMPARE(track.value(QStringLiteral("Kind")).toString(), QStringLiteral("MPEG audio file"));
  QCOMPARE(track.value(QStringLiteral("Rating")).toInt(), 60);
  QCOMPARE(track.value(QStringLiteral("Track Type")).toString(), QStringLiteral("File"));
  // The expected value is the canonical path, so it still matches when the temporary folder is
  // reached through a symbolic link.
  QCOMPARE(fileOfLocation(track.value(QStringLiteral("Location")).toString()),
           QFileInfo(firstPath).canonicalFilePath());
  // Never played and unrated: the keys are left out, as iTunes does.
  const QJsonObject plain = tracks.value(QString::number(two)).toObject();
  QCOMPARE(plain.value(QStringLiteral("Name")).toString(), QStringLiteral("Plain"));
  QCOMPARE(plain.value(QStringLiteral("Disc Number")).toInt(), 3);
  QCOMPARE(fileOfLocation(plain.value(QStringLiteral("Location")).toString()),
           QFileInfo(secondPath).canonicalFilePath());
  QVERIFY(!plain.contains(QStringLiteral("Play Date")));
  QVERIFY(!plain.contains(QStringLiteral("Play Date UTC")));
  QVERIFY(!plain.contains(QStringLiteral("Rating")));
  // The second file has no artist tag, so the key is left out rather than written empty.
  QVERIFY(!plain.contains(QStringLiteral("Artist")));
  // Each track gets its own persistent ID.
  QVERIFY(plain.value(QStringLiteral("Persistent ID")).toString() !=
          track.value(QStringLiteral("Persistent ID")).toString());

  const QJsonArray playlists = plist.value(QStringLiteral("Playlists")).toArray();
  // The master list comes first, then the two created playlists in the order they were created.
  QCOMPARE(playlists.size(), 3);
  auto itemsOf = [](const QJsonObject& playlist) {
    QList<qint64> ids;
    for (const QJsonValue& item : playlist.value(QStringLiteral("Playlist Items")).toArray()) {
      ids.append(item.toObject().value(QStringLiteral("Track ID")).toInteger());
    }
    return ids;
  };
  const QJsonObject master = playlists[0].toObject();
  QVERIFY(master.value(QStringLiteral("Master")).toBool());
  // The master list holds each track once, even though one was added twice.
  QCOMPARE(itemsOf(master), (QList<qint64>{one, two}));
  const QJsonObject best = playlists[1].toObject();
  QCOMPARE(best.value(QStringLiteral("Name")).toString(), QStringLiteral("Best & <worst>"));
  QCOMPARE(best.value(QStringLiteral("Playlist ID")).toInteger(), list);
  QCOMPARE(itemsOf(best), (QList<qint64>{one, two, one}));
  QCOMPARE(playlists[2].toObject().value(QStringLiteral("Name")).toString(), QStringLiteral("Empty"));
  // An empty playlist still carries the key with an empty array rather than leaving it out.
  QVERIFY(playlists[2].toObject().value(QStringLiteral("Playlist Items")).isArray());
  QVERIFY(itemsOf(playlists[2].toObject()).isEmpty());
}

void TestLibraryMirror::namesTheMediaFolderForTheDiscovery() {
  const QString musicFolder = dir_->filePath(QStringLiteral("Mü & <sic> 100%"));
  QString mediaFolder;
  {
    LocalLibrary library(musicFolder);
    mediaFolder = library.mediaFolder();
  }
  // The media folder sits two levels below the music folder under fixed names, and the &, < and %
  // in the path are kept as they are.
  QCOMPARE(mediaFolder, musicFolder + QStringLiteral("/Songlift Library/Music"));
  // A library that was only opened already has its mirror, so a first synchronisation finds its
  // target folder.
  QCOMPARE(FindiTunesMusicFolder(musicFolder, MusicFolderForm::Posix), mediaFolder + QLatin1Char('/'));
  // The skip comes after the folder checks, so those checks still run without python3.
  if (!havePython()) QSKIP("python3 is not installed: the mirror cannot be checked with a real plist parser");
  QString error;
  const QJsonObject plist =
      readPlistWithPython(musicFolder + QStringLiteral("/Songlift Library/Songlift Library.xml"), &error);
  QVERIFY2(!plist.isEmpty(), qPrintable(error));
  QCOMPARE(plist.value(QStringLiteral("Tracks")).toObject().size(), 0);
  // A new library's mirror has no tracks and only the master playlist.
  QCOMPARE(plist.value(QStringLiteral("Playlists")).toArray().size(), 1);
}

void TestLibraryMirror::isWrittenOncePerBatch() {
  const QString path = songPath(QStringLiteral("1.mp3"));
  QVERIFY(writeTaggedAudioFile(path, AudioTags{QStringLiteral("One")}, 500) > 0);
  const QString musicFolder = dir_->filePath(QStringLiteral("Music"));
  // This temporary library is opened only to learn the mirror path; destroying it leaves the
  // mirror file in place for the marker to overwrite.
  const QString mirror = LocalLibrary(musicFolder).mirrorPath();
  // A marker in place of the mirror shows whether a library object rewrote it.
  const QByteArray marker = "not rewritten";
  QVERIFY(overwrite(mirror, marker));
  { LocalLibrary unchanged(musicFolder); }
  QCOMPARE(readAll(mirror), marker);
  {
    LocalLibrary library(musicFolder);
    const LibraryTrackId id = addOne(library, library.libraryPlaylist(), path);
    library.setRating(id, 20);
    // Still inside the batch: neither addFile nor setRating has written the mirror yet.
    QCOMPARE(readAll(mirror), marker);
  }
  QVERIFY(readAll(mirror).contains("<string>One</string>"));
  QVERIFY(overwrite(mirror, marker));
  {
    LocalLibrary library(musicFolder);
    // The track added in the previous batch is found again through the library playlist, so the
    // store kept it across library objects.
    library.setPlayedCount(library.trackAt(library.libraryPlaylist(), 1).id, 3);
  }
  // The exact bytes show the layout: a key and its value sit side by side with nothing between
  // them.
  QVERIFY(readAll(mirror).contains("<key>Play Count</key><integer>3</integer>"));
  // A refused change changes nothing, so nothing is written.
  QVERIFY(overwrite(mirror, marker));
  {
    LocalLibrary library(musicFolder);
    // 200 is outside the range setRating accepts, while the 20 and 60 used elsewhere are accepted.
    QVERIFY_THROWS_EXCEPTION(LibraryError, library.setRating(library.trackAt(library.libraryPlaylist(), 1).id, 200));
  }
  QCOMPARE(readAll(mirror), marker);
}

void TestLibraryMirror::reportsAMirrorThatCannotBeWritten() {
  const QString musicFolder = dir_->filePath(QStringLiteral("Music"));
  const QString path = songPath(QStringLiteral("1.mp3"));
  QVERIFY(writeTaggedAudioFile(path, AudioTags{QStringLiteral("One")}, 500) > 0);
  LocalLibrary library(musicFolder);
  // A folder where the mirror should be: the rename cannot replace it.
  QVERIFY(QFile::remove(library.mirrorPath()));
  // mkpath with a child makes the mirror path a non-empty directory.
  QVERIFY(QDir().mkpath(library.mirrorPath() + QStringLiteral("/inside")));
  addOne(library, library.libraryPlaylist(), path);
  try {
    // writeMirror is called directly so that the failure reaches this test as a LibraryError.
    library.writeMirror();
    QFAIL("the mirror was reported written");
  } catch (const LibraryError& error) {
    // The error message names the mirror file.
    QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("Songlift Library.xml")), error.what());
  }
  // The store keeps the track all the same.
  QCOMPARE(library.trackCount(library.libraryPlaylist()), 1);
}

void TestLibraryMirror::catchesUpAfterAMissedWrite() {
  const QString musicFolder = dir_->filePath(QStringLiteral("Music"));
  const QString path = songPath(QStringLiteral("1.mp3"));
  QVERIFY(writeTaggedAudioFile(path, AudioTags{QStringLiteral("One")}, 500) > 0);
  QString mirror;
  {
    LocalLibrary library(musicFolder);
    mirror = library.mirrorPath();
    QVERIFY(QFile::remove(mirror));
    QVERIFY(QDir().mkpath(mirror + QStringLiteral("/inside")));
    // The directory makes this batch's write fail when the library is destroyed, so the track is
    // stored but not mirrored.
    addOne(library, library.libraryPlaylist(), path);
  }
  // The batch's mirror was lost; an old one is back in its place.
  QVERIFY(QDir(mirror).removeRecursively());
  const QByteArray old = "old mirror";
  QVERIFY(overwrite(mirror, old));
  { LocalLibrary unchanged(musicFolder); }
  QVERIFY(readAll(mirror).contains("<string>One</string>"));
  // Caught up, the next batch without changes leaves it alone.
  QVERIFY(overwrite(mirror, old));
  { LocalLibrary unchanged(musicFolder); }
  QCOMPARE(readAll(mirror), old);
}

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication, and the moc include provides the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestLibraryMirror)
#include "tst_librarymirror.moc"

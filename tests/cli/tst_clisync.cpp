// "songlift-cli sync" run as a user would run it: a temporary iPod whose songs are real tagged audio
// files, and the program's local library in the music folder of a temporary home. The library's
// pauses are switched off through the environment so the runs stay fast.

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "itunes/locallibrary.h"
#include "support/besidefilesbuilder.h"
#include "support/songfiles.h"
#include "sync/taggedipod.h"

namespace {
// Runs the command-line sync as a separate process against a temporary home and a temporary player
// tree, then checks its exit code, printed output, UTF-16 log and the local library it leaves on
// disk. Most tests build a Home, write tagged songs with writeTaggediPod and call runSync, which
// points HOME and XDG_CONFIG_HOME into the temporary home and passes the library's pause list
// through the environment. Tests that race two runs or kill one start the QProcess themselves with
// a long pause, poll its output or its store, and collect the rest with finish. The library is
// opened with LocalLibrary only once a run has ended or is known to be paused. Tests that mount a
// tmpfs volume skip when mounting is not allowed.
struct Run {
  int exitCode = -1;
  QString out;
  QString err;
};

// Two minutes in milliseconds, bounding every wait for a child process and every polling loop
// below.
constexpr int kWait = 120000;

// A home folder with its own configuration and music folders, and an iPod tree beside it.
struct Home {
  // Only the player folder is made here; the home folder is made by environmentFor, and the music
  // folder only by the program itself.
  Home() {
    // The player tree sits beside the home folder, not inside it, so a run can never mistake it
    // for part of the library.
    iPodRoot = dir.filePath(QStringLiteral("iPod"));
    QDir().mkpath(iPodRoot);
  }
  QString path() const { return dir.filePath(QStringLiteral("home")); }
  QString musicFolder() const { return path() + QStringLiteral("/Music"); }
  // Copies of the player's songs land here as artist/album/number-title paths, which filesBelow
  // lists relative to this folder.
  QString mediaFolder() const { return musicFolder() + QStringLiteral("/Songlift Library/Music"); }

  // Removing the temporary folder on destruction takes the home, the player tree and the link made
  // by some tests with it.
  QTemporaryDir dir;
  QString iPodRoot;
};

// The pause list is comma-separated milliseconds: tests raise the third entry to make the import
// linger before its playlists, and add a fifth entry to set how long a run waits for a busy
// library.
QProcessEnvironment environmentFor(const Home& home, const QString& pauses = QStringLiteral("0,0,0,0")) {
  // Starting from the system environment keeps PATH and the rest for the child; only three
  // variables are replaced.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QDir().mkpath(home.path());
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
  env.insert(QStringLiteral("SONGLIFT_LIBRARY_PAUSES"), pauses);
  return env;
}

// On timeout the child is killed and the default Run is returned, so its exitCode of -1 and empty
// output make the caller's check fail.
Run finish(QProcess& p) {
  Run r;
  if (!p.waitForFinished(kWait)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  // A crash, such as death by a signal, also reports -1, keeping it apart from the program's own
  // codes 0 to 3.
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

Run runSync(const Home& home, const QStringList& arguments) {
  QProcess p;
  p.setProcessEnvironment(environmentFor(home));
  // SONGLIFT_CLI_PATH is a compile-time macro naming the built program; "sync" is always the first
  // argument.
  p.start(QStringLiteral(SONGLIFT_CLI_PATH), QStringList{QStringLiteral("sync")} + arguments);
  return finish(p);
}

QStringList trackNames(MusicLibrary& library, LibraryPlaylistId playlist) {
  QStringList names;
  const int count = library.trackCount(playlist);
  // Track positions are 1-based, so the loop runs from 1 to count inclusive.
  for (int i = 1; i <= count; ++i) names << library.trackAt(playlist, i).name;
  return names;
}

QStringList playlistNames(MusicLibrary& library) {
  QStringList names;
  // The source playlists include the library's own lists as well as those taken from the player,
  // which is why later counts exceed the player's playlists.
  for (const LibraryPlaylist& p : library.librarySourcePlaylists()) names << p.name;
  return names;
}

// The log file the runs wrote (UTF-16 with its byte-order mark), lines joined by CR LF.
QString logText(const Home& home) {
  // The folder under .config follows from the XDG_CONFIG_HOME that environmentFor sets.
  QFile file(home.path() + QStringLiteral("/.config/Songlift4/songlift4.log"));
  // A missing log yields an empty string, which makes every following contains check fail with the
  // empty log printed.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringDecoder utf16(QStringConverter::Utf16LE);
  // The first two bytes are the byte-order mark and are dropped before decoding the rest as
  // little-endian UTF-16.
  return utf16.decode(file.readAll().mid(2));
}

// A 16 MB memory file system mounted at a folder, as an iPod's volume; unmounted when it goes.
struct MountedVolume {
  explicit MountedVolume(const QString& folder) : path(QFile::encodeName(folder)) {
    QDir().mkpath(folder);
    // mounted records whether the mount worked, so tests can skip rather than fail where mounting
    // needs rights they lack.
    mounted = ::mount("tmpfs", path.constData(), "tmpfs", 0, "size=16m") == 0;
  }
  ~MountedVolume() { unmount(); }
  void unmount() {
    // MNT_DETACH detaches the volume even while files on it are still open; clearing mounted makes
    // a second call do nothing.
    if (mounted) ::umount2(path.constData(), MNT_DETACH);
    mounted = false;
  }
  QByteArray path;
  bool mounted = false;
};

// Expected paths below the media folder, in the order filesBelow returns them; each follows from
// the tags writeTaggediPod gives song n.
const QStringList kSongs{QStringLiteral("Band/Record/01 Song 1.mp3"), QStringLiteral("Band/Record/02 Song 2.mp3"),
                         QStringLiteral("Band/Record/03 Song 3.mp3")};
}  // namespace

class TestCliSync : public QObject {
  Q_OBJECT

 private slots:
  void badUsage_data();
  void badUsage();
  void synchronisesAndThenHasNothingLeftToDo();
  void theLibraryTakesWhatTheiPodRecordedSinceTheLastRun();
  void reportsWhatCouldNotBeDone_data();
  void reportsWhatCouldNotBeDone();
  void anAutoUpdatingiPodIsSynchronisedWithoutAQuestion_data();
  void anAutoUpdatingiPodIsSynchronisedWithoutAQuestion();
  void aDamagedLibraryIsNeverReplaced_data();
  void aDamagedLibraryIsNeverReplaced();
  void twoSynchronisationsAtOnceImportOnce();
  void aVolumeMountedReadOnlyIsSynchronised_data();
  void aVolumeMountedReadOnlyIsSynchronised();
  void aRunKilledDuringTheImportIsFinishedByTheNext();
};

void TestCliSync::badUsage_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::newRow("unknown option") << QStringList{"--fast"};
  QTest::newRow("iPod without folder") << QStringList{"--ipod"};
  QTest::newRow("two iPods") << QStringList{"--ipod", "a", "--ipod", "b"};
}

void TestCliSync::badUsage() {
  QFETCH(QStringList, arguments);
  Home home;
  const Run r = runSync(home, arguments);
  // Exit code 2 marks a usage error; elsewhere 3 marks a run that stopped and 1 a run that
  // finished with some songs left out.
  QCOMPARE(r.exitCode, 2);
  QVERIFY(r.err.contains(u"Usage: songlift-cli"));
  // No music folder shows that the arguments were rejected before the library was touched.
  QVERIFY(!QFileInfo::exists(home.musicFolder()));
}

void TestCliSync::synchronisesAndThenHasNothingLeftToDo() {
  Home home;
  // Three songs and one playlist, "Two", holding songs 2 and 3; the returned list holds one entry
  // per song written.
  QCOMPARE(writeTaggediPod(home.iPodRoot, 3, {{QStringLiteral("Two"), {2, 3}}}).size(), 3);
  Run r = runSync(home, {"--ipod", home.iPodRoot});
  QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
  // The expected lines are matched character for character as the program prints them, including
  // leading spaces and newlines.
  QVERIFY(r.out.contains(u" Found 3 songs on the iPod.\n"));
  QVERIFY(r.out.contains(u" Found 0 tracks in your music library.\n"));
  QVERIFY(r.out.contains(u" Found 3 songs which must be syncronized.\n"));
  QVERIFY(r.out.contains(u" Importing songs and checking playlists...\n"));
  QVERIFY(r.out.contains(u"Songs imported in library:           3\n"));
  QCOMPARE(filesBelow(home.mediaFolder()), kSongs);
  // The library's mirror was written when the run let the library go.
  QFile mirror(home.musicFolder() + QStringLiteral("/Songlift Library/Songlift Library.xml"));
  QVERIFY(mirror.open(QIODevice::ReadOnly));
  // The mirror must name the player's playlist, showing it was written after the playlists were
  // imported.
  QVERIFY(mirror.readAll().contains("<string>Two</string>"));
  // The local library never updates an iPod: nothing is ejected, and the log does not say it was.
  const QString log = logText(home);
  QVERIFY2(log.contains(u"not necessary to eject it.\r\n"), qPrintable(log));
  QVERIFY(!log.contains(u"iPod successfully ejected."));

  // A second run against the same player must find all three songs already in the library and copy
  // nothing.
  r = runSync(home, {"--ipod", home.iPodRoot});
  QCOMPARE(r.exitCode, 0);
  QVERIFY(r.out.contains(u" Found 3 tracks in your music library.\n"));
  QVERIFY(r.out.contains(u" Found 0 songs which must be syncronized.\n"));
  QVERIFY(!r.out.contains(u"Copying"));
  QCOMPARE(filesBelow(home.mediaFolder()), kSongs);
  LocalLibrary library(home.musicFolder());
  QCOMPARE(library.trackCount(library.libraryPlaylist()), 3);
}

void TestCliSync::theLibraryTakesWhatTheiPodRecordedSinceTheLastRun() {
  Home home;
  QCOMPARE(writeTaggediPod(home.iPodRoot, 3).size(), 3);
  Run r = runSync(home, {"--ipod", home.iPodRoot});
  QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
  // On the first run every song is new, so it is imported rather than updated.
  QVERIFY(r.out.contains(u"Songs updated in library:            0\n"));

  // Played and rated on the iPod since: song 1 twice more and rated 100, song 2 rated as before,
  // song 3's rating taken off (which the library does not take over).
  QFile counts(home.iPodRoot + QStringLiteral("/iPod_Control/iTunes/Play Counts"));
  QVERIFY(counts.open(QIODevice::WriteOnly));
  counts.write(playCountsBytes(
      {.entries = {{.plays = 2, .lastPlayed = 3356000000u, .rating = 100}, {.rating = 60}, {.rating = 0}}}));
  counts.close();
  // Only song 1 gained plays and a newer date, so only it is reported as updated.
  r = runSync(home, {"--ipod", home.iPodRoot});
  QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
  QVERIFY(r.out.contains(u" Found 0 songs which must be syncronized.\n"));
  QVERIFY2(
      r.out.contains(u" Updated the play counts, ratings and last-played dates of 1 songs in your music library.\n"),
      qPrintable(r.out));
  QVERIFY(r.out.contains(u"Songs updated in library:            1\n"));
  {
    LocalLibrary library(home.musicFolder());
    const LibraryPlaylistId all = library.libraryPlaylist();
    QCOMPARE(library.trackCount(all), 3);
    for (int i = 1; i <= 3; ++i) {
      const LibraryTrack track = library.trackAt(all, i);
      const bool first = track.name == u"Song 1";
      // Worked example: song 1 had 1 play and gained 2, giving 3; "Song 3".mid(5) is "3", so
      // untouched songs keep play counts equal to their numbers.
      QCOMPARE(track.playedCount, first ? 3 : track.name.mid(5).toInt());
      // Song 3 keeps 60 because a removed rating is not carried over, and song 2's rating did not
      // change.
      QCOMPARE(track.rating, first ? 100 : 60);
      // Every song had a last-played date at the first run; only song 1's is newer on the iPod now.
      QVERIFY(track.playedDate.isValid());
      // The comparison must equal first: only song 1's last-played date moved past the cutoff.
      QCOMPARE(track.playedDate > QDateTime(QDate(2010, 1, 1), QTime(0, 0), Qt::UTC), first);
    }
  }

  // Nothing new since: a run right after updates nothing.
  r = runSync(home, {"--ipod", home.iPodRoot});
  // The play-count file is unchanged, so a third run finds no newer data to take over.
  QCOMPARE(r.exitCode, 0);
  QVERIFY(!r.out.contains(u"Updated the play counts"));
  QVERIFY(r.out.contains(u"Songs updated in library:            0\n"));
}

void TestCliSync::reportsWhatCouldNotBeDone_data() {
  QTest::addColumn<QString>("fault");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("message");
  // Exit code 3 for faults that stop the run before any import; 1 when the run finishes but some
  // songs are left out.
  QTest::newRow("no iPod at the folder") << "no iPod" << 3 << "Songlift: No iPod found.";
  QTest::newRow("library cannot be opened") << "no library" << 3
                                            << "Songlift Library\" cannot be created or written to. The library "
                                               "was left as it is.";
  QTest::newRow("a song is missing on the iPod") << "missing song" << 1 << "Some songs were not copied or imported";
}

void TestCliSync::reportsWhatCouldNotBeDone() {
  QFETCH(QString, fault);
  QFETCH(int, exitCode);
  QFETCH(QString, message);
  Home home;
  QCOMPARE(writeTaggediPod(home.iPodRoot, 3).size(), 3);
  QString root = home.iPodRoot;
  // The temporary folder holds the player tree and the home but has no player layout of its own.
  if (fault == u"no iPod") root = home.dir.path();
  if (fault == u"no library") {
    QDir().mkpath(home.path());
    // A regular file at the music folder's path keeps the library folder from being created.
    QVERIFY(writeFile(home.musicFolder(), "a file where the music folder should be"));
  }
  // Deleting song 2's file leaves its database entry, so the run has to get past a song it cannot
  // copy.
  if (fault == u"missing song") QVERIFY(QFile::remove(taggedSongFile(home.iPodRoot, 2)));

  const Run r = runSync(home, {"--ipod", root});
  QVERIFY2(r.exitCode == exitCode, qPrintable(r.out + r.err));
  QVERIFY2(r.err.contains(message), qPrintable(r.err));
  if (fault == u"no library") {
    // Not a busy library: no busy box, one message with the reason, and the run stops there.
    QVERIFY(!r.err.contains(u"please make sure"));
    // Exactly one message: the reason is reported once and not repeated by a retry.
    QCOMPARE(r.err.count(u"cannot be created or written to"), 1);
    QVERIFY(!r.out.contains(u"syncronized"));
  }
  if (fault == u"missing song") {
    // Songs 1 and 3 are still copied and imported around the missing one.
    QCOMPARE(filesBelow(home.mediaFolder()), QStringList({kSongs[0], kSongs[2]}));
    QVERIFY(r.out.contains(u"Songs imported in library:           2\n"));
  }
}

void TestCliSync::aDamagedLibraryIsNeverReplaced_data() {
  QTest::addColumn<QByteArray>("store");
  QTest::addColumn<QString>("reason");
  // Each row gives the bytes placed as the library store and the reason the run must print for
  // refusing it.
  QTest::newRow("empty") << QByteArray() << "the file is empty";
  QTest::newRow("not a database") << QByteArray(8192, 'x') << "file is not a database";
}

void TestCliSync::aDamagedLibraryIsNeverReplaced() {
  QFETCH(QByteArray, store);
  QFETCH(QString, reason);
  Home home;
  QCOMPARE(writeTaggediPod(home.iPodRoot, 3, {{QStringLiteral("Two"), {2, 3}}}).size(), 3);
  const QString folder = home.musicFolder() + QStringLiteral("/Songlift Library");
  QVERIFY(QDir().mkpath(folder));
  const QString storePath = folder + QStringLiteral("/library.sqlite");
  // The store is written before the run so the program finds a damaged file rather than none.
  QVERIFY(writeFile(storePath, store));
  // A marker mirror, checked at the end to show the run did not rewrite it.
  QVERIFY(writeFile(folder + QStringLiteral("/Songlift Library.xml"), "the mirror of better days"));

  const Run r = runSync(home, {"--ipod", home.iPodRoot});
  QVERIFY2(r.exitCode == 3, qPrintable(r.out + r.err));
  QVERIFY2(r.err.contains(QStringLiteral("The library store \"") + storePath + QStringLiteral("\" cannot be opened: ") +
                          reason),
           qPrintable(r.err));
  QVERIFY(!r.err.contains(u"please make sure"));
  // No media folder, or an empty one, shows that no song was copied before the run stopped.
  QVERIFY(!QFileInfo::exists(home.mediaFolder()) || filesBelow(home.mediaFolder()).isEmpty());
  // The damaged store and the mirror must both survive byte for byte.
  QCOMPARE(readFile(storePath), store);
  QCOMPARE(readFile(folder + QStringLiteral("/Songlift Library.xml")), QByteArray("the mirror of better days"));
}

void TestCliSync::twoSynchronisationsAtOnceImportOnce() {
  Home home;
  QCOMPARE(writeTaggediPod(home.iPodRoot, 3, {{QStringLiteral("Two"), {2, 3}}}).size(), 3);
  // The first run lingers fifteen seconds before its playlist, holding the library.
  QProcess first;
  // The third pause of 15000 ms keeps the first run holding the library well past the start of the
  // second.
  first.setProcessEnvironment(environmentFor(home, QStringLiteral("0,0,15000,0")));
  first.start(QStringLiteral(SONGLIFT_CLI_PATH), {"sync", "--ipod", home.iPodRoot});
  QVERIFY(first.waitForStarted());
  QString firstOut;
  QElapsedTimer waited;
  waited.start();
  // Output is polled in steps of 100 ms until the import has begun, the wait runs out, or the
  // child exits.
  while (!firstOut.contains(u"Importing songs and checking playlists") && waited.elapsed() < kWait &&
         first.state() == QProcess::Running) {
    first.waitForReadyRead(100);
    firstOut += QString::fromUtf8(first.readAllStandardOutput());
  }
  QVERIFY2(firstOut.contains(u"Importing songs and checking playlists"), qPrintable(firstOut));

  // The second waits half a second for it, then stops with a message and copies nothing.
  QProcess second;
  // The fifth pause limits the second run's wait for the busy library to 500 ms.
  second.setProcessEnvironment(environmentFor(home, QStringLiteral("0,0,0,0,500")));
  second.start(QStringLiteral(SONGLIFT_CLI_PATH), {"sync", "--ipod", home.iPodRoot});
  const Run refused = finish(second);
  // The first run still running proves the refusal happened while it held the library.
  QCOMPARE(first.state(), QProcess::Running);
  QVERIFY2(refused.exitCode == 3, qPrintable(refused.out + refused.err));
  QVERIFY2(refused.err.contains(u"The music library is being changed by another synchronization or import."),
           qPrintable(refused.err));
  QVERIFY(!refused.out.contains(u"syncronized"));

  const Run done = finish(first);
  QVERIFY2(done.exitCode == 0, qPrintable(done.out + done.err));
  LocalLibrary library(home.musicFolder());
  // The songs appear once each, so the refused run imported nothing.
  QCOMPARE(trackNames(library, library.libraryPlaylist()),
           QStringList({QStringLiteral("Song 1"), QStringLiteral("Song 2"), QStringLiteral("Song 3")}));
  const QStringList playlists = playlistNames(library);
  QCOMPARE(playlists.count(u"Two"_qs), 1);
  // Three source playlists: the library's own lists plus "Two" once.
  QCOMPARE(playlists.size(), 3);
  for (const LibraryPlaylist& playlist : library.librarySourcePlaylists())
    if (playlist.kind == PlaylistKindUser) QCOMPARE(library.trackCount(playlist.id), playlist.name == u"Two" ? 2 : 3);
}

void TestCliSync::anAutoUpdatingiPodIsSynchronisedWithoutAQuestion_data() {
  // How --ipod names the mounted iPod: each is the mount root of a volume a player could update.
  QTest::addColumn<QString>("named");
  // Each row names a path relative to the temporary folder: the mount root, a symbolic link to it,
  // or its control folder.
  QTest::newRow("its mount root") << "iPod";
  QTest::newRow("a link to it") << "link";
  QTest::newRow("its iPod_Control folder") << "iPod/iPod_Control";
}

void TestCliSync::anAutoUpdatingiPodIsSynchronisedWithoutAQuestion() {
  QFETCH(QString, named);
  Home home;
  // Declared after home, so it is destroyed first and the volume is unmounted before the temporary
  // folder is removed.
  MountedVolume volume(home.iPodRoot);
  if (!volume.mounted) QSKIP("A tmpfs cannot be mounted here (needs root and mount rights).");
  QCOMPARE(writeTaggediPod(home.iPodRoot, 2).size(), 2);
  // Turns on the player's automatic-update setting, the case that would otherwise call for
  // ejecting it.
  QVERIFY(writeAutoUpdateSetting(home.iPodRoot, true));
  // The link sits in the temporary folder's root, where the "link" row points --ipod.
  QVERIFY(QFile::link(home.iPodRoot, home.dir.filePath(QStringLiteral("link"))));

  // The local library never updates an iPod: no eject question, so no terminal is needed, and the
  // log says why.
  const Run r = runSync(home, {"--ipod", home.dir.filePath(named)});
  QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
  QVERIFY2(!r.err.contains(u"eject") && !r.err.contains(u"question"), qPrintable(r.err));
  QVERIFY(r.out.contains(u"Songs imported in library:           2\n"));
  QFile log(home.path() + QStringLiteral("/.config/Songlift4/songlift4.log"));
  QVERIFY(log.open(QIODevice::ReadOnly));
  // The same decoding as logText, done by hand: drop the two-byte mark and read the rest as 16-bit
  // units, half as many as bytes.
  const QByteArray bytes = log.readAll().mid(2);
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  QVERIFY2(text.contains(QStringLiteral("iPod has \"Auto-update\" enabled, but the music library never updates an "
                                        "iPod: not necessary to eject it.")),
           qPrintable(text));
  // The log must not demand ejection, only explain why none is needed.
  QVERIFY(!text.contains(u"must be ejected"));
  LocalLibrary library(home.musicFolder());
  QCOMPARE(library.trackCount(library.libraryPlaylist()), 2);
}

void TestCliSync::aVolumeMountedReadOnlyIsSynchronised_data() {
  QTest::addColumn<bool>("autoUpdate");
  // Each row sets the automatic-update setting written before the volume is made read-only.
  QTest::newRow("managed by hand") << false;
  // No player can update a read-only volume: no eject question, which would stop a run without a
  // terminal.
  QTest::newRow("set to update automatically") << true;
}

void TestCliSync::aVolumeMountedReadOnlyIsSynchronised() {
  QFETCH(bool, autoUpdate);
  // A dead iPod's disk image mounted read-only: its songs are copied and imported, and the run
  // neither writes to it nor stops at a failed write.
  Home home;
  MountedVolume volume(home.iPodRoot);
  if (!volume.mounted) QSKIP("A tmpfs cannot be mounted here (needs root and mount rights).");
  QCOMPARE(writeTaggediPod(home.iPodRoot, 2).size(), 2);
  QVERIFY(writeAutoUpdateSetting(home.iPodRoot, autoUpdate));
  // The volume is remounted read-only only after the songs and the setting are written.
  QVERIFY(::mount("tmpfs", volume.path.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16m") == 0);
  // A failed write probe proves the remount took effect before the run starts.
  QVERIFY(!QFile(home.iPodRoot + QStringLiteral("/probe")).open(QIODevice::WriteOnly));

  const Run r = runSync(home, {"--ipod", home.iPodRoot});
  QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
  QVERIFY(r.out.contains(u"Songs imported in library:           2\n"));
  QVERIFY2(!r.err.contains(u"eject"), qPrintable(r.err));
  // Two songs were written, so the first two expected paths are copied.
  QCOMPARE(filesBelow(home.mediaFolder()), kSongs.mid(0, 2));
}

void TestCliSync::aRunKilledDuringTheImportIsFinishedByTheNext() {
  Home home;
  // Two playlists, "Two" with songs 2 and 3 and "One" with song 1; the third pause stops the run
  // before the first is filled.
  QCOMPARE(writeTaggediPod(home.iPodRoot, 3, {{QStringLiteral("Two"), {2, 3}}, {QStringLiteral("One"), {1}}}).size(),
           3);
  // The import waits a minute before it fills its first playlist: the run is killed there, with
  // every song in the library, the first playlist made but empty, the second not made and the
  // mirror not written.
  QProcess p;
  // The third pause of 60000 ms holds the run long enough to kill it at a known point.
  p.setProcessEnvironment(environmentFor(home, QStringLiteral("0,0,60000,0")));
  p.start(QStringLiteral(SONGLIFT_CLI_PATH), {"sync", "--ipod", home.iPodRoot});
  QVERIFY(p.waitForStarted());
  const QString store = home.musicFolder() + QStringLiteral("/Songlift Library/library.sqlite");
  QElapsedTimer waited;
  waited.start();
  int tracks = 0;
  // The store is polled every 50 ms, reading the library while the child still writes it, until
  // all three tracks are in.
  while (tracks < 3 && waited.elapsed() < kWait && p.state() == QProcess::Running) {
    QThread::msleep(50);
    // The library is opened only once the child has created its store.
    if (!QFileInfo::exists(store)) continue;
    LocalLibrary library(home.musicFolder());
    tracks = library.trackCount(library.libraryPlaylist());
  }
  QCOMPARE(tracks, 3);
  // The run must still be alive, held by its pause, so the kill lands before any playlist is
  // filled.
  QCOMPARE(p.state(), QProcess::Running);
  ::kill(pid_t(p.processId()), SIGKILL);
  QVERIFY(p.waitForFinished(kWait));
  // A kill by signal is reported as a crash, not as a normal exit.
  QCOMPARE(p.exitStatus(), QProcess::CrashExit);
  {
    LocalLibrary library(home.musicFolder());
    QCOMPARE(playlistNames(library).count(u"Two"_qs), 1);
    QVERIFY(!playlistNames(library).contains(u"One"_qs));
  }

  const Run r = runSync(home, {"--ipod", home.iPodRoot});
  QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
  // All songs reached the library before the kill, so the next run copies nothing.
  QVERIFY(r.out.contains(u" Found 0 songs which must be syncronized.\n"));
  // "One" is created and the empty "Two" is filled, giving one created and one updated playlist.
  QVERIFY(r.out.contains(u"Playlists created:                   1\n"));
  QVERIFY(r.out.contains(u"Playlists updated:                   1\n"));
  QCOMPARE(filesBelow(home.mediaFolder()), kSongs);
  LocalLibrary library(home.musicFolder());
  QCOMPARE(trackNames(library, library.libraryPlaylist()),
           QStringList({QStringLiteral("Song 1"), QStringLiteral("Song 2"), QStringLiteral("Song 3")}));
  const QStringList playlists = playlistNames(library);
  QCOMPARE(playlists.count(u"Two"_qs), 1);
  QCOMPARE(playlists.count(u"One"_qs), 1);
  for (const LibraryPlaylist& playlist : library.librarySourcePlaylists()) {
    if (playlist.name == u"Two")
      QCOMPARE(trackNames(library, playlist.id), QStringList({QStringLiteral("Song 2"), QStringLiteral("Song 3")}));
    if (playlist.name == u"One") QCOMPARE(trackNames(library, playlist.id), QStringList{QStringLiteral("Song 1")});
  }
  // The mirror the killed run never wrote now exists and names "Two".
  QFile mirror(library.mirrorPath());
  QVERIFY(mirror.open(QIODevice::ReadOnly));
  QVERIFY(mirror.readAll().contains("<string>Two</string>"));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestCliSync)
#include "tst_clisync.moc"

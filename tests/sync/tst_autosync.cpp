// The automatic synchronisation and "Check missing songs" end to end: a temporary iPod whose songs
// are real tagged audio files, the program's real local library in a temporary music folder, the
// real copy run and import; the failure paths wrap the library in the fault-injecting library.

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "browser/displaystate.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "copy/copyrun.h"
#include "copy/musicfolder.h"
#include "copy/namingscheme.h"
#include "copy/targetpathrules.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/songliftstate.h"
#include "ipod/itunesdbloader.h"
#include "itunes/libraryconnection.h"
#include "itunes/libraryimport.h"
#include "itunes/librarysnapshot.h"
#include "itunes/locallibrary.h"
#include "itunes/localtagwriter.h"
#include "itunes/sqlitestatement.h"
#include "support/englishcatalogue.h"
#include "support/fakevolumelister.h"
#include "support/faultylibrary.h"
#include "support/m3u8reader.h"
#include "support/recordingrunview.h"
#include "support/scriptedprompter.h"
#include "support/songfiles.h"
#include "sync/autosync.h"
#include "sync/taggedipod.h"

namespace {

constexpr const char16_t* kMainPlaylist = u"Songlift_03_07_2014_21_05_09";

QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A view that runs an action at every message pump, to click while a run is under way.
class ActingView : public RecordingRunView {
 public:
  bool pumpMessages() override {
    const bool quit = RecordingRunView::pumpMessages();
    if (onPump) onPump();
    return quit;
  }
  std::function<void()> onPump;
};

// The tracks of a library playlist, by name.
QStringList trackNames(MusicLibrary& library, LibraryPlaylistId playlist) {
  QStringList names;
  const int count = library.trackCount(playlist);
  for (int i = 1; i <= count; ++i) names << library.trackAt(playlist, i).name;
  return names;
}

std::optional<LibraryPlaylistId> playlistNamed(MusicLibrary& library, const QString& name) {
  for (const LibraryPlaylist& p : library.librarySourcePlaylists())
    if (p.name == name) return p.id;
  return std::nullopt;
}

// What SQLite's own check of the whole file says: "ok" for a sound store.
QString integrityCheck(const QString& path) {
  sqlite3* db = nullptr;
  QString answer;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW)
        answer += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
  }
  if (answer.isEmpty()) answer = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_close(db);
  return answer;
}

// Whether every line of wanted appears in lines, in this order (other lines may come between).
bool inOrder(const QStringList& lines, const QStringList& wanted) {
  qsizetype at = 0;
  for (const QString& line : wanted) {
    at = lines.indexOf(line, at);
    if (at < 0) return false;
    ++at;
  }
  return true;
}

// Everything a synchronisation drives, wired to a temporary iPod and a temporary music folder.
struct SyncFixture {
  // folderTemplate: where the temporary folders go (QTemporaryDir's template); the system's by default.
  explicit SyncFixture(int songCount, const QList<TaggediPodPlaylist>& playlists = {},
                       const QString& folderTemplate = {})
      : dir(folderTemplate.isEmpty() ? QDir::tempPath() + QStringLiteral("/tst_autosync-XXXXXX") : folderTemplate) {
    iPodRoot = dir.filePath(QStringLiteral("iPod"));
    QDir().mkpath(iPodRoot);
    sizes = writeTaggediPod(iPodRoot, songCount, playlists);
    log = std::make_unique<Log>(catalogue, dir.filePath(QStringLiteral("log.txt")));
    loader = std::make_unique<iPodLibraryLoader>(state, catalogue, *log, prompter, view);
    grid = std::make_unique<SongGridModel>(state.iPodSongs, catalogue);
    totals = std::make_unique<StatusTotals>(*grid, catalogue, view);
    naming = std::make_unique<NamingScheme>(catalogue, *log, settings, state.iPodSongs, PathFlavour::Posix, grid.get());
    CopyRunHooks copyHooks;
    copyHooks.findiTunesMusicFolder = [this] { return FindiTunesMusicFolder(musicFolder(), MusicFolderForm::Posix); };
    copyHooks.setSyncButtonCaption = [this](const QString& caption) { captions << caption; };
    copy =
        std::make_unique<CopyRun>(state, catalogue, *log, prompter, view, *grid, *totals, display, *naming, copyHooks);
    useOpener(localLibraryOpener(musicFolder()));
  }

  void useOpener(LibraryOpener opener) {
    sync.reset();
    import.reset();
    snapshot.reset();
    LibraryPauses pauses{0, 0, 0, 0};
    pauses.runLockWaitMs = 200;
    connection = std::make_unique<LibraryConnection>(std::move(opener), catalogue, *log, prompter, view, pauses,
                                                     localLibraryLocker(musicFolder()));
    snapshot = std::make_unique<LibrarySnapshot>(state, catalogue, *log, prompter, view, *connection, *grid);
    ImportHooks importHooks;
    importHooks.setSyncButtonCaption = [this](const QString& caption) { captions << caption; };
    import = std::make_unique<LibraryImport>(state, catalogue, *log, prompter, view, *connection, settings, volumes,
                                             QString::fromUtf16(kMainPlaylist), importHooks);
    sync = std::make_unique<AutoSync>(
        AutoSyncParts{.state = state,
                      .catalogue = catalogue,
                      .log = *log,
                      .prompter = prompter,
                      .view = view,
                      .totals = *totals,
                      .display = display,
                      .loader = *loader,
                      .connection = *connection,
                      .snapshot = *snapshot,
                      .copy = *copy,
                      .import = *import,
                      .firstiPod = [this] { return iPodRoot; },
                      .setSyncButtonCaption = [this](const QString& caption) { captions << caption; }});
  }

  QString musicFolder() const { return dir.filePath(QStringLiteral("Music")); }
  QString mediaFolder() const { return musicFolder() + QStringLiteral("/Songlift Library/Music"); }
  // Puts a copy of iPod song i into the library, as if it had been imported long ago.
  bool addToLibrary(int i) {
    const QString path = dir.filePath(QStringLiteral("Elsewhere/%1.mp3").arg(i));
    if (writeTaggedAudioFile(path, numberedSongTags(i), (i + 1) * 1000) != sizes.value(i - 1)) return false;
    LocalLibrary library(musicFolder());
    return library.addFile(library.libraryPlaylist(), path)->tracks().size() == 1;
  }
  QStringList newLogLines() {
    const QStringList added = log->lines().mid(logSeen);
    logSeen = log->lines().size();
    return added;
  }

  QTemporaryDir dir;
  QString iPodRoot;
  QList<qint64> sizes;
  const Catalogue& catalogue = englishCatalogue();
  std::unique_ptr<Log> log;
  ScriptedPrompter prompter;
  ActingView view;
  SongliftState state;
  SettingsValues settings;
  FakeVolumeLister volumes;
  std::unique_ptr<SongGridModel> grid;
  std::unique_ptr<StatusTotals> totals;
  DisplayStateControl display;
  std::unique_ptr<NamingScheme> naming;
  std::unique_ptr<CopyRun> copy;
  std::unique_ptr<iPodLibraryLoader> loader;
  std::unique_ptr<LibraryConnection> connection;
  std::unique_ptr<LibrarySnapshot> snapshot;
  std::unique_ptr<LibraryImport> import;
  std::unique_ptr<AutoSync> sync;
  QStringList captions;
  qsizetype logSeen = 0;
};

}  // namespace

class TestAutoSync : public QObject {
  Q_OBJECT
 private slots:
  void synchronisesAnEntireiPod();
  void narratesEveryStep();
  void withoutAniPodNothingHappens();
  void aniPodThatCannotBeLoadedEndsTheRun();
  void anUnreachableLibraryCopiesNothing();
  void aDamagedLibraryStopsTheRunUntouched_data();
  void aDamagedLibraryStopsTheRunUntouched();
  void aSecondRunOnTheLibraryWaitsThenStops();
  void aKillBetweenAnyTwoChangesLosesNothing();
  void copiesTaggedBeforeTheirImportAreFoundByTheNextRun();
  void aCancelledCopyDoesNotStopTheRun();
  void aRunUnderWayRefusesAnotherStart();
  void checksTheMissingSongs();
  void checkingWithAnUnreachableLibraryKeepsTheMarks();
  void playlistFilesFollowEverySync();
};

void TestAutoSync::synchronisesAnEntireiPod() {
  SyncFixture f(3, {{QStringLiteral("Two"), {2, 3}}});
  QCOMPARE(f.sizes.size(), 3);
  QVERIFY(f.addToLibrary(1));
  QList<QByteArray> iPodFiles;
  for (int i = 1; i <= 3; ++i) iPodFiles.append(contentOf(taggedSongFile(f.iPodRoot, i)));

  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::Finished);
  QVERIFY(!f.state.AutoSyncActive);
  QVERIFY(!f.sync->running());
  QVERIFY(!f.connection->library());
  QCOMPARE(f.captions.last(), QStringLiteral("Start synchronization"));
  QVERIFY(f.captions.contains(QStringLiteral("Cancel copy")));
  QVERIFY(f.captions.contains(QStringLiteral("Cancel import")));

  // Only the two songs the library lacked were copied, into its media folder, and imported.
  QCOMPARE(filesBelow(f.mediaFolder()),
           QStringList({QStringLiteral("Band/Record/02 Song 2.mp3"), QStringLiteral("Band/Record/03 Song 3.mp3")}));
  const SongTable& songs = f.state.iPodSongs;
  QVERIFY(!songs[0].Copied && !songs[0].ToCopy);
  QCOMPARE(songs[0].iTunesLocation, QFileInfo(f.dir.filePath(QStringLiteral("Elsewhere/1.mp3"))).canonicalFilePath());
  for (int i : {1, 2}) {
    QVERIFY(songs[i].Copied);
    QVERIFY(songs[i].Imported);
    QVERIFY(songs[i].iTunesLocation.startsWith(f.mediaFolder()));
  }
  QCOMPARE(f.state.ImportedSongCount, 2);
  QCOMPARE(f.state.PlaylistsCreatedCount, 1);
  QVERIFY(f.log->lines().contains(QStringLiteral("Songs imported in iTunes:      2")));

  // The copy and import phases narrate between the synchronisation's own lines.
  const QString target = FindiTunesMusicFolder(f.musicFolder(), MusicFolderForm::Posix);
  // The copy's progress is one line, replaced song by song.
  QVERIFY(!f.log->syncMessages().contains(QStringLiteral(" Copying file : 1 from 2")));
  QVERIFY2(
      inOrder(
          f.log->syncMessages(),
          {QStringLiteral(" Found 1 objects in iTunes."), QStringLiteral(" Found 2 songs which must be syncronized."),
           QStringLiteral(" Copying the missing songs to your iTunes music folder."), QStringLiteral(" ") + target,
           QStringLiteral(" Copying file : 2 from 2"), QStringLiteral("Songs copied:                        2"),
           QString(), QStringLiteral(" Importing songs and checking playlists..."),
           QStringLiteral(" Finished song importing in iTunes."), QStringLiteral("Songs imported in iTunes:      2")}),
      qPrintable(f.log->syncMessages().join(u'|')));
  QVERIFY(inOrder(f.log->lines(), {QStringLiteral(" Found 2 songs which must be syncronized."),
                                   QStringLiteral(" Copying the missing songs to your iTunes music folder."),
                                   QStringLiteral("Importing songs and checking playlists...")}));
  QVERIFY(inOrder(f.view.statusTexts, {QStringLiteral("Please wait, loading object data from iTunes."),
                                       QStringLiteral("Please wait, loading song data from iTunes..."),
                                       QStringLiteral("Please wait, copying songs to your iTunes music folder.")}));

  {
    LocalLibrary library(f.musicFolder());
    QCOMPARE(trackNames(library, library.libraryPlaylist()),
             QStringList({QStringLiteral("Song 1"), QStringLiteral("Song 2"), QStringLiteral("Song 3")}));
    const auto main = playlistNamed(library, QString::fromUtf16(kMainPlaylist));
    const auto two = playlistNamed(library, QStringLiteral("Two"));
    QVERIFY(main && two);
    QCOMPARE(trackNames(library, *main), QStringList({QStringLiteral("Song 2"), QStringLiteral("Song 3")}));
    QCOMPARE(trackNames(library, *two), QStringList({QStringLiteral("Song 2"), QStringLiteral("Song 3")}));
    // The iPod's user data came along.
    const LibraryTrack third = library.trackAt(*two, 2);
    QCOMPARE(library.storedTrack(third.id).rating, 60);
    QCOMPARE(library.storedTrack(third.id).playCount, 3);
    // The library keeps the size the copy came with, the iPod's, whatever its tags do since.
    QCOMPARE(third.size, f.sizes[2]);
  }
  // The copies carry the same in their own tags, for the players that read no library, and keep
  // the iPod file's write time; the iPod's files are as they were.
  for (int i : {1, 2}) {
    const PlayerTags tags = readPlayerTags(songs[i].iTunesLocation);
    QCOMPARE(tags.rating, QStringLiteral("0.6"));
    QCOMPARE(tags.playCount, QString::number(i + 1));
    QCOMPARE(tags.popmRatings, QList<int>{128});
    QVERIFY(HaveSameWriteTime(songs[i].iTunesLocation, songs[i].iPodFile));
  }
  for (int i = 1; i <= 3; ++i) QCOMPARE(contentOf(taggedSongFile(f.iPodRoot, i)), iPodFiles[i - 1]);

  // The next run finds everything in the library: nothing is copied or added twice.
  f.captions.clear();
  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::Finished);
  QVERIFY(f.log->syncMessages().contains(QStringLiteral(" Found 0 songs which must be syncronized.")));
  QVERIFY(!f.captions.contains(QStringLiteral("Cancel copy")));
  QCOMPARE(filesBelow(f.mediaFolder()).size(), 2);
  QCOMPARE(f.state.ImportedSongCount, 0);
  QCOMPARE(f.state.PlaylistsCreatedCount, 0);
  QCOMPARE(f.state.PlaylistsUpdatedCount, 0);
  for (const TSingleSongInfo& song : f.state.iPodSongs) {
    QVERIFY(!song.ToCopy && !song.Copied);
    QVERIFY(song.iTunesLocation.endsWith(QStringLiteral(".mp3")));
  }
  LocalLibrary library(f.musicFolder());
  QCOMPARE(library.trackCount(library.libraryPlaylist()), 3);
  QCOMPARE(trackNames(library, *playlistNamed(library, QStringLiteral("Two"))).size(), 2);

  // Copying the songs into the music folder by hand finds the tagged copies already there.
  const int presentBefore = f.naming->counts().alreadyPresent;
  for (int i : {1, 2}) QCOMPARE(f.naming->BuildTargetPath(i, target, false), QString());
  QCOMPARE(f.naming->counts().alreadyPresent, presentBefore + 2);
  QCOMPARE(filesBelow(f.mediaFolder()).size(), 2);
}

void TestAutoSync::narratesEveryStep() {
  SyncFixture f(2, {{QStringLiteral("Mix"), {2}}});
  QVERIFY(f.addToLibrary(1));
  QVERIFY(f.addToLibrary(2));
  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::Finished);

  const QString drive = f.iPodRoot + QStringLiteral(":");
  QStringList screen = f.log->syncMessages();
  QVERIFY(screen.size() > 1);
  QVERIFY(QRegularExpression(QStringLiteral("^ \\S.* Automatic synchronization started\\.\\.\\.$"))
              .match(screen[1])
              .hasMatch());
  screen[1] = QStringLiteral("STARTED");
  const QStringList expectedScreen{
      QString(), QStringLiteral("STARTED"), QStringLiteral(" Scanning for iPod..."),
      QStringLiteral(" iPod found as drive ") + drive, QStringLiteral(" Scanning for songs on iPod ") + drive,
      QStringLiteral(" Found 2 songs on the iPod."), QString(), QStringLiteral(" Scanning for objects in iTunes."),
      QStringLiteral(" Found 2 objects in iTunes."), QString(),
      QStringLiteral(" Found 0 songs which must be syncronized."), QString(),
      QStringLiteral(" Importing songs and checking playlists..."),
      // The library had the songs without their plays and ratings.
      QStringLiteral(" Updated the play counts, ratings and last-played dates of 2 "
                     "songs in iTunes."),
      QString(), QStringLiteral("iTunes import results:"), QStringLiteral("----------------------------------------"),
      QStringLiteral("Songs imported in iTunes:      0"), QStringLiteral("Songs updated in iTunes:       2"),
      QStringLiteral("Playlists created:                    1"),
      QStringLiteral("Playlists updated:                   0"),
      QStringLiteral("----------------------------------------")};
  QCOMPARE(screen, expectedScreen);

  // The log has the same narration, with an empty line before the scan and the import line
  // without its leading blank, around the lines of the load and the import.
  QStringList narration;
  for (const QString& line : f.log->lines()) {
    if (line.isEmpty() || line.startsWith(u' ') || line.startsWith(QStringLiteral("Importing")))
      narration << (line.contains(QStringLiteral("synchronization started")) ? QStringLiteral("STARTED") : line);
  }
  const QStringList expectedLog{QString(),
                                QStringLiteral("STARTED"),
                                QString(),
                                QStringLiteral(" Scanning for iPod..."),
                                QStringLiteral(" iPod found as drive ") + drive,
                                QStringLiteral(" Scanning for songs on iPod ") + drive,
                                QStringLiteral(" Found 2 songs on the iPod."),
                                QString(),
                                QStringLiteral(" Scanning for objects in iTunes."),
                                QStringLiteral(" Found 2 objects in iTunes."),
                                QString(),
                                QStringLiteral(" Found 0 songs which must be syncronized."),
                                QString(),
                                QStringLiteral("Importing songs and checking playlists..."),
                                QStringLiteral(" Updated the play counts, ratings and last-played dates of 2 songs "
                                               "in iTunes."),
                                QString()};
  QCOMPARE(narration, expectedLog);
  QVERIFY(f.log->lines().contains(QStringLiteral("Playlists created:                    1")));
  // Nothing to copy: no copy run, no main playlist.
  LocalLibrary library(f.musicFolder());
  QVERIFY(!playlistNamed(library, QString::fromUtf16(kMainPlaylist)));
}

void TestAutoSync::withoutAniPodNothingHappens() {
  SyncFixture f(1);
  f.iPodRoot.clear();
  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::NoiPod);
  QVERIFY(!f.state.AutoSyncActive);
  QCOMPARE(f.prompter.shown().size(), 1);
  const ScriptedPrompter::Shown& box = f.prompter.shown()[0];
  QCOMPARE(box.text, f.catalogue.text(Msg::NoiPodFound));
  QCOMPARE(box.caption, QStringLiteral("Songlift"));
  QCOMPARE(box.icon, MessageIcon::Warning);
  const QStringList& lines = f.log->lines();
  QCOMPARE(lines.at(lines.size() - 2), f.catalogue.text(Msg::NoiPodFound).split(QStringLiteral("\r\n")).last());
  QCOMPARE(lines.last(), QStringLiteral(" Synchronization stopped."));
  // The narration ends by saying that the run stopped.
  QCOMPARE(f.log->syncMessages().size(), 4);
  QCOMPARE(f.log->syncMessages().at(2), QStringLiteral(" Scanning for iPod..."));
  QCOMPARE(f.log->syncMessages().last(), QStringLiteral(" Synchronization stopped."));
  QVERIFY(!f.state.iPodSelected());
  QVERIFY(!QFileInfo::exists(f.musicFolder()));
}

void TestAutoSync::aniPodThatCannotBeLoadedEndsTheRun() {
  SyncFixture f(1);
  QVERIFY(writeFile(f.iPodRoot + QStringLiteral("/iPod_Control/iTunes/iTunesDB"), QByteArray("not a database")));
  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::iPodNotLoaded);
  // The loader told the user; the run neither reads the library nor asks about ejecting the iPod.
  QCOMPARE(f.prompter.shown().size(), 1);
  const QStringList narration = f.log->syncMessages();
  QCOMPARE(narration.at(narration.size() - 2), QStringLiteral(" Scanning for songs on iPod ") + f.iPodRoot + u':');
  QCOMPARE(narration.last(), QStringLiteral(" Synchronization stopped."));
  QVERIFY(!QFileInfo::exists(f.musicFolder()));
  QVERIFY(!f.state.AutoSyncActive);
  QCOMPARE(f.display.state(), DisplayState::Ready);
  QCOMPARE(f.captions.last(), QStringLiteral("Start synchronization"));
}

void TestAutoSync::anUnreachableLibraryCopiesNothing() {
  SyncFixture f(2);
  auto faults = std::make_shared<LibraryFaults>();
  faults->alwaysFailOpen = true;
  f.useOpener(faultyOpener(localLibraryOpener(f.musicFolder()), faults));
  // Cancel in the busy boxes of the snapshot, the comparison and the import.
  f.prompter.queueAnswers({false, false, false});
  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::LibraryUnreachable);
  QCOMPARE(f.prompter.pendingAnswers(), 0);
  QVERIFY(f.log->syncMessages().contains(QStringLiteral(" Found 0 objects in iTunes.")));
  QVERIFY(f.log->syncMessages().contains(QStringLiteral(" Found 0 songs which must be syncronized.")));
  QCOMPARE(f.prompter.shown().last().text, f.catalogue.text(Msg::iTunesNotResponding));
  for (const TSingleSongInfo& song : f.state.iPodSongs) QVERIFY(!song.ToCopy && !song.Copied);
  QVERIFY(!QFileInfo::exists(f.mediaFolder()));
  QVERIFY(!f.state.AutoSyncActive);
  QCOMPARE(f.captions.last(), QStringLiteral("Start synchronization"));
}

void TestAutoSync::aDamagedLibraryStopsTheRunUntouched_data() {
  QTest::addColumn<QByteArray>("store");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("not a database") << QByteArray(4096, 'x');
}

void TestAutoSync::aDamagedLibraryStopsTheRunUntouched() {
  QFETCH(QByteArray, store);
  SyncFixture f(2, {{QStringLiteral("Two"), {1, 2}}});
  const QString folder = f.musicFolder() + QStringLiteral("/Songlift Library");
  QVERIFY(QDir().mkpath(folder));
  QVERIFY(writeFile(folder + QStringLiteral("/library.sqlite"), store));
  QVERIFY(writeFile(folder + QStringLiteral("/Songlift Library.xml"), "the mirror of better days"));

  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::LibraryUnreachable);
  // One message with the file and the reason; no busy box, nothing copied, nothing imported.
  QCOMPARE(f.prompter.shown().size(), 1);
  QVERIFY(!f.prompter.shown()[0].question);
  QVERIFY2(f.prompter.shown()[0].text.contains(folder + QStringLiteral("/library.sqlite")),
           qPrintable(f.prompter.shown()[0].text));
  QVERIFY(f.log->lines().contains(f.prompter.shown()[0].text));
  QVERIFY(filesBelow(f.mediaFolder()).isEmpty());
  QVERIFY(!f.log->syncMessages().contains(QStringLiteral(" Importing songs and checking playlists...")));
  QCOMPARE(f.captions.last(), QStringLiteral("Start synchronization"));
  QCOMPARE(readFile(folder + QStringLiteral("/library.sqlite")), store);
  QCOMPARE(readFile(folder + QStringLiteral("/Songlift Library.xml")), QByteArray("the mirror of better days"));
}

void TestAutoSync::aSecondRunOnTheLibraryWaitsThenStops() {
  SyncFixture f(2, {{QStringLiteral("Two"), {1, 2}}});
  // Another synchronisation (the window's, or another command line) holds the library.
  LibraryConnection other(localLibraryOpener(f.musicFolder()), f.catalogue, *f.log, f.prompter, f.view,
                          LibraryPauses{0, 0, 0, 0}, localLibraryLocker(f.musicFolder()));
  QVERIFY(other.HoldForRun());
  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::LibraryUnreachable);
  QCOMPARE(f.prompter.shown().size(), 1);
  QCOMPARE(f.prompter.shown()[0].text, f.catalogue.text(Msg::LibraryInUse));
  QVERIFY(!QFileInfo::exists(f.mediaFolder()));
  QVERIFY(!f.state.AutoSyncActive);

  // Once it is done, the next run brings everything over once.
  other.EndRun();
  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::Finished);
  LocalLibrary library(f.musicFolder());
  QCOMPARE(trackNames(library, library.libraryPlaylist()),
           QStringList({QStringLiteral("Song 1"), QStringLiteral("Song 2")}));
  QCOMPARE(trackNames(library, *playlistNamed(library, QStringLiteral("Two"))),
           QStringList({QStringLiteral("Song 1"), QStringLiteral("Song 2")}));
}

void TestAutoSync::copiesTaggedBeforeTheirImportAreFoundByTheNextRun() {
  // A run killed after its copy and before its import leaves copies that carry the iPod's user data
  // in their tags already, larger than the songs. The next run imports them where they are, and the
  // library finds each song by the iPod's size from then on.
  SyncFixture f(2);
  for (int i : {1, 2}) {
    const QString song = taggedSongFile(f.iPodRoot, i);
    const QString copy =
        f.mediaFolder() + QStringLiteral("/Band/Record/%1 Song %2.mp3").arg(i, 2, 10, QChar(u'0')).arg(i);
    QVERIFY(QDir().mkpath(QFileInfo(copy).path()) && QFile::copy(song, copy));
    // Tags with no room to spare, as many songs have them: the user data makes the copy grow.
    {
      TagLib::MPEG::File tagged(QFile::encodeName(copy).constData());
      QVERIFY(tagged.isValid());
      tagged.ID3v2Tag(true)->setComment(TagLib::String(std::string(4000, 'x')));
      QVERIFY(tagged.save());
    }
    UserDataTags tags;
    tags.rating = 60;
    tags.playCount = i;
    QCOMPARE(writeUserDataTags(copy, tags), TagWriteResult::Written);
    QVERIFY(QFileInfo(copy).size() > f.sizes[i - 1]);
    // With the song's time, to the nanosecond, as the copy gave it.
    struct stat songFacts;
    QVERIFY(::stat(QFile::encodeName(song).constData(), &songFacts) == 0);
    const struct timespec times[2] = {songFacts.st_atim, songFacts.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0) == 0);
  }

  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::Finished);
  QCOMPARE(f.state.ImportedSongCount, 2);
  QCOMPARE(filesBelow(f.mediaFolder()).size(), 2);
  {
    LocalLibrary library(f.musicFolder());
    QCOMPARE(library.trackAt(library.libraryPlaylist(), 2).size, f.sizes[1]);
  }
  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::Finished);
  QVERIFY(f.log->syncMessages().contains(QStringLiteral(" Found 0 songs which must be syncronized.")));
  QCOMPARE(f.state.ImportedSongCount, 0);
}

void TestAutoSync::aKillBetweenAnyTwoChangesLosesNothing() {
  // The run is killed after the first change to the library's store, then after the second, and so
  // on; each time one more synchronisation must leave every song once with all its data, and every
  // playlist as the iPod holds it (a song twice in "Road" stays twice).
  const QList<TaggediPodPlaylist> playlists{{QStringLiteral("Road"), {1, 2, 1}}};
  const QStringList songs{QStringLiteral("Song 1"), QStringLiteral("Song 2")};
  int stopAfter = 1;
  for (;; ++stopAfter) {
    QVERIFY2(stopAfter < 2000, "the run never finished without a kill");
    // Dozens of runs, kept in memory where the system has a memory file system: the kill points do
    // not depend on the disk, and its flushes would only make the test slow.
    SyncFixture f(2, playlists,
                  QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/tst_autosync-XXXXXX")
                                                                     : QString());
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      int statements = 0;
      setSqliteStatementHook([&statements, stopAfter] {
        if (++statements == stopAfter) ::kill(::getpid(), SIGKILL);
      });
      _exit(f.sync->RunAutoSync() == AutoSyncOutcome::Finished ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!killed) {
      QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));
      break;
    }

    QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::Finished);
    const QString where = QStringLiteral("killed after change %1").arg(stopAfter);
    LocalLibrary library(f.musicFolder());
    QVERIFY2(integrityCheck(library.storePath()) == u"ok", qPrintable(where));
    QCOMPARE(trackNames(library, library.libraryPlaylist()), songs);
    for (int i = 1; i <= 2; ++i) {
      const StoredTrack track = library.storedTrack(library.trackAt(library.libraryPlaylist(), i).id);
      QVERIFY2(track.rating == 60 && track.playCount == i, qPrintable(where));
      QVERIFY2(track.playedDate.isValid(), qPrintable(where));
      QCOMPARE(track.playedDate.toLocalTime().date(), taggedSongLastPlayed(i).date());
      QCOMPARE(track.playedDate.toLocalTime().time(), taggedSongLastPlayed(i).time());
    }
    QStringList names;
    for (const LibraryPlaylist& playlist : library.librarySourcePlaylists()) names << playlist.name;
    QCOMPARE(names,
             QStringList({QStringLiteral("Library"), QString::fromUtf16(kMainPlaylist), QStringLiteral("Road")}));
    QCOMPARE(trackNames(library, *playlistNamed(library, QString::fromUtf16(kMainPlaylist))), songs);
    QCOMPARE(trackNames(library, *playlistNamed(library, QStringLiteral("Road"))),
             QStringList({QStringLiteral("Song 1"), QStringLiteral("Song 2"), QStringLiteral("Song 1")}));
    QFile mirror(library.mirrorPath());
    QVERIFY(mirror.open(QIODevice::ReadOnly));
    const QByteArray mirrored = mirror.readAll();
    QVERIFY2(mirrored.contains("<string>Song 2</string>") && mirrored.contains("<string>Road</string>"),
             qPrintable(where));
  }
  // Every kill point was tried: a library run that makes fewer changes would be a different test.
  qInfo("the run was killed at each of its %d changes", stopAfter - 1);
  QVERIFY(stopAfter > 20);
}

void TestAutoSync::aCancelledCopyDoesNotStopTheRun() {
  SyncFixture f(3, {{QStringLiteral("Two"), {2, 3}}});
  // A click on "Cancel copy" as soon as the button bears it, and Yes to the question.
  bool clicked = false;
  f.view.onPump = [&] {
    if (clicked || !f.captions.contains(QStringLiteral("Cancel copy"))) return;
    f.state.CopyCancelRequested = true;
    clicked = true;
  };
  f.prompter.queueAnswers({true});
  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::Finished);
  QVERIFY(clicked);
  QCOMPARE(f.prompter.pendingAnswers(), 0);
  QVERIFY(filesBelow(f.mediaFolder()).isEmpty());
  // The import still ran with what was copied (nothing) and rebuilt the playlists.
  QVERIFY(inOrder(f.log->syncMessages(), {QStringLiteral(" Importing songs and checking playlists..."),
                                          QStringLiteral("Songs imported in iTunes:      0"),
                                          QStringLiteral("Playlists created:                    1")}));
  // Its last line says that the run was cut short.
  QCOMPARE(f.log->syncMessages().last(), f.catalogue.text(Msg::SyncCancelledByUser));
  LocalLibrary library(f.musicFolder());
  QVERIFY(playlistNamed(library, QStringLiteral("Two")));
  QCOMPARE(f.captions.last(), QStringLiteral("Start synchronization"));
}

void TestAutoSync::aRunUnderWayRefusesAnotherStart() {
  SyncFixture f(1);
  QList<AutoSyncOutcome> inner;
  QList<bool> innerChecks;
  f.view.onPump = [&] {
    if (!inner.isEmpty()) return;
    inner << f.sync->RunAutoSync();
    innerChecks << f.sync->CheckMissingSongs();
  };
  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::Finished);
  QCOMPARE(inner, QList<AutoSyncOutcome>{AutoSyncOutcome::Refused});
  QCOMPARE(innerChecks, QList<bool>{false});
  // The one run did its work once.
  QCOMPARE(filesBelow(f.mediaFolder()).size(), 1);
  QCOMPARE(f.log->syncMessages().count(QStringLiteral(" Scanning for iPod...")), 1);

  // Another long run (here a copy under way) refuses it too; once it is over a run may start.
  f.view.onPump = nullptr;
  f.display.SetDisplayState(DisplayState::Copying);
  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::Refused);
  QVERIFY(!f.sync->CheckMissingSongs());
  f.display.SetDisplayState(DisplayState::Ready);
  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::Finished);
}

void TestAutoSync::checksTheMissingSongs() {
  SyncFixture f(3);
  QVERIFY(f.addToLibrary(2));
  f.state.iPodDrive = f.iPodRoot;
  QVERIFY(f.loader->loadiPodLibrary().ok);
  f.state.iPodSongs[1].ToCopy = true;
  f.newLogLines();

  QVERIFY(f.sync->CheckMissingSongs());
  QVERIFY(f.state.iPodSongs[0].ToCopy);
  QVERIFY(!f.state.iPodSongs[1].ToCopy);
  QVERIFY(f.state.iPodSongs[2].ToCopy);
  QCOMPARE(f.totals->CheckedCount(), 2);
  QCOMPARE(f.grid->rowCount(), 3);
  QCOMPARE(f.display.state(), DisplayState::Ready);
  QVERIFY(f.view.statusTexts.contains(QStringLiteral("Please wait, loading song data from iTunes...")));
  QCOMPARE(f.view.statusTexts.last(), f.totals->text());
  QVERIFY(f.newLogLines().isEmpty());
  QVERIFY(f.log->syncMessages().isEmpty());
  // The user is told what the check found.
  QCOMPARE(f.prompter.shown().size(), 1);
  QCOMPARE(f.prompter.shown().first().text,
           QStringLiteral("2 songs are missing in iTunes, they are checked for copying now."));
  QVERIFY(!f.connection->library());
  QVERIFY(filesBelow(f.mediaFolder()).isEmpty());
}

void TestAutoSync::checkingWithAnUnreachableLibraryKeepsTheMarks() {
  SyncFixture f(3);
  f.state.iPodDrive = f.iPodRoot;
  QVERIFY(f.loader->loadiPodLibrary().ok);
  f.state.iPodSongs[0].ToCopy = true;
  f.state.iPodSongs[2].ToCopy = true;
  auto faults = std::make_shared<LibraryFaults>();
  faults->alwaysFailOpen = true;
  f.useOpener(faultyOpener(localLibraryOpener(f.musicFolder()), faults));
  f.prompter.queueAnswers({false, false});

  QVERIFY(f.sync->CheckMissingSongs());
  // The busy box once for the snapshot and once for the comparison, then the marks as they were.
  QCOMPARE(f.prompter.shown().size(), 2);
  for (const ScriptedPrompter::Shown& box : f.prompter.shown()) QCOMPARE(box.text, f.catalogue.text(Msg::iTunesBusy));
  QVERIFY(f.state.iPodSongs[0].ToCopy);
  QVERIFY(!f.state.iPodSongs[1].ToCopy);
  QVERIFY(f.state.iPodSongs[2].ToCopy);
  QCOMPARE(f.totals->CheckedCount(), 2);
}

void TestAutoSync::playlistFilesFollowEverySync() {
  SyncFixture f(3, {{QStringLiteral("Two"), {3, 2}}, {QStringLiteral("All"), {1, 2, 3}}});
  f.settings.WritePlaylistsAsM3U8 = true;
  QVERIFY(f.addToLibrary(1));
  const QString target = FindiTunesMusicFolder(f.musicFolder(), MusicFolderForm::Posix);
  const auto entries = [&](const QString& name) {
    const QString file = target + name;
    const M3u8Reading reading = readM3u8(readFile(file));
    QStringList paths;
    for (const QString& path : resolvedPaths(reading, file))
      paths << (QFileInfo(path).isFile() ? QDir(target).relativeFilePath(path) : QStringLiteral("<missing>"));
    return reading.ok() ? paths : QStringList{reading.problem};
  };

  // Every iPod playlist gets a file, checked or not; song 1's library file lies outside the music
  // folder and is left out.
  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::Finished);
  QCOMPARE(entries(QStringLiteral("Two.m3u8")),
           QStringList({"Band/Record/03 Song 3.mp3", "Band/Record/02 Song 2.mp3"}));
  QCOMPARE(entries(QStringLiteral("All.m3u8")),
           QStringList({"Band/Record/02 Song 2.mp3", "Band/Record/03 Song 3.mp3"}));

  // The next run copies nothing, yet a playlist file lost since comes back from the library's files.
  QVERIFY(QFile::remove(target + QStringLiteral("Two.m3u8")));
  QCOMPARE(f.sync->RunAutoSync(), AutoSyncOutcome::Finished);
  QVERIFY(f.log->syncMessages().contains(QStringLiteral(" Found 0 songs which must be syncronized.")));
  QCOMPARE(entries(QStringLiteral("Two.m3u8")),
           QStringList({"Band/Record/03 Song 3.mp3", "Band/Record/02 Song 2.mp3"}));
  QCOMPARE(filesBelow(target).filter(QStringLiteral(".m3u8")), QStringList({"All.m3u8", "Two.m3u8"}));
}

QTEST_GUILESS_MAIN(TestAutoSync)
#include "tst_autosync.moc"

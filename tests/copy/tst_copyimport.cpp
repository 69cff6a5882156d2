/*
 * Drives an in-process copy run that copies chosen player songs into a temporary folder and then
 * imports the copies into a local library. The fixture stages tagged audio files, builds a player
 * database with ratings, play counts and one playlist, loads it into a test harness and moves the
 * files under the loaded player's root. It then joins a LibraryConnection, whose opener can be
 * made to fail through shared faults, to a LibraryImport, and hands that import to the copy rig.
 * Each test marks songs and playlists in the harness state, queues prompt answers and calls
 * RunCopy. It then checks the new log lines, the button captions, the prompts shown and the
 * library reopened from disk.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "copy/copyrun.h"
#include "core/settings.h"
#include "itunes/libraryconnection.h"
#include "itunes/libraryimport.h"
#include "itunes/locallibrary.h"
#include "platform/volumelister.h"
#include "support/audiofiles.h"
#include "support/copyrunrig.h"
#include "support/faultylibrary.h"
#include "support/itunesdbbuilder.h"
#include "support/loadharness.h"

namespace {

// The name given to the import for the playlist that gathers every imported song; the tests find
// that playlist by this name.
const QString kMainPlaylist = QStringLiteral("Songlift_07_05_2008_21_03_07");

// A volume lister that reports no volumes and an empty label for any path.
class NoVolumes : public VolumeLister {
 public:
  QList<Volume> volumes() const override { return {}; }
  QString volumeLabel(const QString&) const override { return {}; }
};

// An iPod whose songs "Song 1".."Song n" are real tagged audio files, with ratings and play counts,
// and the playlist "Favourites" of songs 2 and 1; the copy run copies into a temporary folder and
// imports into a local library in a temporary music folder.
struct CopyImportFixture {
  // dir is declared before musicFolder, so it exists when the music folder path is built from it.
  explicit CopyImportFixture(int songCount) : musicFolder(dir.filePath(QStringLiteral("My Music"))) {
    QDir().mkpath(target());
    ITunesDBBuilder builder;
    QList<qint64> sizes;
    for (int i = 1; i <= songCount; ++i) {
      AudioTags tags;
      tags.title = QStringLiteral("Song %1").arg(i);
      tags.artist = QStringLiteral("Band");
      tags.album = QStringLiteral("Record");
      tags.trackNumber = i;
      // Song i gets 800 + 100 * i bytes of audio, so song 2 asks for 1000; the size actually
      // written goes into the database entry.
      sizes << writeTaggedAudioFile(dir.filePath(QStringLiteral("staged/S%1.mp3").arg(i)), tags, 800 + 100 * i);
      // Ratings and play counts follow the song number: song 2 has rating 40 and 12 plays, values
      // checked after the import.
      builder.addTrack({.id = i,
                        .title = tags.title,
                        .artist = tags.artist,
                        .album = tags.album,
                        .location = QStringLiteral(":iPod_Control:Music:F00:S%1.mp3").arg(i),
                        .sizeBytes = qint32(sizes.last()),
                        .rating = quint8(20 * i),
                        .playCount = 10 + i,
                        .trackNr = i});
    }
    // Favourites lists song 2 before song 1, an order the import must keep.
    builder.addPlaylist({.name = u"Favourites", .trackIds = {2, 1}});
    // Loading the database creates the player root, so the staged files can only be moved in
    // afterwards.
    harness.loadBytes(builder.build());
    for (int i = 1; i <= songCount; ++i) {
      const QString onIPod = harness.iPod->root() + QStringLiteral("/iPod_Control/Music/F00/S%1.mp3").arg(i);
      QDir().mkpath(QFileInfo(onIPod).absolutePath());
      QFile::rename(dir.filePath(QStringLiteral("staged/S%1.mp3").arg(i)), onIPod);
    }
    // faultyOpener wraps the local library's opener and reads the shared faults, so a test can
    // make opening fail; all pauses are zero.
    connection =
        std::make_unique<LibraryConnection>(faultyOpener(localLibraryOpener(musicFolder), faults), harness.catalogue,
                                            *harness.log, harness.prompter, harness.view, LibraryPauses{0, 0, 0, 0});
    ImportHooks importHooks;
    // Both hooks append to one list, so captions records the copy and import phases in the order
    // they happened.
    importHooks.setCopyButtonCaption = [this](const QString& caption) { captions << caption; };
    import = std::make_unique<LibraryImport>(harness.state, harness.catalogue, *harness.log, harness.prompter,
                                             harness.view, *connection, settings, volumes, kMainPlaylist, importHooks);
    CopyRunHooks hooks;
    hooks.chooseTargetFolder = [this]() -> std::optional<QString> { return target(); };
    hooks.setCopyButtonCaption = [this](const QString& caption) { captions << caption; };
    // The rig hands its copies to this import once copying ends.
    rig = std::make_unique<CopyRunRig>(harness, settings, hooks, import.get());
    // Lines logged while the fixture was built are skipped by the first newLogLines call.
    logSeen = harness.log->lines().size();
  }

  QString target() const { return dir.filePath(QStringLiteral("Copies")); }
  QString copyOf(int i) const {
    // Worked example: copyOf(2) is Copies/Band/Record/02 Song 2.mp3, the number padded to two
    // digits.
    return target() + QStringLiteral("/Band/Record/%1 Song %2.mp3").arg(i, 2, 10, QChar(u'0')).arg(i);
  }
  void check(std::initializer_list<int> songs) {
    // Songs are numbered from 1 while the state's list is indexed from 0.
    for (int i : songs) harness.state.iPodSongs[i - 1].ToCopy = true;
  }
  QStringList newLogLines() {
    // Returns only the lines added since the previous call and moves the mark forward.
    const QStringList added = harness.log->lines().mid(logSeen);
    logSeen = harness.log->lines().size();
    return added;
  }
  static QStringList importResults(int imported, int created, int updated) {
    // The leading empty string stands for the blank line printed before the results; the labels
    // are matched with their exact spacing.
    return {QString(),
            QStringLiteral("iTunes import results:"),
            QStringLiteral("----------------------------------------"),
            QStringLiteral("Songs imported in iTunes:      %1").arg(imported),
            QStringLiteral("Songs updated in iTunes:       0"),
            QStringLiteral("Playlists created:                    %1").arg(created),
            QStringLiteral("Playlists updated:                   %1").arg(updated),
            QStringLiteral("----------------------------------------")};
  }

  QTemporaryDir dir;
  QString musicFolder;
  LoadHarness harness;
  SettingsValues settings;
  NoVolumes volumes;
  // Shared with the opener built below, so changing a flag here affects the library connection.
  std::shared_ptr<LibraryFaults> faults = std::make_shared<LibraryFaults>();
  std::unique_ptr<LibraryConnection> connection;
  std::unique_ptr<LibraryImport> import;
  std::unique_ptr<CopyRunRig> rig;  // after the import it hands the copies to
  QStringList captions;
  qsizetype logSeen = 0;
};

// The tail of lines, from the first line equal to start.
QStringList from(const QStringList& lines, const QString& start) {
  const qsizetype at = lines.indexOf(start);
  // A missing start line gives an empty list, so the comparison fails showing what was logged.
  return at < 0 ? QStringList() : lines.mid(at);
}

}  // namespace

class TestCopyImport : public QObject {
  Q_OBJECT
 private slots:
  void copyThenImportIntoTheLibrary();
  void unreachableLibraryEndsTheImport();
};

void TestCopyImport::copyThenImportIntoTheLibrary() {
  CopyImportFixture f(3);
  // Only songs 1 and 2 are marked for copying.
  f.check({1, 2});
  // The second playlist entry is marked as well, which the import reports as one created playlist.
  f.harness.state.iPodPlaylists[1].ToCopy = true;
  // The single queued answer accepts the offer to import after copying.
  f.harness.prompter.queueAnswers({true});  // import
  f.rig->run.RunCopy();

  const QStringList log = f.newLogLines();
  const QStringList import =
      from(log, QStringLiteral("iPod has \"Auto-update\" enabled and must be ejected before running iTunes."));
  // No iTunesPrefs on this iPod: it counts as updated automatically, but it is no mounted volume.
  QCOMPARE(import,
           QStringList({QStringLiteral("iPod has \"Auto-update\" enabled and must be ejected before running iTunes."),
                        QStringLiteral("The iPod at ") + f.harness.state.iPodDrive +
                            QStringLiteral(" is a folder, not a connected device: there is nothing to eject."),
                        QStringLiteral("iTunes 1.5 (Songlift Library) started.")}) +
               CopyImportFixture::importResults(2, 1, 0));
  // The results block must follow the line announcing the import's start.
  QVERIFY(log.at(log.indexOf(import.first()) - 1).endsWith(QStringLiteral("  Started import in iTunes")));
  // The import caption shows the import ran after the copy, and the caption returns to "Copy" at
  // the end.
  QCOMPARE(f.captions, QStringList({"&Cancel Copy", "&Cancel Import", "Copy"}));
  QCOMPARE(f.harness.prompter.shown().last().text, QStringLiteral("Finished song importing in iTunes."));
  // The run let the library go at its end, which wrote the mirror.
  QVERIFY(!f.connection->library());
  LocalLibrary library(f.musicFolder);
  QVERIFY(QFileInfo(library.mirrorPath()).size() > 0);

  QStringList main;
  QStringList favourites;
  for (const LibraryPlaylist& playlist : library.librarySourcePlaylists()) {
    QStringList* titles = playlist.name == kMainPlaylist   ? &main
                          : playlist.name == u"Favourites" ? &favourites
                                                           : nullptr;
    if (!titles) continue;
    for (int i = 1; i <= library.trackCount(playlist.id); ++i) {
      const LibraryTrack track = library.trackAt(playlist.id, i);
      *titles << track.name;
      // The library holds the copies, not the iPod's files, with the iPod's user data.
      const int number = track.name.back().digitValue();
      // The library points at the copy in the target folder, not at the player's file.
      QCOMPARE(track.location, QFileInfo(f.copyOf(number)).canonicalFilePath());
      const StoredTrack stored = library.storedTrack(track.id);
      QCOMPARE(stored.rating, 20 * number);
      QCOMPARE(stored.playCount, 10 + number);
    }
  }
  // The main playlist holds only the songs marked for copying.
  QCOMPARE(main, QStringList({"Song 1", "Song 2"}));
  QCOMPARE(favourites, QStringList({"Song 2", "Song 1"}));
}

void TestCopyImport::unreachableLibraryEndsTheImport() {
  CopyImportFixture f(2);
  f.check({1});
  // Every attempt to open the library now fails.
  f.faults->alwaysFailOpen = true;
  f.harness.prompter.queueAnswers({true, false});  // import; then cancel at the busy box
  f.rig->run.RunCopy();

  const QString failure =
      QStringLiteral("iTunes does not response, please make sure it's properly installed and working.");
  const QStringList log = f.newLogLines();
  // The failure is logged once, followed by a results block of zeros.
  QCOMPARE(from(log, failure), QStringList{failure} + CopyImportFixture::importResults(0, 0, 0));
  QCOMPARE(f.harness.prompter.shown().last().text, failure);
  QCOMPARE(f.harness.prompter.shown().last().caption, QStringLiteral("iTunes Import"));
  // The song was copied but never imported, because the library could not be opened.
  QVERIFY(!f.harness.state.iPodSongs[0].Imported);
  QVERIFY(f.harness.state.iPodSongs[0].Copied);
  // No "&Cancel Import" caption appears, since the import phase never started.
  QCOMPARE(f.captions, QStringList({"&Cancel Copy", "Copy"}));
}

QTEST_GUILESS_MAIN(TestCopyImport)
#include "tst_copyimport.moc"

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <functional>
#include <memory>

#include "copy/copyrun.h"
#include "copy/targetpathrules.h"
#include "core/settings.h"
#include "support/audiofiles.h"
#include "support/copyrunrig.h"
#include "support/itunesdbbuilder.h"
#include "support/loadharness.h"
#include "support/m3u8reader.h"
#include "support/scratchvolume.h"
#include "support/songfiles.h"

namespace {

// An iPod with songs "Song 1".."Song n" by "Band" on "Record", each a real file of the given size
// whose bytes tell the songs apart, loaded and shown in a song grid; the copy run targets target.
struct CopyFixture {
  explicit CopyFixture(int songCount, qint32 songBytes = 1000) {
    ITunesDBBuilder builder;
    addNumberedSongs(builder, songCount, songBytes);
    harness.loadBytes(builder.build());
    for (int i = 1; i <= songCount; ++i) writeFile(musicFile(i), numberedSongBytes(i, songBytes));
    CopyRunHooks hooks;
    hooks.chooseTargetFolder = [this]() -> std::optional<QString> {
      ++dialogs;
      return target;
    };
    hooks.findiTunesMusicFolder = [this] { return musicFolder.isNull() ? target : musicFolder; };
    hooks.showGridRow = [this](int row) {
      if (row == cancelAtRow) harness.state.CopyCancelRequested = true;
      if (atRow) atRow(row);
    };
    hooks.setCopyButtonCaption = [this](const QString& caption) { captions << caption; };
    rig = std::make_unique<CopyRunRig>(harness, settings, hooks);
    target = targetDir.path();
    logSeen = harness.log->lines().size();
  }

  QString musicFile(int i) const {
    return harness.iPod->root() + QStringLiteral("/iPod_Control/Music/F00/S%1.mp3").arg(i);
  }
  QString copyOf(int i) const {
    return target + QStringLiteral("/Band/Record/%1 Song %2.mp3").arg(i, 2, 10, QChar(u'0')).arg(i);
  }
  void check(std::initializer_list<int> songs) {
    for (int i : songs) harness.state.iPodSongs[i - 1].ToCopy = true;
  }
  // Gives song i's file the last-write time first + (i - 1) * step milliseconds since 1970.
  bool setSongTimes(qint64 firstMs, qint64 stepMs) {
    for (int i = 1; i <= harness.state.iPodSongs.size(); ++i) {
      QFile song(musicFile(i));
      const QDateTime time = QDateTime::fromMSecsSinceEpoch(firstMs + (i - 1) * stepMs, Qt::UTC);
      if (!song.open(QIODevice::ReadWrite) || !song.setFileTime(time, QFileDevice::FileModificationTime)) return false;
    }
    return true;
  }
  // Loads the iPod again (as a new session would), lets changeSongs alter what was loaded, checks
  // every song and runs the copy once more, declining the import.
  void runAgainAfterNewLoad(const std::function<void()>& changeSongs = {}) {
    harness.loadiPod(harness.iPod->root());
    if (changeSongs) changeSongs();
    rig->grid.FillSongGrid(false);
    for (TSingleSongInfo& song : harness.state.iPodSongs) song.ToCopy = true;
    harness.prompter.queueAnswers({false});
    rig->run.RunCopy();
  }
  // The log lines written since the last call; a text with line breaks gives several lines.
  QStringList newLogLines() {
    const QStringList lines = harness.log->lines();
    const QStringList added = lines.mid(logSeen);
    logSeen = lines.size();
    return added;
  }
  QStringList summary(int copied, int errors) const {
    return {QString(),
            QStringLiteral("Copying results:"),
            QStringLiteral("----------------------------------------"),
            QStringLiteral("Songs copied:                        %1").arg(copied),
            QStringLiteral("Songs with errors:                   %1").arg(errors),
            QStringLiteral("----------------------------------------")};
  }

  LoadHarness harness;
  SettingsValues settings;
  QTemporaryDir targetDir;
  QString target;
  std::unique_ptr<CopyRunRig> rig;
  QStringList captions;
  QString musicFolder;  // the iTunes music folder; the target when null
  int dialogs = 0;
  int cancelAtRow = -1;
  std::function<void(int)> atRow;  // called as the run comes to each row
  qsizetype logSeen = 0;
};

bool containsInOrder(const QStringList& lines, const QStringList& wanted) {
  qsizetype from = 0;
  for (const QString& w : wanted) {
    from = lines.indexOf(w, from);
    if (from < 0) return false;
    ++from;
  }
  return true;
}

}  // namespace

class TestCopyRun : public QObject {
  Q_OBJECT
 private slots:
  void copiesCheckedSongsOnly();
  void aViewWithoutStatusTextsIsSentNone();
  void copiesCarryTheTagsTheyAreGiven();
  void aSongChangedAfterItWasReadAheadIsCopiedAsItIsNow();
  void secondRunCopiesNothingAgain();
  void failingSongsAreCountedAndTheRunGoesOn();
  void fewOpenFilesAllowedMakeSmallerGroups();
  void cancelQuestion_data();
  void cancelQuestion();
  void largeSongIsCopiedBesideTheWindow();
  void quittingEndsTheRun_data();
  void quittingEndsTheRun();
  void refusedTargetFolderChangesNothing();
  void automaticModeAsksNothing();
  void fullDiskFailsCleanlyAndALaterRunCopiesTheRest();
  void readOnlyTargetNamesTheReason();
  void secondRunOnADiskThatKeepsSecondsCopiesNothing();
  void songsSharingANameAreFoundAgainByTheNextRun();
  void aFolderWithTheSongsNameIsNumberedPast();
  void aSongListedTwiceIsCopiedOnce();
  void aNameTakenBeforeTheCopyIsNamedIsNumberedPast();
  void staleTemporariesGoFromTheFoldersARunWritesTo();
  void cutTitlesResolveInThePlaylistFile();
};

void TestCopyRun::copiesCheckedSongsOnly() {
  CopyFixture f(3);
  f.check({1, 3});
  f.harness.prompter.queueAnswers({false});  // no import
  QSignalSpy states(&f.rig->display, &DisplayStateControl::displayStateChanged);
  f.rig->run.RunCopy();

  QCOMPARE(filesBelow(f.target), QStringList({"Band/Record/01 Song 1.mp3", "Band/Record/03 Song 3.mp3"}));
  QCOMPARE(readFile(f.copyOf(3)), readFile(f.musicFile(3)));
  QCOMPARE(QFileInfo(f.copyOf(1)).lastModified(), QFileInfo(f.musicFile(1)).lastModified());
  const QStringList log = f.newLogLines();
  QVERIFY2(containsInOrder(log, f.summary(2, 0)), qPrintable(log.join(u'|')));
  QVERIFY(containsInOrder(log, {QString(), QStringLiteral("Import in iTunes skipped.")}));
  QCOMPARE(f.harness.state.CopiedThisRun, 2);
  const TSingleSongInfo& first = f.harness.state.iPodSongs[0];
  QVERIFY(first.Copied && !first.ToCopy);
  QCOMPARE(first.PCFile, f.copyOf(1));
  QVERIFY(!f.harness.state.iPodSongs[1].Copied);
  // The grid showed only the two checked songs while copying, and everything again afterwards.
  QCOMPARE(f.harness.view.progressMaximum, 2);
  QCOMPARE(f.rig->grid.rowCount(), 3);
  QCOMPARE(states.size(), 2);
  QCOMPARE(states.at(0).at(0).value<DisplayState>(), DisplayState::Copying);
  QCOMPARE(states.at(1).at(0).value<DisplayState>(), DisplayState::Ready);
  QCOMPARE(f.captions, QStringList({"&Cancel Copy", "Copy"}));
  QVERIFY(f.harness.view.statusTexts.contains(
      QStringLiteral("  Copy Song Nr. 2 from 2  (0.00 MB from 0.00 MB) -->   Song 3")));
  QCOMPARE(f.harness.prompter.shown().last().caption, QStringLiteral("iTunes Import"));
}

void TestCopyRun::aViewWithoutStatusTextsIsSentNone() {
  // The command line shows no status bar: the run builds no text per song for it, and copies as before.
  CopyFixture f(3);
  f.harness.view.showsStatus = false;
  f.check({1, 2, 3});
  f.harness.prompter.queueAnswers({false});
  f.rig->run.RunCopy();

  QCOMPARE(f.harness.state.CopiedThisRun, 3);
  QCOMPARE(f.harness.view.progressValues.last(), 3);
  for (const QString& text : f.harness.view.statusTexts) QVERIFY2(!text.contains(u"Copy Song Nr."), qPrintable(text));
}

void TestCopyRun::copiesCarryTheTagsTheyAreGiven() {
  CopyFixture f(3);
  // Song 1 is real audio with tags a player reads; songs 2 and 3 are bytes no tag reader knows.
  AudioTags first;
  first.title = QStringLiteral("Song 1");
  QVERIFY(writeTaggedAudioFile(f.musicFile(1), first) > 0);
  QVERIFY(f.setSongTimes(1262304000000, 1000));
  QList<QByteArray> iPodFiles;
  for (int i = 1; i <= 3; ++i) iPodFiles << readFile(f.musicFile(i));
  f.rig->run.setCopyTags([](const TSingleSongInfo& song) {
    UserDataTags tags;
    // Song 3 gets none: it is copied as it is, like every song of a run without tags.
    if (song.Title == u"Song 3") return tags;
    tags.rating = 80;
    tags.playCount = 7;
    return tags;
  });
  f.check({1, 2, 3});
  f.harness.prompter.queueAnswers({false});  // no import
  f.rig->run.RunCopy();

  QVERIFY2(containsInOrder(f.newLogLines(), f.summary(3, 0)), "every song is copied");
  const PlayerTags tags = readPlayerTags(f.copyOf(1));
  QCOMPARE(tags.rating, QStringLiteral("0.8"));
  QCOMPARE(tags.playCount, QStringLiteral("7"));
  QCOMPARE(tags.title, QStringLiteral("Song 1"));
  // A song whose tags cannot be written is copied byte for byte, and so is one given none; the
  // import is told which copies hold the tags.
  QCOMPARE(readFile(f.copyOf(2)), iPodFiles[1]);
  QCOMPARE(readFile(f.copyOf(3)), iPodFiles[2]);
  const SongTable& songs = f.harness.state.iPodSongs;
  QVERIFY(songs[0].UserDataInCopy && !songs[1].UserDataInCopy && !songs[2].UserDataInCopy);
  for (int i = 1; i <= 3; ++i) {
    QVERIFY(HaveSameWriteTime(f.copyOf(i), f.musicFile(i)));
    QCOMPARE(readFile(f.musicFile(i)), iPodFiles[i - 1]);
  }
  // The next run finds the tagged copy in its place and copies nothing again.
  f.runAgainAfterNewLoad();
  QCOMPARE(filesBelow(f.target).size(), 3);
  QCOMPARE(f.harness.state.CopiedThisRun, 0);
}

void TestCopyRun::aSongChangedAfterItWasReadAheadIsCopiedAsItIsNow() {
  CopyFixture f(4);
  for (int i = 1; i <= 4; ++i) {
    AudioTags tags;
    tags.title = QStringLiteral("Song %1").arg(i);
    QVERIFY(writeTaggedAudioFile(f.musicFile(i), tags) > 0);
  }
  f.rig->run.setCopyTags([](const TSingleSongInfo&) {
    UserDataTags tags;
    tags.rating = 60;
    return tags;
  });
  f.atRow = [&f](int row) {
    if (row != 0) return;
    // Time for the songs to be read ahead, so that the change below comes after song 3's read (the
    // copy must be the same when it does not).
    QTest::qWait(100);
    AudioTags changed;
    changed.title = QStringLiteral("Song 3, as it is now");
    QVERIFY(writeTaggedAudioFile(f.musicFile(3), changed) > 0);
  };
  f.check({1, 2, 3, 4});
  f.harness.prompter.queueAnswers({false});
  f.rig->run.RunCopy();

  QVERIFY2(containsInOrder(f.newLogLines(), f.summary(4, 0)), "every song is copied");
  for (int i = 1; i <= 4; ++i) {
    const PlayerTags tags = readPlayerTags(f.copyOf(i));
    QCOMPARE(tags.title, i == 3 ? QStringLiteral("Song 3, as it is now") : QStringLiteral("Song %1").arg(i));
    QCOMPARE(tags.rating, QStringLiteral("0.6"));
    QVERIFY(HaveSameWriteTime(f.copyOf(i), f.musicFile(i)));
  }
}

void TestCopyRun::secondRunCopiesNothingAgain() {
  CopyFixture f(2);
  f.check({1, 2});
  f.harness.prompter.queueAnswers({false});
  f.rig->run.RunCopy();
  f.newLogLines();

  // Checking a copied song again leaves nothing to copy.
  f.check({1});
  f.harness.prompter.clear();
  f.rig->run.RunCopy();
  QCOMPARE(f.harness.prompter.shown().size(), 1);
  QVERIFY(f.harness.prompter.shown().first().text.startsWith(u"There are no songs checked to copy"));
  QVERIFY(f.newLogLines().isEmpty());

  // After a new load the copies are found in place: no second file, the songs count as copied and
  // the import is still offered. Yes ends like an import without a reachable library.
  f.harness.loadiPod(f.harness.iPod->root());
  f.rig->grid.FillSongGrid(false);
  f.check({1, 2});
  f.harness.prompter.clear();
  f.harness.prompter.queueAnswers({true});
  f.rig->run.RunCopy();
  QCOMPARE(filesBelow(f.target).size(), 2);
  QCOMPARE(f.harness.state.CopiedThisRun, 0);
  QCOMPARE(f.harness.state.AlreadyPresentCount, 2);
  const QStringList log = f.newLogLines();
  QVERIFY2(containsInOrder(log, f.summary(2, 0)), qPrintable(log.join(u'|')));
  const QString failure =
      QStringLiteral("iTunes does not response, please make sure it's properly installed and working.");
  QVERIFY(containsInOrder(log, {QStringLiteral("iTunes import results:"), failure}) ||
          containsInOrder(log, {failure, QStringLiteral("iTunes import results:")}));
  QCOMPARE(f.harness.prompter.shown().last().text, failure);
}

void TestCopyRun::failingSongsAreCountedAndTheRunGoesOn() {
  CopyFixture f(4);
  f.check({1, 2, 3, 4});
  QFile::remove(f.musicFile(1));
  // A pipe in a song's place is no song, and opening it must not wait for a writer.
  QFile::remove(f.musicFile(4));
  QCOMPARE(::mkfifo(QFile::encodeName(f.musicFile(4)).constData(), 0600), 0);
  // A file where song 2's artist folder must go keeps that folder from being made.
  f.settings.UseFilenameSchemeDefault = false;
  f.settings.FilenameSchemeFoldersFormat = QStringLiteral("%S");
  f.settings.FilenameSchemeFilenamesFormat = QStringLiteral("%S");
  QVERIFY(writeFile(f.target + QStringLiteral("/Song 2"), "in the way"));
  f.harness.prompter.queueAnswers({false});
  f.rig->run.RunCopy();

  QVERIFY(QFileInfo::exists(f.target + QStringLiteral("/Song 3/Song 3.mp3")));
  const QStringList log = f.newLogLines();
  QVERIFY2(containsInOrder(
               log, {QStringLiteral("Title: Song 1,  Artist: Band,  Album: Record, File: S1.mp3"),
                     QStringLiteral("--> Song does not exist as file on iPod."),
                     QStringLiteral("Title: Song 2,  Artist: Band,  Album: Record, File: S2.mp3"),
                     QStringLiteral("Could not create folder %1/Song 2/: %2").arg(f.target, qt_error_string(EEXIST)),
                     QStringLiteral("Title: Song 4,  Artist: Band,  Album: Record, File: S4.mp3"),
                     QStringLiteral("--> Song does not exist as file on iPod.")}),
           qPrintable(log.join(u'|')));
  QVERIFY(containsInOrder(log, f.summary(1, 3)));
}

void TestCopyRun::fewOpenFilesAllowedMakeSmallerGroups() {
  // Each copy waiting for its group's flush holds its file open. Under a low limit on open files
  // the groups shrink (to 16 songs here), one flushed while the next fills, and every song is copied
  // all the same. Songs in different groups that the scheme names alike are numbered in row order.
  constexpr int kSongs = 150;
  CopyFixture f(kSongs, 100);
  const QList<int> alike = {20, 36, 52, 53, 140};
  for (int i : alike) {
    f.harness.state.iPodSongs[i - 1].Title = QStringLiteral("Intro");
    f.harness.state.iPodSongs[i - 1].TrackNr = QStringLiteral("1");
  }
  for (TSingleSongInfo& song : f.harness.state.iPodSongs) song.ToCopy = true;
  f.harness.prompter.queueAnswers({false});
  {
    struct rlimit before;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const auto openNow = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size();
    struct rlimit low = before;
    low.rlim_cur = static_cast<rlim_t>(openNow + 64);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const auto restore = qScopeGuard([&before] { ::setrlimit(RLIMIT_NOFILE, &before); });
    f.rig->run.RunCopy();
  }

  QCOMPARE(f.harness.state.CopyErrorCount, 0);
  QCOMPARE(f.harness.state.CopiedThisRun, kSongs);
  QCOMPARE(filesBelow(f.target).size(), kSongs);
  for (int i : {1, 77, kSongs}) QCOMPARE(readFile(f.copyOf(i)), readFile(f.musicFile(i)));
  const QStringList alikeNames = {"01 Intro.mp3", "01 Intro 1.mp3", "01 Intro 2.mp3", "01 Intro 3.mp3",
                                  "01 Intro 4.mp3"};
  for (qsizetype n = 0; n < alike.size(); ++n)
    QCOMPARE(readFile(f.target + QStringLiteral("/Band/Record/") + alikeNames[n]), readFile(f.musicFile(alike[n])));
}

void TestCopyRun::cancelQuestion_data() {
  QTest::addColumn<bool>("cancel");
  QTest::addColumn<int>("copied");
  QTest::newRow("No goes on with the same song") << false << 3;
  QTest::newRow("Yes ends before it") << true << 1;
}

void TestCopyRun::cancelQuestion() {
  QFETCH(bool, cancel);
  QFETCH(int, copied);
  CopyFixture f(3);
  f.check({1, 2, 3});
  f.cancelAtRow = 1;
  f.harness.prompter.queueAnswers({cancel, false});
  f.rig->run.RunCopy();

  const ScriptedPrompter::Shown& question = f.harness.prompter.shown().first();
  QCOMPARE(question.text, QStringLiteral("Would you really cancel copying?"));
  QCOMPARE(question.caption, QStringLiteral("Songlift"));
  QCOMPARE(filesBelow(f.target).size(), copied);
  QVERIFY(!f.harness.state.CopyCancelRequested || cancel);
  const QStringList log = f.newLogLines();
  QCOMPARE(log.contains(QStringLiteral("Copy process cancelled by User.")), cancel);
  QVERIFY(containsInOrder(log, f.summary(copied, 0)));
}

void TestCopyRun::largeSongIsCopiedBesideTheWindow() {
  CopyFixture f(1, 20 * 1024 * 1024);
  f.check({1});
  f.harness.prompter.queueAnswers({false});
  const int pumpsBefore = f.harness.view.pumps;
  f.rig->run.RunCopy();
  QCOMPARE(readFile(f.copyOf(1)), readFile(f.musicFile(1)));
  QCOMPARE(QFileInfo(f.copyOf(1)).lastModified(), QFileInfo(f.musicFile(1)).lastModified());
  QVERIFY(f.harness.state.iPodSongs[0].Copied);
  QVERIFY(f.harness.view.pumps > pumpsBefore);
}

void TestCopyRun::quittingEndsTheRun_data() {
  QTest::addColumn<int>("quitFromPump");
  QTest::addColumn<int>("songBytes");
  QTest::newRow("before the first song") << 1 << 1000;
  // The fourth message pump of a song runs inside its copy.
  QTest::newRow("while the first song is copied") << 4 << 1000;
  // A large file is copied on another thread while the run keeps letting messages through.
  QTest::newRow("while a large song is copied beside the window") << 4 << 64 * 1024 * 1024;
}

void TestCopyRun::quittingEndsTheRun() {
  QFETCH(int, quitFromPump);
  QFETCH(int, songBytes);
  CopyFixture f(2, songBytes);
  f.check({1, 2});
  f.harness.view.quitFromPump = quitFromPump;
  f.rig->run.RunCopy();
  // Nobody is asked anything once the application is closing, and no part of a copy remains.
  QVERIFY(f.harness.prompter.shown().isEmpty());
  QVERIFY(filesBelow(f.target).isEmpty());
  const QStringList log = f.newLogLines();
  QVERIFY2(containsInOrder(log, QStringList{QStringLiteral("Copy process cancelled by User.")} + f.summary(0, 0)),
           qPrintable(log.join(u'|')));
  QVERIFY(f.harness.state.iPodSongs[0].ToCopy && !f.harness.state.iPodSongs[0].Copied);
}

void TestCopyRun::refusedTargetFolderChangesNothing() {
  CopyFixture f(1);
  f.check({1});
  f.target = QStringLiteral("relative/folder");
  f.rig->run.RunCopy();
  QCOMPARE(f.harness.prompter.shown().size(), 1);
  QCOMPARE(f.harness.prompter.shown().first().icon, MessageIcon::Error);
  QCOMPARE(f.newLogLines(),
           QStringList({QStringLiteral("Choosen target folder: "), QStringLiteral("\"relative/folder/\""),
                        QStringLiteral("contains unvalid chars, please select a valid folder.")}));
  QVERIFY(f.harness.state.iPodSongs[0].ToCopy);
  QVERIFY(f.captions.isEmpty());
}

void TestCopyRun::automaticModeAsksNothing() {
  CopyFixture f(2);
  f.harness.state.AutoSyncActive = true;
  f.musicFolder = f.target + QStringLiteral("/iTunes Music");
  QSignalSpy syncMessages(f.harness.log.get(), &Log::syncMessageAdded);

  // Nothing checked: no message, no log line.
  f.rig->run.RunCopy();
  QVERIFY(f.harness.prompter.shown().isEmpty());
  QVERIFY(f.newLogLines().isEmpty());

  f.check({2});
  f.rig->run.RunCopy();
  QVERIFY(f.harness.prompter.shown().isEmpty());
  QCOMPARE(f.dialogs, 0);
  QVERIFY(QFileInfo::exists(f.musicFolder + QStringLiteral("/Band/Record/02 Song 2.mp3")));
  QStringList synced;
  for (const QList<QVariant>& call : syncMessages) synced << call.at(0).toString();
  QCOMPARE(synced.mid(0, 4), QStringList({QStringLiteral(" ") + f.musicFolder, QString(), QString(),
                                          QStringLiteral(" Copying file : 1 from 1")}));
  QCOMPARE(synced.mid(4).size(), 5);
  QCOMPARE(synced.at(6), QStringLiteral("Songs copied:                        1"));
  QVERIFY(!f.newLogLines().contains(QStringLiteral("Import in iTunes skipped.")));
  // The run leaves the view to the synchronisation: the grid still lists the checked songs only.
  QCOMPARE(f.rig->grid.rowCount(), 1);
}

void TestCopyRun::fullDiskFailsCleanlyAndALaterRunCopiesTheRest() {
  CopyFixture f(3, 300 * 1024);
  const QByteArray mountPoint = QFile::encodeName(f.target);
  if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0)
    QSKIP("A 1 MB tmpfs cannot be mounted here (needs root and mount rights); the full-disk case is not run.");
  struct Unmount {
    QByteArray path;
    ~Unmount() { ::umount(path.constData()); }
  } unmount{mountPoint};
  const QString filler = f.target + QStringLiteral("/filler");
  QVERIFY(writeFile(filler, QByteArray(200 * 1024, 'x')));

  // Too little room for all three: go on at the start and again at the third song.
  f.check({1, 2, 3});
  f.harness.prompter.queueAnswers({true, true, false});
  f.rig->run.RunCopy();
  QCOMPARE(filesBelow(f.target), QStringList({"Band/Record/01 Song 1.mp3", "Band/Record/02 Song 2.mp3", "filler"}));
  QStringList log = f.newLogLines();
  QVERIFY2(containsInOrder(
               log, {QStringLiteral("Not enough free space available in target folder, User continued copy process"),
                     QStringLiteral("Title: Song 3,  Artist: Band,  Album: Record, File: S3.mp3"),
                     QStringLiteral("Could not copy song to %1: No space left on device").arg(f.copyOf(3))}),
           qPrintable(log.join(u'|')));
  QVERIFY(containsInOrder(log, f.summary(2, 1)));
  QVERIFY(!f.harness.state.iPodSongs[2].Copied);

  // With room again only the missing song is copied.
  QVERIFY(QFile::remove(filler));
  f.harness.prompter.queueAnswers({false});
  f.rig->run.RunCopy();
  QCOMPARE(f.harness.state.CopiedThisRun, 1);
  QCOMPARE(filesBelow(f.target),
           QStringList({"Band/Record/01 Song 1.mp3", "Band/Record/02 Song 2.mp3", "Band/Record/03 Song 3.mp3"}));
  QCOMPARE(readFile(f.copyOf(3)), readFile(f.musicFile(3)));
  QVERIFY(containsInOrder(f.newLogLines(), f.summary(3, 0)));
}

void TestCopyRun::readOnlyTargetNamesTheReason() {
  CopyFixture f(1);
  const auto volume = ScratchVolume::tmpfs(QStringLiteral("ro,size=64k"));
  if (!volume->mounted()) QSKIP(qPrintable(volume->skipReason()));
  f.target = volume->path();
  f.check({1});
  f.rig->run.RunCopy();
  const QStringList log = f.newLogLines();
  QVERIFY2(containsInOrder(
               log, {QStringLiteral("Title: Song 1,  Artist: Band,  Album: Record, File: S1.mp3"),
                     QStringLiteral("Could not create folder %1/Band/Record/: Read-only file system").arg(f.target)}),
           qPrintable(log.join(u'|')));
  QVERIFY(containsInOrder(log, f.summary(0, 1)));
}

void TestCopyRun::secondRunOnADiskThatKeepsSecondsCopiesNothing() {
  CopyFixture f(3);
  const auto volume = ScratchVolume::ext4WithSmallInodes();
  if (!volume->mounted()) QSKIP(qPrintable(volume->skipReason()));
  f.target = volume->path() + QStringLiteral("/Music");
  // The iPod's files carry times finer than the disk keeps.
  QVERIFY(f.setSongTimes(1200000000123LL, 1000));
  f.check({1, 2, 3});
  f.harness.prompter.queueAnswers({false});
  f.rig->run.RunCopy();
  QCOMPARE(f.harness.state.CopiedThisRun, 3);
  const QStringList first = filesBelow(f.target);
  QCOMPARE(first.size(), 3);

  f.runAgainAfterNewLoad();
  QCOMPARE(f.harness.state.CopiedThisRun, 0);
  QCOMPARE(f.harness.state.AlreadyPresentCount, 3);
  QCOMPARE(filesBelow(f.target), first);
}

void TestCopyRun::songsSharingANameAreFoundAgainByTheNextRun() {
  CopyFixture f(3);
  // Three different songs that the scheme names alike: the second and third get numbers. Their
  // files are the same size, so only their times tell them apart.
  QVERIFY(f.setSongTimes(1200000000000LL, 10000));
  const auto sameName = [&f] {
    for (TSingleSongInfo& song : f.harness.state.iPodSongs) {
      song.Title = QStringLiteral("Intro");
      song.TrackNr = QStringLiteral("1");
    }
  };
  sameName();
  f.check({1, 2, 3});
  f.harness.prompter.queueAnswers({false});
  f.rig->run.RunCopy();
  const QStringList copies = {"Band/Record/01 Intro 1.mp3", "Band/Record/01 Intro 2.mp3", "Band/Record/01 Intro.mp3"};
  QCOMPARE(filesBelow(f.target), copies);
  QCOMPARE(readFile(f.target + QStringLiteral("/Band/Record/01 Intro 2.mp3")), readFile(f.musicFile(3)));

  // Again after a new load: every song is found under its own name.
  f.runAgainAfterNewLoad(sameName);
  QCOMPARE(f.harness.state.CopiedThisRun, 0);
  QCOMPARE(f.harness.state.AlreadyPresentCount, 3);
  QCOMPARE(filesBelow(f.target), copies);
  QCOMPARE(f.harness.state.iPodSongs[1].PCFile, f.target + QStringLiteral("/Band/Record/01 Intro 1.mp3"));
}

void TestCopyRun::aFolderWithTheSongsNameIsNumberedPast() {
  CopyFixture f(1);
  QVERIFY(QDir().mkpath(f.copyOf(1)));
  f.check({1});
  f.harness.prompter.queueAnswers({false});
  f.rig->run.RunCopy();
  const QString numbered = f.target + QStringLiteral("/Band/Record/01 Song 1 1.mp3");
  QCOMPARE(readFile(numbered), readFile(f.musicFile(1)));
  QVERIFY(QFileInfo(f.copyOf(1)).isDir());
  QVERIFY(containsInOrder(f.newLogLines(), f.summary(1, 0)));
}

void TestCopyRun::aSongListedTwiceIsCopiedOnce() {
  CopyFixture f(3);
  // The database lists the same file twice under the same name: the second entry finds the first's
  // copy, although that copy was still waiting for its flush, and is marked as found when the run
  // comes to it, not later.
  TSingleSongInfo& twice = f.harness.state.iPodSongs[1];
  const TSingleSongInfo& first = f.harness.state.iPodSongs[0];
  twice.Title = first.Title;
  twice.TrackNr = first.TrackNr;
  twice.iPodFile = first.iPodFile;
  twice.FileName = first.FileName;
  f.check({1, 2, 3});
  bool foundInTime = false;
  f.atRow = [&](int row) {
    if (row == 2) foundInTime = twice.Copied;
  };
  f.harness.prompter.queueAnswers({false});
  f.rig->run.RunCopy();
  QVERIFY(foundInTime);
  QCOMPARE(filesBelow(f.target), QStringList({"Band/Record/01 Song 1.mp3", "Band/Record/03 Song 3.mp3"}));
  QCOMPARE(f.harness.state.CopiedThisRun, 2);
  QCOMPARE(f.harness.state.AlreadyPresentCount, 1);
  QCOMPARE(twice.PCFile, f.copyOf(1));
}

void TestCopyRun::aNameTakenBeforeTheCopyIsNamedIsNumberedPast() {
  CopyFixture f(2);
  f.check({1, 2});
  // Another program takes song 1's name after its bytes are written, before the copy is named.
  bool takenInTime = false;
  f.atRow = [&](int row) {
    if (row == 1) takenInTime = !QFileInfo::exists(f.copyOf(1)) && writeFile(f.copyOf(1), "someone else's");
  };
  f.harness.prompter.queueAnswers({false});
  f.rig->run.RunCopy();
  QVERIFY(takenInTime);
  QCOMPARE(readFile(f.copyOf(1)), QByteArray("someone else's"));
  const QString numbered = f.target + QStringLiteral("/Band/Record/01 Song 1 1.mp3");
  QCOMPARE(readFile(numbered), readFile(f.musicFile(1)));
  QCOMPARE(f.harness.state.iPodSongs[0].PCFile, numbered);
  QVERIFY(containsInOrder(f.newLogLines(), f.summary(2, 0)));
}

void TestCopyRun::staleTemporariesGoFromTheFoldersARunWritesTo() {
  CopyFixture f(1);
  // Left by runs that were killed: in the album folder this run writes to, in the target folder
  // (where the playlist files go) and in a folder this run does not touch.
  const QString album = f.target + QStringLiteral("/Band/Record/.songlift-k1ll3d.part");
  const QString top = f.target + QStringLiteral("/.songlift-0ld.part");
  const QString elsewhere = f.target + QStringLiteral("/Other Band/.songlift-5tale.part");
  for (const QString& path : {album, top, elsewhere}) QVERIFY(writeFile(path, QByteArray(5000, 'x')));
  f.settings.WritePlaylistsAsM3U8 = true;
  f.check({1});
  f.harness.prompter.queueAnswers({false});
  f.rig->run.RunCopy();
  QCOMPARE(filesBelow(f.target), QStringList({"Band/Record/01 Song 1.mp3", "Other Band/.songlift-5tale.part"}));
}

void TestCopyRun::cutTitlesResolveInThePlaylistFile() {
  // Titles whose cut (36 units with the track number) falls inside an emoji or before an accent.
  CopyFixture f(8);
  const QStringList ends = {QStringLiteral("\U0001F3B5"), QStringLiteral("e\u0301"),
                            QStringLiteral("\U0001F469\u200D\U0001F3A4"), QStringLiteral("\u00E9")};
  TPlaylistInfo playlist;
  playlist.Name = QStringLiteral("Mix \U0001F3B6");
  playlist.ToCopy = true;
  for (int i = 0; i < 8; ++i) {
    TSingleSongInfo& song = f.harness.state.iPodSongs[i];
    song.Title = QString(32 + i % 3, u'x') + ends.at(i % ends.size()) + QStringLiteral(" and more");
    song.Artist = QString(38 + i % 3, u'a') + ends.at((i + 1) % ends.size());
    TPlaylistItemInfo item;
    item.TrackID = i + 1;
    item.SongIndex = i;
    playlist.Items.append(item);
  }
  f.harness.state.iPodPlaylists.append(playlist);
  f.settings.WritePlaylistsAsM3U8 = true;
  f.check({1, 2, 3, 4, 5, 6, 7, 8});
  f.harness.prompter.queueAnswers({false});
  f.rig->run.RunCopy();
  QCOMPARE(f.harness.state.CopiedThisRun, 8);
  const QString file = f.target + QStringLiteral("/Mix \U0001F3B6.m3u8");
  const M3u8Reading reading = readM3u8(readFile(file));
  QVERIFY2(reading.ok(), qPrintable(reading.problem));
  const QStringList paths = resolvedPaths(reading, file);
  QCOMPARE(paths.size(), 8);
  for (int i = 0; i < 8; ++i) {
    QVERIFY2(QFileInfo(paths.at(i)).isFile(), qPrintable(paths.at(i)));
    QCOMPARE(readFile(paths.at(i)), readFile(f.musicFile(i + 1)));
    QCOMPARE(paths.at(i), f.harness.state.iPodSongs[i].PCFile);
    QVERIFY(!paths.at(i).contains(QChar(QChar::ReplacementCharacter)));
  }
}

QTEST_GUILESS_MAIN(TestCopyRun)
#include "tst_copyrun.moc"

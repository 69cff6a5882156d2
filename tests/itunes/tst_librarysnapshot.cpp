// The library snapshot and the comparison, against the program's real local library with real
// tagged audio files; the failure paths wrap it in the fault-injecting library.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "browser/songgridmodel.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "core/songliftstate.h"
#include "itunes/libraryconnection.h"
#include "itunes/librarysnapshot.h"
#include "itunes/locallibrary.h"
#include "support/audiofiles.h"
#include "support/englishcatalogue.h"
#include "support/faultylibrary.h"
#include "support/recordingrunview.h"
#include "support/scriptedprompter.h"

namespace {

// A view that acts when the progress reaches a value, as a library failing part way through a read.
class ProgressView : public RecordingRunView {
 public:
  // Records the value first, then runs the callback once the value equals atValue. The defaults
  // (-1 and no callback) leave this a plain recording view.
  void setProgressValue(qint64 value) override {
    RecordingRunView::setProgressValue(value);
    if (atProgress && value == atValue) atProgress();
  }
  // The progress value that fires atProgress. Tests set it to a value reached part way through a
  // read.
  qint64 atValue = -1;
  // Runs inside the view's own progress call, so it can change the library's faults between two
  // track reads. An empty function turns the trigger off even while atValue still matches.
  std::function<void()> atProgress;
};

// The real library with some of its tracks reported as another kind, as a player reports its
// radio streams and audio-CD tracks; everything else is the library's own answer.
class OtherKindsLibrary : public MusicLibrary {
 public:
  // Wraps the real library and forwards every call to it unchanged, except trackAt. The inner
  // library is owned here.
  OtherKindsLibrary(std::unique_ptr<MusicLibrary> inner, QHash<QString, int> kindByTitle)
      : inner_(std::move(inner)), kindByTitle_(std::move(kindByTitle)) {}
  QString version() override { return inner_->version(); }
  bool checkVersion(int major, int minor) override { return inner_->checkVersion(major, minor); }
  LibraryPlaylistId createPlaylist(const QString& name) override { return inner_->createPlaylist(name); }
  QList<LibraryPlaylist> librarySourcePlaylists() override { return inner_->librarySourcePlaylists(); }
  LibraryPlaylistId libraryPlaylist() override { return inner_->libraryPlaylist(); }
  int trackCount(LibraryPlaylistId playlist) override { return inner_->trackCount(playlist); }
  LibraryTrack trackAt(LibraryPlaylistId playlist, int index) override {
    LibraryTrack track = inner_->trackAt(playlist, index);
    // Looks up by exact track name. A name with no entry keeps the kind the inner library gave.
    // For example, "Radio" maps to 3, while "File" has no entry and keeps its own kind.
    track.kind = kindByTitle_.value(track.name, track.kind);
    return track;
  }
  QString trackLocation(LibraryTrackId track) override { return inner_->trackLocation(track); }
  std::unique_ptr<LibraryAddStatus> addFile(LibraryPlaylistId playlist, const QString& path) override {
    return inner_->addFile(playlist, path);
  }
  void setRating(LibraryTrackId track, int rating) override { inner_->setRating(track, rating); }
  void setPlayedCount(LibraryTrackId track, int count) override { inner_->setPlayedCount(track, count); }
  void setPlayedDate(LibraryTrackId track, const QDateTime& when) override { inner_->setPlayedDate(track, when); }
  void setDiscNumber(LibraryTrackId track, int discNumber) override { inner_->setDiscNumber(track, discNumber); }

 private:
  std::unique_ptr<MusicLibrary> inner_;
  // Maps a track name to the kind reported instead of the library's own.
  QHash<QString, int> kindByTitle_;
};

// Sets only the title. Every other tag keeps the default of AudioTags.
AudioTags titled(const QString& title) {
  AudioTags tags;
  tags.title = title;
  return tags;
}

// Sets only the title and the size, the two fields the comparison matches on.
TSingleSongInfo iPodSong(const QString& title, qint64 size) {
  TSingleSongInfo song;
  song.Title = title;
  song.Size = size;
  return song;
}

}  // namespace

// QTest calls init before each slot, so each test starts with an empty temporary folder, a new log
// and empty state.
class TestLibrarySnapshot : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void readsEveryFileTrackInLibraryOrder();
  void leavesOutTracksOfOtherKinds();
  void comparesByExactTitleAndSize();
  void anEmptyLibraryChecksEverySong();
  void withoutAniPodTheGridStaysEmpty();
  void anUnreachableLibraryChangesNothing();
  void aLibraryFailingPartWayLeavesNoSnapshot();

 private:
  // Adds a tagged audio file to the library; returns its size.
  qint64 addToLibrary(const QString& relativePath, const AudioTags& tags, int durationMs = 3000);
  // Builds a new connection with the given opener and a snapshot bound to it. The old snapshot
  // goes first, so no snapshot outlives the connection it refers to.
  void useOpener(LibraryOpener opener);
  // The local library keeps its store under this folder. It is created lazily on first open, as
  // the other test file's paths show.
  QString musicFolder() const { return dir_->filePath(QStringLiteral("Music")); }

  // Owns the temporary folder. Replaced in init, which deletes the previous test's files.
  std::unique_ptr<QTemporaryDir> dir_;
  const Catalogue& catalogue_ = englishCatalogue();
  std::unique_ptr<Log> log_;
  ScriptedPrompter prompter_;
  ProgressView view_;
  SongliftState state_;
  // Built over state_.iPodSongs by reference, so it sees whatever the comparison writes into the
  // iPod songs.
  std::unique_ptr<SongGridModel> grid_;
  std::unique_ptr<LibraryConnection> connection_;
  std::unique_ptr<LibrarySnapshot> snapshot_;
};

// Drops the connection and snapshot before the log, prompter and view they were built with are
// replaced.
void TestLibrarySnapshot::init() {
  connection_.reset();
  snapshot_.reset();
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  log_ = std::make_unique<Log>(catalogue_, dir_->filePath(QStringLiteral("log.txt")));
  // These are assigned in place, so they keep their addresses for the connection built below.
  prompter_ = ScriptedPrompter();
  view_ = ProgressView();
  state_ = SongliftState();
  grid_ = std::make_unique<SongGridModel>(state_.iPodSongs, catalogue_);
  // Every test starts on the real local library in the temporary Music folder. Tests that need
  // faults swap the opener later.
  useOpener(localLibraryOpener(musicFolder()));
}

void TestLibrarySnapshot::useOpener(LibraryOpener opener) {
  snapshot_.reset();
  // Zero pauses keep the tests fast. The connection takes its waits from this value.
  connection_ = std::make_unique<LibraryConnection>(std::move(opener), catalogue_, *log_, prompter_, view_,
                                                    LibraryPauses{0, 0, 0, 0});
  snapshot_ = std::make_unique<LibrarySnapshot>(state_, catalogue_, *log_, prompter_, view_, *connection_, *grid_);
}

// Writes the file, then adds it through a separate LocalLibrary on the same folder, not through
// the test's connection. Returns -1 if the write fails or the add yields anything but one track,
// so callers check for a positive size.
qint64 TestLibrarySnapshot::addToLibrary(const QString& relativePath, const AudioTags& tags, int durationMs) {
  const QString path = dir_->filePath(relativePath);
  const qint64 size = writeTaggedAudioFile(path, tags, durationMs);
  if (size < 0) return -1;
  LocalLibrary library(musicFolder());
  const std::unique_ptr<LibraryAddStatus> status = library.addFile(library.libraryPlaylist(), path);
  return status->tracks().size() == 1 ? size : -1;
}

// b.mp3 is added before a.mp3, so library order and file-name order differ. The snapshot must
// follow the library.
void TestLibrarySnapshot::readsEveryFileTrackInLibraryOrder() {
  const qint64 first = addToLibrary(QStringLiteral("in/b.mp3"), {.title = QStringLiteral("Über Nacht"),
                                                                 .artist = QStringLiteral("Band"),
                                                                 .album = QStringLiteral("Record"),
                                                                 .genre = QStringLiteral("Pop"),
                                                                 .composer = QStringLiteral("Writer"),
                                                                 .comment = QStringLiteral("take 2"),
                                                                 .trackNumber = 7,
                                                                 .discNumber = 2,
                                                                 .year = 1999});
  const qint64 second = addToLibrary(QStringLiteral("in/a.mp3"), titled(QStringLiteral("Second")), 65000);
  QVERIFY(first > 0 && second > 0);

  QVERIFY(snapshot_->LoadiTunesSnapshot());
  QCOMPARE(state_.iTunesSongs.size(), 2);
  const TSingleSongInfo& a = state_.iTunesSongs[0];
  // Canonical form, because the temporary path may run through a symbolic link and the snapshot
  // stores resolved paths.
  const QString firstPath = QFileInfo(dir_->filePath(QStringLiteral("in/b.mp3"))).canonicalFilePath();
  QCOMPARE(a.Title, QStringLiteral("Über Nacht"));
  QCOMPARE(a.Artist, QStringLiteral("Band"));
  QCOMPARE(a.Album, QStringLiteral("Record"));
  QCOMPARE(a.TrackNr, QStringLiteral("7"));
  QCOMPARE(a.CDNr, QStringLiteral("2"));
  QCOMPARE(a.Year, QStringLiteral("1999"));
  QCOMPARE(a.Genre, QStringLiteral("Pop"));
  QCOMPARE(a.Comment, QStringLiteral("take 2"));
  QCOMPARE(a.Composer, QStringLiteral("Writer"));
  // The default 3000 ms duration shows as "0:03". Below, 65000 ms shows as "1:05".
  QCOMPARE(a.Bitrate, QStringLiteral("128"));
  QCOMPARE(a.Length, QStringLiteral("0:03"));
  QCOMPARE(a.Size, first);
  QCOMPARE(a.FileName, firstPath);
  QCOMPARE(a.iTunesLocation, firstPath);
  QCOMPARE(state_.iTunesSongs[1].Title, QStringLiteral("Second"));
  QCOMPARE(state_.iTunesSongs[1].Length, QStringLiteral("1:05"));
  QCOMPARE(state_.iTunesSongs[1].Size, second);

  QCOMPARE(view_.statusTexts, QStringList{QStringLiteral("Please wait, loading song data from iTunes...")});
  QCOMPARE(view_.progressMinimum, 0);
  // The maximum is the track count, 2. Progress is reported once at 0 and once after each track,
  // giving 0, 1, 2.
  QCOMPARE(view_.progressMaximum, 2);
  QCOMPARE(view_.progressValues, (QList<qint64>{0, 1, 2}));

  // A second snapshot starts afresh.
  QVERIFY(snapshot_->LoadiTunesSnapshot());
  // The second load still holds 2 songs, not 4, so the list is cleared before it is read again.
  QCOMPARE(state_.iTunesSongs.size(), 2);
}

void TestLibrarySnapshot::leavesOutTracksOfOtherKinds() {
  QVERIFY(addToLibrary(QStringLiteral("a.mp3"), titled(QStringLiteral("Radio"))) > 0);
  QVERIFY(addToLibrary(QStringLiteral("b.mp3"), titled(QStringLiteral("File"))) > 0);
  QVERIFY(addToLibrary(QStringLiteral("c.mp3"), titled(QStringLiteral("CD"))) > 0);
  const QString folder = musicFolder();
  // Captures the folder by value, because the connection may call the opener after this statement
  // ends.
  useOpener([folder]() -> std::unique_ptr<MusicLibrary> {
    return std::make_unique<OtherKindsLibrary>(
        std::make_unique<LocalLibrary>(folder),
        QHash<QString, int>{{QStringLiteral("Radio"), 3}, {QStringLiteral("CD"), 2}});
  });
  QVERIFY(snapshot_->LoadiTunesSnapshot());
  QCOMPARE(state_.iTunesSongs.size(), 1);
  QCOMPARE(state_.iTunesSongs[0].Title, QStringLiteral("File"));
  // Every track counts for the progress, kept or not.
  QCOMPARE(view_.progressMaximum, 3);
  QCOMPARE(view_.progressValues.last(), 3);
}

void TestLibrarySnapshot::comparesByExactTitleAndSize() {
  const qint64 size = addToLibrary(QStringLiteral("first/twice.mp3"), titled(QStringLiteral("Twice")));
  // The same tags and the same duration give a file of the same size. The check confirms it,
  // making the two tracks identical for the comparison.
  QCOMPARE(addToLibrary(QStringLiteral("second/twice.mp3"), titled(QStringLiteral("Twice"))), size);
  // A 6000 ms file is larger, so "Longer" at the 3000 ms size cannot match it.
  const qint64 longer = addToLibrary(QStringLiteral("long.mp3"), titled(QStringLiteral("Longer")), 6000);
  QVERIFY(size > 0 && longer > size);

  // Four cases: an exact match, a right title with the wrong size, a title differing only in
  // letter case, and a title absent from the library.
  state_.iPodSongs = {iPodSong(QStringLiteral("Twice"), size), iPodSong(QStringLiteral("Longer"), size),
                      iPodSong(QStringLiteral("twice"), size), iPodSong(QStringLiteral("Missing"), 1)};
  QVERIFY(snapshot_->LoadiTunesSnapshot());
  // Both "Twice" tracks and "Longer" are read.
  QCOMPARE(state_.iTunesSongs.size(), 3);
  QVERIFY(snapshot_->CompareWithiTunes());
  const SongTable& songs = state_.iPodSongs;
  // Two identical tracks: the first in library order gives the location.
  QVERIFY(!songs[0].ToCopy);
  QCOMPARE(songs[0].iTunesLocation, QFileInfo(dir_->filePath(QStringLiteral("first/twice.mp3"))).canonicalFilePath());
  // Same title, another size (another encoding of the recording); letter case; no such title.
  QVERIFY(songs[1].ToCopy);
  QVERIFY(songs[2].ToCopy);
  QVERIFY(songs[3].ToCopy);
  QVERIFY(songs[1].iTunesLocation.isEmpty());
  // The grid shows every song with the new marks.
  QCOMPARE(grid_->rows(), (QList<qint32>{0, 1, 2, 3}));
  QVERIFY(!grid_->copyMark(0));
  QVERIFY(grid_->copyMark(1));
}

void TestLibrarySnapshot::anEmptyLibraryChecksEverySong() {
  state_.iPodSongs = {iPodSong(QStringLiteral("One"), 10), iPodSong(QStringLiteral("Two"), 20)};
  // Copied is set to show that it does not protect the song from being marked again.
  state_.iPodSongs[1].Copied = true;
  QVERIFY(snapshot_->LoadiTunesSnapshot());
  QVERIFY(state_.iTunesSongs.isEmpty());
  // An empty library still reports a progress maximum of 0.
  QCOMPARE(view_.progressMaximum, 0);
  QVERIFY(snapshot_->CompareWithiTunes());
  // A song copied earlier in this run of the program is checked again when the library lacks it.
  QVERIFY(state_.iPodSongs[0].ToCopy);
  QVERIFY(state_.iPodSongs[1].ToCopy);
  QCOMPARE(grid_->rowCount(), 2);
}

void TestLibrarySnapshot::withoutAniPodTheGridStaysEmpty() {
  QVERIFY(addToLibrary(QStringLiteral("a.mp3"), titled(QStringLiteral("Song"))) > 0);
  QVERIFY(snapshot_->LoadiTunesSnapshot());
  QVERIFY(snapshot_->CompareWithiTunes());
  QVERIFY(state_.iPodSongs.isEmpty());
  // With no iPod songs, the comparison succeeds and leaves the grid empty.
  QCOMPARE(grid_->rowCount(), 0);
}

void TestLibrarySnapshot::anUnreachableLibraryChangesNothing() {
  // Shared between the test and the faulty opener, so the test can read the open count and switch
  // faults while the connection runs.
  auto faults = std::make_shared<LibraryFaults>();
  faults->alwaysFailOpen = true;
  useOpener(faultyOpener(localLibraryOpener(musicFolder()), faults));
  state_.iPodSongs = {iPodSong(QStringLiteral("One"), 10), iPodSong(QStringLiteral("Two"), 20)};
  // Preset marks show that a failed comparison leaves them as they were.
  state_.iPodSongs[1].ToCopy = true;
  // A stale snapshot, to show that a failed load clears it.
  state_.iTunesSongs = {iPodSong(QStringLiteral("Old"), 1)};

  prompter_.queueAnswers({true, false});  // retry once, then Cancel
  // Each yes to the busy box opens again. The opener was called twice before the no ended it.
  QVERIFY(!snapshot_->LoadiTunesSnapshot());
  QVERIFY(state_.iTunesSongs.isEmpty());
  QCOMPARE(faults->opens, 2);
  // The comparison asks once more and is declined, so three boxes are shown in all.
  prompter_.queueAnswers({false});
  QVERIFY(!snapshot_->CompareWithiTunes());
  QCOMPARE(prompter_.shown().size(), 3);
  for (const ScriptedPrompter::Shown& box : prompter_.shown()) {
    QCOMPARE(box.text, catalogue_.text(Msg::iTunesBusy));
    QCOMPARE(box.caption, QStringLiteral("iTunes Import"));
  }
  QVERIFY(!state_.iPodSongs[0].ToCopy);
  QVERIFY(state_.iPodSongs[1].ToCopy);
  // No rows: the failed comparison does not fill the grid.
  QCOMPARE(grid_->rowCount(), 0);
}

void TestLibrarySnapshot::aLibraryFailingPartWayLeavesNoSnapshot() {
  // Four tracks, so the refusal triggered at progress 3 comes before the read is finished.
  for (int i = 1; i <= 4; ++i)
    QVERIFY(addToLibrary(QStringLiteral("s%1.mp3").arg(i), titled(QStringLiteral("Song %1").arg(i))) > 0);
  auto faults = std::make_shared<LibraryFaults>();
  useOpener(faultyOpener(localLibraryOpener(musicFolder()), faults));
  // The library stops answering at the third track.
  view_.atValue = 3;
  // Sets the fault from inside the read, which makes it fail part way.
  view_.atProgress = [faults] { faults->refuseTrackListing = true; };
  state_.iPodSongs = {iPodSong(QStringLiteral("Song 1"), 1), iPodSong(QStringLiteral("Song 4"), 1)};
  state_.iPodSongs[0].ToCopy = true;

  QVERIFY(!snapshot_->LoadiTunesSnapshot());
  QVERIFY(state_.iTunesSongs.isEmpty());
  QCOMPARE(prompter_.shown().size(), 1);
  // The not-responding message is both shown and logged.
  QCOMPARE(prompter_.shown()[0].text, catalogue_.text(Msg::iTunesNotResponding));
  QCOMPARE(prompter_.shown()[0].caption, QStringLiteral("iTunes Import"));
  QVERIFY(log_->lines().contains(catalogue_.text(Msg::iTunesNotResponding)));

  // The library answers again, but what it holds was never read whole: the comparison must not
  // take the empty snapshot for an empty library and check every song.
  faults->refuseTrackListing = false;
  // Since the last load failed, comparing is refused even though the library answers again.
  QVERIFY(!snapshot_->CompareWithiTunes());
  // Both marks keep their preset values. Without the guard, the empty snapshot would have marked
  // song 1 too.
  QVERIFY(state_.iPodSongs[0].ToCopy);
  QVERIFY(!state_.iPodSongs[1].ToCopy);

  // A whole snapshot makes the comparison work again.
  view_.atProgress = nullptr;
  QVERIFY(snapshot_->LoadiTunesSnapshot());
  QCOMPARE(state_.iTunesSongs.size(), 4);
  // After a whole snapshot, the comparison succeeds again.
  QVERIFY(snapshot_->CompareWithiTunes());
}

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestLibrarySnapshot)
#include "tst_librarysnapshot.moc"

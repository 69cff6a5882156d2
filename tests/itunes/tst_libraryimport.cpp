/*
 * Tests the import of copied songs from a portable device into a local music library, checking
 * what reaches the library, its XML mirror, the log, the message boxes and the shared state. Each
 * test builds an ImportFixture, which writes one tagged audio file per song, builds and loads a
 * device database that lists them, and wires a LibraryConnection over a fault-injecting opener
 * together with a LibraryImport. A test marks songs as copied, ticks playlists, sets settings or
 * faults, and runs ImportCopiedSongs or ImportForSync. It then checks log lines, boxes, state
 * counters and a freshly reopened library. Callbacks on ActingRunView fire at chosen status texts
 * and progress values, which lets a test raise ImportCancelRequested or quit in the middle of a
 * run, the way a click would arrive.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QXmlStreamReader>
#include <functional>
#include <memory>
#include <optional>

#include "core/settings.h"
#include "ipod/syncprobe.h"
#include "itunes/libraryconnection.h"
#include "itunes/libraryimport.h"
#include "itunes/locallibrary.h"
#include "platform/volumelister.h"
#include "support/audiofiles.h"
#include "support/faultylibrary.h"
#include "support/itunesdbbuilder.h"
#include "support/loadharness.h"

namespace {

// What an import test needs, wired to a real local library in a temporary music folder: an iPod
// loaded from a built database whose songs have real tagged audio files as their copies on the PC,
// the fault wrapper around the library, a view that lets a test act at chosen points of the run.

// The iPod's song i: "Song i" by "Band" on "Record", with this user data.
struct SongData {
  // The rating as the device stores it; song 1's 80 comes back as the file tag "0.8" in the first
  // test.
  quint8 rating = 0;
  // Zero means there is nothing to carry over, and the library's own count stays, as with song 2
  // in the first test.
  qint32 playCount = 0;
  QDateTime lastPlayed;  // wall clock; invalid when never played
};

// A song number may appear more than once, and the import is expected to keep each repeat.
struct iPodPlaylist {
  QString name;
  QList<int> songs;  // song numbers from 1
};

// A view that records like RecordingRunView and calls the test back as status texts and progress
// values arrive, the way a click reaches a run while it lets window messages through.
class ActingRunView : public RecordingRunView {
 public:
  // Records the text before calling back, so a callback already finds it in statusTexts.
  void setStatusText(const QString& text) override {
    RecordingRunView::setStatusText(text);
    if (onStatus) onStatus(text);
  }
  // Tests pair the value with the latest status text to know which stage of the run it counts in.
  void setProgressValue(qint64 value) override {
    RecordingRunView::setProgressValue(value);
    if (onProgress) onProgress(value);
  }
  // An empty function is skipped, so a test sets only the callback it needs.
  std::function<void(const QString&)> onStatus;
  std::function<void(qint64)> onProgress;
};

// Mounted volumes that a test can change.
class TestMounts : public VolumeLister {
 public:
  // Empty until mount is called, so a test that never mounts sees no volumes at all.
  QList<Volume> volumes() const override { return volumes_; }
  QString volumeLabel(const QString&) const override { return {}; }
  // Every mounted root is reported as removable.
  void mount(const QString& root) { volumes_.append({root, VolumeKind::Removable}); }

 private:
  QList<Volume> volumes_;
};

class ImportFixture {
 public:
  static const QString kMainPlaylist;

  // Playlists list song numbers from 1, which are also the database's track ids.
  explicit ImportFixture(const QList<SongData>& songs, const QList<iPodPlaylist>& playlists = {});

  // Marks songs as copied to the PC (their tagged audio files).
  void copied(std::initializer_list<int> songs);
  // Ticks the iPod playlists of these names for the import.
  void checkPlaylists(const QStringList& names);
  // Song numbers start at 1, so song(1) is element 0 of the loaded songs.
  TSingleSongInfo& song(int number) { return harness.state.iPodSongs[number - 1]; }
  QString copyOf(int number) const;

  // The log lines written since the last call.
  QStringList newLogLines();
  QStringList messages() const { return harness.messages(); }

  // Lets the library go (it writes its mirror) and opens it afresh for the checks.
  LocalLibrary& reopened();
  // The titles of the tracks of the first plain user playlist of that name; absent when none.
  std::optional<QStringList> userPlaylist(const QString& name);
  // The number of playlists of that name, of any kind.
  int playlistsNamed(const QString& name);
  StoredTrack storedTrackOf(int number);

  // Declared first, so it is built before the connection and the import, which take its state,
  // catalogue, log and prompter.
  LoadHarness harness;
  QTemporaryDir dir;
  QString musicFolder;
  SettingsValues settings;
  TestMounts mounts;
  ActingRunView view;
  // Shared with the opener wrapper, so fault fields a test sets after construction act on later
  // calls; counters such as opens, adds and polls are read back from here.
  std::shared_ptr<LibraryFaults> faults = std::make_shared<LibraryFaults>();
  std::unique_ptr<LibraryConnection> connection;
  // Declared after connection, so it is destroyed first and never outlives the connection it was
  // given.
  std::unique_ptr<LibraryImport> import;
  // Each caption the import sets on its button, in the order it was set.
  QStringList copyCaptions;
  QStringList syncCaptions;
  // Counts the calls of the bringToFront hook.
  int broughtToFront = 0;

 private:
  // The one instance the check helpers read; every call of reopened replaces it.
  std::unique_ptr<LocalLibrary> checked_;
  // How many log lines newLogLines has already handed out.
  qsizetype logSeen_ = 0;
};

// The two log lines of a failing song, as the import writes them.
QStringList failureOnPC(const TSingleSongInfo& song, const QString& reason);
QStringList failureInLibrary(const TSingleSongInfo& song, const QString& reason);

// Passed to the import as the main playlist's name; tests look the main playlist up by it.
const QString ImportFixture::kMainPlaylist = QStringLiteral("Songlift_07_05_2008_21_03_07");

// Drops the time zone by reading the date and time as UTC, so the same wall-clock reading gives
// the same number on any host; an invalid time gives 0, used here for never played.
quint32 macSecondsOf(const QDateTime& wallClock) {
  if (!wallClock.isValid()) return 0;
  const QDateTime utc(wallClock.date(), wallClock.time(), Qt::UTC);
  return quint32(utc.toSecsSinceEpoch() + 2082844800LL);
}

// Setup output is kept out of the tests: at the end the prompter is cleared and logSeen_ moves
// past the lines written so far, so newLogLines and messages start from the import alone.
ImportFixture::ImportFixture(const QList<SongData>& songs, const QList<iPodPlaylist>& playlists)
    : musicFolder(dir.filePath(QStringLiteral("My Music"))) {
  ITunesDBBuilder builder;
  for (int i = 1; i <= songs.size(); ++i) {
    AudioTags tags;
    tags.title = QStringLiteral("Song %1").arg(i);
    tags.artist = QStringLiteral("Band");
    tags.album = QStringLiteral("Record");
    tags.trackNumber = i;
    // Songs of different lengths, so that sizes tell them apart too.
    const qint64 size = writeTaggedAudioFile(copyOf(i), tags, 1000 + 100 * i);
    const SongData& data = songs[i - 1];
    // The track id equals the song number, which lets the playlists below use song numbers as
    // track ids.
    builder.addTrack({.id = i,
                      .title = tags.title,
                      .artist = tags.artist,
                      .album = tags.album,
                      .location = QStringLiteral(":iPod_Control:Music:F00:S%1.mp3").arg(i),
                      .sizeBytes = qint32(size),
                      .rating = data.rating,
                      .playCount = data.playCount,
                      .lastPlayed = macSecondsOf(data.lastPlayed),
                      .trackNr = i});
  }
  for (const iPodPlaylist& playlist : playlists) {
    QList<qint32> ids;
    for (int number : playlist.songs) ids.append(number);
    builder.addPlaylist({.name = playlist.name, .trackIds = ids});
  }
  // Loads the built database as the device the import reads.
  harness.loadBytes(builder.build());
  // Managed manually unless a test says otherwise.
  QFile prefs(iTunesPrefsPathOf(harness.iPod->root()));
  if (prefs.open(QIODevice::WriteOnly)) prefs.write(QByteArray(16, '\0'));
  prefs.close();

  // The library is opened through the fault wrapper, so any test can make opens, adds, listings or
  // writes fail by setting faults.
  connection =
      std::make_unique<LibraryConnection>(faultyOpener(localLibraryOpener(musicFolder), faults), harness.catalogue,
                                          *harness.log, harness.prompter, view, LibraryPauses{0, 0, 0, 0});
  ImportHooks hooks;
  // Each hook only records, so tests can compare the captions and count the calls.
  hooks.setCopyButtonCaption = [this](const QString& caption) { copyCaptions << caption; };
  hooks.setSyncButtonCaption = [this](const QString& caption) { syncCaptions << caption; };
  hooks.bringToFront = [this] { ++broughtToFront; };
  import = std::make_unique<LibraryImport>(harness.state, harness.catalogue, *harness.log, harness.prompter, view,
                                           *connection, settings, mounts, kMainPlaylist, hooks);
  harness.prompter.clear();
  logSeen_ = harness.log->lines().size();
}

QString ImportFixture::copyOf(int number) const {
  // Pads the song number to two digits: song 3 gives "copies/Band/Record/03 Song 3.mp3" and song
  // 12 gives "12 Song 12.mp3".
  return dir.filePath(QStringLiteral("copies/Band/Record/%1 Song %2.mp3").arg(number, 2, 10, QChar(u'0')).arg(number));
}

// Sets both fields the import reads for a copied song; songs left out stay uncopied and are not
// imported.
void ImportFixture::copied(std::initializer_list<int> songs) {
  for (int number : songs) {
    song(number).Copied = true;
    song(number).PCFile = copyOf(number);
  }
}

// Ticks by exact name; a name no playlist has is ignored, and nothing is ever unticked.
void ImportFixture::checkPlaylists(const QStringList& names) {
  for (TPlaylistInfo& playlist : harness.state.iPodPlaylists)
    if (names.contains(playlist.Name)) playlist.ToCopy = true;
}

// With 5 lines in the log and 3 already seen, returns the last 2 and moves the mark to 5.
QStringList ImportFixture::newLogLines() {
  const QStringList lines = harness.log->lines();
  const QStringList added = lines.mid(logSeen_);
  logSeen_ = lines.size();
  return added;
}

// Release runs first so the connection has let the library go before a second instance reads the
// folder; the old checked instance is destroyed before the new one is made, so at most one is
// open.
LocalLibrary& ImportFixture::reopened() {
  connection->Release();
  checked_.reset();
  checked_ = std::make_unique<LocalLibrary>(musicFolder);
  return *checked_;
}

// Each call reopens the library, so a reference taken from an earlier reopened call is gone
// afterwards; the same holds for playlistsNamed and storedTrackOf.
std::optional<QStringList> ImportFixture::userPlaylist(const QString& name) {
  LocalLibrary& library = reopened();
  for (const LibraryPlaylist& playlist : library.librarySourcePlaylists()) {
    // Only plain playlists count: user kind, not smart, special kind 0 and the exact name; the
    // first one in listing order wins.
    if (playlist.kind != PlaylistKindUser || playlist.smart || playlist.specialKind != 0 || playlist.name != name)
      continue;
    QStringList titles;
    const int count = library.trackCount(playlist.id);
    for (int i = 1; i <= count; ++i) titles << library.trackAt(playlist.id, i).name;
    return titles;
  }
  return std::nullopt;
}

// Counts every kind, so a new playlist made beside an old one that could not be reused shows as 2.
int ImportFixture::playlistsNamed(const QString& name) {
  int count = 0;
  for (const LibraryPlaylist& playlist : reopened().librarySourcePlaylists())
    if (playlist.name == name) ++count;
  return count;
}

// Finds the track by the canonical path of the song's copy; a song the library does not hold gives
// a default StoredTrack, whose id the failing-songs test expects to be 0.
StoredTrack ImportFixture::storedTrackOf(int number) {
  LocalLibrary& library = reopened();
  const LibraryPlaylistId all = library.libraryPlaylist();
  const int count = library.trackCount(all);
  const QString location = QFileInfo(copyOf(number)).canonicalFilePath();
  for (int i = 1; i <= count; ++i) {
    const LibraryTrack track = library.trackAt(all, i);
    if (track.location == location) return library.storedTrack(track.id);
  }
  return {};
}

// The first line is a single blank here and an empty string in failureInLibrary, so log
// comparisons tell the two kinds apart; the second line names the copy on the PC.
QStringList failureOnPC(const TSingleSongInfo& song, const QString& reason) {
  return {QStringLiteral(" "),
          QStringLiteral("Title: %1,  Artist: %2,  Album: %3, File: %4")
              .arg(song.Title, song.Artist, song.Album, song.PCFile),
          reason};
}

// Names the song's location in the library instead of its PC file.
QStringList failureInLibrary(const TSingleSongInfo& song, const QString& reason) {
  return {QString(),
          QStringLiteral("Title: %1,  Artist: %2,  Album: %3, iFile: %4")
              .arg(song.Title, song.Artist, song.Album, song.iTunesLocation),
          reason};
}

// The value at the reader's current start element of a property list: dict, array, integer,
// string, date, true, false.
QVariant plistValue(QXmlStreamReader& xml) {
  // Recurses for dict and array; readElementText leaves the reader on the end tag, so the caller's
  // next readNextStartElement moves on to the sibling.
  const QStringView tag = xml.name();
  if (tag == u"dict") {
    QVariantMap map;
    QString key;
    // Keys and values alternate: a key element sets the name for the value that follows, so a
    // value that comes before any key is stored under an empty key.
    while (xml.readNextStartElement()) {
      if (xml.name() == u"key")
        key = xml.readElementText();
      else
        map.insert(key, plistValue(xml));
    }
    return map;
  }
  if (tag == u"array") {
    QVariantList list;
    while (xml.readNextStartElement()) list.append(plistValue(xml));
    return list;
  }
  // True and false are empty elements, so the reader is moved past their end tag by hand.
  if (tag == u"true" || tag == u"false") {
    const bool value = tag == u"true";
    xml.skipCurrentElement();
    return value;
  }
  if (tag == u"integer") return xml.readElementText().toLongLong();
  // Every other tag, string and date included, comes back as its text; a date stays a string for
  // the caller to parse.
  return xml.readElementText();
}

// The mirror's track entry with that name; empty when there is none or the file is no plist.
QVariantMap mirrorTrackNamed(const QString& mirrorPath, const QString& name) {
  // Returns empty when the file is missing, the first element is not plist, or the XML breaks
  // while the root is read; otherwise returns the first track of that name in key order.
  QFile file(mirrorPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QXmlStreamReader xml(&file);
  // Moves onto plist, then into its first child, the root dict that plistValue reads.
  if (!xml.readNextStartElement() || xml.name() != u"plist" || !xml.readNextStartElement()) return {};
  const QVariantMap root = plistValue(xml).toMap();
  if (xml.hasError()) return {};
  const QVariantMap tracks = root.value(QStringLiteral("Tracks")).toMap();
  for (const QVariant& track : tracks) {
    if (track.toMap().value(QStringLiteral("Name")).toString() == name) return track.toMap();
  }
  return {};
}

// The texts below are compared verbatim with the log and the boxes, spelling and spacing included,
// so any change to a catalogue text breaks these tests.
const QString kAutoUpdateDisabled = QStringLiteral("iPod has \"Auto-update\" disabled, not necessary to eject it.");
const QString kStarted = QStringLiteral("iTunes 1.5 (Songlift Library) started.");
const QString kCaption = QStringLiteral("iTunes Import");
const QString kFinished = QStringLiteral("Finished song importing in iTunes.");
const QString kReallyCancel = QStringLiteral("Would you really cancel importing ?");
const QString kCancelled = QStringLiteral("Import process cancelled by User");
const QString kNotResponding =
    QStringLiteral("iTunes does not response, please make sure it's properly installed and working.");

// The status text of the playlist stage; tests watch for it to act while a given playlist runs.
QString importingPlaylist(const QString& name) {
  return QStringLiteral("Please wait, importing playlist \"%1\" in iTunes...").arg(name);
}

// Adds a file to the library before the import, with user data of its own.
void addBeforehand(const QString& musicFolder, const QString& path, int rating, int playCount, const QDateTime& played,
                   const QString& playlistName = {}) {
  // The instance is destroyed on return, so it has let the folder go before the fixture's
  // connection opens it.
  LocalLibrary library(musicFolder);
  LibraryPlaylistId playlist = library.libraryPlaylist();
  // Each call with a name creates a new playlist of that name.
  if (!playlistName.isEmpty()) playlist = library.createPlaylist(playlistName);
  const QList<LibraryTrackId> tracks = library.addFile(playlist, path)->tracks();
  // On failure QCOMPARE returns from this helper only; the calling test goes on, marked as failed.
  QCOMPARE(tracks.size(), 1);
  // Zero values and an invalid date are not set, so the library keeps its defaults for them.
  if (rating) library.setRating(tracks.first(), rating);
  if (playCount) library.setPlayedCount(tracks.first(), playCount);
  if (played.isValid()) library.setPlayedDate(tracks.first(), played);
}

}  // namespace

class TestLibraryImport : public QObject {
  Q_OBJECT
 private slots:
  void importsCopiedSongsWithTheirUserData_data();
  void importsCopiedSongsWithTheirUserData();
  void aSongTheLibraryHoldsTakesWhatIsNewer();
  void prefixRule_data();
  void prefixRule();
  void secondImportAddsToTheSameMainPlaylist();
  void importingAgainKeepsPlaylistsAsTheiPodHoldsThem_data();
  void importingAgainKeepsPlaylistsAsTheiPodHoldsThem();
  void playlistsThatAreNotPlainAreNotReused_data();
  void playlistsThatAreNotPlainAreNotReused();
  void syncImportAddsEachSongAsOftenAsTheiPod();
  void cancelInTheSongLoop_data();
  void cancelInTheSongLoop();
  void cancelInThePlaylistLoop_data();
  void cancelInThePlaylistLoop();
  void aClickAfterTheLastItemEndsQuietly();
  void closingTheProgramEndsTheImport();
  void failingSongs_data();
  void failingSongs();
  void failingPlaylists_data();
  void failingPlaylists();
  void failingMainPlaylist_data();
  void failingMainPlaylist();
  void unreachableLibrary_data();
  void unreachableLibrary();
  void busyLibraryIsWaitedFor();
  void aMirrorThatCannotBeWrittenIsReported();
  void ejectCancelledImportsNothing();
  void noEjectForALibraryThatNeverUpdatesAniPod_data();
  void noEjectForALibraryThatNeverUpdatesAniPod();
  void neverWritesTagsIntoTheiPod();
};

// Each row switches off one setting, so any value that shows up must come from the setting that
// carries it.
void TestLibraryImport::importsCopiedSongsWithTheirUserData_data() {
  QTest::addColumn<bool>("ratings");
  QTest::addColumn<bool>("playCounts");
  QTest::addColumn<bool>("dates");
  QTest::addColumn<bool>("tags");  // also into the files' tags
  QTest::newRow("all user data") << true << true << true << true;
  QTest::newRow("no ratings") << false << true << true << true;
  QTest::newRow("no play counts") << true << false << true << true;
  QTest::newRow("no dates") << true << true << false << true;
  QTest::newRow("not into the files' tags") << true << true << true << false;
}

void TestLibraryImport::importsCopiedSongsWithTheirUserData() {
  QFETCH(bool, ratings);
  QFETCH(bool, playCounts);
  QFETCH(bool, dates);
  QFETCH(bool, tags);
  const QDateTime evening(QDate(2008, 7, 5), QTime(21, 3, 7));
  const QDateTime midnight(QDate(1999, 12, 31), QTime(0, 0));
  const QDateTime libraryDate(QDate(2001, 1, 1), QTime(12, 0));
  // The ticked playlist lists songs 3, 1 and 4; with song 4 never copied it must come out as Song
  // 3, Song 1; the second playlist stays unticked and must not be made.
  ImportFixture f({{80, 5, evening}, {0, 0, {}}, {100, 1, midnight}, {40, 2, evening}},
                  {{QStringLiteral("Best of Glasswing"), {3, 1, 4}}, {QStringLiteral("Unticked"), {1}}});
  f.settings.ImportRating = ratings;
  f.settings.ImportPlayCount = playCounts;
  f.settings.ImportLastPlayed = dates;
  f.settings.WriteUserDataToFiles = tags;
  // Song 2 was never played and has no rating on the iPod; the library knows it already.
  addBeforehand(f.musicFolder, f.copyOf(2), 60, 7, libraryDate);
  f.copied({1, 2, 3});
  f.checkPlaylists({QStringLiteral("Best of Glasswing")});

  f.import->ImportCopiedSongs();

  QCOMPARE(f.newLogLines(), (QStringList{kAutoUpdateDisabled, kStarted}));
  QCOMPARE(f.messages(), QStringList{kFinished});
  QCOMPARE(f.harness.prompter.shown().first().caption, kCaption);
  QCOMPARE(f.harness.prompter.shown().first().icon, MessageIcon::Information);
  QCOMPARE(f.copyCaptions, QStringList{QStringLiteral("&Cancel Import")});
  // The import calls the bringToFront hook twice in one run.
  QCOMPARE(f.broughtToFront, 2);
  QVERIFY(f.view.statusTexts.contains(QStringLiteral("Please wait, importing files in iTunes...")));
  QVERIFY(f.view.statusTexts.contains(importingPlaylist(QStringLiteral("Best of Glasswing"))));
  // Song 2, already held, still counts as imported; song 4 was not copied and stays out.
  QCOMPARE(f.harness.state.ImportedSongCount, 3);
  QCOMPARE(f.harness.state.PlaylistsCreatedCount, 1);
  QCOMPARE(f.harness.state.PlaylistsUpdatedCount, 0);
  QVERIFY(!f.harness.state.ImportCancelRequested);
  for (int i : {1, 2, 3}) {
    QVERIFY(f.song(i).Imported);
    QCOMPARE(f.song(i).iTunesLocation, QFileInfo(f.copyOf(i)).canonicalFilePath());
  }
  QVERIFY(!f.song(4).Imported);
  QVERIFY(f.song(4).iTunesLocation.isEmpty());

  const QStringList main = {QStringLiteral("Song 1"), QStringLiteral("Song 2"), QStringLiteral("Song 3")};
  // The main playlist holds the copied songs in song order.
  QCOMPARE(f.userPlaylist(ImportFixture::kMainPlaylist), main);
  QCOMPARE(f.userPlaylist(QStringLiteral("Best of Glasswing")),
           (QStringList{QStringLiteral("Song 3"), QStringLiteral("Song 1")}));
  QVERIFY(!f.userPlaylist(QStringLiteral("Unticked")));

  const StoredTrack one = f.storedTrackOf(1);
  // With the setting off, a new track keeps the library's default of 0.
  QCOMPARE(one.rating, ratings ? 80 : 0);
  QCOMPARE(one.playCount, playCounts ? 5 : 0);
  QCOMPARE(one.playedDate.isValid(), dates);
  if (dates) QCOMPARE(one.playedDate.toMSecsSinceEpoch(), evening.toMSecsSinceEpoch());
  // Nothing to carry over: the library's own values stay.
  const StoredTrack two = f.storedTrackOf(2);
  QCOMPARE(two.rating, 60);
  QCOMPARE(two.playCount, 7);
  QCOMPARE(two.playedDate.toMSecsSinceEpoch(), libraryDate.toMSecsSinceEpoch());
  const StoredTrack three = f.storedTrackOf(3);
  QCOMPARE(three.rating, ratings ? 100 : 0);
  QCOMPARE(three.playCount, playCounts ? 1 : 0);
  if (dates) QCOMPARE(three.playedDate.toMSecsSinceEpoch(), midnight.toMSecsSinceEpoch());

  // The mirror other players read carries the same.
  const QVariantMap mirrored = mirrorTrackNamed(f.reopened().mirrorPath(), QStringLiteral("Song 1"));
  QVERIFY(!mirrored.isEmpty());
  // The mirror carries the same 80 as the store.
  QCOMPARE(mirrored.value(QStringLiteral("Rating")).toInt(), ratings ? 80 : 0);
  QCOMPARE(mirrored.value(QStringLiteral("Play Count")).toInt(), playCounts ? 5 : 0);
  QCOMPARE(mirrored.contains(QStringLiteral("Play Date UTC")), dates);
  QCOMPARE(mirrored.contains(QStringLiteral("Play Date")), dates);
  if (dates) {
    QCOMPARE(QDateTime::fromString(mirrored.value(QStringLiteral("Play Date UTC")).toString(), Qt::ISODate),
             evening.toUTC());
    // The local time iTunes keeps beside it is the iPod's own number.
    QCOMPARE(mirrored.value(QStringLiteral("Play Date")).toLongLong(), qint64(macSecondsOf(evening)));
  }

  // The copies carry what the import set, for the players that read the files' tags.
  const PlayerTags first = readPlayerTags(f.copyOf(1));
  // The file tag shows 80 as "0.8" and is written only when both the rating and the tag settings
  // are on.
  QCOMPARE(first.rating, ratings && tags ? QStringLiteral("0.8") : QString());
  QCOMPARE(first.playCount, playCounts && tags ? QStringLiteral("5") : QString());
  QCOMPARE(first.title, QStringLiteral("Song 1"));
  // Nothing carried over, nothing written.
  QCOMPARE(readPlayerTags(f.copyOf(2)).rating, QString());
}

void TestLibraryImport::neverWritesTagsIntoTheiPod() {
  ImportFixture f({{80, 5, {}}});
  // A copy run pointed into the iPod's own folder made the copy there.
  const QString onTheiPod = f.harness.iPod->root() + QStringLiteral("/Songs/01 Song 1.mp3");
  QVERIFY(QDir().mkpath(QFileInfo(onTheiPod).absolutePath()));
  QVERIFY(QFile::copy(f.copyOf(1), onTheiPod));
  // Read once before the import, so any write into the file shows as changed bytes.
  const QByteArray before = [&] {
    QFile file(onTheiPod);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  f.song(1).Copied = true;
  f.song(1).PCFile = onTheiPod;

  f.import->ImportCopiedSongs();

  // The library has the song's rating; the file keeps its bytes.
  QVERIFY(f.song(1).Imported);
  QCOMPARE(
      mirrorTrackNamed(f.reopened().mirrorPath(), QStringLiteral("Song 1")).value(QStringLiteral("Rating")).toInt(),
      80);
  QFile file(onTheiPod);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), before);
}

void TestLibraryImport::aSongTheLibraryHoldsTakesWhatIsNewer() {
  const QDateTime evening(QDate(2008, 7, 5), QTime(21, 3, 7));
  const QDateTime earlier(QDate(2001, 1, 1), QTime(12, 0));
  const QDateTime later(QDate(2009, 3, 1), QTime(8, 30));
  // Song 1 has more plays on the device (9 against 7), a later date and a higher rating; for song
  // 2 the library has more plays (5 against 2) and the later date.
  ImportFixture f({{80, 9, evening}, {40, 2, earlier}, {100, 1, evening}});
  // Played and rated less on the iPod than in the library, and more.
  addBeforehand(f.musicFolder, f.copyOf(1), 60, 7, earlier);
  addBeforehand(f.musicFolder, f.copyOf(2), 40, 5, later);
  f.copied({1, 2, 3});

  f.import->ImportCopiedSongs();

  QCOMPARE(f.harness.state.ImportedSongCount, 3);
  // Only song 1 took values from the device.
  QCOMPARE(f.harness.state.UpdatedSongCount, 1);
  const StoredTrack one = f.storedTrackOf(1);
  QCOMPARE(one.rating, 80);
  QCOMPARE(one.playCount, 9);
  QCOMPARE(one.playedDate.toMSecsSinceEpoch(), evening.toMSecsSinceEpoch());
  // The library's higher count and later date stay; nothing is taken back.
  const StoredTrack two = f.storedTrackOf(2);
  QCOMPARE(two.rating, 40);
  QCOMPARE(two.playCount, 5);
  QCOMPARE(two.playedDate.toMSecsSinceEpoch(), later.toMSecsSinceEpoch());
  // A song new to the library takes the iPod's values as they are.
  QCOMPARE(f.storedTrackOf(3).playCount, 1);

  // Once current, the library takes nothing more from the same iPod: the same copies imported
  // again are all held already and change nothing.
  f.connection->Release();
  // Clearing the flags offers the same copies again; Release beforehand makes the second import
  // open the library afresh.
  for (int i : {1, 2, 3}) f.song(i).Imported = false;
  f.import->ImportCopiedSongs();
  QCOMPARE(f.harness.state.ImportedSongCount, 3);
  QCOMPARE(f.harness.state.UpdatedSongCount, 0);
  QCOMPARE(f.storedTrackOf(1).playCount, 9);
}

void TestLibraryImport::prefixRule_data() {
  QTest::addColumn<QString>("prefix");
  QTest::addColumn<QString>("playlist");
  QTest::addColumn<QString>("main");
  QTest::newRow("no prefix") << QString() << QStringLiteral("Best of Glasswing") << ImportFixture::kMainPlaylist;
  // A prefix without a trailing blank gets one; the next row shows that a blank already there is
  // not doubled.
  QTest::newRow("prefix gets a blank") << QStringLiteral("My iPod") << QStringLiteral("My iPod Best of Glasswing")
                                       << QStringLiteral("My iPod ") + ImportFixture::kMainPlaylist;
  QTest::newRow("prefix ending in a blank") << QStringLiteral("My iPod ") << QStringLiteral("My iPod Best of Glasswing")
                                            << QStringLiteral("My iPod ") + ImportFixture::kMainPlaylist;
}

void TestLibraryImport::prefixRule() {
  QFETCH(QString, prefix);
  QFETCH(QString, playlist);
  QFETCH(QString, main);
  ImportFixture f({{}, {}}, {{QStringLiteral("Best of Glasswing"), {2, 1}}});
  f.settings.PlaylistPrefix = prefix;
  f.copied({1, 2});
  f.checkPlaylists({QStringLiteral("Best of Glasswing")});
  f.import->ImportCopiedSongs();
  // The main playlist takes the prefix as well.
  QCOMPARE(f.userPlaylist(main), (QStringList{QStringLiteral("Song 1"), QStringLiteral("Song 2")}));
  QCOMPARE(f.userPlaylist(playlist), (QStringList{QStringLiteral("Song 2"), QStringLiteral("Song 1")}));
  QVERIFY(f.view.statusTexts.contains(importingPlaylist(playlist)));

  // A sync import with nothing to copy uses the same blank for the playlists alone; the iPod now
  // holds song 1 twice in the playlist, and so does the library.
  f.harness.state.iPodPlaylists[1].Items.append({1, 0});
  f.import->ImportForSync(false);
  QCOMPARE(f.userPlaylist(playlist),
           (QStringList{QStringLiteral("Song 2"), QStringLiteral("Song 1"), QStringLiteral("Song 1")}));
  // The playlist from the first import is reused, not made again.
  QCOMPARE(f.playlistsNamed(playlist), 1);
  QCOMPARE(f.harness.state.PlaylistsCreatedCount, 0);
}

void TestLibraryImport::secondImportAddsToTheSameMainPlaylist() {
  ImportFixture f({{}, {}, {}}, {{QStringLiteral("Mix"), {1, 2, 3}}});
  f.copied({1, 2});
  f.checkPlaylists({QStringLiteral("Mix")});
  f.import->ImportCopiedSongs();
  QCOMPARE(f.harness.state.ImportedSongCount, 2);
  QCOMPARE(f.harness.state.PlaylistsCreatedCount, 1);
  // Lets the library go so the second import opens it afresh, as a separate run would.
  f.connection->Release();

  // A second copy of the same run brings song 3.
  f.copied({3});
  // Drops the first import's lines so the comparison below sees only the second run.
  f.newLogLines();
  f.import->ImportCopiedSongs();
  QCOMPARE(f.newLogLines(), (QStringList{kAutoUpdateDisabled, kStarted}));
  QCOMPARE(f.harness.state.ImportedSongCount, 1);
  // The main playlist and Mix are both found and reused, so nothing new is created.
  QCOMPARE(f.harness.state.PlaylistsCreatedCount, 0);
  QCOMPARE(f.harness.state.PlaylistsUpdatedCount, 1);
  QCOMPARE(f.playlistsNamed(ImportFixture::kMainPlaylist), 1);
  QCOMPARE(f.userPlaylist(ImportFixture::kMainPlaylist),
           (QStringList{QStringLiteral("Song 1"), QStringLiteral("Song 2"), QStringLiteral("Song 3")}));
  QCOMPARE(f.playlistsNamed(QStringLiteral("Mix")), 1);
  // The members the first import added are not added again.
  QCOMPARE(f.userPlaylist(QStringLiteral("Mix")),
           (QStringList{QStringLiteral("Song 1"), QStringLiteral("Song 2"), QStringLiteral("Song 3")}));
}

void TestLibraryImport::importingAgainKeepsPlaylistsAsTheiPodHoldsThem_data() {
  QTest::addColumn<bool>("sync");
  QTest::newRow("copy and import, twice") << false;
  QTest::newRow("synchronised twice") << true;
}

void TestLibraryImport::importingAgainKeepsPlaylistsAsTheiPodHoldsThem() {
  QFETCH(bool, sync);
  const QString road = QStringLiteral("Road Trip");
  const QString best = QStringLiteral("Best of Glasswing");
  // Road Trip lists song 1 twice; both passes must keep exactly two of it.
  ImportFixture f({{80, 2, {}}, {}, {}}, {{road, {1, 2, 3, 1}}, {best, {2, 3}}});
  // The user filled "Best of Glasswing" by hand with a song the iPod does not have, and song 2.
  const QString own = f.dir.filePath(QStringLiteral("own.mp3"));
  AudioTags tags;
  tags.title = QStringLiteral("My own");
  QVERIFY(writeTaggedAudioFile(own, tags, 700) > 0);
  // The user's own track goes into a newly made "Best of" playlist, which the block below fills
  // further.
  addBeforehand(f.musicFolder, own, 0, 0, {}, best);
  {
    LocalLibrary library(f.musicFolder);
    // The playlist addBeforehand just made is expected last in the listing.
    const LibraryPlaylistId existing = library.librarySourcePlaylists().back().id;
    QCOMPARE(library.addFile(existing, f.copyOf(2))->tracks().size(), 1);
  }
  f.copied({1, 2, 3});
  f.checkPlaylists({road, best});
  const QStringList songs = {QStringLiteral("Song 1"), QStringLiteral("Song 2"), QStringLiteral("Song 3")};
  const QStringList roadTrip = songs + QStringList{QStringLiteral("Song 1")};
  // The user's own track and song 2 stay where they were; song 2 is not added again and only song
  // 3 is appended.
  const QStringList bestOf = {QStringLiteral("My own"), QStringLiteral("Song 2"), QStringLiteral("Song 3")};
  for (int pass = 1; pass <= 2; ++pass) {
    if (sync) {
      f.import->ImportForSync(pass == 1);
    } else {
      // A new scan finds the copies already in place and imports them again.
      if (pass == 2) {
        for (int i : {1, 2, 3}) {
          f.song(i).Imported = false;
          f.song(i).iTunesLocation.clear();
        }
      }
      f.import->ImportCopiedSongs();
    }
    QCOMPARE(f.userPlaylist(road), roadTrip);
    QCOMPARE(f.userPlaylist(best), bestOf);
    QCOMPARE(f.userPlaylist(ImportFixture::kMainPlaylist), songs);
    QCOMPARE(f.playlistsNamed(road), 1);
    QCOMPARE(f.playlistsNamed(best), 1);
    LocalLibrary& library = f.reopened();
    // Three songs plus the user's own track; a second pass that added the copies again would raise
    // this count.
    QCOMPARE(library.trackCount(library.libraryPlaylist()), 4);
    // The second pass does not add the device's values on top of the first.
    QCOMPARE(f.storedTrackOf(1).rating, 80);
    QCOMPARE(f.storedTrackOf(1).playCount, 2);
  }
}

void TestLibraryImport::playlistsThatAreNotPlainAreNotReused_data() {
  QTest::addColumn<bool>("smart");
  QTest::addColumn<int>("specialKind");
  QTest::addColumn<int>("kind");  // 0: a real playlist of the library; else one listed by the wrapper
  // Reused means the members go into the existing playlist and no playlist is created.
  QTest::addColumn<bool>("reused");
  QTest::newRow("smart") << true << 0 << 0 << false;
  QTest::newRow("special kind 1") << false << 1 << 0 << false;
  QTest::newRow("special kind 5") << false << 5 << 0 << false;
  QTest::newRow("special kind 6 is plain") << false << 6 << 0 << true;
  QTest::newRow("plain") << false << 0 << 0 << true;
  QTest::newRow("library kind") << false << 0 << int(PlaylistKindLibrary) << false;
  QTest::newRow("unknown kind") << false << 0 << 3 << false;
}

void TestLibraryImport::playlistsThatAreNotPlainAreNotReused() {
  QFETCH(bool, smart);
  QFETCH(int, specialKind);
  QFETCH(int, kind);
  QFETCH(bool, reused);
  const QString name = QStringLiteral("Best of Glasswing");
  ImportFixture f({{}, {}}, {{name, {1, 2}}});
  // The id given to a wrapper-listed playlist; the real library holds none with it.
  LibraryPlaylistId existing = -7;
  if (kind == 0) {
    LocalLibrary library(f.musicFolder);
    existing = library.createPlaylist(name, smart, specialKind);
  } else {
    // The wrapper lists a playlist the store does not hold, so only the import sees it.
    f.faults->extraPlaylists = {{existing, kind, false, 0, name}};
  }
  f.copied({1, 2});
  f.checkPlaylists({name});
  f.import->ImportCopiedSongs();

  QCOMPARE(f.harness.state.PlaylistsCreatedCount, reused ? 0 : 1);
  QCOMPARE(f.harness.state.PlaylistsUpdatedCount, reused ? 1 : 0);
  // playlistsNamed reads the library directly, not through the wrapper, so a wrapper-listed
  // playlist is not counted and only the newly made one gives 1; a real playlist that was not
  // reused stands beside the new one, giving 2.
  QCOMPARE(f.playlistsNamed(name), kind == 0 && !reused ? 2 : 1);
  LocalLibrary& library = f.reopened();
  bool filled = false;
  for (const LibraryPlaylist& playlist : library.librarySourcePlaylists()) {
    if (playlist.name != name) continue;
    const int count = library.trackCount(playlist.id);
    // An existing playlist that was not reused stays empty.
    if (playlist.id == existing) QCOMPARE(count, reused ? 2 : 0);
    // Some playlist of that name must hold both songs.
    if (count == 2) filled = true;
  }
  QVERIFY(filled);
}

void TestLibraryImport::syncImportAddsEachSongAsOftenAsTheiPod() {
  ImportFixture f({{}, {}, {}}, {{QStringLiteral("Road"), {1, 2, 2, 3}}, {QStringLiteral("Quiet"), {3}}});
  // The library holds "Road" with song 1 already.
  addBeforehand(f.musicFolder, f.copyOf(1), 0, 0, {}, QStringLiteral("Road"));
  f.copied({1, 2, 3});

  // True here is the case with songs to bring in, unlike the later run with false.
  f.import->ImportForSync(true);
  QCOMPARE(f.newLogLines(), (QStringList{kAutoUpdateDisabled, kStarted}));
  QCOMPARE(f.messages(), QStringList{});
  // A sync run reports through the sync messages, with a leading blank, and shows no box.
  QCOMPARE(f.harness.log->syncMessages(), QStringList{QStringLiteral(" Finished song importing in iTunes.")});
  QCOMPARE(f.syncCaptions, QStringList{QStringLiteral("Cancel import")});
  QVERIFY(f.copyCaptions.isEmpty());
  QCOMPARE(f.harness.state.ImportedSongCount, 3);
  QCOMPARE(f.harness.state.PlaylistsCreatedCount, 1);
  QCOMPARE(f.harness.state.PlaylistsUpdatedCount, 1);
  // A sync ticks every playlist but the master one.
  for (const TPlaylistInfo& playlist : f.harness.state.iPodPlaylists) QCOMPARE(playlist.ToCopy, !playlist.IsMaster);
  // Song 1 was there already; song 2, twice on the iPod, is there twice.
  const QStringList road = {QStringLiteral("Song 1"), QStringLiteral("Song 2"), QStringLiteral("Song 2"),
                            QStringLiteral("Song 3")};
  const QStringList songs = {QStringLiteral("Song 1"), QStringLiteral("Song 2"), QStringLiteral("Song 3")};
  // Song 1 was already there; song 2, listed twice on the device, is added twice.
  QCOMPARE(f.userPlaylist(QStringLiteral("Road")), road);
  QCOMPARE(f.userPlaylist(QStringLiteral("Quiet")), QStringList{QStringLiteral("Song 3")});
  QCOMPARE(f.userPlaylist(ImportFixture::kMainPlaylist), songs);

  // The next synchronisation finds nothing to copy: no main playlist step, nothing added twice.
  f.harness.log->clearSyncMessages();
  f.import->ImportForSync(false);
  QCOMPARE(f.newLogLines(), (QStringList{kAutoUpdateDisabled, kStarted}));
  QCOMPARE(f.harness.log->syncMessages(), QStringList{});
  // Nothing was copied this time, so nothing counts as imported, created or updated.
  QCOMPARE(f.harness.state.ImportedSongCount, 0);
  QCOMPARE(f.harness.state.PlaylistsCreatedCount, 0);
  QCOMPARE(f.harness.state.PlaylistsUpdatedCount, 0);
  QCOMPARE(f.userPlaylist(QStringLiteral("Road")), road);
  QCOMPARE(f.userPlaylist(QStringLiteral("Quiet")), QStringList{QStringLiteral("Song 3")});
  QCOMPARE(f.userPlaylist(ImportFixture::kMainPlaylist), songs);
}

void TestLibraryImport::cancelInTheSongLoop_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("yes") << true;
  QTest::newRow("no") << false;
}

void TestLibraryImport::cancelInTheSongLoop() {
  QFETCH(bool, yes);
  ImportFixture f({{}, {}, {}}, {{QStringLiteral("Mix"), {1, 2, 3}}});
  f.copied({1, 2, 3});
  f.checkPlaylists({QStringLiteral("Mix")});
  // Set only while the latest status is the file stage's, so progress 2 counts only there.
  bool songs = false;
  f.view.onStatus = [&](const QString& text) { songs = text.contains(QStringLiteral("importing files")); };
  // The click arrives while song 2 is being imported.
  f.view.onProgress = [&](qint64 value) {
    // Raises the same flag a click on the button would.
    if (songs && value == 2) f.harness.state.ImportCancelRequested = true;
  };
  // One answer for the cancel question; zero pending answers after the run show the question was
  // asked.
  f.harness.prompter.queueAnswers({yes});
  f.import->ImportCopiedSongs();

  QCOMPARE(f.harness.prompter.pendingAnswers(), 0);
  const ScriptedPrompter::Shown question = f.harness.prompter.shown().first();
  QCOMPARE(question.text, kReallyCancel);
  QCOMPARE(question.caption, kCaption);
  QCOMPARE(question.icon, MessageIcon::Question);
  QVERIFY(question.question);
  if (yes) {
    QCOMPARE(f.newLogLines(), (QStringList{kAutoUpdateDisabled, kStarted, kCancelled}));
    // Song 2 was finished before the question came; song 3 was never started.
    QCOMPARE(f.harness.state.ImportedSongCount, 2);
    QVERIFY(!f.song(3).Imported);
    // The button caption is set back after the cancel.
    QCOMPARE(f.copyCaptions, (QStringList{QStringLiteral("&Cancel Import"), QStringLiteral("Copy")}));
    QVERIFY(f.harness.state.ImportCancelRequested);
    QCOMPARE(f.harness.prompter.shown().size(), 1);
    // A cancel in the song stage ends the run before the playlist stage, so Mix is never made.
    QVERIFY(!f.userPlaylist(QStringLiteral("Mix")));
  } else {
    QCOMPARE(f.newLogLines(), (QStringList{kAutoUpdateDisabled, kStarted}));
    QCOMPARE(f.harness.state.ImportedSongCount, 3);
    // Answering no clears the flag, and the run goes on to the end.
    QVERIFY(!f.harness.state.ImportCancelRequested);
    QCOMPARE(f.messages(), (QStringList{kReallyCancel, kFinished}));
    QCOMPARE(f.userPlaylist(QStringLiteral("Mix"))->size(), 3);
  }
}

void TestLibraryImport::cancelInThePlaylistLoop_data() {
  QTest::addColumn<bool>("sync");
  QTest::addColumn<bool>("yes");
  QTest::newRow("copy, yes") << false << true;
  QTest::newRow("copy, no") << false << false;
  QTest::newRow("sync, yes") << true << true;
  QTest::newRow("sync, no") << true << false;
}

void TestLibraryImport::cancelInThePlaylistLoop() {
  QFETCH(bool, sync);
  QFETCH(bool, yes);
  ImportFixture f({{}, {}, {}}, {{QStringLiteral("First"), {1, 2, 3}}, {QStringLiteral("Second"), {2}}});
  f.copied({1, 2, 3});
  f.checkPlaylists({QStringLiteral("First"), QStringLiteral("Second")});
  bool first = false;
  // Only the first playlist's status counts; progress 1 then is its first member.
  f.view.onStatus = [&](const QString& text) { first = text == importingPlaylist(QStringLiteral("First")); };
  f.view.onProgress = [&](qint64 value) {
    if (first && value == 1) f.harness.state.ImportCancelRequested = true;
  };
  f.harness.prompter.queueAnswers({yes});
  if (sync)
    f.import->ImportForSync(true);
  else
    f.import->ImportCopiedSongs();

  QCOMPARE(f.harness.prompter.pendingAnswers(), 0);
  QCOMPARE(f.harness.prompter.shown().first().text, kReallyCancel);
  // The song stage was over before the cancel, so all three songs are in.
  QCOMPARE(f.harness.state.ImportedSongCount, 3);
  if (yes) {
    // The import ends at once: no further member, no further playlist, no closing words.
    QCOMPARE(f.newLogLines(), (QStringList{kAutoUpdateDisabled, kStarted, kCancelled}));
    QVERIFY(f.harness.state.ImportCancelRequested);
    QCOMPARE(f.harness.prompter.shown().size(), 1);
    QVERIFY(f.harness.log->syncMessages().isEmpty());
    // The member being added when the question came is kept; the other two members of First are
    // not added.
    QCOMPARE(f.userPlaylist(QStringLiteral("First")), QStringList{QStringLiteral("Song 1")});
    QVERIFY(!f.userPlaylist(QStringLiteral("Second")));
    // The playlist made before the cancel is reported.
    QCOMPARE(f.harness.state.PlaylistsCreatedCount, 1);
  } else {
    QVERIFY(!f.harness.state.ImportCancelRequested);
    QCOMPARE(f.userPlaylist(QStringLiteral("First"))->size(), 3);
    QCOMPARE(f.userPlaylist(QStringLiteral("Second")), QStringList{QStringLiteral("Song 2")});
    QCOMPARE(f.harness.state.PlaylistsCreatedCount, 2);
    if (sync)
      QCOMPARE(f.harness.log->syncMessages(), QStringList{QStringLiteral(" ") + kFinished});
    else
      QCOMPARE(f.messages(), (QStringList{kReallyCancel, kFinished}));
  }
}

void TestLibraryImport::aClickAfterTheLastItemEndsQuietly() {
  ImportFixture f({{}, {}}, {{QStringLiteral("Mix"), {1, 2}}});
  f.copied({1, 2});
  f.checkPlaylists({QStringLiteral("Mix")});
  bool mix = false;
  f.view.onStatus = [&](const QString& text) { mix = text == importingPlaylist(QStringLiteral("Mix")); };
  f.view.onProgress = [&](qint64 value) {
    // Mix has two members, so progress 2 is its last one; a click then is dropped without a
    // question and the flag is cleared.
    if (mix && value == 2) f.harness.state.ImportCancelRequested = true;
  };
  f.import->ImportCopiedSongs();
  QCOMPARE(f.harness.prompter.shown().size(), 0);
  QVERIFY(!f.harness.state.ImportCancelRequested);
  QCOMPARE(f.harness.state.ImportedSongCount, 2);
  QCOMPARE(f.userPlaylist(QStringLiteral("Mix"))->size(), 2);
}

void TestLibraryImport::closingTheProgramEndsTheImport() {
  ImportFixture f({{}, {}, {}}, {{QStringLiteral("Mix"), {1, 2, 3}}});
  f.copied({1, 2, 3});
  f.checkPlaylists({QStringLiteral("Mix")});
  // The window is closed while song 1 is imported: no question can be answered any more.
  f.view.onProgress = [&](qint64 value) {
    // Sets quitFromPump once, to one past the current pumps count.
    if (value == 1 && f.view.quitFromPump == 0) f.view.quitFromPump = f.view.pumps + 1;
  };
  f.import->ImportCopiedSongs();
  QCOMPARE(f.harness.prompter.shown().size(), 0);
  // The quit counts as a cancel without a question: the cancel line is logged, one song is in and
  // Mix is not made.
  QCOMPARE(f.newLogLines(), (QStringList{kAutoUpdateDisabled, kStarted, kCancelled}));
  QCOMPARE(f.harness.state.ImportedSongCount, 1);
  QVERIFY(f.harness.state.ImportCancelRequested);
  QVERIFY(!f.userPlaylist(QStringLiteral("Mix")));
}

// The first six break song 2 in the file stage; the last two act only once the first playlist
// status appears.
enum class SongFault {
  MissingCopy,
  AddRefused,
  NotAudio,
  TwoTracks,
  LocationRefused,
  UserDataRefused,
  RefusedInPlaylist,
  GoneBeforePlaylist
};

void TestLibraryImport::failingSongs_data() {
  QTest::addColumn<SongFault>("fault");
  QTest::addColumn<QString>("songReason");
  QTest::addColumn<QString>("playlistReason");
  QTest::addColumn<bool>("imported");
  // Every fault that keeps song 2 out of the library also makes the playlist stage miss it, so
  // this line follows each of them.
  const QString gone = QStringLiteral("Import in playlist \"Mix\" failed. Song was copied, but not found.");
  const QString refusedInMix = QStringLiteral("iTunes refuses importing the song in playlist Mix.");
  QTest::newRow("copy missing") << SongFault::MissingCopy
                                << QStringLiteral("Import failed. Song was copied, but not found.") << gone << false;
  QTest::newRow("add refused") << SongFault::AddRefused << QStringLiteral("iTunes refuses importing the song.") << gone
                               << false;
  QTest::newRow("not audio") << SongFault::NotAudio << QStringLiteral("Import of file failed. Unvalid track collection")
                             << gone << false;
  QTest::newRow("two tracks") << SongFault::TwoTracks
                              << QStringLiteral("Import of file failed. Unvalid track collection") << gone << false;
  QTest::newRow("location refused") << SongFault::LocationRefused
                                    << QStringLiteral("iTunes can't give the location for the song.") << gone << false;
  QTest::newRow("user data refused") << SongFault::UserDataRefused
                                     << QStringLiteral("iTunes can't update the song information.") << gone << false;
  // Song 2 reaches the library; only its add to Mix fails.
  QTest::newRow("refused in the playlist") << SongFault::RefusedInPlaylist << QString() << refusedInMix << true;
  QTest::newRow("gone before the playlist") << SongFault::GoneBeforePlaylist << QString() << gone << true;
}

void TestLibraryImport::failingSongs() {
  QFETCH(SongFault, fault);
  QFETCH(QString, songReason);
  QFETCH(QString, playlistReason);
  QFETCH(bool, imported);
  ImportFixture f({{80, 3, QDateTime(QDate(2010, 3, 1), QTime(8, 0))},
                   {80, 3, QDateTime(QDate(2010, 3, 1), QTime(8, 0))},
                   {80, 3, {}}},
                  {{QStringLiteral("Mix"), {1, 2, 3}}});
  f.copied({1, 2, 3});
  f.checkPlaylists({QStringLiteral("Mix")});
  const QString copy = f.copyOf(2);
  const auto songTwo = named({QFileInfo(copy).fileName()});
  bool playlists = false;
  // Sets the late faults once, at the first playlist status; the flag keeps later statuses from
  // repeating them.
  f.view.onStatus = [&](const QString& text) {
    if (playlists || !text.startsWith(QStringLiteral("Please wait, importing playlist"))) return;
    playlists = true;
    if (fault == SongFault::RefusedInPlaylist) f.faults->refuseAdd = songTwo;
    // A failed check here returns from the lambda only.
    if (fault == SongFault::GoneBeforePlaylist) QVERIFY(QFile::remove(copy));
  };
  switch (fault) {
    case SongFault::MissingCopy:
      QVERIFY(QFile::remove(copy));
      break;
    case SongFault::AddRefused:
      f.faults->refuseAdd = songTwo;
      break;
    // Overwrites the copy with plain text, so it is no longer audio.
    case SongFault::NotAudio: {
      QFile text(copy);
      QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
      text.write("These are not the sounds you are looking for.\n");
      break;
    }
    case SongFault::TwoTracks:
      f.faults->addGivesTwoTracks = songTwo;
      break;
    case SongFault::LocationRefused:
      f.faults->refuseLocation = songTwo;
      break;
    case SongFault::UserDataRefused:
      f.faults->refuseUserData = songTwo;
      break;
    case SongFault::RefusedInPlaylist:
    case SongFault::GoneBeforePlaylist:
      break;
  }

  f.import->ImportCopiedSongs();

  const TSingleSongInfo& two = f.song(2);
  QStringList expected{kAutoUpdateDisabled, kStarted};
  if (fault == SongFault::UserDataRefused) {
    // The line names the track the library had made for it, which is gone again.
    TSingleSongInfo named = two;
    // The canonical path of the track made for song 2 and then taken back.
    named.iTunesLocation = QFileInfo(copy).canonicalFilePath();
    expected << failureInLibrary(named, songReason);
  } else if (!songReason.isEmpty())
    expected << failureOnPC(two, songReason);
  // Follows the song line, because the playlist stage runs after the file stage.
  if (!playlistReason.isEmpty()) expected << failureInLibrary(two, playlistReason);
  QCOMPARE(f.newLogLines(), expected);
  // The run went on with the other songs.
  QCOMPARE(two.Imported, imported);
  QVERIFY(f.song(1).Imported && f.song(3).Imported);
  QCOMPARE(f.harness.state.ImportedSongCount, imported ? 3 : 2);
  QCOMPARE(f.messages(), QStringList{kFinished});
  // Mix loses song 2 whenever a playlist line is expected.
  QCOMPARE(f.userPlaylist(QStringLiteral("Mix"))->size(), playlistReason.isEmpty() ? 3 : 2);
  // No track is ever left without its user data: one whose data could not follow was taken back.
  if (fault == SongFault::UserDataRefused) {
    // Id 0 means no track with song 2's path is left.
    QCOMPARE(f.storedTrackOf(2).id, LibraryTrackId(0));
    LocalLibrary& library = f.reopened();
    // Songs 1 and 3 only.
    QCOMPARE(library.trackCount(library.libraryPlaylist()), 2);
  }
}

void TestLibraryImport::failingPlaylists_data() {
  QTest::addColumn<bool>("refuse");  // else the playlist is made but cannot be found
  QTest::newRow("creation refused") << true;
  QTest::newRow("created, not found") << false;
}

void TestLibraryImport::failingPlaylists() {
  QFETCH(bool, refuse);
  ImportFixture f({{}, {}}, {{QStringLiteral("Mix"), {1, 2}}, {QStringLiteral("Other"), {2}}});
  // The prefix turns "Mix" into "My Mix", the name the faults target.
  f.settings.PlaylistPrefix = QStringLiteral("My");
  f.copied({1, 2});
  f.checkPlaylists({QStringLiteral("Mix"), QStringLiteral("Other")});
  if (refuse)
    f.faults->refuseCreatePlaylist = named({QStringLiteral("My Mix")});
  else
    f.faults->hidePlaylist = named({QStringLiteral("My Mix")});
  f.import->ImportCopiedSongs();

  const QString skipped =
      QStringLiteral("iTunes could not create the playlist \"My Mix\".\r\nPlaylist will be skipped.");
  // The box text is logged split at its line break, as two lines.
  QCOMPARE(f.newLogLines(), (QStringList{kAutoUpdateDisabled, kStarted,
                                         QStringLiteral("iTunes could not create the playlist \"My Mix\"."),
                                         QStringLiteral("Playlist will be skipped.")}));
  QCOMPARE(f.messages(), (QStringList{skipped, kFinished}));
  QCOMPARE(f.harness.prompter.shown().first().icon, MessageIcon::Information);
  QCOMPARE(f.harness.state.ImportedSongCount, 2);
  // Only "My Other" is made.
  QCOMPARE(f.harness.state.PlaylistsCreatedCount, 1);
  QCOMPARE(f.userPlaylist(QStringLiteral("My Other")), QStringList{QStringLiteral("Song 2")});
}

void TestLibraryImport::failingMainPlaylist_data() {
  QTest::addColumn<int>("how");  // 0 creation refused, 1 made but not found, 2 playlists cannot be listed
  QTest::newRow("creation refused") << 0;
  QTest::newRow("created, not found") << 1;
  QTest::newRow("no playlist list") << 2;
}

void TestLibraryImport::failingMainPlaylist() {
  QFETCH(int, how);
  ImportFixture f({{}, {}}, {{QStringLiteral("Mix"), {1, 2}}});
  f.copied({1, 2});
  f.checkPlaylists({QStringLiteral("Mix")});
  if (how == 0) f.faults->refuseCreatePlaylist = named({ImportFixture::kMainPlaylist});
  if (how == 1) f.faults->hidePlaylist = named({ImportFixture::kMainPlaylist});
  if (how == 2) f.faults->refusePlaylistListing = true;
  f.import->ImportCopiedSongs();

  const QString text = QStringLiteral("Could not create main playlist %1.\r\nImport will be cancelled.")
                           .arg(ImportFixture::kMainPlaylist);
  QStringList expected{kAutoUpdateDisabled, kStarted};
  // The expected log holds this line twice before the cancel text.
  if (how == 2) expected << QStringLiteral("iTunes error, no data for playlist ") + ImportFixture::kMainPlaylist;
  if (how == 2) expected << QStringLiteral("iTunes error, no data for playlist ") + ImportFixture::kMainPlaylist;
  expected << Log::splitLines(text);
  QCOMPARE(f.newLogLines(), expected);
  QCOMPARE(f.messages(), QStringList{text});
  QCOMPARE(f.harness.prompter.shown().first().icon, MessageIcon::Error);
  // Without a main playlist the import ends before any song.
  QCOMPARE(f.harness.state.ImportedSongCount, 0);
  QVERIFY(!f.song(1).Imported);
  // Cleared before the check helpers run.
  f.faults->refusePlaylistListing = false;
  QVERIFY(!f.userPlaylist(QStringLiteral("Mix")));
  LocalLibrary& library = f.reopened();
  QCOMPARE(library.trackCount(library.libraryPlaylist()), 0);
}

void TestLibraryImport::unreachableLibrary_data() {
  QTest::addColumn<int>("failedOpens");  // -1: never opens
  QTest::addColumn<bool>("tooOld");
  QTest::addColumn<bool>("noVersion");
  QTest::addColumn<QList<bool>>("answers");
  QTest::addColumn<bool>("reached");
  // Never opens: the first answer retries and the second gives up, so opens equals the answer
  // count, 2.
  QTest::newRow("never opens, cancelled") << -1 << false << false << QList<bool>{true, false} << false;
  // Fails twice, then opens: two retry answers and 3 opens.
  QTest::newRow("opens at the third try") << 2 << false << false << QList<bool>{true, true} << true;
  // The version checks fail without any question, after a single open.
  QTest::newRow("too old") << 0 << true << false << QList<bool>{} << false;
  QTest::newRow("names no version") << 0 << false << true << QList<bool>{} << false;
}

void TestLibraryImport::unreachableLibrary() {
  QFETCH(int, failedOpens);
  QFETCH(bool, tooOld);
  QFETCH(bool, noVersion);
  QFETCH(QList<bool>, answers);
  QFETCH(bool, reached);
  ImportFixture f({{}}, {});
  f.copied({1});
  f.faults->alwaysFailOpen = failedOpens < 0;
  f.faults->openFailures = std::max(0, failedOpens);
  f.faults->versionTooOld = tooOld;
  f.faults->versionFails = noVersion;
  for (bool answer : answers) f.harness.prompter.queueAnswers({answer});
  f.import->ImportCopiedSongs();

  QCOMPARE(f.harness.prompter.pendingAnswers(), 0);
  const QString tooOldText = QStringLiteral("Your version of iTunes is to old, you need version 5.0 or higher.");
  QStringList expectedLog{kAutoUpdateDisabled};
  if (tooOld) expectedLog << tooOldText;
  if (reached) {
    expectedLog << kStarted;
    QCOMPARE(f.harness.state.ImportedSongCount, 1);
    QCOMPARE(f.messages().last(), kFinished);
  } else {
    expectedLog << kNotResponding;
    QCOMPARE(f.messages().last(), kNotResponding);
    QCOMPARE(f.harness.prompter.shown().last().caption, kCaption);
    QCOMPARE(f.harness.prompter.shown().last().icon, MessageIcon::Information);
    QCOMPARE(f.harness.state.ImportedSongCount, 0);
    QVERIFY(!f.song(1).Imported);
  }
  QCOMPARE(f.newLogLines(), expectedLog);
  // Against a failing open the count equals the answers given; otherwise it is one open more than
  // the failures, as in 2 failures and 3 opens.
  QCOMPARE(f.faults->opens, failedOpens < 0 ? int(answers.size()) : failedOpens + 1);
}

void TestLibraryImport::busyLibraryIsWaitedFor() {
  ImportFixture f({{}, {}}, {{QStringLiteral("Mix"), {1, 2}}});
  f.copied({1, 2});
  f.checkPlaylists({QStringLiteral("Mix")});
  f.faults->inProgressPolls = 3;
  f.import->ImportCopiedSongs();
  QCOMPARE(f.harness.state.ImportedSongCount, 2);
  QCOMPARE(f.userPlaylist(QStringLiteral("Mix"))->size(), 2);
  // Every add was asked four times: three busy answers, then done.
  QCOMPARE(f.faults->adds, 4);
  // Four adds, each polled three times while busy and once when done: 4 × 4 = 16.
  QCOMPARE(f.faults->polls, 16);
}

void TestLibraryImport::aMirrorThatCannotBeWrittenIsReported() {
  ImportFixture f({{}, {}}, {{QStringLiteral("Mix"), {1, 2}}});
  // The mirror path is read from a reopened instance, before the import opens the library.
  const QString mirror = f.reopened().mirrorPath();
  // Something the library cannot replace stands where its file for other players belongs.
  QVERIFY(QFile::remove(mirror));
  QVERIFY(QDir().mkpath(mirror + QStringLiteral("/in the way")));
  f.copied({1, 2});
  f.checkPlaylists({QStringLiteral("Mix")});
  f.import->ImportCopiedSongs();
  QCOMPARE(f.harness.state.ImportedSongCount, 2);
  const QString reason = f.harness.state.LibraryNotSavedReason;
  QVERIFY2(reason.startsWith(QStringLiteral("The library file \"") + mirror + QStringLiteral("\" cannot be written: ")),
           qPrintable(reason));
  QCOMPARE(f.newLogLines(),
           (QStringList{kAutoUpdateDisabled, kStarted,
                        QStringLiteral("The library's file for other players could not be written: ") + reason}));

  // The next import that can write it catches up with everything.
  QVERIFY(QDir(mirror).removeRecursively());
  // No new song is copied; the second run has only the mirror left to write, and that mirror must
  // still name song 2 from the first run.
  f.copied({});
  f.import->ImportCopiedSongs();
  QVERIFY(f.harness.state.LibraryNotSavedReason.isEmpty());
  QVERIFY(!mirrorTrackNamed(mirror, QStringLiteral("Song 2")).isEmpty());
}

void TestLibraryImport::ejectCancelledImportsNothing() {
  ImportFixture f({{}}, {});
  f.copied({1});
  QFile prefs(iTunesPrefsPathOf(f.harness.iPod->root()));
  QVERIFY(prefs.open(QIODevice::WriteOnly));
  // Overwrites the fixture's prefs file; with the device mounted, the import asks about ejecting
  // it.
  prefs.write(QByteArray(16, '\1'));
  prefs.close();
  f.mounts.mount(f.harness.iPod->root());
  // Answering no to that question ends the import before the library is opened.
  f.harness.prompter.queueAnswers({false});
  f.import->ImportCopiedSongs();
  QCOMPARE(f.newLogLines(),
           (QStringList{QStringLiteral("iPod has \"Auto-update\" enabled and must be ejected before running iTunes."),
                        QStringLiteral("Import in iTunes cancelled by User.")}));
  QCOMPARE(f.harness.prompter.shown().size(), 1);
  QCOMPARE(f.faults->opens, 0);
  QVERIFY(!f.song(1).Imported);
}

void TestLibraryImport::noEjectForALibraryThatNeverUpdatesAniPod_data() {
  QTest::addColumn<char>("autoUpdateByte");
  QTest::addColumn<QString>("logged");
  QTest::newRow("set to update automatically") << '\1'
                                               << QStringLiteral(
                                                      "iPod has \"Auto-update\" enabled, but the music library never "
                                                      "updates an iPod: not necessary to eject it.");
  QTest::newRow("managed by hand") << '\0'
                                   << QStringLiteral("iPod has \"Auto-update\" disabled, not necessary to eject it.");
}

void TestLibraryImport::noEjectForALibraryThatNeverUpdatesAniPod() {
  QFETCH(char, autoUpdateByte);
  QFETCH(QString, logged);
  ImportFixture f({{}}, {});
  f.copied({1});
  QFile prefs(iTunesPrefsPathOf(f.harness.iPod->root()));
  QVERIFY(prefs.open(QIODevice::WriteOnly));
  prefs.write(QByteArray(16, autoUpdateByte));
  prefs.close();
  f.mounts.mount(f.harness.iPod->root());
  // The same library, known as one that never touches an iPod.
  f.import.reset();
  // Built without the fault wrapper and with the LocalLibrary backend, which reports that it may
  // not update devices.
  f.connection = std::make_unique<LibraryConnection>(
      localLibraryOpener(f.musicFolder), f.harness.catalogue, *f.harness.log, f.harness.prompter, f.view,
      LibraryPauses{0, 0, 0, 0}, LibraryLocker{}, LibraryBackend::LocalLibrary);
  QVERIFY(!f.connection->mayUpdateiPods());
  // Built without hooks.
  f.import = std::make_unique<LibraryImport>(f.harness.state, f.harness.catalogue, *f.harness.log, f.harness.prompter,
                                             f.view, *f.connection, f.settings, f.mounts, ImportFixture::kMainPlaylist);
  f.import->ImportCopiedSongs();
  const QStringList lines = f.newLogLines();
  QVERIFY2(!lines.isEmpty() && lines.first() == logged, qPrintable(lines.join(u'|')));
  // Logged once, whatever the prefs byte says.
  QCOMPARE(lines.count(logged), 1);
  // No question before the import; the only box is the finished message.
  QCOMPARE(f.harness.prompter.shown().size(), 1);
  // The only box shown is the catalogue's finished text.
  QCOMPARE(f.harness.prompter.shown().first().text, f.harness.catalogue.text(Msg::ImportFinished));
  QVERIFY(f.song(1).Imported);
}

QTEST_GUILESS_MAIN(TestLibraryImport)
#include "tst_libraryimport.moc"

/*
 * Implements the program's own library on top of LocalStore: the constructor makes the library and
 * media folders, opens the store and makes sure a mirror exists. Playlist members and tracks are
 * kept in memory after they are read. The members are read again only when the store's data
 * version moved, and the tracks are fetched in runs of 512 positions. Each change goes to the
 * store first, then into the in-memory copies, and sets changed_, so that saveChanges or the
 * destructor rewrites the mirror once. Undone change scopes drop everything read, since the
 * in-memory lists had already taken in the undone additions.
 */
#include "itunes/locallibrary.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "itunes/localmirror.h"
#include "itunes/localstore.h"
#include "itunes/localtagreader.h"
#include "platform/filelock.h"

namespace {

// The local library adds in one step, so its answer is final when it is given.
class FinishedAddStatus : public LibraryAddStatus {
 public:
  explicit FinishedAddStatus(QList<LibraryTrackId> tracks) : tracks_(std::move(tracks)) {}
  bool inProgress() override { return false; }
  QList<LibraryTrackId> tracks() override { return tracks_; }

 private:
  QList<LibraryTrackId> tracks_;
};

// Every failure in this file ends here; toStdString gives UTF-8, which the callers turn back with
// QString::fromUtf8, so native characters in folder names survive.
[[noreturn]] void fail(const QString& message) { throw LibraryError(message.toStdString()); }

void makeFolder(const QString& folder) {
  // mkpath also succeeds for a folder that already exists, so writability is checked too: an
  // existing read-only folder would otherwise pass and fail later inside the store.
  if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
    fail(QStringLiteral("The library folder \"%1\" cannot be created or written to")
             .arg(QDir::toNativeSeparators(folder)));
  }
}

// times keeps the playing-time texts made so far, by whole seconds: tracks share them.
LibraryTrack libraryTrackOf(const StoredTrack& stored, QHash<qint64, QString>& times) {
  LibraryTrack track;
  track.id = stored.id;
  track.kind = TrackKindFile;
  track.name = stored.name;
  track.artist = stored.artist;
  track.album = stored.album;
  track.trackNumber = stored.trackNumber;
  track.discNumber = stored.discNumber;
  track.year = stored.year;
  track.genre = stored.genre;
  track.comment = stored.comment;
  track.location = stored.location;
  track.size = stored.size;
  // Rounded to whole seconds exactly as trackTimeText rounds, so one key always maps to one text:
  // 1499 ms and 1000 ms both give 1 and "0:01", 1500 ms gives 2; a negative time counts as 0.
  const qint64 seconds = (std::max<qint64>(0, stored.totalTimeMs) + 500) / 1000;
  auto time = times.constFind(seconds);
  if (time == times.constEnd()) time = times.insert(seconds, trackTimeText(stored.totalTimeMs));
  track.time = *time;
  track.playedCount = stored.playCount;
  track.rating = stored.rating;
  track.playedDate = stored.playedDate;
  track.composer = stored.composer;
  track.bitRate = stored.bitRate;
  return track;
}

}  // namespace

QString trackTimeText(qint64 milliseconds) {
  const long long seconds = (std::max<qint64>(0, milliseconds) + 500) / 1000;
  // Written for every track a walk reads: formatted in one go rather than through QString::arg.
  char text[32];
  // Examples: 59 600 ms rounds to 60 s and prints "1:00"; 3 725 000 ms is 3725 s and prints
  // "1:02:05", because the hour form begins at 3600 s.
  if (seconds < 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
  // The text holds only digits and colons, so Latin-1 converts it exactly.
  return QString::fromLatin1(text);
}

QString localLibraryFolder(const QString& musicFolder) {
  if (musicFolder.isEmpty()) return {};
  // A relative music folder is resolved against the current directory by absoluteFilePath;
  // cleanPath drops doubled or trailing separators.
  return QDir::cleanPath(QDir(musicFolder).absoluteFilePath(QString::fromLatin1(kLocalLibraryFolderName)));
}

QString localLibraryMediaFolder(const QString& musicFolder) {
  if (musicFolder.isEmpty()) return {};
  return localLibraryFolder(musicFolder) + QStringLiteral("/Music");
}

LocalLibrary::LocalLibrary(const QString& musicFolder) {
  // The folders must exist before LocalStore opens its file inside them; an empty music folder
  // stops the library before anything is created.
  if (musicFolder.isEmpty()) fail(QStringLiteral("The system names no music folder for the library"));
  libraryFolder_ = localLibraryFolder(musicFolder);
  mediaFolder_ = localLibraryMediaFolder(musicFolder);
  makeFolder(libraryFolder_);
  makeFolder(mediaFolder_);
  store_ = std::make_unique<LocalStore>(storePath());
  // The discovery of the media folder reads the mirror, so a new library gets one at once. One that
  // cannot be written now (a full disk) is written with the next batch.
  if (!QFileInfo::exists(mirrorPath())) {
    try {
      writeMirror();
    } catch (const LibraryError&) {
      // Marking the library changed makes saveChanges or the destructor try the mirror again
      // instead of leaving it missing.
      changed();
    }
  } else if (store_->mirroredChangeCount() != store_->changeCount()) {
    // A process died between a change and the mirror; this batch's mirror catches up.
    changed();
  }
}

LocalLibrary::~LocalLibrary() {
  if (!changed_) return;
  try {
    // A destructor must not throw, so any failure, not only LibraryError, is swallowed here;
    // changed_ then stays set.
    writeMirror();
  } catch (const std::exception&) {
    // The store holds every change and counts the mirror behind; the next batch writes it again.
  }
}

QString LocalLibrary::mirrorPath() const {
  return libraryFolder_ + QLatin1Char('/') + QString::fromLatin1(kLibraryMirrorName);
}

QString LocalLibrary::storePath() const { return libraryFolder_ + QStringLiteral("/library.sqlite"); }

void LocalLibrary::writeMirror() {
  writeLibraryMirror(*store_, mirrorPath(), mediaFolder_);
  // Cleared only after writeLibraryMirror returned; when it throws, changed_ stays set and the
  // next saveChanges retries.
  changed_ = false;
}

void LocalLibrary::changed() { changed_ = true; }

QString LocalLibrary::version() {
  return QStringLiteral("%1.%2 (Songlift Library)").arg(kLocalLibraryMajorVersion).arg(kLocalLibraryMinorVersion);
}

bool LocalLibrary::checkVersion(int major, int minor) {
  // The library serves any request at or below its own version: with 1.5 here, 1.3 and 0.9 are
  // accepted, 1.6 and 2.0 are refused.
  return kLocalLibraryMajorVersion > major ||
         (kLocalLibraryMajorVersion == major && kLocalLibraryMinorVersion >= minor);
}

LibraryPlaylistId LocalLibrary::createPlaylist(const QString& name) { return createPlaylist(name, false, 0); }

LibraryPlaylistId LocalLibrary::createPlaylist(const QString& name, bool smart, int specialKind) {
  const LibraryPlaylistId id = store_->createPlaylist(name, PlaylistKindUser, smart, specialKind);
  changed();
  return id;
}

QList<LibraryPlaylist> LocalLibrary::librarySourcePlaylists() { return store_->playlists(); }

LibraryPlaylistId LocalLibrary::libraryPlaylist() { return store_->libraryPlaylist(); }

void LocalLibrary::requirePlaylist(LibraryPlaylistId playlist) {
  if (playlist == store_->libraryPlaylist()) return;
  // The library playlist is accepted without a lookup; any other id unknown to the store throws.
  if (!store_->playlist(playlist)) fail(QStringLiteral("The library has no playlist %1").arg(playlist));
}

const QVector<LibraryTrackId>& LocalLibrary::members(LibraryPlaylistId playlist, bool checkOthers) {
  // Only trackCount (checkOthers) or the first read asks the store for its data version; trackAt
  // passes false, so a walk costs no version query per track. A changed version drops members and
  // tracks together, because they may no longer match.
  if (checkOthers || membersVersion_ < 0) {
    const qint64 version = store_->dataVersion();
    if (version != membersVersion_) {
      members_.clear();
      read_.clear();
      membersVersion_ = version;
    }
  }
  auto found = members_.find(playlist);
  if (found == members_.end()) {
    // An unknown playlist throws here, before anything is put into members_.
    requirePlaylist(playlist);
    found = members_.insert(playlist, store_->members(playlist));
  }
  return *found;
}

// A walk begins with trackCount, so it always starts from lists matching the store's current
// state.
int LocalLibrary::trackCount(LibraryPlaylistId playlist) { return static_cast<int>(members(playlist, true).size()); }

void LocalLibrary::readAround(LibraryPlaylistId playlist, const QVector<LibraryTrackId>& ids, qsizetype index) {
  constexpr qsizetype kRunTracks = 512;
  // Runs are aligned to multiples of 512: position 1000 reads positions 512 to 1023, or fewer at
  // the playlist's end, fetching only the ids not read yet.
  const qsizetype start = index - index % kRunTracks;
  const qsizetype end = std::min(start + kRunTracks, ids.size());
  QVector<LibraryTrackId> wanted;
  wanted.reserve(end - start);
  for (qsizetype at = start; at < end; ++at)
    if (!read_.contains(ids[at])) wanted.append(ids[at]);
  const QVector<StoredTrack> stored = store_->tracks(wanted);
  // The store answers only tracks it has, so a shorter answer means a member without a track; this
  // throws rather than leave a gap in read_.
  if (stored.size() != wanted.size())
    fail(QStringLiteral("A track of playlist %1 is missing from the library").arg(playlist));
  // Room for the whole playlist at the first read: a walk usually goes on to its end.
  if (read_.isEmpty()) read_.reserve(ids.size());
  for (const StoredTrack& track : stored) read_.insert(track.id, libraryTrackOf(track, timeTexts_));
}

LibraryTrack LocalLibrary::trackAt(LibraryPlaylistId playlist, int index) {
  const QVector<LibraryTrackId>& ids = members(playlist, false);
  // Positions run from 1, as in the library interface; trackAt(0) or one past the end throws and
  // names the count.
  if (index < 1 || index > ids.size()) {
    fail(QStringLiteral("Playlist %1 has no track %2; it holds %3").arg(playlist).arg(index).arg(ids.size()));
  }
  const qsizetype at = index - 1;
  auto found = read_.constFind(ids[at]);
  if (found == read_.constEnd()) {
    readAround(playlist, ids, at);
    found = read_.constFind(ids[at]);
  }
  return *found;
}

StoredTrack LocalLibrary::storedTrack(LibraryTrackId track) {
  std::optional<StoredTrack> stored = store_->track(track);
  if (!stored) fail(QStringLiteral("The library has no track %1").arg(track));
  return *stored;
}

QString LocalLibrary::trackLocation(LibraryTrackId track) { return storedTrack(track).location; }

std::unique_ptr<LibraryAddStatus> LocalLibrary::addFile(LibraryPlaylistId playlist, const QString& path) {
  requirePlaylist(playlist);
  // Cleared first, so takeFileContent never hands out the content of an earlier file, also when
  // this add fails or finds a known track.
  lastContent_.reset();
  struct stat facts;
  if (::stat(QFile::encodeName(path).constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
    fail(QStringLiteral("There is no file \"%1\" to add").arg(QDir::toNativeSeparators(path)));
  // One file reached by two paths is one track.
  const QString location = realPaths_.of(path);
  std::optional<StoredTrack> track;
  if (const auto known = store_->trackAtLocation(location)) {
    track = storedTrack(*known);
  } else {
    // A file read ahead is taken as read only while it is still the file that was read.
    std::optional<AudioFileRead> read = readAhead_ ? readAhead_->take(path) : std::nullopt;
    // The read-ahead result is used only when its file facts match a fresh stat of the same file;
    // otherwise the file is read again now.
    if (!read || !read->facts || !isSameUnchangedFile(*read->facts, facts)) read = readAudioFile(location);
    // A file that yields no track is not an error: the empty answer makes AddFileToPlaylist report
    // false.
    if (!read->track) return std::make_unique<FinishedAddStatus>(QList<LibraryTrackId>{});
    track = std::move(read->track);
    lastContent_ = std::move(read->content);
    track->location = location;
    track->dateAdded = QDateTime::currentDateTimeUtc();
  }
  // A track found by location carries its store id, while a freshly read one has 0. Only a new
  // track is appended to the cached library list, since a known one is already there.
  const bool known = track->id != 0;
  const LibraryTrackId id = store_->addTrack(*track, playlist);
  // The lists read so far grow as the store did; nothing before their ends moves.
  if (!known) {
    if (auto all = members_.find(store_->libraryPlaylist()); all != members_.end()) all->append(id);
  }
  if (playlist != store_->libraryPlaylist()) {
    if (auto list = members_.find(playlist); list != members_.end()) list->append(id);
  }
  changed();
  return std::make_unique<FinishedAddStatus>(QList<LibraryTrackId>{id});
}

void LocalLibrary::expectFiles(const QStringList& paths) {
  // Each call replaces the files expected earlier; an empty list only drops the current
  // read-ahead.
  readAhead_.reset();
  if (!paths.isEmpty()) readAhead_ = std::make_unique<AudioFileReadAhead>(paths);
}

void LocalLibrary::keepSongSize(LibraryTrackId track, qint64 size) {
  if (size < 0) fail(QStringLiteral("A size of %1 is below zero").arg(size));
  // Unlike the setters below, a false answer from the store is not an error here: nothing is
  // cached or marked changed.
  if (!store_->setSize(track, size)) return;
  if (const auto read = read_.find(track); read != read_.end()) read->size = size;
  changed();
}

void LocalLibrary::setRating(LibraryTrackId track, int rating) {
  // Ratings use the 0 to 100 scale; 101 or −1 throws before the store is touched.
  if (rating < 0 || rating > 100) fail(QStringLiteral("A rating of %1 is outside 0 to 100").arg(rating));
  if (!store_->setRating(track, rating)) fail(QStringLiteral("The library has no track %1").arg(track));
  if (const auto read = read_.find(track); read != read_.end()) read->rating = rating;
  changed();
}

void LocalLibrary::setPlayedCount(LibraryTrackId track, int count) {
  if (count < 0) fail(QStringLiteral("A play count of %1 is below zero").arg(count));
  if (!store_->setPlayCount(track, count)) fail(QStringLiteral("The library has no track %1").arg(track));
  if (const auto read = read_.find(track); read != read_.end()) read->playedCount = count;
  changed();
}

void LocalLibrary::setPlayedDate(LibraryTrackId track, const QDateTime& when) {
  if (!when.isValid()) fail(QStringLiteral("A last-played date must be a valid date"));
  if (!store_->setPlayedDate(track, when)) fail(QStringLiteral("The library has no track %1").arg(track));
  if (const auto read = read_.find(track); read != read_.end()) read->playedDate = when;
  changed();
}

void LocalLibrary::forgetReads() {
  members_.clear();
  read_.clear();
  // −1 makes the next members call ask the store for its version again.
  membersVersion_ = -1;
}

void LocalLibrary::beginChanges() { store_->beginChanges(); }

void LocalLibrary::endChanges(bool keep) {
  try {
    // A failing end leaves it unknown what the store kept, so everything read is dropped before
    // rethrowing.
    store_->endChanges(keep);
  } catch (const LibraryError&) {
    forgetReads();
    throw;
  }
  // Kept changes are already in the cached lists; undone ones had been appended there too and must
  // go.
  if (!keep) forgetReads();
}

void LocalLibrary::saveChanges() {
  // Without changes since the last mirror, nothing is written.
  if (changed_) writeMirror();
}

namespace {

class LocalLibraryLock : public LibraryRunLock {
 public:
  explicit LocalLibraryLock(const QString& path) : lock_(path) {}
  // A zero timeout never waits: false at once when another run or program holds the lock.
  bool take() { return lock_.lock(std::chrono::milliseconds(0)); }

 private:
  FileLock lock_;
};

}  // namespace

LibraryLocker localLibraryLocker(const QString& musicFolder) {
  return [musicFolder]() -> std::unique_ptr<LibraryRunLock> {
    if (musicFolder.isEmpty()) fail(QStringLiteral("The system names no music folder for the library"));
    const QString folder = localLibraryFolder(musicFolder);
    makeFolder(folder);
    auto lock = std::make_unique<LocalLibraryLock>(folder + QStringLiteral("/library.lock"));
    // A null lock tells the caller that the library is busy with another run.
    if (!lock->take()) return nullptr;
    return lock;
  };
}

void LocalLibrary::setDiscNumber(LibraryTrackId track, int discNumber) {
  if (discNumber < 0) fail(QStringLiteral("A disc number of %1 is below zero").arg(discNumber));
  // The store sets the number only for a track without one; the cached copy follows the same rule,
  // so a track already on disc 2 keeps 2.
  if (!store_->setDiscNumberIfNone(track, discNumber)) fail(QStringLiteral("The library has no track %1").arg(track));
  if (const auto read = read_.find(track); read != read_.end() && read->discNumber == 0) read->discNumber = discNumber;
  changed();
}

LibraryOpener localLibraryOpener(const QString& musicFolder) {
  // Nothing is opened until the connection calls the opener, and each call opens a new
  // LocalLibrary, with empty in-memory copies.
  return [musicFolder]() -> std::unique_ptr<MusicLibrary> { return std::make_unique<LocalLibrary>(musicFolder); };
}

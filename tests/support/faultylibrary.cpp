/*
 * Wraps a real music library and, following a shared LibraryFaults record, throws LibraryError,
 * hides or adds playlists, or alters what adds report. Each method checks its fault before
 * forwarding, so a refused call never reaches the inner library. Adds run the inner add to
 * completion at once and remember the path each track came from, which later location and
 * user-data faults look up. faultyOpener counts opens and fails them before wrapping each new
 * library with the same record.
 */
#include "support/faultylibrary.h"

#include <QFileInfo>

namespace {

// An add status that answers "in progress" for a number of polls before it reports.
class DelayedStatus : public LibraryAddStatus {
 public:
  // pollsLeft_ counts the "in progress" answers still due, while the shared record counts every
  // poll.
  DelayedStatus(QList<LibraryTrackId> tracks, int polls, LibraryFaults& faults)
      : tracks_(std::move(tracks)), pollsLeft_(polls), faults_(faults) {}
  bool inProgress() override {
    ++faults_.polls;
    // A negative count never reaches zero, so the add never finishes and tracks() stays empty.
    if (pollsLeft_ < 0) return true;
    if (pollsLeft_ == 0) return false;
    --pollsLeft_;
    return true;
  }
  // With 2 polls, inProgress answers true, true, false; tracks() is filled once the second poll
  // has run.
  QList<LibraryTrackId> tracks() override { return pollsLeft_ == 0 ? tracks_ : QList<LibraryTrackId>{}; }

 private:
  QList<LibraryTrackId> tracks_;
  int pollsLeft_;
  LibraryFaults& faults_;
};

// An unset predicate never applies, so a default LibraryFaults forwards everything.
bool applies(const std::function<bool(const QString&)>& fault, const QString& value) { return fault && fault(value); }

}  // namespace

std::function<bool(const QString&)> named(const QStringList& names) {
  // Tests both the last path component and the whole value, so it works for full paths and bare
  // playlist names.
  return [names](const QString& value) { return names.contains(QFileInfo(value).fileName()) || names.contains(value); };
}

FaultyLibrary::FaultyLibrary(std::unique_ptr<MusicLibrary> inner, std::shared_ptr<LibraryFaults> faults)
    : inner_(std::move(inner)), faults_(std::move(faults)) {}

QString FaultyLibrary::version() {
  if (faults_->versionFails) throw LibraryError("version refused");
  return inner_->version();
}

bool FaultyLibrary::checkVersion(int major, int minor) {
  // Each throwing check uses up one failure; after that, versionTooOld and then the inner library
  // decide.
  if (faults_->versionCheckFailures > 0) {
    --faults_->versionCheckFailures;
    throw LibraryError("version check refused");
  }
  if (faults_->versionTooOld) return false;
  return inner_->checkVersion(major, minor);
}

LibraryPlaylistId FaultyLibrary::createPlaylist(const QString& name) {
  if (applies(faults_->refuseCreatePlaylist, name)) throw LibraryError("playlist creation refused");
  const LibraryPlaylistId id = inner_->createPlaylist(name);
  // The playlist still exists in the inner library; only its id is kept so that listing skips it.
  if (applies(faults_->hidePlaylist, name)) faults_->hiddenPlaylists.append(id);
  return id;
}

QList<LibraryPlaylist> FaultyLibrary::librarySourcePlaylists() {
  if (faults_->refusePlaylistListing) throw LibraryError("playlist listing refused");
  QList<LibraryPlaylist> listed;
  for (const LibraryPlaylist& playlist : inner_->librarySourcePlaylists())
    if (!faults_->hiddenPlaylists.contains(playlist.id)) listed.append(playlist);
  // Extras go after the first listed playlist, or to the front when none is listed: inner [L, A]
  // with extras [X, Y] gives [L, X, Y, A].
  const qsizetype at = listed.isEmpty() ? 0 : 1;
  for (qsizetype i = 0; i < faults_->extraPlaylists.size(); ++i) listed.insert(at + i, faults_->extraPlaylists[i]);
  return listed;
}

LibraryPlaylistId FaultyLibrary::libraryPlaylist() { return inner_->libraryPlaylist(); }

void FaultyLibrary::refuseExtra(LibraryPlaylistId playlist) {
  // Only negative ids are refused, and those are the ids the extra playlists carry.
  if (playlist < 0) throw LibraryError("no such playlist");
}

int FaultyLibrary::trackCount(LibraryPlaylistId playlist) {
  refuseExtra(playlist);
  if (faults_->refuseTrackListing) throw LibraryError("track listing refused");
  return inner_->trackCount(playlist);
}

LibraryTrack FaultyLibrary::trackAt(LibraryPlaylistId playlist, int index) {
  refuseExtra(playlist);
  if (faults_->refuseTrackListing) throw LibraryError("track listing refused");
  return inner_->trackAt(playlist, index);
}

QString FaultyLibrary::trackLocation(LibraryTrackId track) {
  // The predicate gets the path this wrapper recorded when it added the track.
  if (applies(faults_->refuseLocation, addedFrom_.value(track))) throw LibraryError("location refused");
  return inner_->trackLocation(track);
}

std::unique_ptr<LibraryAddStatus> FaultyLibrary::addFile(LibraryPlaylistId playlist, const QString& path) {
  refuseExtra(playlist);
  // adds rises before the refusal check, so refused adds are counted too.
  ++faults_->adds;
  if (applies(faults_->refuseAdd, path)) throw LibraryError("add refused");
  QList<LibraryTrackId> tracks;
  // With addGivesNoTrack the inner library is never called, so no file is added.
  if (!applies(faults_->addGivesNoTrack, path)) {
    std::unique_ptr<LibraryAddStatus> status = inner_->addFile(playlist, path);
    // Waits for the inner add to finish, so any delay the caller sees comes only from
    // DelayedStatus.
    while (status->inProgress()) {
    }
    tracks = status->tracks();
    for (LibraryTrackId track : tracks) addedFrom_.insert(track, path);
    // The duplicate is only in the reported list; addedFrom_ holds the track once.
    if (applies(faults_->addGivesTwoTracks, path) && !tracks.isEmpty()) tracks.append(tracks.first());
  }
  // The status takes inProgressPolls as it is now, so a test can change it between adds.
  return std::make_unique<DelayedStatus>(tracks, faults_->inProgressPolls, *faults_);
}

void FaultyLibrary::refuseUserDataOf(LibraryTrackId track) const {
  if (applies(faults_->refuseUserData, addedFrom_.value(track))) throw LibraryError("user data refused");
}

void FaultyLibrary::keepSongSize(LibraryTrackId track, qint64 size) {
  refuseUserDataOf(track);
  inner_->keepSongSize(track, size);
}

void FaultyLibrary::setRating(LibraryTrackId track, int rating) {
  refuseUserDataOf(track);
  inner_->setRating(track, rating);
}

void FaultyLibrary::setPlayedCount(LibraryTrackId track, int count) {
  refuseUserDataOf(track);
  inner_->setPlayedCount(track, count);
}

void FaultyLibrary::setPlayedDate(LibraryTrackId track, const QDateTime& when) {
  refuseUserDataOf(track);
  inner_->setPlayedDate(track, when);
}

void FaultyLibrary::beginChanges() { inner_->beginChanges(); }

void FaultyLibrary::endChanges(bool keep) { inner_->endChanges(keep); }

void FaultyLibrary::saveChanges() { inner_->saveChanges(); }

void FaultyLibrary::setDiscNumber(LibraryTrackId track, int discNumber) {
  refuseUserDataOf(track);
  inner_->setDiscNumber(track, discNumber);
}

LibraryOpener faultyOpener(LibraryOpener inner, std::shared_ptr<LibraryFaults> faults) {
  return [inner = std::move(inner), faults = std::move(faults)]() -> std::unique_ptr<MusicLibrary> {
    // opens counts failed attempts too; alwaysFailOpen is checked first and leaves openFailures
    // untouched.
    ++faults->opens;
    if (faults->alwaysFailOpen) throw LibraryError("open refused", true);
    if (faults->openFailures > 0) {
      --faults->openFailures;
      throw LibraryError("open refused", true);
    }
    // Each open makes a new inner library, but every wrapper shares this faults record.
    return std::make_unique<FaultyLibrary>(inner(), faults);
  };
}

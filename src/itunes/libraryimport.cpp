#include "itunes/libraryimport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <optional>
#include <utility>

#include "core/catalogue.h"
#include "core/log.h"
#include "core/runview.h"
#include "core/settings.h"
#include "core/songliftstate.h"
#include "ipod/syncprobe.h"
#include "itunes/lastplayedmoment.h"
#include "itunes/libraryconnection.h"
#include "itunes/localtagwriter.h"
#include "platform/prompter.h"

// How often each (name, size) pair occurs among one library playlist's tracks, read once and then
// extended by the tracks appended since, so that asking for every member of a large playlist costs
// one walk, not one walk per member. The answers are those of walking the playlist afresh, as the
// import only appends (a scope it undoes drops the contents).
class LibraryImport::PlaylistContents {
 public:
  explicit PlaylistContents(LibraryPlaylistId playlist) : playlist_(playlist) {}
  LibraryPlaylistId playlist() const { return playlist_; }

  int count(MusicLibrary& library, const QString& name, qint64 size) {
    const int tracks = library.trackCount(playlist_);
    if (tracks < indexed_) {
      keys_.clear();
      indexed_ = 0;
    }
    for (int index = indexed_ + 1; index <= tracks; ++index) {
      const LibraryTrack track = library.trackAt(playlist_, index);
      ++keys_[{track.name, track.size}];
      indexed_ = index;
    }
    return keys_.value({name, size});
  }

  // The import appended a track for this song itself: counted without reading it back, which would
  // read the store again for every song of a long playlist.
  void added(const QString& name, qint64 size) {
    ++keys_[{name, size}];
    ++indexed_;
  }

 private:
  LibraryPlaylistId playlist_;
  int indexed_ = 0;
  QHash<std::pair<QString, qint64>, int> keys_;
};

QString PrefixedPlaylistName(const QString& prefix, const QString& name) {
  if (prefix.isEmpty()) return name;
  return prefix.endsWith(QLatin1Char(' ')) ? prefix + name : prefix + QLatin1Char(' ') + name;
}

LibraryImport::LibraryImport(SongliftState& state, const Catalogue& catalogue, Log& log, Prompter& prompter,
                             RunView& view, LibraryConnection& connection, const SettingsValues& settings,
                             const VolumeLister& volumes, QString mainPlaylistName, ImportHooks hooks)
    : state_(state),
      catalogue_(catalogue),
      log_(log),
      prompter_(prompter),
      view_(view),
      connection_(connection),
      settings_(settings),
      volumes_(volumes),
      mainPlaylistName_(std::move(mainPlaylistName)),
      hooks_(std::move(hooks)) {}

LibraryImport::~LibraryImport() = default;

MusicLibrary& LibraryImport::library() {
  MusicLibrary* library = connection_.library();
  if (!library) throw LibraryError("The music library is not connected.");
  return *library;
}

// The songs imported in one transaction of the library: large enough that an import of thousands of
// songs is a handful of commits, small enough that a run killed part way has little to do again.
// A batch that has taken a second is committed whatever its size, so that a slow library (or a
// slow machine) still keeps what it has done when the run is killed again and again.
constexpr int kSongsPerCommit = 500;
constexpr qint64 kBatchMs = 1000;
// Files whose tags are rewritten wait for one flush together, at most this many (each batch of
// songs flushes its own), so that a song's file costs no trip to the disk of its own.
constexpr int kTagRewritesPerFlush = 64;

void LibraryImport::ImportCopiedSongs() {
  const bool held = connection_.HoldForRun();
  importCopiedSongs(held);
  finishRun(held);
}

void LibraryImport::ImportForSync(bool songsToCopy) {
  const bool held = connection_.HoldForRun();
  importForSync(held, songsToCopy);
  finishRun(held);
}

void LibraryImport::finishRun(bool held) {
  // Other players read the library's file; they hear of this import's changes now, and the results
  // say when they cannot.
  if (connection_.library()) {
    try {
      connection_.library()->saveChanges();
    } catch (const LibraryError& error) {
      state_.LibraryNotSavedReason = QString::fromUtf8(error.what());
      log_.AppendLog(catalogue_.format(Msg::LibraryNotSaved, {state_.LibraryNotSavedReason}));
    }
  }
  if (held) connection_.EndRun();
}

void LibraryImport::importCopiedSongs(bool held) {
  if (!open(held)) return;
  if (!startSongs()) return;
  // A cancelled song loop leaves ImportCancelRequested set: no playlists, no closing message.
  if (importSongs(Variant::CopiedSongs) == LoopEnd::Cancelled) return;
  if (importPlaylists(Variant::CopiedSongs) == LoopEnd::Cancelled) return;
  if (state_.ImportCancelRequested) {
    // The click came after the last item: there is nothing left to cancel.
    state_.ImportCancelRequested = false;
    return;
  }
  bringToFront();
  prompter_.showMessage(catalogue_.text(Msg::ImportFinished), catalogue_.text(Msg::CaptioniTunesImport),
                        MessageIcon::Information);
}

void LibraryImport::importForSync(bool held, bool songsToCopy) {
  if (!open(held)) return;
  if (songsToCopy) {
    if (!startSongs()) return;
    if (importSongs(Variant::Sync) == LoopEnd::Cancelled) return;
  }
  updateFoundSongs();
  if (importPlaylists(Variant::Sync) == LoopEnd::Cancelled) return;
  if (state_.ImportCancelRequested) {
    state_.ImportCancelRequested = false;
    return;
  }
  bringToFront();
  if (songsToCopy) log_.AddSyncMessage(QStringLiteral(" ") + catalogue_.text(Msg::ImportFinished));
}

bool LibraryImport::open(bool held) {
  state_.ImportedSongCount = 0;
  state_.UpdatedSongCount = 0;
  state_.PlaylistsCreatedCount = 0;
  state_.PlaylistsUpdatedCount = 0;
  state_.LibraryNotSavedReason.clear();
  quitRequested_ = false;
  hasCurrentPlaylist_ = false;
  contents_.reset();
  prefix_ = settings_.PlaylistPrefix;
  realPaths_.forget();
  realiPodRoot_.clear();
  if (state_.iPodSelected()) {
    realiPodRoot_ = QFileInfo(state_.iPodDrive).canonicalFilePath();
    if (!realiPodRoot_.endsWith(u'/')) realiPodRoot_ += u'/';
  }

  // Another run changing the library: the user has been told, and nothing is imported twice.
  if (!held) return false;
  if (connection_.mayUpdateiPods()) {
    if (!MakeiPodSafe(state_.iPodDrive, volumes_, catalogue_, log_, prompter_)) return false;
  } else {
    // Nothing will update the iPod: ejecting it would only stop a run without a user to do it.
    log_.AppendLog(
        catalogue_.text(ProbeAutoUpdate(state_.iPodDrive) ? Msg::AutoUpdateNoEjectNeeded : Msg::AutoUpdateDisabled));
  }

  bool reached = connection_.Connect();
  // A library that cannot be used as it stands has been reported with its reason already.
  if (!reached && connection_.lastFailure() == LibraryFailure::Unusable) return false;
  QString version;
  if (reached) {
    try {
      version = library().version();
    } catch (const LibraryError&) {
      // A library that cannot name its version is not working either.
      reached = false;
    }
  }
  if (!reached) {
    const QString text = catalogue_.text(Msg::iTunesNotResponding);
    log_.AppendLog(text);
    prompter_.showMessage(text, catalogue_.text(Msg::CaptioniTunesImport), MessageIcon::Information);
    return false;
  }
  log_.AppendLog(catalogue_.format(Msg::iTunesStarted, {version}));
  return true;
}

bool LibraryImport::startSongs() {
  // The main playlist is made in the first batch of songs: a run killed before any song reached the
  // library leaves no empty playlist behind.
  beginBatch();
  if (prepareMainPlaylist()) return true;
  batch_.reset();
  return false;
}

bool LibraryImport::prepareMainPlaylist() {
  const QString name = PrefixedPlaylistName(prefix_, mainPlaylistName_);
  if (!FindUserPlaylist(name)) {
    try {
      currentPlaylist_ = library().createPlaylist(name);
      hasCurrentPlaylist_ = true;
    } catch (const LibraryError&) {
      // Seen below: the playlist cannot be found.
    }
  }
  if (FindUserPlaylist(name)) {
    mainPlaylist_ = currentPlaylist_;
    return true;
  }
  const QString text = catalogue_.format(Msg::CannotCreateMainPlaylist, {name});
  log_.AppendLog(text);
  prompter_.showMessage(text, catalogue_.text(Msg::CaptioniTunesImport), MessageIcon::Error);
  return false;
}

LibraryImport::LoopEnd LibraryImport::importSongs(Variant variant) {
  setCancelCaption(variant, true);
  bringToFront();
  view_.setStatusText(catalogue_.text(Msg::StatusImportingFiles));
  qint64 toImport = 0;
  for (const TSingleSongInfo& song : state_.iPodSongs)
    if (song.Copied && !song.Imported) ++toImport;
  view_.setProgressRange(0, toImport);
  progress_ = 0;
  view_.setProgressValue(progress_);
  readHeldTracks();
  expectSongFiles();
  const auto noMoreFiles = qScopeGuard([this] { expectFiles({}); });

  for (int index = 0; index < state_.iPodSongs.size(); ++index) {
    if (cancelRequested()) {
      commitBatch();
      if (variant == Variant::CopiedSongs) setCancelCaption(variant, false);
      return LoopEnd::Cancelled;
    }
    const TSingleSongInfo& song = state_.iPodSongs[index];
    if (!song.Copied || song.Imported) continue;
    view_.setProgressValue(++progress_);
    if (view_.pumpMessages()) quitRequested_ = true;
    beginBatch();
    if (importSong(index)) inBatch_.append(index);
    if (inBatch_.size() >= kSongsPerCommit || (batch_ && batchTime_.elapsed() >= kBatchMs)) commitBatch();
  }
  commitBatch();
  return LoopEnd::Done;
}

void LibraryImport::expectSongFiles() {
  QStringList paths;
  for (const TSingleSongInfo& song : state_.iPodSongs)
    if (song.Copied && !song.Imported) paths.append(song.PCFile);
  expectFiles(paths);
}

void LibraryImport::expectFiles(const QStringList& paths) {
  try {
    library().expectFiles(paths);
  } catch (const LibraryError&) {
    // Only a hint: the files are read as they are added.
  }
}

void LibraryImport::beginBatch() {
  if (batch_) return;
  try {
    batch_.emplace(library());
    batchTime_.start();
  } catch (const LibraryError&) {
    // The songs meet the same failure and report it, each as its own change.
  }
}

void LibraryImport::commitBatch() {
  finishTagRewrites();
  if (!batch_) return;
  try {
    batch_->commit();
  } catch (const LibraryError&) {
    // None of the batch's songs reached the library, however far each of them got.
    for (int index : inBatch_) {
      TSingleSongInfo& song = state_.iPodSongs[index];
      song.Imported = false;
      --state_.ImportedSongCount;
      songFailedInLibrary(song, catalogue_.text(Msg::ImportCannotSetUserData));
      song.iTunesLocation.clear();
    }
    contents_.reset();
  }
  batch_.reset();
  inBatch_.clear();
}

bool LibraryImport::importSong(int index) {
  TSingleSongInfo& song = state_.iPodSongs[index];
  if (!QFileInfo(song.PCFile).isFile()) {
    songFailedOnPC(song, catalogue_.text(Msg::ImportSongNotFound));
    return false;
  }
  std::optional<LibraryChangeScope> scope;
  std::optional<FileContent> content;
  try {
    scope.emplace(library());
    // The main playlist holds each song once: a song imported again (copied a second time, or after
    // a new scan) goes to the library alone, for its data.
    const bool listed = countInPlaylist(mainPlaylist_, song) > 0;
    if (!addFile(listed ? library().libraryPlaylist() : mainPlaylist_, song.PCFile)) {
      scope.reset();
      contents_.reset();
      songFailedOnPC(song, catalogue_.text(Msg::ImportTrackCollectionUnvalid));
      return false;
    }
    if (!listed) noteAdded(mainPlaylist_, song);
    // What the library read of the file, for the tags written into it below.
    content = library().takeFileContent();
  } catch (const LibraryError&) {
    scope.reset();
    contents_.reset();
    songFailedOnPC(song, catalogue_.text(Msg::ImportRefused));
    return false;
  }
  const LibraryTrackId track = addedTrack_;
  QString location;
  try {
    location = library().trackLocation(track);
  } catch (const LibraryError&) {
    scope.reset();
    contents_.reset();
    songFailedOnPC(song, catalogue_.text(Msg::ImportNoLocation));
    return false;
  }
  UserDataTags tags;
  try {
    MusicLibrary& target = library();
    // A file the library held already keeps what is newer there; only what is newer on the iPod
    // comes over.
    if (LibraryTrack* held = heldTracks_.find(song.Title, song.Size); held && held->id == track) {
      if (UpdateFoundSong(target, song, *held, settings_, lastPlayed_)) ++state_.UpdatedSongCount;
    } else {
      // The song's size, whatever its copy's tags added: the next runs find the track by it.
      target.keepSongSize(track, song.Size);
      tags = userDataOf(song);
      if (tags.rating) target.setRating(track, *tags.rating);
      if (tags.playCount) target.setPlayedCount(track, *tags.playCount);
      if (settings_.ImportLastPlayed && !song.LastPlayed.isEmpty()) {
        const std::optional<qint64> when = lastPlayed_.msecsSinceEpoch(song.LastPlayed);
        if (!when) throw LibraryError("The last-played date cannot be read.");
        // The moment in UTC: a local time would ask the system's zone again for every song.
        target.setPlayedDate(track, QDateTime::fromMSecsSinceEpoch(*when, Qt::UTC));
      }
    }
    if (const int disc = song.CDNr.toInt(); disc > 0) target.setDiscNumber(track, disc);
    // The track and its user data land together: a library with transactions takes back the track
    // when its data cannot follow, so no track is ever left without them.
    scope->commit();
  } catch (const LibraryError&) {
    scope.reset();
    contents_.reset();
    song.iTunesLocation = location;
    songFailedInLibrary(song, catalogue_.text(Msg::ImportCannotSetUserData));
    song.iTunesLocation.clear();
    return false;
  }
  song.iTunesLocation = location;
  // A copy written with these tags already (the synchronisation's) needs no second look.
  if (settings_.WriteUserDataToFiles && !song.UserDataInCopy)
    writeUserDataIntoFile(index, tags, content ? &*content : nullptr);
  song.Imported = true;
  ++state_.ImportedSongCount;
  return true;
}

UserDataTags LibraryImport::userDataOf(const TSingleSongInfo& song) const {
  UserDataTags tags;
  if (settings_.ImportRating && song.Rating != 0) tags.rating = song.Rating;
  if (settings_.ImportPlayCount && song.PlayCount > 0) tags.playCount = song.PlayCount;
  return tags;
}

UserDataTags LibraryImport::tagsCopiesCarry(const TSingleSongInfo& song) const {
  // Only a library that keeps the song's size for a file larger than the song (the local one) takes
  // copies whose tags are written already; another would no longer find the song by its size.
  if (!settings_.WriteUserDataToFiles || connection_.backend() != LibraryBackend::LocalLibrary) return {};
  return userDataOf(song);
}

void LibraryImport::readHeldTracks() {
  // The loops over the songs start here; their last-played texts are read in today's zone.
  lastPlayed_ = LastPlayedReader();
  try {
    heldTracks_.read(library());
  } catch (const LibraryError&) {
    // Without the list every copied song is imported as a new one.
    heldTracks_.clear();
  }
}

void LibraryImport::updateFoundSongs() {
  readHeldTracks();
  for (const TSingleSongInfo& song : state_.iPodSongs) {
    // A song imported now took the iPod's values already.
    if (song.Imported) continue;
    LibraryTrack* held = heldTracks_.find(song.Title, song.Size);
    if (!held) continue;
    if (view_.pumpMessages()) quitRequested_ = true;
    try {
      if (UpdateFoundSong(library(), song, *held, settings_, lastPlayed_)) ++state_.UpdatedSongCount;
    } catch (const LibraryError&) {
      songFailedInLibrary(song, catalogue_.text(Msg::ImportCannotSetUserData));
    }
  }
  // Told when it happened; the results block gives the count every time.
  if (state_.UpdatedSongCount == 0) return;
  const QString text = catalogue_.format(Msg::SyncSongsUpdated, {QString::number(state_.UpdatedSongCount)});
  log_.AddSyncMessage(text);
  log_.AppendLog(text);
}

void LibraryImport::writeUserDataIntoFile(int index, const UserDataTags& tags, const FileContent* known) {
  if (tags.isEmpty()) return;
  const TSingleSongInfo& song = state_.iPodSongs[index];
  // The library's copy, never a file of the iPod (a copy run may have been pointed into it).
  const QString file = realPaths_.of(song.iTunesLocation);
  if (file.isEmpty()) return;
  if (realiPodRoot_.size() > 1 && file.startsWith(realiPodRoot_)) return;
  // A file changed twice takes the first change before the second is made on it.
  if (tagRewriteSongs_.contains(file)) finishTagRewrites();
  // The library holds the values whatever becomes of the tags, so the song still counts as imported.
  const TagWriteResult result = writeUserDataTags(file, tags, &tagRewrites_, known);
  if (result == TagWriteResult::Failed) songFailedInLibrary(song, catalogue_.text(Msg::ImportTagsNotWritten));
  if (result != TagWriteResult::Written) return;
  tagRewriteSongs_.insert(file, index);
  // The files wait for one flush together, a bounded number at a time.
  if (tagRewrites_.size() >= kTagRewritesPerFlush) finishTagRewrites();
}

void LibraryImport::finishTagRewrites() {
  if (tagRewrites_.size() == 0) return;
  const QStringList left = tagRewrites_.finish();
  for (const QString& file : left)
    songFailedInLibrary(state_.iPodSongs[tagRewriteSongs_.value(file)], catalogue_.text(Msg::ImportTagsNotWritten));
  tagRewriteSongs_.clear();
}

LibraryImport::LoopEnd LibraryImport::importPlaylists(Variant variant) {
  for (int index = 0; index < state_.iPodPlaylists.size(); ++index)
    if (importPlaylist(variant, index) == LoopEnd::Cancelled) return LoopEnd::Cancelled;
  return LoopEnd::Done;
}

LibraryImport::LoopEnd LibraryImport::importPlaylist(Variant variant, int playlistIndex) {
  TPlaylistInfo& entry = state_.iPodPlaylists[playlistIndex];
  if (entry.IsMaster) return LoopEnd::Done;
  if (variant == Variant::Sync)
    entry.ToCopy = true;
  else if (!entry.ToCopy)
    return LoopEnd::Done;

  const QString name = PrefixedPlaylistName(prefix_, entry.Name);
  const bool existed = FindUserPlaylist(name);
  if (!existed) {
    try {
      currentPlaylist_ = library().createPlaylist(name);
      hasCurrentPlaylist_ = true;
    } catch (const LibraryError&) {
      cannotCreatePlaylist(name);
      return LoopEnd::Done;
    }
  }
  if (!FindUserPlaylist(name)) {
    cannotCreatePlaylist(name);
    return LoopEnd::Done;
  }
  // Counted as soon as the playlist is there, so that a cancel among its members still reports
  // what the library now holds.
  if (!existed)
    ++state_.PlaylistsCreatedCount;
  else if (variant == Variant::CopiedSongs)
    ++state_.PlaylistsUpdatedCount;

  view_.setStatusText(catalogue_.format(Msg::StatusImportingPlaylist, {name}));
  progress_ = 0;
  view_.setProgressValue(progress_);
  connection_.Wait(connection_.pauses().beforePlaylistMs);
  const LibraryPlaylistId target = currentPlaylist_;
  qint64 toHandle = 0;
  for (const TPlaylistItemInfo& item : entry.Items) {
    const bool known = item.SongIndex >= 0 && item.SongIndex < state_.iPodSongs.size();
    if (variant == Variant::Sync || (known && state_.iPodSongs[item.SongIndex].Copied)) ++toHandle;
  }
  view_.setProgressRange(0, toHandle);

  // The playlist's new members reach the library together; a member that fails takes back only
  // itself, and whatever ends the loop keeps what was added.
  std::optional<LibraryChangeScope> scope;
  try {
    scope.emplace(library());
  } catch (const LibraryError&) {
    // Each member is then its own change, as in a library without transactions.
  }
  const auto keepMembers = [&] {
    if (!scope) return;
    try {
      scope->commit();
    } catch (const LibraryError& error) {
      contents_.reset();
      log_.AppendLog(QString::fromUtf8(error.what()));
    }
    scope.reset();
  };

  // After the import the library's playlist holds each member as many times as the iPod's does,
  // never more, whatever earlier imports put there; entries the user added stay.
  QHash<int, int> occurrences;
  bool countedAsUpdated = false;
  for (const TPlaylistItemInfo& item : entry.Items) {
    if (cancelRequested()) {
      keepMembers();
      return LoopEnd::Cancelled;
    }
    // A member that names no song of the table has no file to add.
    if (item.SongIndex < 0 || item.SongIndex >= state_.iPodSongs.size()) continue;
    const TSingleSongInfo& song = state_.iPodSongs[item.SongIndex];
    const int wanted = ++occurrences[item.SongIndex];
    if (variant == Variant::CopiedSongs) {
      if (!song.Copied) continue;
    } else {
      if (song.iTunesLocation.isEmpty()) continue;
    }
    if (!song.iTunesLocation.isEmpty()) {
      try {
        if (countInPlaylist(target, song) >= wanted) continue;
      } catch (const LibraryError&) {
        // Not knowing whether the song is there, adding it could list it once too often.
        songFailedInLibrary(song, catalogue_.format(Msg::ImportRefusedInPlaylist, {entry.Name}));
        continue;
      }
    }
    view_.setProgressValue(++progress_);
    if (view_.pumpMessages()) quitRequested_ = true;
    if (!QFileInfo(song.iTunesLocation).isFile()) {
      songFailedInLibrary(song, catalogue_.format(Msg::ImportPlaylistSongNotFound, {entry.Name}));
      continue;
    }
    bool added = false;
    try {
      added = addFile(target, song.iTunesLocation);
    } catch (const LibraryError&) {
    }
    if (!added) {
      contents_.reset();
      songFailedInLibrary(song, catalogue_.format(Msg::ImportRefusedInPlaylist, {entry.Name}));
      continue;
    }
    noteAdded(target, song);
    if (variant == Variant::Sync && existed && !countedAsUpdated) {
      ++state_.PlaylistsUpdatedCount;
      countedAsUpdated = true;
    }
  }
  keepMembers();
  return LoopEnd::Done;
}

bool LibraryImport::FindUserPlaylist(const QString& name) {
  QList<LibraryPlaylist> playlists;
  try {
    playlists = library().librarySourcePlaylists();
  } catch (const LibraryError&) {
    log_.AppendLog(catalogue_.text(Msg::iTunesNoPlaylistData) + name);
    return false;
  }
  for (const LibraryPlaylist& playlist : playlists) {
    if (playlist.kind != PlaylistKindUser || playlist.smart) continue;
    if (playlist.specialKind >= 1 && playlist.specialKind <= 5) continue;
    if (playlist.name != name) continue;
    currentPlaylist_ = playlist.id;
    hasCurrentPlaylist_ = true;
    return true;
  }
  return false;
}

bool LibraryImport::AddFileToPlaylist(const QString& path) {
  if (!hasCurrentPlaylist_) throw LibraryError("No playlist to add to.");
  return addFile(currentPlaylist_, path);
}

bool LibraryImport::addFile(LibraryPlaylistId playlist, const QString& path) {
  const std::unique_ptr<LibraryAddStatus> status = library().addFile(playlist, path);
  if (!status) throw LibraryError("The library gave no answer to adding a file.");
  while (status->inProgress()) {
    if (view_.pumpMessages()) quitRequested_ = true;
    // Nobody is left to wait for a library that stays busy once the program is closing.
    if (quitRequested_) throw LibraryError("The program is closing.");
    connection_.Wait(connection_.pauses().addPollMs);
  }
  const QList<LibraryTrackId> tracks = status->tracks();
  if (tracks.size() != 1) return false;
  addedTrack_ = tracks.first();
  return true;
}

bool LibraryImport::IsSongInPlaylist(const TSingleSongInfo& song) {
  if (!hasCurrentPlaylist_) return false;
  return countInPlaylist(currentPlaylist_, song) > 0;
}

void LibraryImport::noteAdded(LibraryPlaylistId playlist, const TSingleSongInfo& song) {
  if (contents_ && contents_->playlist() == playlist) contents_->added(song.Title, song.Size);
}

int LibraryImport::countInPlaylist(LibraryPlaylistId playlist, const TSingleSongInfo& song) {
  if (!contents_ || contents_->playlist() != playlist) contents_ = std::make_unique<PlaylistContents>(playlist);
  return contents_->count(library(), song.Title, song.Size);
}

bool LibraryImport::cancelRequested() {
  if (view_.pumpMessages()) quitRequested_ = true;
  if (quitRequested_) {
    // The application is closing: no question can be answered any more.
    state_.ImportCancelRequested = true;
    log_.AppendLog(catalogue_.text(Msg::ImportCancelledByUser));
    return true;
  }
  if (!state_.ImportCancelRequested) return false;
  if (prompter_.askYesNo(catalogue_.text(Msg::ImportReallyCancel), catalogue_.text(Msg::CaptioniTunesImport),
                         MessageIcon::Question)) {
    log_.AppendLog(catalogue_.text(Msg::ImportCancelledByUser));
    return true;
  }
  state_.ImportCancelRequested = false;
  return false;
}

void LibraryImport::songFailedOnPC(const TSingleSongInfo& song, const QString& reason) {
  log_.AppendLog(catalogue_.format(Msg::LogSongLine, {song.Title, song.Artist, song.Album, song.PCFile}));
  log_.AppendLog(reason);
}

void LibraryImport::songFailedInLibrary(const TSingleSongInfo& song, const QString& reason) {
  log_.AppendLog(catalogue_.format(Msg::LogiTunesSongLine, {song.Title, song.Artist, song.Album, song.iTunesLocation}));
  log_.AppendLog(reason);
}

void LibraryImport::cannotCreatePlaylist(const QString& name) {
  const QString text = catalogue_.format(Msg::ImportCannotCreatePlaylist, {name});
  log_.AppendLog(text);
  prompter_.showMessage(text, catalogue_.text(Msg::CaptioniTunesImport), MessageIcon::Information);
}

void LibraryImport::setCancelCaption(Variant variant, bool cancel) {
  if (variant == Variant::CopiedSongs) {
    if (hooks_.setCopyButtonCaption)
      hooks_.setCopyButtonCaption(catalogue_.text(cancel ? Msg::ButtonCancelImport : Msg::ButtonCopy));
  } else if (hooks_.setSyncButtonCaption && cancel) {
    hooks_.setSyncButtonCaption(catalogue_.text(Msg::ButtonSyncCancelImport));
  }
}

void LibraryImport::bringToFront() {
  if (hooks_.bringToFront) hooks_.bringToFront();
}

#include "itunes/libraryimport.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <utility>

#include "core/catalogue.h"
#include "core/log.h"
#include "core/runview.h"
#include "core/settings.h"
#include "core/songliftstate.h"
#include "ipod/syncprobe.h"
#include "itunes/lastplayedmoment.h"
#include "itunes/libraryconnection.h"
#include "platform/prompter.h"

// The (name, size) pairs of one library playlist's tracks, read once and then extended by the tracks
// appended since, so that asking for every member of a large playlist costs one walk, not one walk
// per member. The answers are those of walking the playlist afresh, as the import only appends.
class LibraryImport::PlaylistContents {
 public:
  explicit PlaylistContents(LibraryPlaylistId playlist) : playlist_(playlist) {}
  LibraryPlaylistId playlist() const { return playlist_; }

  bool contains(MusicLibrary& library, const QString& name, qint64 size) {
    const int count = library.trackCount(playlist_);
    if (count < indexed_) {
      keys_.clear();
      indexed_ = 0;
    }
    for (int index = indexed_ + 1; index <= count; ++index) {
      const LibraryTrack track = library.trackAt(playlist_, index);
      keys_.insert({track.name, track.size});
      indexed_ = index;
    }
    return keys_.contains({name, size});
  }

 private:
  LibraryPlaylistId playlist_;
  int indexed_ = 0;
  QSet<std::pair<QString, qint64>> keys_;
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

void LibraryImport::ImportCopiedSongs() {
  if (!open()) return;
  if (!prepareMainPlaylist()) return;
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

void LibraryImport::ImportForSync(bool songsToCopy) {
  if (!open()) return;
  if (songsToCopy) {
    if (!prepareMainPlaylist()) return;
    if (importSongs(Variant::Sync) == LoopEnd::Cancelled) return;
  }
  if (importPlaylists(Variant::Sync) == LoopEnd::Cancelled) return;
  if (state_.ImportCancelRequested) {
    state_.ImportCancelRequested = false;
    return;
  }
  bringToFront();
  if (songsToCopy) log_.AddSyncMessage(QStringLiteral(" ") + catalogue_.text(Msg::ImportFinished));
}

bool LibraryImport::open() {
  state_.ImportedSongCount = 0;
  state_.PlaylistsCreatedCount = 0;
  state_.PlaylistsUpdatedCount = 0;
  quitRequested_ = false;
  hasCurrentPlaylist_ = false;
  contents_.reset();
  prefix_ = settings_.PlaylistPrefix;

  if (connection_.mayUpdateiPods()) {
    if (!MakeiPodSafe(state_.iPodDrive, volumes_, catalogue_, log_, prompter_)) return false;
  } else {
    // Nothing will update the iPod: ejecting it would only stop a run without a user to do it.
    log_.AppendLog(
        catalogue_.text(ProbeAutoUpdate(state_.iPodDrive) ? Msg::AutoUpdateNoEjectNeeded : Msg::AutoUpdateDisabled));
  }

  bool reached = connection_.Connect();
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
  if (FindUserPlaylist(name)) return true;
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

  for (int index = 0; index < state_.iPodSongs.size(); ++index) {
    if (cancelRequested()) {
      if (variant == Variant::CopiedSongs) setCancelCaption(variant, false);
      return LoopEnd::Cancelled;
    }
    const TSingleSongInfo& song = state_.iPodSongs[index];
    if (!song.Copied || song.Imported) continue;
    view_.setProgressValue(++progress_);
    if (view_.pumpMessages()) quitRequested_ = true;
    importSong(index);
  }
  return LoopEnd::Done;
}

void LibraryImport::importSong(int index) {
  TSingleSongInfo& song = state_.iPodSongs[index];
  if (!QFileInfo(song.PCFile).isFile()) {
    songFailedOnPC(song, catalogue_.text(Msg::ImportSongNotFound));
    return;
  }
  try {
    if (!AddFileToPlaylist(song.PCFile)) {
      songFailedOnPC(song, catalogue_.text(Msg::ImportTrackCollectionUnvalid));
      return;
    }
  } catch (const LibraryError&) {
    songFailedOnPC(song, catalogue_.text(Msg::ImportRefused));
    return;
  }
  const LibraryTrackId track = addedTrack_;
  try {
    song.iTunesLocation = library().trackLocation(track);
  } catch (const LibraryError&) {
    songFailedOnPC(song, catalogue_.text(Msg::ImportNoLocation));
    return;
  }
  try {
    MusicLibrary& target = library();
    if (settings_.ImportRating && song.Rating != 0) target.setRating(track, song.Rating);
    if (settings_.ImportPlayCount && song.PlayCount > 0) target.setPlayedCount(track, song.PlayCount);
    if (settings_.ImportLastPlayed && !song.LastPlayed.isEmpty()) {
      const QDateTime when = lastPlayedMoment(song.LastPlayed);
      if (!when.isValid()) throw LibraryError("The last-played date cannot be read.");
      target.setPlayedDate(track, when);
    }
  } catch (const LibraryError&) {
    // The track is in the library already, but without the song's data it does not count.
    songFailedInLibrary(song, catalogue_.text(Msg::ImportCannotSetUserData));
    return;
  }
  song.Imported = true;
  ++state_.ImportedSongCount;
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
  qint64 toHandle = 0;
  for (const TPlaylistItemInfo& item : entry.Items) {
    const bool known = item.SongIndex >= 0 && item.SongIndex < state_.iPodSongs.size();
    if (variant == Variant::Sync || (known && state_.iPodSongs[item.SongIndex].Copied)) ++toHandle;
  }
  view_.setProgressRange(0, toHandle);

  bool countedAsUpdated = false;
  for (const TPlaylistItemInfo& item : entry.Items) {
    if (cancelRequested()) return LoopEnd::Cancelled;
    // A member that names no song of the table has no file to add.
    if (item.SongIndex < 0 || item.SongIndex >= state_.iPodSongs.size()) continue;
    const TSingleSongInfo& song = state_.iPodSongs[item.SongIndex];
    if (variant == Variant::CopiedSongs) {
      if (!song.Copied) continue;
    } else {
      if (song.iTunesLocation.isEmpty()) continue;
      try {
        if (IsSongInPlaylist(song)) continue;
      } catch (const LibraryError&) {
        // Not knowing whether the song is there, adding it could list it twice.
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
      added = AddFileToPlaylist(song.iTunesLocation);
    } catch (const LibraryError&) {
    }
    if (!added) {
      songFailedInLibrary(song, catalogue_.format(Msg::ImportRefusedInPlaylist, {entry.Name}));
      continue;
    }
    if (variant == Variant::Sync && existed && !countedAsUpdated) {
      ++state_.PlaylistsUpdatedCount;
      countedAsUpdated = true;
    }
  }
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
  const std::unique_ptr<LibraryAddStatus> status = library().addFile(currentPlaylist_, path);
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
  if (!contents_ || contents_->playlist() != currentPlaylist_)
    contents_ = std::make_unique<PlaylistContents>(currentPlaylist_);
  return contents_->contains(library(), song.Title, song.Size);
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

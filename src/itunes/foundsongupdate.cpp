/*
 * Decides which of an iPod song's play count, rating and last-played date replace a library
 * track's, and writes them through MusicLibrary. LibraryTrackIndex::read indexes the library's
 * file tracks by title and size; find gives a pointer into that index, which UpdateFoundSong
 * updates along with the library, so a later song of the same pair compares with the new values.
 */
#include "itunes/foundsongupdate.h"

#include "core/settings.h"
#include "core/songmodel.h"
#include "itunes/lastplayedmoment.h"

FoundSongUpdate FoundSongUpdateFor(const TSingleSongInfo& song, const LibraryTrack& track,
                                   const SettingsValues& settings) {
  // This reader looks up the machine's zone on every call; a run of many songs passes its own
  // reader to the other overload.
  LastPlayedReader lastPlayed;
  return FoundSongUpdateFor(song, track, settings, lastPlayed);
}

FoundSongUpdate FoundSongUpdateFor(const TSingleSongInfo& song, const LibraryTrack& track,
                                   const SettingsValues& settings, LastPlayedReader& lastPlayed) {
  FoundSongUpdate update;
  // Only a strictly higher count is taken: an iPod count of 5 leaves a library count of 7 as it
  // is.
  if (settings.ImportPlayCount && song.PlayCount > track.playedCount) update.playCount = song.PlayCount;
  // A rating of 0 from the iPod is no rating and never clears the library's.
  if (settings.ImportRating && song.Rating != 0 && song.Rating != track.rating) update.rating = song.Rating;
  if (settings.ImportLastPlayed && !song.LastPlayed.isEmpty()) {
    // A text that names no moment has nothing to offer; the library keeps its date. The moment is
    // compared as a number, and made a local time only when the library takes it.
    const std::optional<qint64> played = lastPlayed.msecsSinceEpoch(song.LastPlayed);
    // A library track with no valid date takes the iPod's date whatever it is.
    if (played && (!track.playedDate.isValid() || *played > track.playedDate.toMSecsSinceEpoch()))
      update.playedDate = QDateTime::fromMSecsSinceEpoch(*played, Qt::LocalTime);
  }
  return update;
}

bool UpdateFoundSong(MusicLibrary& library, const TSingleSongInfo& song, LibraryTrack& track,
                     const SettingsValues& settings, LastPlayedReader& lastPlayed) {
  const FoundSongUpdate update = FoundSongUpdateFor(song, track, settings, lastPlayed);
  if (update.playCount) {
    library.setPlayedCount(track.id, *update.playCount);
    track.playedCount = *update.playCount;
  }
  if (update.rating) {
    library.setRating(track.id, *update.rating);
    track.rating = *update.rating;
  }
  if (update.playedDate) {
    library.setPlayedDate(track.id, *update.playedDate);
    track.playedDate = *update.playedDate;
  }
  // True only when at least one value was set and written.
  return !update.isEmpty();
}

void LibraryTrackIndex::read(MusicLibrary& library) {
  first_.clear();
  const LibraryPlaylistId tracks = library.libraryPlaylist();
  const int count = library.trackCount(tracks);
  first_.reserve(count);
  // The library's track positions run from 1 to count.
  for (int index = 1; index <= count; ++index) {
    const LibraryTrack track = library.trackAt(tracks, index);
    if (track.kind != TrackKindFile) continue;
    const std::pair<QString, qint64> key{track.name, track.size};
    // The first track of each title and size wins; later ones of the same pair are skipped.
    if (first_.contains(key)) continue;
    // Only what an update compares is kept, not the track's texts.
    LibraryTrack kept;
    kept.id = track.id;
    kept.kind = track.kind;
    kept.playedCount = track.playedCount;
    kept.rating = track.rating;
    kept.playedDate = track.playedDate;
    first_.insert(key, kept);
  }
}

LibraryTrack* LibraryTrackIndex::find(const QString& title, qint64 size) {
  const auto it = first_.find({title, size});
  // The pointer stays valid only until read or clear changes the index.
  return it == first_.end() ? nullptr : &*it;
}

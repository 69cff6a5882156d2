#pragma once
// A song of the iPod that the music library already holds (the same title and size, the first such
// track in library order, as the comparison with the library finds it) takes what is newer on the
// iPod: its play count when that is higher, its last-played date when that is later, and its rating
// when the iPod's is not 0 and differs, each as the import settings allow. Counts only grow and dates
// only move forward, so what the library gained from being played on the computer is never lost, and
// a second run right after the first changes nothing.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>
#include <utility>

#include "itunes/musiclibrary.h"

class LastPlayedReader;
struct SettingsValues;
struct TSingleSongInfo;

// The values the library's track takes; an unset one stays as the library has it.
struct FoundSongUpdate {
  std::optional<int> playCount;
  std::optional<int> rating;
  std::optional<QDateTime> playedDate;
  bool isEmpty() const { return !playCount && !rating && !playedDate; }
};

FoundSongUpdate FoundSongUpdateFor(const TSingleSongInfo& song, const LibraryTrack& track,
                                   const SettingsValues& settings);
// The same, reading the last-played text with the run's reader.
FoundSongUpdate FoundSongUpdateFor(const TSingleSongInfo& song, const LibraryTrack& track,
                                   const SettingsValues& settings, LastPlayedReader& lastPlayed);

// Computes the update and gives it to the library, and track takes the new values too (another song
// of the same title and size then compares with what the library now holds); true when the track
// changed. Throws LibraryError.
bool UpdateFoundSong(MusicLibrary& library, const TSingleSongInfo& song, LibraryTrack& track,
                     const SettingsValues& settings, LastPlayedReader& lastPlayed);

// The library's file tracks by title and size, the first in library order standing for each pair,
// holding what an update compares (id, play count, rating, last played).
class LibraryTrackIndex {
 public:
  // Reads every track of the library. Throws LibraryError.
  void read(MusicLibrary& library);
  void clear() { first_.clear(); }
  // The track a song of this title and size is found as; nullptr when the library has none.
  LibraryTrack* find(const QString& title, qint64 size);

 private:
  QHash<std::pair<QString, qint64>, LibraryTrack> first_;
};

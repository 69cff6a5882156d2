#pragma once
// The music library the program hands its copies to. The runs (import, snapshot, synchronisation)
// call only this interface, so the library behind it can be the program's own local library or
// a player reached through its automation interface. Every call that fails throws LibraryError;
// the calling run catches it and decides what the failure costs.

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <stdexcept>

class LibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opaque handles; valid for the life of the library object that gave them.
using LibraryTrackId = qint64;
using LibraryPlaylistId = qint64;

// The kinds the runs tell apart, with the numbers iTunes gives them.
enum LibraryPlaylistKind : int { PlaylistKindLibrary = 1, PlaylistKindUser = 2 };
enum LibraryTrackKind : int { TrackKindFile = 1 };

struct LibraryPlaylist {
  LibraryPlaylistId id = 0;
  int kind = 0;
  bool smart = false;
  // 0 for an ordinary playlist; 1 to 5 mark the library's own special playlists.
  int specialKind = 0;
  QString name;
};

// Every property of a track that the runs read.
struct LibraryTrack {
  LibraryTrackId id = 0;
  int kind = 0;
  QString name;
  QString artist;
  QString album;
  int trackNumber = 0;
  int discNumber = 0;
  int year = 0;
  QString genre;
  QString comment;
  // Full path of the track's file.
  QString location;
  qint64 size = 0;
  // Playing time as the library shows it, "m:ss".
  QString time;
  int playedCount = 0;
  QString composer;
  int bitRate = 0;
};

// The answer to AddFile: the library may still be busy adding when it returns.
class LibraryAddStatus {
 public:
  virtual ~LibraryAddStatus() = default;
  virtual bool inProgress() = 0;
  // The tracks the call added; complete once inProgress() answers false.
  virtual QList<LibraryTrackId> tracks() = 0;
};

class MusicLibrary {
 public:
  virtual ~MusicLibrary() = default;

  virtual QString version() = 0;
  // True when the library is at least major.minor.
  virtual bool checkVersion(int major, int minor) = 0;

  // A new, empty user playlist of that name (names need not be unique).
  virtual LibraryPlaylistId createPlaylist(const QString& name) = 0;
  // The playlists of the library source, in the library's order (the first is the library
  // playlist itself).
  virtual QList<LibraryPlaylist> librarySourcePlaylists() = 0;
  // The playlist that holds every track of the library.
  virtual LibraryPlaylistId libraryPlaylist() = 0;

  // A playlist's tracks, counted from 1 as the library counts them.
  virtual int trackCount(LibraryPlaylistId playlist) = 0;
  virtual LibraryTrack trackAt(LibraryPlaylistId playlist, int index) = 0;
  // One property of a known track, for the runs that read no more than that.
  virtual QString trackLocation(LibraryTrackId track) = 0;

  // Adds the file at path to the library and to the playlist; for the library playlist, to the
  // library only. A file the library already holds is added to the playlist again, not copied.
  virtual std::unique_ptr<LibraryAddStatus> addFile(LibraryPlaylistId playlist, const QString& path) = 0;

  // User data: rating 0..100, play count, last played.
  virtual void setRating(LibraryTrackId track, int rating) = 0;
  virtual void setPlayedCount(LibraryTrackId track, int count) = 0;
  virtual void setPlayedDate(LibraryTrackId track, const QDateTime& when) = 0;
  // The iPod's disc number, for a track whose file names none; a disc number of the file's own stays.
  virtual void setDiscNumber(LibraryTrackId track, int discNumber) = 0;
};

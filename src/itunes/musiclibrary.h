#pragma once
// The music library the program hands its copies to. The runs (import, snapshot, synchronisation)
// call only this interface, so the library behind it can be the program's own local library or
// a player reached through its automation interface. Every call that fails throws LibraryError;
// the calling run catches it and decides what the failure costs.

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/filecontent.h"

class LibraryError : public std::runtime_error {
 public:
  explicit LibraryError(const std::string& what, bool busy = false) : std::runtime_error(what), busy_(busy) {}
  explicit LibraryError(const char* what, bool busy = false) : std::runtime_error(what), busy_(busy) {}
  explicit LibraryError(const QString& what, bool busy = false) : LibraryError(what.toStdString(), busy) {}
  // True when the library is held by someone else for the moment, so that trying again may work;
  // false when it is damaged, missing or unusable as it stands.
  bool busy() const { return busy_; }

 private:
  bool busy_;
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
  int rating = 0;  // 0..100
  // Invalid when the track was never played.
  QDateTime playedDate;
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
  // The files the next addFile calls will name, in their order, as a hint: a library that reads its
  // files itself may read these ahead, beside the caller's work. An empty list ends the hint.
  virtual void expectFiles(const QStringList& paths) { (void)paths; }
  // The content of the file the last addFile read, when it read the file whole (a small one), for a
  // caller that changes that file next and need not read it again; nothing otherwise. Taking it
  // leaves nothing.
  virtual std::optional<FileContent> takeFileContent() { return std::nullopt; }

  // The size of the song a track's file is a copy of, which the runs find the track by: a copy whose
  // tags were written before it was added is larger than the song was. A library that reads sizes
  // from its files itself keeps its own.
  virtual void keepSongSize(LibraryTrackId track, qint64 size) {
    (void)track;
    (void)size;
  }

  // User data: rating 0..100, play count, last played.
  virtual void setRating(LibraryTrackId track, int rating) = 0;
  virtual void setPlayedCount(LibraryTrackId track, int count) = 0;
  virtual void setPlayedDate(LibraryTrackId track, const QDateTime& when) = 0;
  // The iPod's disc number, for a track whose file names none; a disc number of the file's own stays.
  virtual void setDiscNumber(LibraryTrackId track, int discNumber) = 0;

  // A change scope: what the library changes between beginChanges() and endChanges(true) reaches
  // it whole, and nothing of it when the scope ends with endChanges(false) or the process dies
  // first. Scopes nest; an inner scope's changes last only as long as the outer scope's do. A
  // library without transactions makes every change at once and treats a scope as nothing.
  virtual void beginChanges() {}
  virtual void endChanges(bool keep) { (void)keep; }

  // Writes out what this connection changed for other programs to read (the local library's
  // mirror); throws LibraryError with the reason when it cannot. A library that others read
  // directly has nothing to write.
  virtual void saveChanges() {}
};

// A change scope on the stack: left without commit() (a failure, an exception) it undoes what was
// changed inside it.
class LibraryChangeScope {
 public:
  explicit LibraryChangeScope(MusicLibrary& library) : library_(library) { library_.beginChanges(); }
  ~LibraryChangeScope() {
    if (!open_) return;
    try {
      library_.endChanges(false);
    } catch (const LibraryError&) {
      // Undoing cannot fail in a way the caller could mend; the library drops the scope regardless.
    }
  }
  LibraryChangeScope(const LibraryChangeScope&) = delete;
  LibraryChangeScope& operator=(const LibraryChangeScope&) = delete;
  // Keeps the scope's changes; throws LibraryError when the library cannot keep them, and they
  // are then undone.
  void commit() {
    open_ = false;
    library_.endChanges(true);
  }

 private:
  MusicLibrary& library_;
  bool open_ = true;
};

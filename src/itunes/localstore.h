#pragma once
// The local library's store: one SQLite file with the tracks, the playlists and their ordered
// members. Every change is one transaction, and a change scope gathers several into one, so a
// process killed in the middle of a change leaves the store as it was before it.
//
// Only a missing store is created, whole or not at all. A file that is there but cannot be read as
// a store (empty, damaged, not a database, another program's) is refused and left as it is.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "itunes/musiclibrary.h"

struct sqlite3;
class SqliteStatement;
class SqliteTransaction;

// Everything the store keeps about one track.
struct StoredTrack {
  LibraryTrackId id = 0;
  QString location;
  qint64 size = 0;
  QString name;
  QString artist;
  QString album;
  QString genre;
  QString composer;
  QString comment;
  int trackNumber = 0;
  int discNumber = 0;
  int year = 0;
  qint64 totalTimeMs = 0;
  int bitRate = 0;
  int rating = 0;
  int playCount = 0;
  // Invalid when the track was never played.
  QDateTime playedDate;
  QDateTime dateAdded;
};

class LocalStore {
 public:
  // Opens the store at path, creating it when missing; throws LibraryError with a message that
  // names the file and the reason when it cannot be opened or is not a library store (marked busy
  // when another program holds it locked).
  explicit LocalStore(const QString& path);
  ~LocalStore();
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;

  // Changes by another connection to the same file move this number.
  qint64 dataVersion();
  // Every change counts one up, in the change's own transaction; the mirror remembers the count it
  // shows, so a mirror that missed a change (the process died before writing it) is found out.
  qint64 changeCount();
  qint64 mirroredChangeCount();
  void setMirroredChangeCount(qint64 count);
  // Reads between this call and the end of the returned transaction see one state of the store.
  std::unique_ptr<SqliteTransaction> readTransaction();
  // A random number fixed when the store was made; other players tell libraries apart by it.
  quint64 persistentId() const { return persistentId_; }

  LibraryPlaylistId libraryPlaylist() const { return libraryPlaylist_; }
  QList<LibraryPlaylist> playlists();
  std::optional<LibraryPlaylist> playlist(LibraryPlaylistId id);
  LibraryPlaylistId createPlaylist(const QString& name, int kind, bool smart, int specialKind);
  // The playlist's tracks in order; the library playlist holds every track in the order added.
  QVector<LibraryTrackId> members(LibraryPlaylistId playlist);

  std::optional<LibraryTrackId> trackAtLocation(const QString& location);
  std::optional<StoredTrack> track(LibraryTrackId id);
  // The tracks of those ids that the store holds, in the order asked, from one state of the store.
  QVector<StoredTrack> tracks(const QVector<LibraryTrackId>& ids);
  // Calls visit for every track in the order added.
  void forEachTrack(const std::function<void(const StoredTrack&)>& visit);

  // Adds the track when no track has its location yet, and appends it to playlist unless that is
  // the library playlist; both in one transaction. Returns the track's id.
  LibraryTrackId addTrack(const StoredTrack& track, LibraryPlaylistId playlist);

  // The track's size; false when it had that size already or no track has that id.
  bool setSize(LibraryTrackId track, qint64 size);
  // Each returns false when no track has that id.
  bool setRating(LibraryTrackId track, int rating);
  bool setPlayCount(LibraryTrackId track, int count);
  bool setPlayedDate(LibraryTrackId track, const QDateTime& when);
  // Sets the disc number of a track that has none (0); one it has stays.
  bool setDiscNumberIfNone(LibraryTrackId track, int discNumber);

  // A change scope: the changes until the matching endChanges reach the store together (keep) or
  // not at all. Scopes nest; only the outermost one's end writes to the file.
  void beginChanges();
  void endChanges(bool keep);

 private:
  // Builds a new store beside path and puts it in place unless another program was quicker.
  static void createStore(const QString& path);
  void checkSchema();
  bool setTrackValue(SqliteStatement& statement, LibraryTrackId track, qint64 value);
  qint64 metaValue(const char* key);
  void countChange();
  StoredTrack readTrack(SqliteStatement& statement) const;
  void insertMember(LibraryPlaylistId playlist, LibraryTrackId track);

  QString path_;
  sqlite3* db_ = nullptr;
  quint64 persistentId_ = 0;
  LibraryPlaylistId libraryPlaylist_ = 0;
  struct Statements;
  std::unique_ptr<Statements> statements_;
  std::vector<std::unique_ptr<SqliteTransaction>> scopes_;
};

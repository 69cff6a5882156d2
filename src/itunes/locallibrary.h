#pragma once
// The program's own music library: a store in "<music folder>/Songlift Library/library.sqlite",
// its media folder "Music" beside it, and the mirror "Songlift Library.xml" in iTunes' format that
// other players import. Changes reach the store one by one, or together inside a change scope; the
// mirror is rewritten once per batch, by saveChanges or when the library object goes away after
// changes. One run at a time changes it: the runs hold the lock of localLibraryLocker.

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>
#include <memory>
#include <utility>

#include "itunes/audiofilereadahead.h"
#include "itunes/libraryconnection.h"
#include "itunes/localstore.h"
#include "itunes/musiclibrary.h"
#include "platform/realpaths.h"

// The folder inside the user's music folder that holds the local library.
inline constexpr char kLocalLibraryFolderName[] = "Songlift Library";

// The interface version the local library speaks.
inline constexpr int kLocalLibraryMajorVersion = 1;
inline constexpr int kLocalLibraryMinorVersion = 5;

class LocalLibrary : public MusicLibrary {
 public:
  // Opens the library below musicFolder, creating its folders, store and mirror when missing.
  // Throws LibraryError with a message that names the folder or file when it cannot.
  explicit LocalLibrary(const QString& musicFolder);
  // Writes the mirror when anything changed; a failure keeps the old mirror.
  ~LocalLibrary() override;
  LocalLibrary(const LocalLibrary&) = delete;
  LocalLibrary& operator=(const LocalLibrary&) = delete;

  QString libraryFolder() const { return libraryFolder_; }
  QString mediaFolder() const { return mediaFolder_; }
  QString mirrorPath() const;
  QString storePath() const;

  // Rewrites the mirror now; throws LibraryError when it cannot be written.
  void writeMirror();

  // A playlist of any kind, as other players bring them in; createPlaylist makes plain ones.
  LibraryPlaylistId createPlaylist(const QString& name, bool smart, int specialKind);
  // Everything the store keeps about a track, the user data the interface only sets included.
  StoredTrack storedTrack(LibraryTrackId track);

  QString version() override;
  bool checkVersion(int major, int minor) override;
  LibraryPlaylistId createPlaylist(const QString& name) override;
  QList<LibraryPlaylist> librarySourcePlaylists() override;
  LibraryPlaylistId libraryPlaylist() override;
  int trackCount(LibraryPlaylistId playlist) override;
  LibraryTrack trackAt(LibraryPlaylistId playlist, int index) override;
  QString trackLocation(LibraryTrackId track) override;
  std::unique_ptr<LibraryAddStatus> addFile(LibraryPlaylistId playlist, const QString& path) override;
  void expectFiles(const QStringList& paths) override;
  void keepSongSize(LibraryTrackId track, qint64 size) override;
  std::optional<FileContent> takeFileContent() override { return std::exchange(lastContent_, std::nullopt); }
  void setRating(LibraryTrackId track, int rating) override;
  void setPlayedCount(LibraryTrackId track, int count) override;
  void setPlayedDate(LibraryTrackId track, const QDateTime& when) override;
  void beginChanges() override;
  void endChanges(bool keep) override;
  void saveChanges() override;
  void setDiscNumber(LibraryTrackId track, int discNumber) override;

 private:
  // Drops what was read from the store, after a scope undid changes that the lists had taken in.
  void forgetReads();
  // The playlist's members; checkOthers first drops what was read before another program changed
  // the store.
  const QVector<LibraryTrackId>& members(LibraryPlaylistId playlist, bool checkOthers);
  void requirePlaylist(LibraryPlaylistId playlist);
  void changed();
  // Reads the tracks around position index (from 0) of ids that were not read yet, in one read of
  // the store.
  void readAround(LibraryPlaylistId playlist, const QVector<LibraryTrackId>& ids, qsizetype index);

  QString libraryFolder_;
  QString mediaFolder_;
  std::unique_ptr<LocalStore> store_;
  // The real paths added files are stored under, each folder resolved once while this object lives.
  RealPaths realPaths_;
  std::optional<FileContent> lastContent_;         // of the file the last addFile read
  std::unique_ptr<AudioFileReadAhead> readAhead_;  // of the files expected next
  bool changed_ = false;
  // The members of the playlists read so far, kept up to date with this object's own changes and
  // read again when trackCount finds that another program changed the store.
  QHash<LibraryPlaylistId, QVector<LibraryTrackId>> members_;
  qint64 membersVersion_ = -1;
  // Every track read so far, by id, kept up to date with this object's own changes and dropped with
  // the members. A walk over a playlist reads the store once per run of positions instead of once
  // per track, and the walks of one run (the library's tracks, then those of each playlist) read
  // each track from the store once; the texts are shared with what the walks keep of them.
  QHash<LibraryTrackId, LibraryTrack> read_;
  QHash<qint64, QString> timeTexts_;  // the playing times of read_, by whole seconds
};

// Playing time as players show it: "m:ss", or "h:mm:ss" from one hour on.
QString trackTimeText(qint64 milliseconds);

// Where the local library below musicFolder (the user's music folder) lives and keeps its media,
// without opening or creating anything; empty when musicFolder is.
QString localLibraryFolder(const QString& musicFolder);
QString localLibraryMediaFolder(const QString& musicFolder);

// Opens the local library below musicFolder (the user's music folder) for the connection.
LibraryOpener localLibraryOpener(const QString& musicFolder);
// The lock that keeps the local library below musicFolder to one run at a time, across programs:
// a file lock beside the store, which the system lets go when its holder ends, even killed.
LibraryLocker localLibraryLocker(const QString& musicFolder);

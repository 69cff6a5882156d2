#pragma once
// A MusicLibrary for the failure paths: it forwards every call to a real library and fails the
// calls a test names. The faults live in one shared record, so that every library an opener makes
// (each Connect opens afresh) fails the same way, and the test can change them between steps.

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "itunes/libraryconnection.h"
#include "itunes/musiclibrary.h"

struct LibraryFaults {
  // Opening: the next openFailures opens throw, as a busy library does; alwaysFailOpen makes every
  // open throw so.
  int openFailures = 0;
  bool alwaysFailOpen = false;
  // The next versionCheckFailures version checks throw; versionTooOld answers the check with false.
  int versionCheckFailures = 0;
  bool versionTooOld = false;
  bool versionFails = false;

  // Adding a file (each gets the full path): refuseAdd throws; addGivesNoTrack answers with no track
  // and adds nothing; addGivesTwoTracks adds the file and reports its track twice.
  std::function<bool(const QString& path)> refuseAdd;
  std::function<bool(const QString& path)> addGivesNoTrack;
  std::function<bool(const QString& path)> addGivesTwoTracks;
  // Every add answers "in progress" for this many polls before it reports its tracks; with a
  // negative value it never leaves "in progress".
  int inProgressPolls = 0;
  // The track added from such a path: its location cannot be read / its user data cannot be set.
  std::function<bool(const QString& path)> refuseLocation;
  std::function<bool(const QString& path)> refuseUserData;

  // Playlists: creating one of such a name throws; one of such a name is created but never listed
  // (hiddenPlaylists keeps those).
  std::function<bool(const QString& name)> refuseCreatePlaylist;
  std::function<bool(const QString& name)> hidePlaylist;
  QList<LibraryPlaylistId> hiddenPlaylists;
  // Listing the library source's playlists throws.
  bool refusePlaylistListing = false;
  // Reading a playlist's tracks throws.
  bool refuseTrackListing = false;
  // Listed right after the library playlist, before the real library's own (smart or special
  // playlists, playlists of other kinds). Their ids are negative; any call on them throws.
  QList<LibraryPlaylist> extraPlaylists;

  // What happened, for the checks.
  int opens = 0;
  int polls = 0;
  int adds = 0;
};

// Matches a path or name whose last component is one of names; for the predicates above.
std::function<bool(const QString&)> named(const QStringList& names);

class FaultyLibrary : public MusicLibrary {
 public:
  FaultyLibrary(std::unique_ptr<MusicLibrary> inner, std::shared_ptr<LibraryFaults> faults);

  QString version() override;
  bool checkVersion(int major, int minor) override;
  LibraryPlaylistId createPlaylist(const QString& name) override;
  QList<LibraryPlaylist> librarySourcePlaylists() override;
  LibraryPlaylistId libraryPlaylist() override;
  int trackCount(LibraryPlaylistId playlist) override;
  LibraryTrack trackAt(LibraryPlaylistId playlist, int index) override;
  QString trackLocation(LibraryTrackId track) override;
  std::unique_ptr<LibraryAddStatus> addFile(LibraryPlaylistId playlist, const QString& path) override;
  std::optional<FileContent> takeFileContent() override { return inner_->takeFileContent(); }
  void expectFiles(const QStringList& paths) override { inner_->expectFiles(paths); }
  void keepSongSize(LibraryTrackId track, qint64 size) override;
  void setRating(LibraryTrackId track, int rating) override;
  void setPlayedCount(LibraryTrackId track, int count) override;
  void setPlayedDate(LibraryTrackId track, const QDateTime& when) override;
  void beginChanges() override;
  void endChanges(bool keep) override;
  void saveChanges() override;
  void setDiscNumber(LibraryTrackId track, int discNumber) override;

  MusicLibrary& inner() { return *inner_; }

 private:
  void refuseUserDataOf(LibraryTrackId track) const;
  static void refuseExtra(LibraryPlaylistId playlist);

  std::unique_ptr<MusicLibrary> inner_;
  std::shared_ptr<LibraryFaults> faults_;
  // The file each track was added from, for the faults chosen by path.
  QHash<LibraryTrackId, QString> addedFrom_;
};

// Opens through inner and wraps each library it gives in a FaultyLibrary with the shared faults.
LibraryOpener faultyOpener(LibraryOpener inner, std::shared_ptr<LibraryFaults> faults);

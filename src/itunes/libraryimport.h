#pragma once
// The import of copied songs into the music library: every copied song becomes a track of the
// program's main playlist and takes over its rating, play count and last-played date from the
// iPod, and the iPod's playlists are rebuilt in the library under their own names (with the
// user's prefix). Two variants share the design: ImportCopiedSongs after a manual copy, and
// ImportForSync after the automatic synchronisation's copy.
//
// The run stays on the user-interface thread and lets window messages through between items, so
// the variant's button (then reading "&Cancel Import" or "Cancel import") can set
// ImportCancelRequested, which is seen at the next song or playlist member.

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "itunes/foundsongupdate.h"
#include "itunes/lastplayedmoment.h"
#include "itunes/localtagwriter.h"
#include "itunes/musiclibrary.h"
#include "platform/filerewrite.h"
#include "platform/realpaths.h"

class Catalogue;
class LibraryConnection;
class Log;
class Prompter;
class RunView;
class VolumeLister;
struct SettingsValues;
struct SongliftState;
struct TSingleSongInfo;
struct UserDataTags;

// The window parts the import drives beyond the RunView hooks. Every member may be left empty.
struct ImportHooks {
  // The caption of the Copy button (ImportCopiedSongs) and of the synchronisation button
  // (ImportForSync).
  std::function<void(const QString&)> setCopyButtonCaption;
  std::function<void(const QString&)> setSyncButtonCaption;
  // Brings the program's window to the front.
  std::function<void()> bringToFront;
};

// The main playlist's name with the user's playlist prefix: the prefix, always followed by one
// blank (a prefix ending in a blank gets no second one), then name; name alone without a prefix.
QString PrefixedPlaylistName(const QString& prefix, const QString& name);

class LibraryImport {
 public:
  // mainPlaylistName is fixed for the program's run ("Songlift_" and the start time), so every
  // import of one run fills the same main playlist. settings are read afresh by every import;
  // volumes tell whether the iPod is still connected (the eject question).
  LibraryImport(SongliftState& state, const Catalogue& catalogue, Log& log, Prompter& prompter, RunView& view,
                LibraryConnection& connection, const SettingsValues& settings, const VolumeLister& volumes,
                QString mainPlaylistName, ImportHooks hooks = {});
  ~LibraryImport();
  LibraryImport(const LibraryImport&) = delete;
  LibraryImport& operator=(const LibraryImport&) = delete;

  // After a manual copy: the songs with Copied set and Imported clear, then the checked playlists.
  void ImportCopiedSongs();
  // After the synchronisation's copy: the songs as above when songsToCopy (the synchronisation found
  // songs to copy, its CheckedCount before the copy run was above 0), then every playlist, adding
  // only the members that are not in the library's playlist yet.
  void ImportForSync(bool songsToCopy);

  // True when the library source holds a plain user playlist of exactly that name (neither smart
  // nor special); it then becomes the current playlist. A failing library logs and answers false.
  bool FindUserPlaylist(const QString& name);
  // Adds the file to the current playlist, waiting while the library is busy; true when the library
  // reports exactly one new track, which becomes the added track. Throws LibraryError.
  bool AddFileToPlaylist(const QString& path);
  // True when a track of the current playlist has the song's Title as its name and the song's Size
  // as its size. Throws LibraryError.
  bool IsSongInPlaylist(const TSingleSongInfo& song);

  // The tags a copy of the song may carry from the start when this import takes it next (the
  // synchronisation's copies): what the import would write into it otherwise, so that it finds them
  // there and rewrites nothing. Empty when the import writes no tags or the library could not take
  // such a copy.
  UserDataTags tagsCopiesCarry(const TSingleSongInfo& song) const;

  const QString& MainPlaylistName() const { return mainPlaylistName_; }
  LibraryConnection& connection() { return connection_; }

 private:
  class PlaylistContents;
  enum class Variant { CopiedSongs, Sync };
  enum class LoopEnd { Done, Cancelled };

  void importCopiedSongs(bool held);
  void importForSync(bool held, bool songsToCopy);
  // The end of every import: the library writes out what changed for other players (a failure is
  // logged and kept for the results), and the run lets the library go to other runs.
  void finishRun(bool held);
  // The shared opening: counters, the run's hold on the library (held), the eject question (for a
  // library that may update the iPod; a log line for one that never does), connecting. False when
  // the import ends.
  bool open(bool held);
  // Opens the first batch of songs and prepares the main playlist in it; false (after telling the
  // user) when the import ends.
  bool startSongs();
  // Finds or creates the main playlist; false (after telling the user) when the import ends.
  bool prepareMainPlaylist();
  // Songs go to the library in batches, each song in a scope of its own inside its batch: a failing
  // song takes back only its own changes, and a killed run loses whole songs, never a part of one.
  // Tells the library which song files the import will add next, so that it may read them ahead.
  void expectSongFiles();
  void expectFiles(const QStringList& paths);
  void beginBatch();
  // Keeps the batch; when the library cannot, its songs count as failed.
  void commitBatch();
  LoopEnd importSongs(Variant variant);
  // True when the song was imported with its user data.
  bool importSong(int index);
  // Adds the file to playlist as AddFileToPlaylist does.
  bool addFile(LibraryPlaylistId playlist, const QString& path);
  // How many tracks of playlist have the song's Title and Size.
  int countInPlaylist(LibraryPlaylistId playlist, const TSingleSongInfo& song);
  // Counts a track the import appended to playlist for the song.
  void noteAdded(LibraryPlaylistId playlist, const TSingleSongInfo& song);
  // Songs the library held before this import take what is newer on the iPod (foundsongupdate.h):
  // the index of those tracks, read afresh (empty when the library cannot list them).
  void readHeldTracks();
  // The synchronisation's songs that the library holds and that were not imported now.
  void updateFoundSongs();
  // The user data of the iPod's song that the settings bring over, as tags.
  UserDataTags userDataOf(const TSingleSongInfo& song) const;
  // The values the import gave the song's track, also into the tags of its file in the library;
  // known is what the library read of the file when it added it, if it read it whole.
  void writeUserDataIntoFile(int index, const UserDataTags& tags, const FileContent* known);
  // Puts the tags written so far into their files, telling of each song whose file kept its old ones.
  void finishTagRewrites();
  LoopEnd importPlaylists(Variant variant);
  LoopEnd importPlaylist(Variant variant, int playlistIndex);
  // Asks whether to cancel when the flag is set (or quits at once when the application closes);
  // true when the loop must end.
  bool cancelRequested();
  void songFailedOnPC(const TSingleSongInfo& song, const QString& reason);
  void songFailedInLibrary(const TSingleSongInfo& song, const QString& reason);
  void cannotCreatePlaylist(const QString& name);
  void setCancelCaption(Variant variant, bool cancel);
  void bringToFront();
  MusicLibrary& library();

  SongliftState& state_;
  const Catalogue& catalogue_;
  Log& log_;
  Prompter& prompter_;
  RunView& view_;
  LibraryConnection& connection_;
  const SettingsValues& settings_;
  const VolumeLister& volumes_;
  QString mainPlaylistName_;
  ImportHooks hooks_;

  QString prefix_;
  LibraryPlaylistId currentPlaylist_ = 0;
  LibraryPlaylistId mainPlaylist_ = 0;
  bool hasCurrentPlaylist_ = false;
  LibraryTrackId addedTrack_ = 0;
  std::unique_ptr<PlaylistContents> contents_;
  LibraryTrackIndex heldTracks_;
  // Made afresh by each loop over the songs.
  LastPlayedReader lastPlayed_;
  std::optional<LibraryChangeScope> batch_;
  QElapsedTimer batchTime_;
  QList<int> inBatch_;
  // Real paths of the songs' files and of the iPod's root, each folder resolved once per import.
  RealPaths realPaths_;
  QString realiPodRoot_;
  // Tags written into the songs' files wait here to share one flush; by the path given.
  FileRewrites tagRewrites_;
  QHash<QString, int> tagRewriteSongs_;
  qint64 progress_ = 0;
  bool quitRequested_ = false;
};

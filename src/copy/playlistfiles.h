#pragma once
// Playlists that travel with the copies: after a copy run, one extended M3U8 file per playlist in the
// target folder, listing the playlist's songs that have a file there, in the iPod's order, by paths
// relative to the playlist file, so that another player finds them wherever the folder goes.
//
// A playlist file never replaces a file: a name that is taken gets the song files' numbering
// ("Mix 1.m3u8"), except that a file holding exactly the text this run would write is this
// playlist already and is left as it is, so repeated runs do not pile up copies.

#include <QByteArray>
#include <QString>

#include "core/songmodel.h"

class Catalogue;
class Log;
class TargetPathRules;

// Where the song's file lies below targetFolder: the path
// relative to it with "/" between folders, or empty when the song has no file there. A copy that
// this or an earlier run made or found in place counts; so does the music library's own file of the
// song. A path that no playlist line can hold (one with a line break) counts as none.
QString songPathInFolder(const TSingleSongInfo& song, const QString& targetFolder, const TargetPathRules& rules);

// The text of one playlist file: "#EXTM3U", then for each member with a file in targetFolder an
// "#EXTINF:<seconds>,<Artist> - <Title>" line and that file's relative path. UTF-8 without a byte
// order mark, every line ended by "\n". entries, when given, is set to the number of songs listed.
QByteArray playlistFileText(const TPlaylistInfo& playlist, const SongTable& songs, const QString& targetFolder,
                            const TargetPathRules& rules, int* entries = nullptr);

class PlaylistFiles {
 public:
  PlaylistFiles(const Catalogue& catalogue, Log& log, const TargetPathRules& rules);

  enum class Outcome {
    Written,  // a new file holds the playlist
    InPlace,  // a file with the same text was there already
    NoSongs,  // none of the members has a file in the folder; nothing is written
    Failed,   // the system refused the write; the log says why
  };
  struct Result {
    Outcome outcome = Outcome::Failed;
    QString path;  // the file written or found; empty for NoSongs
  };

  // The file name the playlist gets in the folder before any numbering: its name cleaned like a
  // part of a song's path, with no folder in it, and ".m3u8".
  QString PlaylistFilePath(const QString& playlistName, const QString& targetFolder) const;

  // Writes one playlist's file into targetFolder and logs the outcome.
  Result WritePlaylistFile(const TPlaylistInfo& playlist, const SongTable& songs, const QString& targetFolder);

  // Writes the checked playlists' files, or every playlist's with allPlaylists. The library entry
  // (the master playlist holding every song) is no playlist of the user's and gets none. Returns
  // the number of files written.
  int WritePlaylistFiles(const PlaylistTable& playlists, const SongTable& songs, const QString& targetFolder,
                         bool allPlaylists);

 private:
  // Gives the text of the playlist called name its file in the folder: a new one, or one already
  // holding the same text.
  Result placeFile(const QString& name, const QByteArray& text, int entries, const QString& targetFolder);

  const Catalogue& catalogue_;
  Log& log_;
  const TargetPathRules& rules_;
};

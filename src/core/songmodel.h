#pragma once
// The in-memory song and playlist tables of the loaded iPod. A song is addressed everywhere by its
// index in iPodSongs (its source index), which stays valid until the next load.

#include <QList>
#include <QString>
#include <QtGlobal>

struct TSingleSongInfo {
  QString Title;
  QString Artist;
  QString Album;
  QString TrackNr;  // numbers that are only shown or used in names are kept as ready-made text
  QString CDNr;
  QString Year;
  QString Genre;
  QString Comment;
  QString FileName;  // file name on the iPod without folders, e.g. "ABCD.mp3"
  QString SizeMB;    // two decimals in the user's decimal separator
  qint64 Size = 0;
  QString Length;       // "4:58", "1:02:09"
  qint32 LengthMs = 0;  // the play time Length shows, in milliseconds; 0 or less when the iPod has none
  qint32 PlayCount = 0;
  QString Composer;
  QString LastPlayed;          // empty when never played
  quint32 LastPlayedTime = 0;  // the time LastPlayed shows, in seconds since 1 January 1904; 0 = never
  QString Bitrate;
  quint8 Rating = 0;  // 0..100 in steps of 20; stars = Rating / 20
  QString iPodFile;   // full path of the song file on the iPod; empty when the location is unusable
  qint32 TrackID = 0;
  quint64 PersistentID = 0;  // the database's 64-bit id of the track; 0 when its record has none
  // Run-time flags, false/empty right after a load.
  bool ToCopy = false;
  bool Copied = false;
  bool Imported = false;
  // This run's copy was written with the user data the import writes into it (a synchronisation's
  // copy), so the import need not look at its tags again.
  bool UserDataInCopy = false;
  QString PCFile;
  QString iTunesLocation;
};

struct TPlaylistItemInfo {
  qint32 TrackID = 0;
  qint32 SongIndex = 0;  // index into iPodSongs, set when members are resolved
};

struct TPlaylistInfo {
  QString Name;
  bool IsMaster = false;  // the library entry: stands for all songs, members unused
  bool ToCopy = false;
  QList<TPlaylistItemInfo> Items;
};

using SongTable = QList<TSingleSongInfo>;
using PlaylistTable = QList<TPlaylistInfo>;

// The fixed song that shows an example file name on the naming settings page.
TSingleSongInfo makeExampleSong();

#pragma once
// An iPod tree for the synchronisation tests: songs "Song 1".."Song n" by "Band" on "Record" as
// real tagged audio files at iPod_Control/Music/F00/Si.mp3, and a database that states each song's
// title and true size, as iTunes writes them, so that a library that reads the files' tags finds
// exactly the iPod's keys.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include "support/audiofiles.h"
#include "support/itunesdbbuilder.h"

struct TaggediPodPlaylist {
  QString name;
  QList<qint32> trackIds;
};

inline AudioTags numberedSongTags(int i) {
  AudioTags tags;
  tags.title = QStringLiteral("Song %1").arg(i);
  tags.artist = QStringLiteral("Band");
  tags.album = QStringLiteral("Record");
  tags.trackNumber = i;
  return tags;
}

inline QString taggedSongFile(const QString& root, int i) {
  return root + QStringLiteral("/iPod_Control/Music/F00/S%1.mp3").arg(i);
}

// When the device says song i was last played: a wall-clock time, as the device keeps it.
inline QDateTime taggedSongLastPlayed(int i) { return QDateTime(QDate(2009, 1, i), QTime(20, i), Qt::UTC); }

// Writes the songs and the database below root (which must exist); song i lasts i + 1 seconds, so
// every song has a size of its own, and has rating 60, play count i and taggedSongLastPlayed(i).
// Returns the sizes (index i - 1), or an empty list on failure.
inline QList<qint64> writeTaggediPod(const QString& root, int count, const QList<TaggediPodPlaylist>& playlists = {}) {
  ITunesDBBuilder builder;
  QList<qint64> sizes;
  for (int i = 1; i <= count; ++i) {
    const qint64 size = writeTaggedAudioFile(taggedSongFile(root, i), numberedSongTags(i), (i + 1) * 1000);
    if (size < 0) return {};
    sizes.append(size);
    builder.addTrack({.id = i,
                      .title = QStringLiteral("Song %1").arg(i),
                      .artist = u"Band",
                      .album = u"Record",
                      .location = QStringLiteral(":iPod_Control:Music:F00:S%1.mp3").arg(i),
                      .sizeBytes = qint32(size),
                      .lengthMs = (i + 1) * 1000,
                      .rating = 60,
                      .playCount = i,
                      .lastPlayed = quint32(taggedSongLastPlayed(i).toSecsSinceEpoch() + 2082844800LL),
                      .trackNr = i});
  }
  for (const TaggediPodPlaylist& playlist : playlists)
    builder.addPlaylist({.name = playlist.name, .trackIds = playlist.trackIds});
  const QString databaseFolder = root + QStringLiteral("/iPod_Control/iTunes");
  if (!QDir().mkpath(databaseFolder)) return {};
  QFile database(databaseFolder + QStringLiteral("/iTunesDB"));
  const QByteArray bytes = builder.build();
  if (!database.open(QIODevice::WriteOnly) || database.write(bytes) != bytes.size()) return {};
  return sizes;
}

// The iPod's own "Auto-update" setting (byte 10 of iTunesPrefs).
inline bool writeAutoUpdateSetting(const QString& root, bool autoUpdate) {
  QFile prefs(root + QStringLiteral("/iPod_Control/iTunes/iTunesPrefs"));
  QByteArray bytes(32, '\0');
  bytes[10] = autoUpdate ? 1 : 0;
  return prefs.open(QIODevice::WriteOnly) && prefs.write(bytes) == bytes.size();
}

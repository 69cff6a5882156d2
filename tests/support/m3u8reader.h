#pragma once
// A strict reader of extended M3U8 playlists, written from the format's description and not from the
// writer, so that a test can hold a playlist file against the format: UTF-8 without a byte order
// mark, "#EXTM3U" first, each "#EXTINF:<seconds>,<text>" followed by exactly one path line, lines
// ended by "\n" alone.

#include <QByteArray>
#include <QList>
#include <QString>

struct M3u8Entry {
  int seconds = 0;  // -1 for an unknown length
  QString text;     // what follows the comma
  QString path;     // as written
};

struct M3u8Reading {
  QList<M3u8Entry> entries;
  QString problem;  // empty when the bytes are a well-formed playlist
  bool ok() const { return problem.isEmpty(); }
};

M3u8Reading readM3u8(const QByteArray& bytes);

// The entries' paths resolved against the folder of the playlist file; each is a file (checked by
// the caller) when the playlist works in a player.
QStringList resolvedPaths(const M3u8Reading& reading, const QString& playlistFile);

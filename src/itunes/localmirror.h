#pragma once
// The local library written out in iTunes' XML library format, so that other players can import
// it and the music-folder discovery finds the library's media folder in it.

#include <QByteArray>
#include <QDateTime>
#include <QString>

class LocalStore;

// The file name of the mirror inside the library's folder.
inline constexpr char kLibraryMirrorName[] = "Songlift Library.xml";

// A "file:///..." URL for an absolute path, with no host, which is how the players reading the
// file take a track's location; every byte outside letters, digits, "-._~" and "/" %-escaped as
// UTF-8.
QByteArray fileUrl(const QString& absolutePath);

// The "Music Folder" value: a "file://localhost/.../" URL for a folder, escaped as above, which is
// the form iTunes writes and the music-folder discovery reads.
QByteArray musicFolderUrl(const QString& absoluteFolder);

// What iTunes calls a file of the track's type ("MPEG audio file", "AAC audio file", ...), told by
// its extension and, for MP4 audio, its bit rate; empty for a type iTunes has no name for.
QString trackKind(const QString& location, int bitRate);

// "Play Date": seconds since 1904-01-01 00:00 counted in local time, as iTunes keeps it beside the
// UTC date.
qint64 macLocalSeconds(const QDateTime& when);

// Text for an XML element: "&", "<", ">" and CR as references, characters that XML cannot hold
// (control characters, unpaired surrogates, U+FFFE and U+FFFF) left out.
QByteArray xmlText(const QString& text);

// The whole property list for the store's tracks and playlists, naming mediaFolder as the
// "Music Folder".
QByteArray buildLibraryMirror(LocalStore& store, const QString& mediaFolder);

// Builds the mirror from one state of the store and puts it at path in one step: a reader sees the
// old file or the new one, never a part. Records in the store which changes the mirror shows.
// Throws LibraryError when it cannot be written.
void writeLibraryMirror(LocalStore& store, const QString& path, const QString& mediaFolder);

#pragma once
// The local library written out in iTunes' XML library format, so that other players can import
// it and the music-folder discovery finds the library's media folder in it.

#include <QByteArray>
#include <QString>

class LocalStore;

// The file name of the mirror inside the library's folder.
inline constexpr char kLibraryMirrorName[] = "Songlift Library.xml";

// A "file://localhost/..." URL for an absolute path, every byte outside letters, digits, "-._~"
// and "/" %-escaped as UTF-8; a folder's URL ends in "/".
QByteArray fileUrl(const QString& absolutePath, bool folder = false);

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

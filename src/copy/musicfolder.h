#pragma once
// Where the music library keeps its media. The active library's description file names that
// folder on one line, as a file URL; the line is found by plain text search, the file is not parsed
// as XML. On Windows the library is iTunes, whose file is "iTunes Music Library.xml" in the "iTunes"
// folder of the user's "My Music" folder; elsewhere it is the program's own local library, whose
// file is "Songlift Library.xml" in the "Songlift Library" folder of the user's music folder.

#include <QByteArray>
#include <QString>

// How a folder read from the library file is written: with "\" separators as on Windows, or as an
// absolute POSIX path (the URL's path below the root, "/" separators).
enum class MusicFolderForm { Windows, Posix };

#ifdef Q_OS_WIN
inline constexpr MusicFolderForm NativeMusicFolderForm = MusicFolderForm::Windows;
#else
inline constexpr MusicFolderForm NativeMusicFolderForm = MusicFolderForm::Posix;
#endif

// The current user's "My Music" folder; empty when the system names none.
QString GetMyMusicFolder();

// The active library's description file below myMusicFolder: iTunes' own for the Windows form,
// the local library's for the POSIX form; empty when myMusicFolder is empty.
QString LibraryDescriptionFile(const QString& myMusicFolder, MusicFolderForm form = NativeMusicFolderForm);

// The library's music folder named in the description file below myMusicFolder, ending in a separator
// when the URL does; empty when myMusicFolder is empty, the file is missing or names no folder.
QString FindiTunesMusicFolder(const QString& myMusicFolder, MusicFolderForm form = NativeMusicFolderForm);

// The folder named on the "Music Folder" line of the library description file at path; empty
// when the file cannot be read, has no such line or the line has no closing "</string>". The URL
// is read as "file://localhost/..." (as iTunes writes it) and, in the POSIX form, also as
// "file:///...", without a host.
QString ReadMusicFolderValue(const QString& path, MusicFolderForm form = NativeMusicFolderForm);

// The folder for a URL path (the part after "file://localhost/"): "%" escapes give bytes, the bytes
// are read as UTF-8 where they form UTF-8 and one character per byte where they do not. Decoding
// stops at a "%" not followed by two hexadecimal digits; the rest is dropped.
QString DecodeFileUrlPath(const QByteArray& urlPath, MusicFolderForm form = NativeMusicFolderForm);

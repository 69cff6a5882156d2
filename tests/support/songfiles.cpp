/*
 * Helpers for copy tests that add numbered tracks to a database builder, give each song
 * distinguishable file bytes, and write, read and list real files on disk.
 */
#include "support/songfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "support/itunesdbbuilder.h"

// Numbering starts at 1, so a count of 0 or less adds nothing; each track's id and track number
// both equal i.
void addNumberedSongs(ITunesDBBuilder& builder, int count, qint32 bytes) {
  for (int i = 1; i <= count; ++i) {
    builder.addTrack({.id = i,
                      .title = QStringLiteral("Song %1").arg(i),
                      .artist = u"Band",
                      .album = u"Record",
                      .location = QStringLiteral(":iPod_Control:Music:F00:S%1.mp3").arg(i),
                      .sizeBytes = bytes,
                      .trackNr = i});
  }
}

// The fill byte wraps every 26 songs: song 27 and song 1 both get 'b', since 27 % 26 = 1.
QByteArray numberedSongBytes(int i, qint32 bytes) { return QByteArray(bytes, char('a' + i % 26)); }

bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // A short write counts as failure too; a failed mkpath shows up only as the open failing.
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesBelow(const QString& folder) {
  QStringList found;
  // Hidden and system files are included; folders get no entry of their own, only the files found
  // below them.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
  // Sorting makes the result comparable with a fixed list whatever order the iterator walks in.
  found.sort();
  return found;
}

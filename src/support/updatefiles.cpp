#include "support/updatefiles.h"

#include <zlib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr qint64 kChunkSize = 1 << 16;

// Writes the bytes of source beside target and renames them over it.
bool writeOver(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return false;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kChunkSize);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
      out.cancelWriting();
      return false;
    }
    if (out.write(chunk) != chunk.size()) {
      out.cancelWriting();
      return false;
    }
  }
  // A failed buffered write must show before the rename, while the old file is still in place.
  if (!out.flush() || out.error() != QFileDevice::NoError) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

bool isInside(const QString& canonicalFolder, const QString& canonicalPath) {
  return canonicalPath == canonicalFolder || canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

// The target must stay inside the folder even where a folder on its way is a symbolic link, and
// must be a plain file (or not exist yet).
bool isSafeTarget(const QString& canonicalFolder, const QString& target) {
  const QFileInfo info(target);
  if (info.isSymLink()) return false;
  if (info.exists() && !info.isFile()) return false;
  QString ancestor = info.absolutePath();
  while (!QFileInfo::exists(ancestor)) {
    const QString up = QFileInfo(ancestor).absolutePath();
    if (up == ancestor) return false;
    ancestor = up;
  }
  return isInside(canonicalFolder, QFileInfo(ancestor).canonicalFilePath());
}

struct Replaced {
  QString path;
  QString target;
  QString backup;  // empty when the target did not exist before
  // The outermost folder made for the target (empty when its folder was there), removed again with it.
  QString createdFolder;
};

// The outermost folder of path's folder that does not exist yet; empty when the folder exists.
QString outermostMissingFolder(const QString& path) {
  QString missing;
  for (QFileInfo folder(QFileInfo(path).absolutePath()); !folder.exists(); folder.setFile(folder.absolutePath())) {
    missing = folder.absoluteFilePath();
    if (folder.isRoot()) break;
  }
  return missing;
}

// Puts back every replaced file, newest first; returns the first path that could not be.
QString restore(const QList<Replaced>& replaced) {
  QString notRestored;
  for (auto it = replaced.crbegin(); it != replaced.crend(); ++it) {
    bool ok = it->backup.isEmpty() ? QFile::remove(it->target) : writeOver(it->backup, it->target);
    // Newest first, so every file this update put into the folder is gone by now.
    if (ok && !it->createdFolder.isEmpty()) ok = QDir(it->createdFolder).removeRecursively();
    if (!ok && notRestored.isEmpty()) notRestored = it->path;
  }
  return notRestored;
}
}  // namespace

StagedFileCheck checkStagedFile(const QString& stagedPath, const UpdateFile& entry) {
  QFile file(stagedPath);
  if (!file.open(QIODevice::ReadOnly)) return StagedFileCheck::Unreadable;
  if (file.size() != entry.size) return StagedFileCheck::WrongSize;
  QCryptographicHash sha(QCryptographicHash::Sha256);
  uLong crc = crc32(0L, Z_NULL, 0);
  qint64 total = 0;
  while (!file.atEnd()) {
    const QByteArray chunk = file.read(kChunkSize);
    if (chunk.isEmpty()) return StagedFileCheck::Unreadable;
    sha.addData(chunk);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.constData()), static_cast<uInt>(chunk.size()));
    total += chunk.size();
  }
  if (total != entry.size) return StagedFileCheck::WrongSize;
  if (static_cast<quint32>(crc) != entry.crc32 || sha.result() != entry.sha256) return StagedFileCheck::WrongChecksum;
  return StagedFileCheck::Ok;
}

ReplaceResult replaceProgramFiles(const QString& programFolder, const QList<StagedFile>& staged,
                                  const QString& backupFolder,
                                  const std::function<bool(qsizetype done, qsizetype total)>& keepGoing) {
  ReplaceResult result;
  const QString canonicalFolder = QFileInfo(programFolder).canonicalFilePath();
  const QDir folder(programFolder);
  const QDir backups(backupFolder);
  if (canonicalFolder.isEmpty()) {
    result.failedPath = staged.isEmpty() ? QString() : staged.first().entry.path;
    return result;
  }
  for (const StagedFile& file : staged) {
    if (!isSafeUpdatePath(file.entry.path) || !isSafeTarget(canonicalFolder, folder.filePath(file.entry.path))) {
      result.failedPath = file.entry.path;
      return result;
    }
  }

  QList<Replaced> replaced;
  for (const StagedFile& file : staged) {
    Replaced step{file.entry.path, folder.filePath(file.entry.path), QString(), QString()};
    bool ok = true;
    if (QFileInfo::exists(step.target)) {
      step.backup = backups.filePath(file.entry.path);
      ok = QDir().mkpath(QFileInfo(step.backup).absolutePath()) && QFile::copy(step.target, step.backup);
    } else {
      step.createdFolder = outermostMissingFolder(step.target);
      ok = QDir().mkpath(QFileInfo(step.target).absolutePath());
    }
    if (ok) ok = writeOver(file.stagedPath, step.target);
    if (!ok) {
      result.failedPath = file.entry.path;
      result.notRestoredPath = restore(replaced);
      return result;
    }
    replaced.append(step);
    if (keepGoing && !keepGoing(replaced.size(), staged.size())) {
      result.cancelled = true;
      result.failedPath = file.entry.path;
      result.notRestoredPath = restore(replaced);
      return result;
    }
  }
  result.ok = true;
  return result;
}

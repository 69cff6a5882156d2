#include "platform/drivespace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/statvfs.h>

namespace {
// The folder itself or its nearest existing parent; empty when there is none.
QString nearestExisting(const QString& folder) {
  if (folder.isEmpty()) return {};
  QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  while (!QFileInfo::exists(existing)) {
    const QString parent = QFileInfo(existing).path();
    if (parent == existing) return {};
    existing = parent;
  }
  return existing;
}
}  // namespace

std::optional<qint64> freeBytesOf(const QString& folder) {
  const QString existing = nearestExisting(folder);
  if (existing.isEmpty()) return std::nullopt;
  struct statvfs info;
  if (::statvfs(QFile::encodeName(existing).constData(), &info) != 0) return std::nullopt;
  // What an unprivileged user may still write, as QStorageInfo::bytesAvailable counts it.
  return qint64(info.f_bavail) * qint64(info.f_frsize);
}

std::optional<DriveSpace> driveSpaceOf(const QString& folder) {
  const QString existing = nearestExisting(folder);
  if (existing.isEmpty()) return std::nullopt;
  const QStorageInfo storage(existing);
  if (!storage.isValid() || !storage.isReady()) return std::nullopt;
  return DriveSpace{storage.rootPath(), storage.name(), storage.bytesAvailable()};
}

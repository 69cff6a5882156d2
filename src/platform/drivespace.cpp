#include "platform/drivespace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

std::optional<DriveSpace> driveSpaceOf(const QString& folder) {
  if (folder.isEmpty()) return std::nullopt;
  QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  while (!QFileInfo::exists(existing)) {
    const QString parent = QFileInfo(existing).path();
    if (parent == existing) return std::nullopt;
    existing = parent;
  }
  const QStorageInfo storage(existing);
  if (!storage.isValid() || !storage.isReady()) return std::nullopt;
  return DriveSpace{storage.rootPath(), storage.bytesAvailable()};
}

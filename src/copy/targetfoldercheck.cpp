/*
 * Decides whether a folder may take the copies. isUsableTargetFolder refuses folders on a network
 * file system, and folders whose probe path (folder plus "dummy.dat") the path cleaning would
 * change; hasRoomFor checks the volume's free bytes.
 */
#include "copy/targetfoldercheck.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "platform/drivespace.h"

QString withClosingSeparator(const QString& folder, PathFlavour flavour) {
  const QChar separator = flavour == PathFlavour::Windows ? QLatin1Char('\\') : QLatin1Char('/');
  if (folder.isEmpty() || folder.endsWith(separator)) return folder;
  return folder + separator;
}

bool isNetworkFileSystemType(const QByteArray& fileSystemType) {
  static const QList<QByteArray> network = {
      "nfs",       "nfs4",      "cifs",        "smb3",          "smbfs",          "ncpfs",
      "afs",       "coda",      "9p",          "ceph",          "gfs2",           "ocfs2",
      "glusterfs", "lustre",    "fuse.sshfs",  "sshfs",         "fuse.glusterfs", "fuse.davfs",
      "davfs",     "fuse.s3fs", "fuse.rclone", "fuse.smbnetfs", "fuse.cephfs"};
  // Lowered so that "NFS" matches "nfs"; only exact names in the list count.
  const QByteArray type = fileSystemType.toLower();
  return network.contains(type);
}

QByteArray fileSystemTypeOf(const QString& folder) {
  if (folder.isEmpty()) return {};
  QString path = QDir::cleanPath(QDir::fromNativeSeparators(folder));
  // Climbs to the nearest existing parent, so a folder not yet made still gets its volume's type;
  // a root is its own parent and ends the climb.
  while (!QFileInfo::exists(path)) {
    const QString parent = QFileInfo(path).path();
    if (parent == path) return {};
    path = parent;
  }
  const QStorageInfo storage(path);
  return storage.isValid() ? storage.fileSystemType() : QByteArray();
}

bool isUsableTargetFolder(const TargetPathRules& rules, const QString& folder, const QByteArray& fileSystemType) {
  if (isNetworkFileSystemType(fileSystemType)) return false;
  const QString probe = withClosingSeparator(folder, rules.flavour()) + QLatin1String("dummy.dat");
  // For example, "C:\My*Music" cleans to "C:\My_Music\dummy.dat", which differs, so that folder is
  // refused.
  return rules.CleanTargetPath(probe).compare(probe, Qt::CaseInsensitive) == 0;
}

bool isUsableTargetFolder(const TargetPathRules& rules, const QString& folder) {
  return isUsableTargetFolder(rules, folder, fileSystemTypeOf(folder));
}

bool hasRoomFor(const QString& folder, qint64 neededBytes) {
  const std::optional<DriveSpace> space = driveSpaceOf(folder);
  // No space figure means too little.
  return space && space->freeBytes >= neededBytes;
}

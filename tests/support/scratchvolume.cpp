/*
 * Builds test file systems with external tools and the mount system calls. Each factory returns a
 * volume even on failure, with mountPoint_ left empty and skipReason_ set, so a test can skip
 * instead of failing. The mount point lies inside the volume's own temporary folder, and the
 * destructor unmounts before that folder is removed.
 */
#include "support/scratchvolume.h"

#include <sys/mount.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace {

// Output is merged and discarded. A program that cannot start, runs past 60 seconds, crashes or
// exits non-zero counts as a failure.
bool run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

std::unique_ptr<ScratchVolume> ScratchVolume::ext4WithSmallInodes(int sizeMB) {
  // Built with new because the constructor is private, out of make_unique's reach.
  std::unique_ptr<ScratchVolume> owner(new ScratchVolume);
  ScratchVolume& volume = *owner;
  // Checked up front so that a run without root gets a clear reason rather than a failed mount.
  if (::geteuid() != 0) {
    volume.skipReason_ = QStringLiteral("mounting an ext4 image needs root");
    return owner;
  }
  const QString image = volume.dir_.filePath(QStringLiteral("volume.img"));
  const QString mountPoint = volume.dir_.filePath(QStringLiteral("mnt"));
  QFile file(image);
  if (!QDir().mkpath(mountPoint) || !file.open(QIODevice::WriteOnly) || !file.resize(qint64(sizeMB) * 1024 * 1024)) {
    volume.skipReason_ = QStringLiteral("the image file cannot be made");
    return owner;
  }
  file.close();
  // -F lets mkfs.ext4 work on a plain file without asking, -q keeps it quiet, and -I 128 sets the
  // inode size.
  if (!run(QStringLiteral("mkfs.ext4"),
           {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"), QStringLiteral("128"), image})) {
    volume.skipReason_ = QStringLiteral("mkfs.ext4 is missing or failed");
    return owner;
  }
  if (!run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, mountPoint})) {
    volume.skipReason_ = QStringLiteral("no loop device can be mounted here");
    return owner;
  }
  volume.mountPoint_ = mountPoint;
  return owner;
}

std::unique_ptr<ScratchVolume> ScratchVolume::tmpfs(const QString& options) {
  std::unique_ptr<ScratchVolume> owner(new ScratchVolume);
  ScratchVolume& volume = *owner;
  const QString mountPoint = volume.dir_.filePath(QStringLiteral("mnt"));
  QDir().mkpath(mountPoint);
  // "ro" is a flag of the mount, not an option of tmpfs.
  QStringList data = options.split(u',', Qt::SkipEmptyParts);
  // removeAll drops every "ro": "ro,size=64k" mounts read-only with the data "size=64k".
  const unsigned long flags = data.removeAll(QStringLiteral("ro")) > 0 ? MS_RDONLY : 0;
  // No root check comes first here; a refused mount call is what sets the skip reason.
  if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", flags,
              data.join(u',').toUtf8().constData()) != 0) {
    volume.skipReason_ = QStringLiteral("a tmpfs cannot be mounted here (needs root and mount rights)");
    return owner;
  }
  volume.mountPoint_ = mountPoint;
  return owner;
}

ScratchVolume::~ScratchVolume() {
  // Only a mounted volume is unmounted, and the result is ignored. The destructor body runs before
  // dir_ is destroyed, so the file system is detached before its folder is deleted.
  if (!mountPoint_.isEmpty()) {
    // A lazy unmount lets go even of a folder some test still has open; the loop device goes with it.
    ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH);
  }
}

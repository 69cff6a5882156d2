#include "platform/linuxvolumelister.h"

#include <blkid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStorageInfo>
#include <memory>

namespace {
// Device mapper and RAID layers rarely nest deeper; the bound keeps a looped sysfs from recursing.
constexpr int kMaxLayerDepth = 8;

struct BlockDevice {
  bool isBlockDevice = false;
  QString sysfsDevice;
};

// The sysfs folder of a mount's source when it is a block device.
BlockDevice blockDeviceOf(const QByteArray& device) {
  struct stat st {};
  if (device.isEmpty() || ::stat(device.constData(), &st) != 0 || !S_ISBLK(st.st_mode)) return {};
  const QString link = QStringLiteral("/sys/dev/block/%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
  return {true, QFileInfo(link).canonicalFilePath()};
}

bool isBelow(const QString& path, QLatin1StringView folder) {
  return path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

bool fileSaysOne(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.read(8).trimmed() == "1";
}

bool removableOrUsbAt(const QString& sysfsDevice, int depth) {
  if (sysfsDevice.isEmpty() || depth > kMaxLayerDepth) return false;
  QDir dir(sysfsDevice);
  // A partition carries no removable flag of its own; its disk is the folder above.
  if (dir.exists(QStringLiteral("partition"))) dir.cdUp();
  if (fileSaysOne(dir.filePath(QStringLiteral("removable")))) return true;
  // Everything behind a USB host controller's root hub (usb1, usb2, ...) sits on a USB bus.
  static const QRegularExpression rootHub(QStringLiteral("^usb[0-9]+$"));
  const QStringList components = dir.absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (const QString& component : components)
    if (rootHub.match(component).hasMatch()) return true;
  const QDir slaves(dir.filePath(QStringLiteral("slaves")));
  for (const QFileInfo& slave : slaves.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString resolved = slave.canonicalFilePath();
    if (removableOrUsbAt(resolved.isEmpty() ? slave.absoluteFilePath() : resolved, depth + 1)) return true;
  }
  return false;
}

// The label written in the file system's superblock, read from the device itself.
QString labelFromDevice(const QByteArray& device) {
  if (!blockDeviceOf(device).isBlockDevice) return {};
  const std::unique_ptr<std::remove_pointer_t<blkid_probe>, void (*)(blkid_probe)> probe(
      blkid_new_probe_from_filename(device.constData()), blkid_free_probe);
  if (!probe) return {};
  blkid_probe_enable_superblocks(probe.get(), 1);
  blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL);
  if (blkid_do_safeprobe(probe.get()) != 0) return {};
  const char* label = nullptr;
  size_t length = 0;
  if (blkid_probe_lookup_value(probe.get(), "LABEL", &label, &length) != 0 || label == nullptr) return {};
  return QString::fromUtf8(label);
}
}  // namespace

QList<Volume> LinuxVolumeLister::volumes() const {
  QList<Volume> found;
  QHash<QString, qsizetype> indexOfRoot;
  for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
    if (!storage.isValid() || !storage.isReady()) continue;
    const BlockDevice device = blockDeviceOf(storage.device());
    const Volume volume{
        storage.rootPath(),
        classify({storage.fileSystemType(), storage.rootPath(), device.isBlockDevice, device.sysfsDevice}),
        storage.isReadOnly()};
    // A folder mounted on more than once shows the last mount; that is the one whose files are seen.
    const auto known = indexOfRoot.constFind(volume.mountRoot);
    if (known != indexOfRoot.cend()) {
      found[*known] = volume;
    } else {
      indexOfRoot.insert(volume.mountRoot, found.size());
      found.append(volume);
    }
  }
  return found;
}

QString LinuxVolumeLister::volumeLabel(const QString& mountRoot) const {
  const QStorageInfo storage(mountRoot);
  // A path that is no longer a mount root would answer with the label of the volume around it.
  if (!storage.isValid() || !storage.isReady() || storage.rootPath() != mountRoot) return {};
  const QString name = storage.name();
  if (!name.isEmpty()) return name;
  return labelFromDevice(storage.device());
}

VolumeKind LinuxVolumeLister::classify(const MountFacts& mount) {
  if (mount.fileSystemType == "tmpfs" || mount.fileSystemType == "ramfs") return VolumeKind::Ram;
  if (isBelow(mount.mountRoot, QLatin1StringView("/media")) ||
      isBelow(mount.mountRoot, QLatin1StringView("/run/media")))
    return VolumeKind::Removable;
  if (!mount.blockDevice) return VolumeKind::Other;
  return removableOrUsb(mount.sysfsDevice) ? VolumeKind::Removable : VolumeKind::Fixed;
}

bool LinuxVolumeLister::removableOrUsb(const QString& sysfsDevice) { return removableOrUsbAt(sysfsDevice, 0); }

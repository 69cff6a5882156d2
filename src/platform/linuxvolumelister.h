#pragma once
// Mounted volumes on Linux. A volume is removable when it is mounted under /media or /run/media
// (where desktops mount plugged-in drives) or when its block device is removable or hangs off a USB
// bus; other block-device mounts are fixed disks; tmpfs and ramfs are RAM disks; everything else
// (proc, network, overlay, FUSE mounts outside /media, ...) plays no role. The label comes from
// the system's label links, or from the device itself through libblkid where there are none.

#include <QByteArray>

#include "platform/volumelister.h"

class LinuxVolumeLister : public VolumeLister {
 public:
  QList<Volume> volumes() const override;
  QString volumeLabel(const QString& mountRoot) const override;

  // What the classification looks at for one mount.
  struct MountFacts {
    QByteArray fileSystemType;
    QString mountRoot;
    bool blockDevice = false;  // the mount's source is a block device
    QString sysfsDevice;       // the device's folder below /sys/devices (resolved); empty when unknown
  };
  // The kind of a mount by the rules above. Reads the sysfs folders named by the facts.
  static VolumeKind classify(const MountFacts& mount);
  // Whether the block device in the sysfs folder (a disk or one of its partitions) is removable
  // or attached through USB, directly or below a device mapper or RAID layer.
  static bool removableOrUsb(const QString& sysfsDevice);
};
